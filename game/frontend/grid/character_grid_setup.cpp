// The character grid page's set-up: the portraits' set, the cursor sprite,
// the 21 cells with their portrait and two overlays, their scales, the
// background rectangle and the page's words.
#include "game/frontend/grid/character_grid_setup.h"
#include "game/framework/math/math_screen.h"

#include <cmath>

#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/selection/selection_lists.h"
#include "game/render/materials/texture_sets.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/frontend/menu_flow/flow_internal.h"
#include "game/frontend/menu_flow/frontend_banks.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/page_slots.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_state.h"
#include "guest/machine.h"

namespace game::frontend {

namespace {

constexpr int32_t kCells = 21, kColumns = 7;
constexpr uint32_t kPortraits = 0x5520F8, kFirstOverlays = 0x55214C, kSecondOverlays = 0x5521A0, kCursor = 0x5521F4;
constexpr GuestAddress kCellStyle = image::kAt8200E758;
constexpr uint32_t kLockedPortrait = 74;
constexpr int32_t kDelay = 8;

void SetColourForm(GuestAddress sprite, float r, float g, float b, float a) {
    GuestPtr<MenuSpriteRecord> s(sprite);
    s->entryFlags = static_cast<uint8_t>((s->entryFlags & 0xC0) | 4);
    GuestPtr<be<float>> c = SpriteColourFloats(s);
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = a;
}

GuestAddress CellSprite(float x, float y, GuestAddress holder, uint32_t element, uint64_t value, GuestAddress name,
                        float z) {
    const GuestAddress sprite = SpawnMenuSprite(x, y, holder, element, 0, value, 1.0f, kDelay,
                                                SpriteIdSetAt(2).Address(), name, 0, 0, kCellStyle, 1, z);
    if (sprite != 0) GuestPtr<MenuSpriteRecord>(sprite)->entryFlags |= 0xC0;
    return sprite;
}

uint32_t CursorPicture() {
    const GuestAddress player = flow::GetGameState()->controllingPlayer;
    const int32_t number = player != 0 ? static_cast<int8_t>(Load8(player)) : 0;
    uint32_t base = 59;
    switch (flow::GetGameState()->textLanguage) {
        case 3:
            base = 61;
            break;
        case 5:
            base = 65;
            break;
        case 6:
            base = 63;
            break;
        default:
            break;
    }
    return base + static_cast<uint32_t>(number);
}

}  // namespace

void SetUpCharacterGridPage() {
    FrontEndState& s = *FrontEndStateBlock();
    s.frameCounter = 0;
    GuestPtr<FrontEndSettingsBlock> profile(s.settings);
    const int32_t q = FindCodeIndex(profile ? Load8(profile.Address() + 525) : 0);
    s.word64 = static_cast<uint32_t>(q);
    flow_detail::FreeTextureSetWord(TextureSetWords()->object);
    TextureSetWords()->object = flow_detail::LoadSetInRoom(flow::GetGameState()->pictureData);
    ResetVariableBank(0);
    const GuestAddress work = Load32(kFrontEndWorkAreaWord);
    s.taskC0 = SpawnMenuGroupTask(LoadFloat(image::kAt82004110), SpriteIdSetAt(0).Address(),
                                  work + kWorkMenuTextureFile, 66, image::kGroupName, 0);

    const float x =
        std::fmaf(static_cast<float>(q % kColumns), LoadFloat(image::kAt820070E4), LoadFloat(image::kAt8200A16C));
    const float y = std::fmaf(static_cast<float>(q / kColumns), LoadFloat(image::kWaitSeconds),
                              LoadFloat(image::kCharacterGridCursorTop)) -
                    LoadFloat(image::kAt82006F84);
    const GuestAddress cursor = SpawnMenuSprite(
        x, y, TextureSetWords()->menuSprites, CursorPicture(), 0, 1, LoadFloat(image::kAt820042A8), kDelay,
        SpriteIdSetAt(0).Address(), image::kCharacterGridCursorName, 0, 0, 0, 1, LoadFloat(image::kAt82000950));
    Store32(work + kCursor, cursor);
    if (cursor != 0) {
        GuestPtr<MenuSpriteRecord>(cursor)->entryFlags |= 0xC0;
        SetColourForm(cursor, 1.0f, 1.0f, 1.0f, 1.0f);
    }

    GuestPtr<SpriteIdSet> cells = SpriteIdSetAt(2);
    cells->bitCount = kSpriteIdBitCount;
    cells->bits = kSpriteIdBitsBAddress;
    cells->tag = kSpriteIdSetTag;
    for (uint32_t i = 0; i < 4; ++i) Store32(kSpriteIdBitsBAddress + 4 * i, 0);
    const GuestAddress portraits = TextureSetWords()->object;
    s.taskBC = SpawnMenuGroupTask(LoadFloat(image::kMenuGroupValue), cells.Address(), portraits, 75,
                                  image::kMenuGroupTaskName, 0);

    float cx = LoadFloat(image::kCharacterGridCellLeft), cy = LoadFloat(image::kElementHeight);
    const int32_t variant = profile ? Load8(profile.Address() + 524) : 0;
    for (int32_t k = 0; k < kCells; ++k) {
        const GuestAddress entry = kCharacterGridTableAddress + 2 * static_cast<uint32_t>(k);
        Store8(entry, static_cast<uint8_t>(k == q ? variant : 0));
        const int32_t character = Load8(entry + 1);
        uint32_t element = static_cast<uint32_t>(
            CallRegistered<&GetIdListEntry>(character, int32_t{static_cast<int8_t>(Load8(entry))}));
        if (CallRegistered<&progress::GetCharacterUnlockStatus>(character) == 0) element = kLockedPortrait;
        const float sx = LoadFloat(image::kAt82003E60) + cx, sy = cy + LoadFloat(image::kCharacterGridCellDrop);
        const uint32_t slot = 4 * static_cast<uint32_t>(k);
        Store32(work + kPortraits + slot,
                CellSprite(sx, sy, portraits, element, 1, image::kPortraitSpriteName, LoadFloat(image::kAt82004110)));
        Store32(work + kFirstOverlays + slot, CellSprite(sx, sy, portraits, 71, 1, image::kFirstOverlaySpriteName,
                                                         LoadFloat(image::kFirstOverlayDepth)));
        const GuestAddress second = CellSprite(sx, sy, portraits, 72, 2, image::kSecondOverlaySpriteName,
                                               LoadFloat(image::kSecondOverlayDepth));
        Store32(work + kSecondOverlays + slot, second);
        if (second != 0) SetColourForm(second, 0.0f, 0.0f, 0.0f, 1.0f);
        Store8(work + kWorkBytes + static_cast<uint32_t>(k), 0);
        StoreFloat(work + kWorkFloats + slot, k == q ? 0.5f : LoadFloat(image::kAt8200A160));
        cx += LoadFloat(image::kAt820070E4);
        if ((k + 1) % kColumns == 0) {
            cx -= LoadFloat(image::kAt82007404);
            cy += LoadFloat(image::kWaitSeconds);
        }
    }
    const float span = LoadFloat(image::kAt8200A158), width = framework::ScaleScreenWidth(span);
    const float frames = LoadFloat(image::kAt8200091C);
    s.pageElement = CallRegistered<&SpawnScreenElementTask>(
        framework::Scheduler()->current, LoadFloat(image::kPlacedSpriteY) + (span - width) * 0.5f,
        LoadFloat(image::kItemIconStepY), LoadFloat(image::kAt820068E8), width,
        LoadFloat(image::kCharacterGridPageElementHeight), frames, frames, GuestAddress{0}, GuestAddress{0},
        GuestAddress{0}, uint32_t{1});
    s.inputLock = 0;
    s.timer = static_cast<uint32_t>(
        ConvertToS32Saturating(LoadFloat(image::kAt82005004) / input::PadTime()->frameStepFactor));
}
GUEST_ROUTINE_AT(0x8213B408, SetUpCharacterGridPage);

}  // namespace game::frontend
