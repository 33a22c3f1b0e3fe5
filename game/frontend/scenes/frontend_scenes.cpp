// The start and end routines of the front-end scenes that run outside the
// menu flow (the text-page viewer and the character grid screen).
#include "game/frontend/scenes/frontend_scenes.h"

#include <cstdint>

#include "game/render/materials/texture_sets.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/framework/arena.h"
#include "game/framework/fade.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/menu_flow/flow_internal.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_startup.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menu_flow/page_routines.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/page_slots.h"
#include "game/frontend/settings/item_marks.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/progress/session.h"
#include "game/records/game_state.h"
#include "guest/machine.h"
#include "game/progress/unlocks/unlock_table.h"

namespace game::frontend {

namespace {

constexpr int32_t kSceneMemoryMode = 1;
constexpr int32_t kFrontEndSceneKind = 6;
constexpr GuestAddress kStandardFadeLength = image::kAt82004194;
constexpr GuestAddress kSceneSpeed = image::kAt82000924, kSceneSecondSpeed = image::kAt82003F48;
constexpr GuestAddress kDefaultSpeed = image::kAt820068C0, kDefaultSecondSpeed = image::kAt820040F0;
// The fade object's four floats the scenes clear (+108..+120).
constexpr uint32_t kFadeObjectFloats = 108;

GuestPtr<FrontEndFlowTask> SceneNode() { return GuestPtr<FrontEndFlowTask>(framework::Scheduler()->current.Address()); }

void EnterSceneMemory(GuestPtr<FrontEndFlowTask> node) {
    node->mainArena = CallRegistered<&flow::SetupModeMemoryLayout>(kSceneMemoryMode).Address();
    node->enable = 1;  // the scene's phase
}

void ClearFadeObjectFloats() {
    const GuestAddress effect = Load32(framework::kScreenEffectPointerAddress);
    if (effect == 0) return;  // no fade object yet: nothing to clear
    for (uint32_t i = 0; i < 4; ++i) StoreFloat(effect + kFadeObjectFloats + 4 * i, LoadFloat(image::kZero));
}

void RestoreSpeeds() { input::SetInputRepeatTiming(LoadFloat(kDefaultSpeed), LoadFloat(kDefaultSecondSpeed)); }

void FreeMenuSpriteSet() { flow_detail::FreeTextureSetWord(TextureSetWords()->menuSprites); }

void SealState() { SealSettingsBlock(FrontEndStateBlock(), kSettingsBlockAddress); }  // ClearFrontEndBlock

}  // namespace

void BeginFrontEndScene() {
    GuestPtr<FrontEndFlowTask> node = SceneNode();
    EnterSceneMemory(node);
    InitFrontEndNameBuffers();
    SealState();
    FrontEndState& s = *FrontEndStateBlock();
    s.introFlag = 1;
    s.menuState = 1;
    InitItemMarkHolder(ItemMarks(), kSettingsBlockAddress + offsetof(FrontEndSettingsBlock, markFlags),
                       kSettingsBlockAddress + offsetof(FrontEndSettingsBlock, markWords));  // InitFrontEndNameSlots
    CallRegistered<&ApplyFrontEndParameters>();
    s.menuState = 1;
    ClearFadeObjectFloats();
    node->frameCount = 0;
    framework::FadeStart(2, ConvertToS32Saturating(LoadFloat(kStandardFadeLength) / input::PadTime()->frameStepFactor),
                         0.0f, 0.0f, 0.0f);
    CallRegistered<&flow::SetSceneKindForMode>(flow::kSceneKindWordAddress, kFrontEndSceneKind);
    input::SetInputRepeatTiming(LoadFloat(kSceneSpeed), LoadFloat(kSceneSecondSpeed));
}
GUEST_ROUTINE_AT(0x8213F2C0, BeginFrontEndScene);

void EndFrontEndScene() {
    RestoreSpeeds();
    FreeMenuSpriteSet();
}
GUEST_ROUTINE_AT(0x8213F980, EndFrontEndScene);

void BeginFrontEndSceneKeepNames() {
    GuestPtr<FrontEndFlowTask> node = SceneNode();
    EnterSceneMemory(node);
    SealState();
    if (CallCrtStringHelper(GuestPtr<be<uint32_t>>(kFrontEndStateAddress)) == 0)
        InitFrontEndNameBuffers();  // HasProfileTag
    CallRegistered<&ApplyFrontEndParameters>();
    ClearFadeObjectFloats();
    CallRegistered<&flow::SetSceneKindForMode>(flow::kSceneKindWordAddress, kFrontEndSceneKind);
    Store32(node.Address() + 120, 0);
}
GUEST_ROUTINE_AT(0x8213F9E8, BeginFrontEndSceneKeepNames);

void EndFrontEndSceneToMenu() {
    FrontEndState& s = *FrontEndStateBlock();
    s.menuState = kFlowBoot;
    RestoreSpeeds();
    if (HasNameBlockChanged(kFrontEndStateAddress) != 0) progress::SetStateFlag1AA();
    s.musicTrack = 0xFFFFFFFFu;
    FreeMenuSpriteSet();
}
GUEST_ROUTINE_AT(0x8213FAA8, EndFrontEndSceneToMenu);

}  // namespace game::frontend
