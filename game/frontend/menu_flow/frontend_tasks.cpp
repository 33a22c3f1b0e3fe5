// The front-end mode tasks' routines (reached through their task
// descriptors, for the current task), the state-block clear and the menu
// flow's scratch record.
#include "game/frontend/menu_flow/frontend_tasks.h"

#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_support.h"
#include "game/framework/arena.h"
#include "game/framework/fade.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/framework/task_end.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/menu_flow/frontend_startup.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/pages/page_layer.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/sound/sound_requests.h"
#include "game/text/hud_popup.h"
#include "game/sound/music.h"
#include "game/text/presentations/presentation_sequences.h"

namespace game::frontend {

namespace {

// Fields of the current task's node.
constexpr uint32_t kTaskFrames = 68;
constexpr uint32_t kTaskLoadRecord = 96;
constexpr uint32_t kTaskStarted = 104;
constexpr uint32_t kTaskArena = 112;
constexpr uint32_t kTaskStep = 120;
constexpr uint32_t kTaskChildA = 148;
constexpr uint32_t kTaskChildB = 152;

constexpr GuestAddress kFrameLength =
    input::kPadTimeStateAddress + offsetof(input::PadTimeState, frameStepFactor);  // float, of the pad and time glue
constexpr GuestAddress kLeaveFadeSeconds = image::kAt82005004;
constexpr uint32_t kLeaveButton = 0x8000;
constexpr int32_t kSettingsFadeFrames = 60;
constexpr int32_t kTitleFile = 20;
constexpr int32_t kSceneKindFrontEnd = 6;
constexpr uint32_t kWorkWordA = 0x552094, kWorkWordB = 0x5520A4;
// Fade floats of the screen-effect record cleared on entry.
constexpr uint32_t kFadeFloats = 108;

GuestAddress CurrentTask() { return framework::Scheduler()->current.Address(); }

int32_t FramesOf(GuestAddress secondsConstant) {
    return ConvertToS32Saturating(static_cast<double>(LoadFloat(secondsConstant) / LoadFloat(kFrameLength)));
}

void SetModeRepeatTiming() {
    input::SetInputRepeatTiming(g_frontEndImageData.menuRepeatDelay, g_frontEndImageData.menuRepeatInterval);
}

}  // namespace

void FrontEndWaitStep() {
    const GuestAddress task = CurrentTask();
    if (task == 0 || Load32(task + kTaskStarted) == 0 || framework::DimUpdate() != 0) return;
    FrontEndState& s = *FrontEndStateBlock();
    if (s.menuState == 1) {
        const int32_t frames = static_cast<int32_t>(Load32(task + kTaskFrames));
        Store32(task + kTaskFrames, static_cast<uint32_t>(frames + 1));
        if (frames >= FramesOf(image::kWaitSeconds)) {
            s.menuState = 2;
            Store32(task + kTaskFrames, 0);
            CallRegistered<&text::BeginPresentationOne>();
        }
        return;
    }
    const uint32_t pad = GetActivePadWord();
    if (((pad & kLeaveButton) != 0 && CallRegistered<&text::GetScreenFlagByteA>() != 0) ||
        CallRegistered<&text::GetScreenFlagByteB>() != 0) {
        CallRegistered<&text::EndPresentationOne>();
        sound::StopMusic();
        flow::RequestModeChange(flow::kFlowModeLeave, FramesOf(kLeaveFadeSeconds));
    } else {
        CallRegistered<&text::RunPresentationOne>();
    }
}
GUEST_ROUTINE_AT(0x82134B60, FrontEndWaitStep);

void SetMenuTimeScale() { SetModeRepeatTiming(); }
GUEST_ROUTINE_AT(0x82134C70, SetMenuTimeScale);

void EnterFrontEndModeA() {
    const GuestAddress task = CurrentTask();
    GuestPtr<framework::NamedArena> arena = flow::SetupModeMemoryLayout(1);
    Store32(task + kTaskArena, arena.Address());
    Store32(task + kTaskStarted, 1);
    const GuestAddress fade = Load32(framework::kScreenEffectPointerAddress);
    if (fade != 0)
        for (uint32_t i = 0; i < 4; ++i) StoreFloat(fade + kFadeFloats + 4 * i, 0.0f);
    FrontEndStateBlock()->menuState = 1;
    CallRegistered<&LoadFrontEndFile>(kTitleFile, arena ? arena->base.get() : 0, task + kTaskLoadRecord, 0);
    flow::SetSceneKindForMode(flow::kSceneKindWordAddress, kSceneKindFrontEnd);
    FrontEndStateBlock()->inputLock = 0;
}
GUEST_ROUTINE_AT(0x82134C88, EnterFrontEndModeA);

void EnterFrontEndModeB() {
    const GuestAddress task = CurrentTask();
    Store32(task + kTaskArena, flow::SetupModeMemoryLayout(2).Address());
    const GuestAddress work = Load32(kFrontEndWorkAreaWord);
    Store32(work + kWorkWordA, 1);
    Store32(work + kWorkWordB, 1);
    SetModeRepeatTiming();
    FrontEndStateBlock()->menuState = 0;
}
GUEST_ROUTINE_AT(0x82134D40, EnterFrontEndModeB);

void StepSettingsSetUp() {
    const GuestAddress task = CurrentTask();
    if (task == 0 || Load32(task + kTaskStarted) == 0 || framework::DimUpdate() != 0) return;
    const uint32_t step = Load32(task + kTaskStep);
    if (step == 0) {
        Store32(task + kTaskStep, 1);
    } else if (step == 1) {
        GuestPtr<ItemMarkHolder> holder = ItemMarks();
        holder->flags = kSettingsBlockAddress + offsetof(FrontEndSettingsBlock, markFlags);
        holder->words = kSettingsBlockAddress + offsetof(FrontEndSettingsBlock, markWords);
        framework::EndCurrentTaskDescendants();
        flow::SwitchMode(flow::kFlowModeSettings, kSettingsFadeFrames);
        FrontEndState& s = *FrontEndStateBlock();
        s.introFlag = 0;
        s.returnState = 0x103;
    }
}
GUEST_ROUTINE_AT(0x82134DD0, StepSettingsSetUp);

void EnterMenuMemoryMode2() {
    const GuestAddress task = CurrentTask();
    Store32(task + kTaskArena, flow::SetupModeMemoryLayout(2).Address());
    Store32(task + kTaskStarted, 1);
    Store32(task + kTaskFrames, 0);
    FrontEndState& s = *FrontEndStateBlock();
    s.menuState = s.menuState == 0x10A ? 0x10F : 0x10E;
}
GUEST_ROUTINE_AT(0x82134ED8, EnterMenuMemoryMode2);

void CloseTaskChildA() {
    const GuestAddress child = Load32(CurrentTask() + kTaskChildA);
    if (child != 0) RequestObjectClose(child);
    flow::ClearSceneWordD9A0();
}
GUEST_ROUTINE_AT(0x821354F0, CloseTaskChildA);

void SetTaskChildMode4() {
    const GuestAddress child = Load32(CurrentTask() + kTaskChildA);
    if (child == 0) return;
    Store32(child + 24, 4);
    const GuestAddress companion = Load32(child + 76);
    if (companion != 0) Store32(companion, 4);
}
GUEST_ROUTINE_AT(0x82135670, SetTaskChildMode4);

void EmptyTaskRoutine() {}
GUEST_ROUTINE_AT(0x82135688, EmptyTaskRoutine);

void CloseTaskChildren() {
    const GuestAddress task = CurrentTask();
    for (uint32_t offset : {kTaskChildA, kTaskChildB}) {
        const GuestAddress child = Load32(task + offset);
        if (child != 0) RequestObjectClose(child);
    }
}
GUEST_ROUTINE_AT(0x82135690, CloseTaskChildren);

GuestAddress GetMenuScratchRecord() { return kMenuScratchRecordAddress; }
GUEST_ROUTINE_AT(0x82135D08, GetMenuScratchRecord);

void ResetFrontEndStateBlock() { ResetFrontEndStateWords(FrontEndStateBlock()); }
GUEST_ROUTINE_AT(0x821366C8, ResetFrontEndStateBlock);

}  // namespace game::frontend
