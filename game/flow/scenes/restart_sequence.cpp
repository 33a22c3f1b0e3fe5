// The restart sequence the scene task gives way to, the debug pad's round
// reset of the match mode, and the fighters' restart on request.
#include "game/flow/scenes/restart_sequence.h"

#include "game/camera/camera_commands.h"
#include "game/camera/camera_controller.h"
#include "game/fight/records/fighter_variables.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/scene_records.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_task.h"
#include "game/records/image_constants.h"
#include "game/progress/session.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "game/text/elements/captions.h"
#include "guest/machine.h"
#include "game/sound/music.h"

namespace game::flow {

namespace {

// Game-image data.
constexpr GuestAddress kRestartEffectLevel = image::kTwo;  // float
constexpr uint32_t kCameraResetSlot = 27;                  // +108 of the camera child's class table
constexpr int kByteVariable30 = 30;
constexpr int kByteVariable50 = 50;
constexpr int kSetModeDirect = 4;
constexpr int32_t kFighterRestartKind = 2;

void RestartBothFighters(int32_t code) {
    fight::GetFighterRecord(0)->word4BDC = kFighterRestartKind;
    fight::GetFighterRecord(1)->word4BDC = kFighterRestartKind;
    CallRegistered<&StartFightersForMatch>(code, -1);
}

}  // namespace

int32_t RunRestartSequence() {
    GameState& game = *GetGameState();
    if (game.restartWord == 0) return 1;
    int32_t counter = game.restartFrames;
    if (counter == 0) {
        CallRegistered<&sound::StopMusic>();
        CallRegistered<&sound::RestartCategory3Sound51>();
        CallRegistered<&sound::StopAllPlayerSounds>(1);
        for (int i = 0; i < 2; ++i) {
            GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
            CallRegistered<&fight::SetFighterByteVariable>(f, kByteVariable30, 0, kSetModeDirect);
            CallRegistered<&fight::ClearFighterShortTable>(f);
            CallRegistered<&fight::ClearFighterHistory>(f);
        }
        CallRegistered<&sound::SetEffectLevelClamped>(LoadFloat(kRestartEffectLevel));
        CallRegistered<&sound::SoundServiceStepA>(1, 0, 0);
        text::ResetCaptionsForRestart();
        if (game.lastResetMode != kGameModeVersus && game.lastResetMode != kGameModeChallenger &&
            game.controllingPlayer != 0)
            GuestPtr<fight::FighterRecord>(game.controllingPlayer)->word1538 = 1;
        const int32_t state = game.sceneState;
        if (game.matchPhase == 1 &&
            (state == kSceneStateFight || state == kSceneStateRoundResult || state == kSceneStateOpponentWait) &&
            game.fighterE0 != 0) {
            GuestPtr<fight::FighterRecord> shown(game.fighterE0);
            if (shown->byteVariables[kByteVariable50] == 0)
                CallRegistered<&camera::RunCameraCommand>(game.fighterE0, 8, 0, 0, 0);
        }
        game.short134 = 0;
        CallRegistered<&SetSceneKindForMode>(kSceneKindWordAddress, 6);
        game.restartFrames = 1;
        return 1;
    }
    if (counter == kRestartSequenceFrames) {
        game.restartWord = 0;
        CallRegistered<&sound::StopAllPlayerSounds>(0);
        CallRegistered<&AssignPlayerSides>();
        RestartBothFighters(-1);
        return 0;
    }
    game.restartFrames = counter + 1;
    return 1;
}
GUEST_ROUTINE_AT(0x821B4108, RunRestartSequence);

void RunModeSevenHook() {
    if (GetModeControl()->currentMode != kFlowModeMatch) return;
    GameState& game = *GetGameState();
    progress::StepFighterProgressB(fight::kFighterRecord0Address, image::kModeSevenProgressData);
    camera::NodePtr child = camera::CameraGetChild(camera::MainCameraController(), 0);
    CallVirtual<void>(child.Address(), kCameraResetSlot);
    game.short22 = static_cast<int16_t>(game.word1F0);
    CallRegistered<&ResetRoundState>(0);
}
GUEST_ROUTINE_AT(0x821B9DC8, RunModeSevenHook);

void RestartFightersIfRequested() {
    if (GetModeWorkBlock()->fighterRestart != 0) RestartBothFighters(2);
}
GUEST_ROUTINE_AT(0x821D3938, RestartFightersIfRequested);

}  // namespace game::flow
