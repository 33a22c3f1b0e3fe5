// The online selection exchange: state 7 sends this console's confirmed
// sides to the peer until the peer has sent its own and answered ours, and
// the screen's listener takes the peer's messages and link events.
#include "game/frontend/selection/selection_online.h"

#include "game/framework/task.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/player_cards.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/player_services.h"
#include "game/progress/slot_maps.h"
#include "game/progress/stage_load.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/text/hud_popup.h"
#include "zuk/log.h"

namespace game::frontend {

namespace {

constexpr int32_t kExchangeState = 7;
constexpr int32_t kStagePriority = 550;
constexpr uint8_t kExchangeDone = 3;
constexpr int32_t kLinkLostEvent = 19, kSessionEndedEvent = 1;

GuestPtr<SelectionScreenTask> TaskOf(GuestAddress listener) {
    return GuestPtr<SelectionScreenTask>(listener - offsetof(SelectionScreenTask, listener));
}
GuestPtr<fight::FighterRecord> Fighter(int32_t side) { return fight::GetFighterRecord(side & 1); }

void Send(GuestAddress data, uint32_t length) {
    CallRegistered<&online::SendToOnlinePeer>(CallRegistered<&online::GetOnlineManager>(), data, length);
}

void Answer(uint8_t type, uint8_t side) {
    GuestStackFrame frame(16);
    const GuestAddress buffer = frame.Take(16, 16);
    Store8(buffer, type);
    Store8(buffer + 1, side);
    Send(buffer, kAnswerBytes);
}

void Drop(GuestPtr<SelectionScreenTask> task, uint32_t type, uint32_t length, const char* why) {
    if (task->droppedMessages != 0xFFFF) task->droppedMessages = uint16_t(task->droppedMessages + 1);
    ZUK_LOG_WARN("net", "Selection message {} ({} bytes) dropped: {}", type, length, why);
}

// A choice or an answer that comes while this screen is not in the exchange
// state. The peer sends its choice every frame until this side has answered,
// so while this side still chooses (or once it has left the exchange) the
// same message keeps coming: the first of a selection is a warning, the
// others are only for the debug log.
void DropOutOfTurn(GuestPtr<SelectionScreenTask> task, uint32_t type, uint32_t length) {
    const bool first = task->outOfTurnMessages == 0;
    if (task->outOfTurnMessages != 0xFFFF) task->outOfTurnMessages = uint16_t(task->outOfTurnMessages + 1);
    if (task->droppedMessages != 0xFFFF) task->droppedMessages = uint16_t(task->droppedMessages + 1);
    if (first) {
        ZUK_LOG_WARN("net",
                     "Selection message {} ({} bytes) dropped: out of turn (the screen is in state {}); more of them "
                     "in this selection go to the debug log",
                     type, length, int32_t(task->state));
    } else {
        ZUK_LOG_DEBUG("net", "Selection message {} ({} bytes) dropped: out of turn (the screen is in state {})", type,
                      length, int32_t(task->state));
    }
}

// A character the grid offers: an id of 1..32 that is its row's id, and a
// variant below the row's count.
bool IsOfferedLook(int32_t character, int32_t variant) {
    GuestPtr<IdListTable> table = Selection()->gridRowTablePointer;
    if (!table || character < 1 || character > kMaxCharacterId) return false;
    const IdListRow& row = table->rows[table->rowIndex[character]];
    return row.rowId == character && variant >= 0 && variant < row.variantCount;
}

bool IsLoadableStage(int32_t stage, int32_t variant) {
    return stage >= 0 && stage < camera::kStageCount && variant >= 0 &&
           CallRegistered<&camera::IsStageVariantValid>(stage, variant) != 0;
}

void TakeChoice(GuestPtr<SelectionScreenTask> task, GuestAddress source, GuestAddress message, uint32_t length) {
    if (length != kChoiceBytes) return Drop(task, kMessageChoice, length, "wrong length");
    if (task->state != kExchangeState) return DropOutOfTurn(task, kMessageChoice, length);
    const uint32_t side = Load8(message + 1);
    if (side > 1) return Drop(task, kMessageChoice, length, "no such side");
    const GuestAddress manager = CallRegistered<&online::GetOnlineManager>();
    // Departure: only the session's peer speaks for a side, and only for the side it
    // chose itself (the console took any source and any side).
    if (CallRegistered<&online::IsSessionPeerEntry>(manager, source) == 0)
        return Drop(task, kMessageChoice, length, "not from the session's peer");
    if (task->sideJoined[side] != 0) return Drop(task, kMessageChoice, length, "a side chosen here");
    const int32_t character = int16_t(Load16(message + 2));
    const int32_t variant = int16_t(Load16(message + 4));
    const int32_t stage = int16_t(Load16(message + 6));
    const int32_t stageVariant = int16_t(Load16(message + 8));
    if (!IsOfferedLook(character, variant)) return Drop(task, kMessageChoice, length, "a look the grid does not offer");
    const bool takesStage = CallRegistered<&online::IsLocalSessionHost>(manager) == 0;
    if (takesStage && !IsLoadableStage(stage, stageVariant))
        return Drop(task, kMessageChoice, length, "a stage the loader does not take");
    GuestPtr<fight::FighterRecord> f = Fighter(int32_t(side));
    f->characterId = int16_t(character);
    f->appearanceSelector = int16_t(variant);
    f->short8C = 1;
    if (takesStage) {
        task->onlineStage[0] = int16_t(stage);
        task->onlineStage[1] = int16_t(stageVariant);
    }
    Answer(kMessageChoiceAnswer, uint8_t(side));
    Selection()->exchangeFlags = uint8_t(Selection()->exchangeFlags | 1u);
}

void NotifyEvent(GuestAddress listener, int32_t code) {
    CallVirtual<void>(listener, g_selectionImageData.listenerSlotSelectionEvent, code);
}

void ClearNoticeByte() {
    if (g_selectionImageData.onlineNoticeByte != 0) Store8(g_selectionImageData.onlineNoticeByte, 0);
}

}  // namespace

void RunOnlineExchangeState(GuestPtr<SelectionScreenTask> task) {
    for (int32_t s = 0; s < 2; ++s) {
        if (task->sideJoined[s] == 0 || task->sideStep[s] != 7) continue;
        GuestPtr<fight::FighterRecord> f = Fighter(s);
        GuestStackFrame frame(16);
        const GuestAddress m = frame.Take(16, 16);
        Store8(m, kMessageChoice);
        Store8(m + 1, uint8_t(s));
        Store16(m + 2, uint16_t(f->characterId));
        Store16(m + 4, uint16_t(f->appearanceSelector));
        Store16(m + 6, uint16_t(task->onlineStage[0]));
        Store16(m + 8, uint16_t(task->onlineStage[1]));
        Send(m, kChoiceBytes);
    }
    if (Selection()->exchangeFlags == kExchangeDone) {
        const int32_t stage = task->onlineStage[0];
        CallRegistered<&progress::StartStageLoad>(stage, kStagePriority, int32_t(task->onlineStage[1]),
                                                  GuestPtr<framework::TaskNode>(task->parent));
        // Departure: the stage's menu item is its low byte, as the stage list marks it
        // (the console passed the high byte).
        CallRegistered<&progress::SetMenuItemStatus>(stage & 0xFF, int32_t{-1});
        task->state = 8;
    }
    if (task->timeUp != 0)
        CallVirtual<void>(task.Address() + offsetof(SelectionScreenTask, listener),
                          g_selectionImageData.listenerSlotTimeUp, int32_t{0});
}
GUEST_ROUTINE(RunOnlineExchangeState);

void HandleSelectionMessage(GuestAddress listener, GuestAddress source, GuestAddress message, uint32_t length) {
    GuestPtr<SelectionScreenTask> task = TaskOf(listener);
    if (message == 0 || length == 0) return Drop(task, 0, length, "empty");
    const uint32_t type = Load8(message);
    switch (type) {
        case kMessageSideHello: {
            const uint32_t side = length >= 2 ? Load8(message + 1) : 2u;
            if (length != kSideHelloBytes || side > 1) return Drop(task, type, length, "wrong length or side");
            Answer(kMessageSideHelloAnswer, uint8_t(side));
            return;
        }
        case kMessageChoice:
            TakeChoice(task, source, message, length);
            return;
        case kMessageChoiceAnswer: {
            if (length != kAnswerBytes) return Drop(task, type, length, "wrong length");
            if (task->state != kExchangeState) return DropOutOfTurn(task, type, length);
            const uint32_t side = Load8(message + 1);
            if (side > 1 || task->sideJoined[side] == 0) return Drop(task, type, length, "not a side chosen here");
            if (CallRegistered<&online::IsSessionPeerEntry>(CallRegistered<&online::GetOnlineManager>(), source) == 0)
                return Drop(task, type, length, "not from the session's peer");
            Selection()->exchangeFlags = uint8_t(Selection()->exchangeFlags | 2u);
            return;
        }
        default:
            return;
    }
}
GUEST_ROUTINE(HandleSelectionMessage);

void NotifyLinkLost(GuestAddress listener) {
    if (CallRegistered<&online::IsNetworkCableConnected>() == 1) ClearNoticeByte();
    NotifyEvent(listener, kLinkLostEvent);
}
GUEST_ROUTINE(NotifyLinkLost);

void NotifySessionEnded(GuestAddress listener) {
    if (CallRegistered<&online::IsNetworkCableConnected>() == 1) ClearNoticeByte();
    const GuestAddress manager = CallRegistered<&online::GetOnlineManager>();
    NotifyEvent(listener,
                CallRegistered<&online::IsLocalSessionHost>(manager) != 0 ? kSessionEndedEvent : kLinkLostEvent);
}
GUEST_ROUTINE(NotifySessionEnded);

void AbortOnlineSelection(GuestAddress listener, int32_t player) {
    GuestPtr<flow::GameState> game = flow::GetGameState();
    if (game->gameMode != flow::kGameModeOnline) return;
    GuestPtr<SelectionScreenTask> task = TaskOf(listener);
    GuestPtr<SelectionGlobals> g = Selection();
    for (be<uint32_t>* plate : {&g->onlineNamePlateA, &g->onlineNamePlateB}) {
        if (const GuestAddress p = *plate) {
            CallRegistered<&frontend::ClosePlayerStatsCard>(p);
            *plate = 0;
        }
    }
    if (task->parent != 0) GuestPtr<MatchSessionTask>(task->parent)->matchOutcome = -1;
    task->inputBlocked = 1;
    const SelectionImageData& d = g_selectionImageData;
    if (d.onlineExitFlag != 0) Store8(d.onlineExitFlag, 1);
    if (d.onlineExitPad != 0 && game->controllingPlayer != 0)
        Store8(d.onlineExitPad, uint8_t(GuestPtr<fight::FighterRecord>(game->controllingPlayer)->padNumber));
    CallRegistered<&frontend::AddRecentId>(player);
    if (CallRegistered<&text::GetCurrentHudObjectState>() != 0) CallRegistered<&text::KillHudObject>();
}
GUEST_ROUTINE(AbortOnlineSelection);

}  // namespace game::frontend
