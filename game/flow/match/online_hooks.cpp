// The scene flow's online hooks and the online wrap-up state.
// Departure: a 0xC4 is taken only with a value byte of 0 or 1 and a
// winning side of 0, 1 or -1, so a forged one cannot call the listener's
// lost-peer slot with any byte; the wrap-up gives up waiting for the peer's
// answer after 1,801 frames with or without a listener; the pads' array is
// released pad by pad (its block holds four) rather than through a class
// slot; the listener's slot 7 (none on the console) is the lost-peer path;
// the wrap-up's step without a screen (the peer lost or its session over)
// does not wait for the screen's ready flag, which nothing would raise (the
// console waited for ever on its first online match).
#include "game/flow/match/online_hooks.h"

#include "game/camera/camera_work.h"
#include "game/records/game_state.h"
#include "game/framework/game_state_fields.h"
#include "game/flow/match_records.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/scene_handlers.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_support.h"
#include "game/flow/scenes/scene_task.h"
#include "game/framework/fade.h"
#include "game/framework/task.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/menus/screens.h"
#include "game/online/net/net_match.h"
#include "game/online/net/net_pad.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/player_cards.h"
#include "game/online/session/listener_list.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/player_services.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"

namespace game::flow {

namespace {

constexpr GuestAddress kWrapUpFadeLevel = image::kMinusOne;
constexpr uint32_t kSyncQueryBytes = 10, kSyncResultBytes = 3, kSyncAnswerBytes = 2;
constexpr uint32_t kLostConnectionNotice = 13;

void SendAnswer(uint8_t type, uint8_t value) {
    GuestStackFrame frame(8);
    const GuestAddress answer = frame.Take(2);
    Store8(answer, type);
    Store8(answer + 1, value);
    CallRegistered<&online::SendToOnlinePeer>(online::GetOnlineManager(), answer, kSyncAnswerBytes);
}

// Takes the listener out of the manager's list and destroys it.
void DropListener(GuestAddress manager) {
    const GuestAddress listener = Load32(kSceneSyncListenerWord);
    if (listener == 0) return;
    CallRegistered<&online::RemoveValueFromList>(manager, listener);
    if (Load32(kSceneSyncListenerWord) != 0) CallVirtual<void>(listener, 0, 1u);
    Store32(kSceneSyncListenerWord, 0);
}

bool ValidSide(uint8_t side) { return side == 0 || side == 1 || side == 0xFF; }

}  // namespace

void HandleOnlineSessionEnd(GuestAddress, uint32_t value) {
    GameState& game = *GetGameState();
    if (game.gameMode != kGameModeOnline || value == static_cast<uint32_t>(kSceneStateOnlineWrapUp)) return;
    for (GuestAddress word : kPeerDisplayAddress) {
        if (const GuestAddress object = Load32(word)) {
            CallRegistered<&frontend::DismissNamePlate>(GuestPtr<frontend::NamePlate>(object));
            Store32(word, 0);
        }
    }
    Store8(kOnlineSessionEndedAddress, 1);
    if (const GuestAddress record = game.controllingPlayer) Store8(kOnlineSessionEndPadAddress, Load8(record + 2));
    frontend::AddRecentId(static_cast<int32_t>(value));
}
GUEST_ROUTINE_AT(0x821B12C8, HandleOnlineSessionEnd);

void HandleSceneSyncMessage(GuestAddress listener, GuestAddress, GuestAddress message, uint32_t length) {
    if (message == 0 || length == 0) return;
    const uint8_t type = Load8(message);
    if (GetGameState()->sceneState <= kSceneStateRoundStart && type == kSyncQuery && length == kSyncQueryBytes) {
        const uint8_t value = Load8(message + 1);
        if (value <= 1) SendAnswer(kSyncQueryAnswer, value);
    }
    if (GetGameState()->sceneState != kSceneStateOnlineWrapUp) return;
    if (type == kSyncResult && length == kSyncResultBytes) {
        const uint8_t value = Load8(message + 1), side = Load8(message + 2);
        if (value > 1 || !ValidSide(side)) return;  // not a result the game sends
        SendAnswer(kSyncResultAnswer, value);
        Store8(kSceneSyncFlagsAddress, Load8(kSceneSyncFlagsAddress) | 1);
        if (side != GetGameState()->byte1A) CallVirtual<void>(listener, online::kListenerOnPeerLost, GuestAddress{0});
    } else if (type == kSyncResultAnswer && length == kSyncAnswerBytes) {
        Store8(kSceneSyncFlagsAddress, Load8(kSceneSyncFlagsAddress) | 2);
    }
}
GUEST_ROUTINE_AT(0x821B1358, HandleSceneSyncMessage);

void ReplaceSceneSyncListener() {
    const GuestAddress manager = online::GetOnlineManager();
    DropListener(manager);
    const GuestAddress listener = platform::OperatorNew(4);
    Store32(kSceneSyncListenerWord, listener);
    // Without a listener nothing is listed: the list holds no entry the online layer would call.
    if (listener == 0) return;
    Store32(listener, image::kSceneSyncListenerTable);
    CallRegistered<&online::ToggleValueInList>(manager, listener);
}
GUEST_ROUTINE_AT(0x821B1470, ReplaceSceneSyncListener);

void ReleaseOnlineSceneObjects() {
    const GuestAddress manager = online::GetOnlineManager();
    DropListener(manager);
    Store32(frontend::kHudTaskPointerAddress, 0);
    CallRegistered<&camera::ResetCameraWorkBlocks>();
    if (GetGameState()->gameMode == kGameModeOnline) CallRegistered<&online::RequestOnlineStop>(manager);
    if (const GuestAddress match = Load32(input::kNetMatchInstance)) {
        CallVirtual<void>(match, online::kNetMatchDeleteSlot, 1u);
        Store32(input::kNetMatchInstance, 0);
    }
    if (const GuestAddress pads = Load32(input::kNetPadArray)) {
        online::ReleaseNetPadArray(pads);
        Store32(input::kNetPadArray, 0);
    }
    CallRegistered<&framework::SetModeFlagBits>(kSceneKindWordAddress, 0);
}
GUEST_ROUTINE_AT(0x821B1510, ReleaseOnlineSceneObjects);

void DeleteSceneSyncListener(GuestAddress listener, uint32_t flags) {
    if ((flags & 1) != 0) platform::OperatorDelete(listener);
}
GUEST_ROUTINE(DeleteSceneSyncListener);

void OnSceneSyncPeerLost(GuestAddress listener, GuestAddress) {
    // A lost peer ends the session as a lost connection does (the session's
    // end with notice 13): the scene then tears the match down at its next
    // frame instead of playing on alone against a fighter nobody moves (and
    // then waiting in the wrap-up for a result screen it never spawns).
    HandleOnlineSessionEnd(listener, kLostConnectionNotice);
    frontend::AddRecentId(kLostConnectionNotice);
    CallRegistered<&online::RequestOnlineStop>(online::GetOnlineManager());
    if (Load32(kWrapUpStepAddress) == 1) Store32(kWrapUpStepAddress, 3);
}
GUEST_ROUTINE(OnSceneSyncPeerLost);

// ---- scene state 20 ----------------------------------------------------------------------------

int32_t SceneStateOnlineWrapUp() {
    GameState& game = *GetGameState();
    if (game.stateFrames == 0) {
        CallRegistered<&SetSceneKindForMode>(kSceneKindWordAddress, 6);
        const float k = LoadFloat(kWrapUpFadeLevel);
        CallRegistered<&framework::FadeStart>(2, 60, k, k, k);
        game.short134 = 0;
        game.sceneLength = kWrapUpEndFrames;
        Store32(kWrapUpStepAddress, 0);
    }
    CallRegistered<&StartModeMusicAtFrame240>();
    const uint32_t step = Load32(kWrapUpStepAddress);
    if (step == 0) {
        Store32(kWrapUpStepAddress, 1);
        Store8(kSceneSyncFlagsAddress, 0);
        return 0;
    }
    if (step == 1) {
        GuestStackFrame frame(8);
        const GuestAddress message = frame.Take(4);
        Store8(message, kSyncResult);
        Store8(message + 1, static_cast<uint8_t>(game.soloFighter));
        Store8(message + 2, game.byte1A);
        CallRegistered<&online::SendToOnlinePeer>(online::GetOnlineManager(), message, kSyncResultBytes);
        const GuestAddress listener = Load32(kSceneSyncListenerWord);
        if (game.stateFrames >= kWrapUpAnswerFrames) {
            // The peer did not answer: the wrap-up goes on without it.
            if (listener != 0) CallVirtual<void>(listener, online::kListenerOnPeerLost, GuestAddress{0});
            Store32(kWrapUpStepAddress, 3);
        } else if (Load8(kSceneSyncFlagsAddress) == 3) {
            if (Load8(kOnlineSessionEndedAddress) != 0) {
                Store32(kWrapUpStepAddress, 3);
            } else {
                Store32(kDecisionTaskWordAddress, 0);
                for (GuestAddress word : kPeerDisplayAddress)
                    if (const GuestAddress object = Load32(word))
                        CallRegistered<&frontend::SetNamePlateShown>(GuestPtr<frontend::NamePlate>(object),
                                                                     uint32_t{0});
                if (listener != 0) CallRegistered<&online::RemoveValueFromList>(online::GetOnlineManager(), listener);
                GuestPtr<framework::TaskNode> t =
                    framework::SpawnTask(framework::Scheduler()->current, 0, 0, image::kWrapUpScreenName, 0, 0, 0);
                if (t) CallRegistered<&frontend::ConstructOnlineResultTask>(t.Address());
                Store32(kDecisionTaskWordAddress, t.Address());
                game.short134 = 0;
                Store32(kWrapUpStepAddress, 2);
            }
        } else {
            return 0;  // sent again next frame
        }
    }
    const uint32_t now = Load32(kWrapUpStepAddress);
    if (now != 2 && now != 3) return 0;
    // Step 3 spawned no screen: nothing would ever report it ready (the flag
    // is the result task's), so only a spawned one is waited for.
    if (now == 2 && (CallRegistered<&frontend::IsOnlineResultFinished>() & 0xFF) == 0) return 0;
    CheckSceneSkip(game.sceneLength);
    if (game.stateFrames >= game.sceneLength) {
        if (const GuestAddress screen = Load32(kDecisionTaskWordAddress)) {
            GuestPtr<framework::TaskNode>(screen)->command = uint16_t{framework::kTaskCommandEnd};
            Store32(kDecisionTaskWordAddress, 0);
        }
        CallRegistered<&SetSystemSubState>(1);
        CallRegistered<&TearDownOnlineMatch>();
    }
    return 0;
}
GUEST_ROUTINE_AT(0x821B6668, SceneStateOnlineWrapUp);

}  // namespace game::flow
