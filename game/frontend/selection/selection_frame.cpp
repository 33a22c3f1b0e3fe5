// The selection screen task's frame: the fade, the pads, the option overlay,
// the state dispatch and the screen's counters.
#include "game/frontend/selection/selection_frame.h"

#include "game/fight/motion/pad_input.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/framework/accessors.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_support.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/selection/selection_online.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/frontend/selection/selection_session.h"
#include "game/frontend/selection/selection_setup.h"
#include "game/frontend/selection/selection_side_steps.h"
#include "game/frontend/selection/selection_stage_states.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "zuk/log.h"

namespace game::frontend {

namespace {

constexpr int32_t kOverlayCloseCode = 35;
constexpr uint32_t kOverlayAllowedBit = 0x400;
constexpr int32_t kSceneKindOverlay = 0;
constexpr int32_t kSceneKindSelection = 2;
constexpr uint32_t kPadRecords = 4;
constexpr int32_t kMainStates = 7;  // 0..6 are remembered in LastMainState
constexpr uint32_t kParentOutcomeOffset = 68;

// Counters skip 0 when they wrap.
int32_t StepCounter(int32_t value) {
    const int32_t next = int32_t(uint32_t(value) + 1u);
    return next == 0 ? 1 : next;
}
int16_t StepCounter16(int16_t value) {
    const int16_t next = int16_t(uint16_t(value) + 1u);
    return next == 0 ? 1 : next;
}

void RunOverlay(GuestPtr<SelectionScreenTask> task) {
    const uint8_t request = task->overlayRequest;
    if (request != 0) {
        const uint32_t pad = uint32_t(request) - 1;
        if (pad >= kPadRecords) {
            // No pad record of that number: the request is dropped.
            ZUK_LOG_WARN("game", "Selection overlay request for pad {} dropped", pad);
            task->overlayRequest = 0;
            return;
        }
        const int32_t screen = CallRegistered<&GetScreenSetId>();
        const uint32_t flags = CallRegistered<&GetScreenField4>(uint32_t(screen));
        if (flags != 0 && (flags & kOverlayAllowedBit) == 0) {
            task->overlayRequest = 0;
            return;
        }
        const GuestAddress kindWord = flow::kSceneKindWordAddress;
        CallRegistered<&flow::SetSceneKindForMode>(kindWord, kSceneKindOverlay);
        CallRegistered<&flow::SetSceneKind6>();
        CallRegistered<&CloseAllScreens>(kOverlayCloseCode);
        const GuestAddress record = input::kPadTimeStateAddress + uint32_t(sizeof(input::PadInputRecord)) * pad;
        const int32_t id = CallRegistered<&OpenScreenForPad>(record);
        task->overlayScreenId = id;
        if (id >= 0) task->overlayRequest = 0;
        return;
    }
    if (task->overlayScreenId >= 0 && CallRegistered<&FindScreenById>(int32_t(task->overlayScreenId)) == 0) {
        CallRegistered<&flow::SetSceneKindForMode>(flow::kSceneKindWordAddress, kSceneKindSelection);
        task->overlayScreenId = -1;
    }
}

void Dispatch(GuestPtr<SelectionScreenTask> task) {
    const int32_t state = task->state;
    if (uint32_t(state) >= uint32_t(kSelectionStates)) return;
    if (state < kMainStates) task->lastMainState = state;
    // Through the table, so that a handler's test double answers in its place.
    switch (state) {
        case 0:
            CallRegistered<&RunSelectionSetUpState>(task);
            break;
        case 1:
            CallRegistered<&RunGridReadyState>(task);
            break;
        case 2:
            CallRegistered<&RunSideSelectionState>(task);
            break;
        case 3:
            CallRegistered<&RunSelectionConfirmState>(task);
            break;
        case 4:
            CallRegistered<&RunStageListEntryState>(task);
            break;
        case 5:
            CallRegistered<&RunStageSelectState>(task);
            break;
        case 6:
            CallRegistered<&RunStageListReturnState>(task);
            break;
        case 7:
            CallRegistered<&RunOnlineExchangeState>(task);
            break;
        default:
            CallRegistered<&RunSelectionExitState>(task);
            break;
    }
}

}  // namespace

void RunSelectionScreen(GuestPtr<SelectionScreenTask> task) {
    if (CallRegistered<&framework::DimUpdate>() != 0) return;
    CallRegistered<&fight::ApplyPadAssignments>(fight::GetFighterRecord(0), 1);
    CallRegistered<&fight::ApplyPadAssignments>(fight::GetFighterRecord(1), 1);
    const int32_t oldState = task->state, oldMain = task->lastMainState;
    CallRegistered<&render::ResetDebugText>(0);
    RunOverlay(task);
    GuestPtr<flow::GameState> game = flow::GetGameState();
    task->inputBlocked = (game->sceneHold != 0 || task->overlayScreenId >= 0) ? 1 : 0;
    if (Selection()->selectionAbortFlag != 0) {
        if (task->parent != 0) Store32(task->parent + kParentOutcomeOffset, uint32_t(-1));
        task->inputBlocked = 1;
    }
    Dispatch(task);
    task->framesInState = task->state == oldState ? StepCounter(task->framesInState) : 0;
    task->framesInMainState = task->lastMainState == oldMain ? StepCounter(task->framesInMainState) : 0;
    task->frameCounterA = StepCounter(task->frameCounterA);
    task->frameCounterB = StepCounter(task->frameCounterB);
    task->limitCounter = StepCounter16(task->limitCounter);
    if (game->gameMode == flow::kGameModeOnline && task->limitCounter >= task->limitFrames) task->timeUp = 1;
    if (task->state == kSelectionExitState) CallRegistered<&flow::ResetModeCounter>();
}
GUEST_ROUTINE(RunSelectionScreen);

}  // namespace game::frontend
