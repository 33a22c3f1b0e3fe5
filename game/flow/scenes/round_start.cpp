// The round start state and the match phase step the scene task gives way to.
#include "game/flow/scenes/round_start.h"

#include "game/camera/camera_commands.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/tasks/character_setup.h"
#include "game/fight/tasks/fighter_setters.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_scalar.h"
#include "game/records/online_match_state.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_node.h"
#include "game/camera/directed_works.h"
#include "game/camera/viewer_cameras.h"
#include "game/effects/stage/ambient_effects.h"
#include "game/effects/stage/force_fields.h"
#include "game/fight/motion/layer_motions.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_face.h"
#include "game/fight/records/cycle_counters.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/fight/tasks/scene_data.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/replay.h"
#include "game/flow/match_records.h"
#include "game/flow/match/online_hooks.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/modes/mode_manager.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/round_end.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_state.h"
#include "game/flow/scenes/scene_support.h"
#include "game/flow/scenes/scene_task.h"
#include "game/framework/fade.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/offset_table.h"
#include "game/frontend/in_match/match_screens.h"
#include "game/frontend/pages/page_layer.h"
#include "game/input/pad_state.h"
#include "game/online/net/net_match.h"
#include "game/online/net/net_pad.h"
#include "game/frontend/lobby/online_operation.h"
#include "game/online/session/online_manager.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/platform/mersenne_twister.h"
#include "game/progress/session.h"
#include "game/progress/transition.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/frame/render_tasks.h"
#include "game/render/frame/screen_effect.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "game/text/elements/text_popup.h"
#include "game/text/hud_popup.h"
#include "guest/machine.h"
#include "zuk/log.h"
#include "game/frontend/pages/cell_queries.h"
#include "game/sound/music.h"

namespace game::flow {

namespace {

using fight::FighterRecord;
using fight::GetFighterRecord;

// Game-image floats.
constexpr GuestAddress kStartMusicLevelStart = image::kMinusOne;
constexpr GuestAddress kStartMusicLevelTarget = image::kAt82003F68;
constexpr GuestAddress kEffectStrength = image::kAt82003FB4;
constexpr GuestAddress kEntranceCameraWeight = image::kAt8200DED4;
constexpr GuestAddress kEntranceViewAngle = image::kAt82003FD0;
constexpr GuestAddress kFrameFlagByteA = input::kPadTimeStateAddress + offsetof(input::PadTimeState, frameHoldRequest);
constexpr GuestAddress kFrameFlagByteB = input::kPadTimeStateAddress + offsetof(input::PadTimeState, frameFlags) + 2;
constexpr int32_t kRenderHelperPriority = 400;
constexpr uint32_t kDebugPadRecord = 8;
constexpr uint32_t kHalfRateButton = 0x04;
constexpr int32_t kDebugSelectorNoHalfRate = 14;
constexpr int32_t kRoundStartEnd = 120;
constexpr int32_t kRoundStartEndAttract = 155;
// The four link objects in one block after its 8-byte count header.
constexpr uint32_t kLinkObjectBlockSize = 8 + 4 * sizeof(input::NetPad);

void ResetEntranceCamera() {
    camera::ControllerPtr controller = camera::MainCameraController();
    CallRegistered<&camera::RunCameraCommand>(fight::kFighterRecord0Address, 4, 0, 0, 0);
    CallRegistered<&camera::SetupCameraFromDefaults>(controller, 5, 1, GuestAddress{0},
                                                     LoadFloat(kEntranceCameraWeight), 0.0f);
    camera::NodePtr node = CallRegistered<&camera::SwitchCameraChild>(controller, 5);
    if (node) {
        camera::CameraSetTargetAngles(node, 0.0f, 0.0f, 0.0f);
        camera::CameraSetTargetDistance(node, LoadFloat(kEntranceViewAngle));
    }
}

void FadeOutForEntrance() {
    const float c = LoadFloat(kStartMusicLevelStart);
    CallRegistered<&framework::FadeStart>(2, 60, c, c, c);
}

GuestPtr<effects::ForceFieldManager> ForceFields() {
    return GuestPtr<effects::ForceFieldManager>(Load32(effects::kForceFieldManagerWord));
}

void SetEffectStrength(float value) {
    if (GuestPtr<effects::ForceFieldManager> m = ForceFields())
        m->strengthScale = framework::ClampFloat(value, 0.0f, 1.0f);
}

}  // namespace

int32_t SceneStateRoundStart() {
    GameState& game = *GetGameState();
    GuestPtr<FighterRecord> f0 = GetFighterRecord(0), f1 = GetFighterRecord(1);
    const int32_t n = game.stateFrames;
    if (n == 0) {
        CallRegistered<&ClearSceneKindFields>(kSceneKindWordAddress);
        CallRegistered<&framework::DimReset>();
        CallRegistered<&fight::ClearFighterWordAndReset>(f0.Address());
        CallRegistered<&fight::ClearFighterWordAndReset>(f1.Address());
        for (int set = 0; set < fight::kBoneSetRingSize; ++set) {
            for (int b = 0; b < fight::kBoneSetSlotCount; ++b) {
                framework::Mat44Identity(
                    GuestPtr<framework::Matrix44>(f0.Address() + offsetof(FighterRecord, boneSets)) +
                    (set * fight::kBoneSetSlotCount + b));
                framework::Mat44Identity(
                    GuestPtr<framework::Matrix44>(f1.Address() + offsetof(FighterRecord, boneSets)) +
                    (set * fight::kBoneSetSlotCount + b));
            }
        }
        CallRegistered<&StartComputerOpponents>();
        CallRegistered<&sound::StopPlayerSounds>(0, 2, 0);
        CallRegistered<&sound::StopPlayerSounds>(1, 2, 0);
        CallRegistered<&fight::ClearSpawnedObjects>(0);
        CallRegistered<&fight::ClearSpawnedObjects>(f0.Address());
        CallRegistered<&fight::ClearSpawnedObjects>(f1.Address());
        if (GuestAddress object = Load32(effects::kThirdDisplayObjectWord)) Store32(object + 0x68, 0);
        game.short22 = static_cast<int16_t>(game.word1F0);
        CallRegistered<&ResetRoundState>(1);
        if (game.attractFlag == 0) {
            if (game.restartWord == 0) {
                CallRegistered<&text::ShowMatchMessage>();
                game.short134 = 1;
                CallRegistered<&sound::SetMusicVolume>(LoadFloat(kStartMusicLevelStart),
                                                       LoadFloat(kStartMusicLevelTarget), 30, 0);
            }
            CallRegistered<&camera::ClearCameraWorkFlags>();
            camera::MainCameraController()->reserved3C[0] = 1;  // the camera-work word
            CallRegistered<&camera::RunCameraCommand>(f0.Address(), 3, 0, 0, 0);
            game.sceneLength = kRoundStartEnd;
        } else if (game.attractFlag == 1) {
            CallRegistered<&camera::RunCameraCommand>(f0.Address(), 7, 0, 0, 0);
            game.sceneLength = kRoundStartEndAttract;
        }
        CallRegistered<&fight::SetFighterOptionWords>(f0.Address(), 1, -1, -1);
        CallRegistered<&fight::SetFighterOptionWords>(f1.Address(), 1, -1, -1);
        CallRegistered<&CountMatchForPlayers>();
        if (game.word21C != 0) {
            CallRegistered<&fight::AddFighterCounter>(f0.Address(), -1);
            CallRegistered<&fight::AddFighterCounter>(f1.Address(), -1);
        }
    }
    if (n == 1) CallRegistered<&BeginReplayRecording>();
    if (n == 3) SetInputReleaseFlag();
    if (game.restartWord == 0) {
        if (game.stateFrames >= game.sceneLength) {
            if (game.gameMode == kGameModeWatch) {
                CallRegistered<&camera::RunCameraCommand>(f0.Address(), 17, 0, 0, 0);
                CallRegistered<&camera::StartViewerCameraTask>(GuestAddress(game.controllingPlayer));
                CallRegistered<&camera::RestartViewerCamera>();
            }
            SetSceneState(kSceneStateFight, -1);
        }
        ShowTimerSeconds(game.timerSeconds);
    }
    return 0;
}
GUEST_ROUTINE_AT(0x821BB290, SceneStateRoundStart);

void ReleaseMatchObjects(bool onlineMatch) {
    if (onlineMatch) {
        if (GuestAddress match = Load32(input::kNetMatchInstance)) {
            CallVirtual<GuestAddress>(match, online::kNetMatchDeleteSlot, 1u);
            Store32(input::kNetMatchInstance, 0);
        }
    }
    if (GuestAddress first = Load32(input::kNetPadArray)) {
        const GuestAddress block = first - 8;
        if (Load32(block) != 0) CallVirtual<GuestAddress>(first, 0, 3u);
        else platform::OperatorDelete(block);
        Store32(input::kNetPadArray, 0);
    }
}

namespace {

// The waiting phase: the bout goes on once the peer is ready.
void EnterRunningPhase(GameState& game, int16_t old) {
    game.previousPhase = old;
    game.word04 = -1;
    game.matchPhase = 1;
    CallRegistered<&sound::SetSoundChannelParams>(static_cast<int32_t>(CurrentStage()->stageKind));
}

void AllocateLinkObjects() {
    ReleaseMatchObjects(false);
    const GuestAddress block = platform::OperatorNew(kLinkObjectBlockSize);
    if (block == 0) {
        Store32(input::kNetPadArray, 0);
        return;
    }
    Store32(block, 4);
    const GuestAddress first = block + 8;
    for (uint32_t i = 0; i < 4; ++i)
        online::InitNetPad(GuestPtr<input::NetPad>(first + static_cast<GuestAddress>(sizeof(input::NetPad)) * i));
    Store32(input::kNetPadArray, first);
}

void ChooseFirstState(GameState& game) {
    const int32_t mode = game.gameMode;
    // A bout of a step before the last forgets the special bout, so the next
    // course sets it up again (see kSpecialBoutSetUpAddress).
    if (game.word204 < game.boutCount) Store32(kSpecialBoutSetUpAddress, 0);
    auto roundStart = [&] {
        SetSceneState(kSceneStateRoundStart, -1);
        game.boutNumber = static_cast<int16_t>(game.word204);
        CallRegistered<&PrepareNextMatch>();
    };
    auto music = [&] {
        CallRegistered<&sound::PlayMusicForMode>(static_cast<int32_t>(CurrentStage()->stageId), 0, 0);
        progress::ClearModeWord1560();
    };
    if (game.attractFlag == 0 || game.attractFlag == 4) {
        if (mode == kGameModePractice) {
            roundStart();
            music();
        } else if (mode == kGameModeShowcase) {
            SetSceneState(kSceneStateShowcase, -1);
        } else if (mode == kGameModeViewer) {
            SetSceneState(kSceneStateCharacterViewer, -1);
        } else if (CallRegistered<&fight::IsModeOneSubSeven>() == 1 && Load32(kCharacterSceneShownAddress) == 0) {
            // Departure: the scene plays once a course. Its end hands the
            // fighters to the selection with the bout number unchanged, and
            // the console's next preparation chose the scene again, for ever.
            SetSceneState(kSceneStateCharacterScene, -1);
            CallRegistered<&fight::ApplyModeParameters>(int32_t{1});
        } else {
            // Any other step's bout forgets the scene, so the next course shows it again.
            if (CallRegistered<&fight::IsModeOneSubSeven>() != 1) Store32(kCharacterSceneShownAddress, 0);
            SetSceneState(kSceneStateBoutOpening, -1);
            music();
        }
    } else {
        roundStart();
    }
}

int32_t PreparePhase(GameState& game) {
    const int32_t mode = game.gameMode;
    bool reload = false, announce = false;
    if (mode == kGameModeMap) {
        const int32_t gate = CallRegistered<&GetInputGateState>();
        reload = gate == 0 || CallRegistered<&GetInputGateState>() == 1;
        announce = reload && frontend::GetPlayerProgressSlot() == 0;
    } else if (mode != kGameModeShowcase && mode != kGameModeViewer) {
        announce = true;
        reload = CallRegistered<&IsCharacter19Active>() == 0;
    }
    const bool sounds = game.attractFlag == 0 && game.restartWord == 0;
    SetSceneState(kSceneStateIdle, -1);
    game.stateAtRun = kSceneStateIdle;
    if (progress::IsProgressReady() == 0) {
        game.word04 = -1;
        return 0;
    }
    if (!reload && Load32(kPhaseResetWordAddress) != 0) {
        CallRegistered<&text::SetHudObjectFlag>();
        CallRegistered<&EnterSceneKindSix>(sounds ? 1 : 0);
        Store32(kPhaseResetWordAddress, 0);
    }
    CallRegistered<&frontend::DrawMatchCaption>();
    if (CallRegistered<&framework::DimUpdate>() != 0) {
        game.word04 = -1;
        return 0;
    }
    GuestPtr<FighterRecord> f[2] = {GetFighterRecord(0), GetFighterRecord(1)};
    bool anyActive = false, allPass = true;
    for (GuestPtr<FighterRecord> r : f) {
        if (r->active == 0) continue;
        anyActive = true;
        if (CallRegistered<&fight::EvaluateFighterRule>(r, 1) == 0) allPass = false;
    }
    if (!anyActive || !allPass) {
        game.word04 = -1;
        CallRegistered<&PlaceFighterAtStartLine>(f[0].Address());
        CallRegistered<&PlaceFighterAtStartLine>(f[1].Address());
        return 0;
    }
    if (reload) {
        for (GuestPtr<FighterRecord> r : f)
            if (r->active != 0) CallRegistered<&fight::SetFighterOptionWords>(r.Address(), 1, -1, -1);
    }
    const int32_t n = game.word04;
    if (n == 0) {
        if (Load32(kPhaseResetWordAddress) != 0) {
            CallRegistered<&text::SetHudObjectFlag>();
            FadeOutForEntrance();
            CallRegistered<&EnterSceneKindSix>(sounds ? 1 : 0);
            Store32(kPhaseResetWordAddress, 0);
        }
        Store8(kFrameFlagByteA, 0);
        Store8(kFrameFlagByteB, 0);
        CallRegistered<&render::StartRenderSideTask>(GetModeControl()->modeTask, kRenderHelperPriority);
        CallRegistered<&CountMatchForPlayers>();
        CallRegistered<&effects::StartForceFieldManager>();
        CallRegistered<&effects::RequestForceFieldRestart>(ForceFields(),
                                                           static_cast<int32_t>(CurrentStage()->stageKind));
        SetEffectStrength(LoadFloat(kEffectStrength));
        ResetEntranceCamera();
        FadeOutForEntrance();
        CallRegistered<&progress::LoadOffsetTableFloats>(int32_t{1}, 0.0f, 0.0f);
        // The shared motion banks, when their load was not refused.
        const GuestAddress partBlock = fight::SharedMotionBankBlock();
        for (int i = 0; i < 2; ++i) {
            GuestPtr<FighterRecord> r = f[i];
            if (r->active == 0) continue;
            CallRegistered<&fight::SetFighterOptionWords>(r.Address(), reload ? 1 : 0, -1, -1);
            CallRegistered<&PlaceFighterAtStartLine>(r.Address());
            CallRegistered<&fight::SetFighterShortVariable>(r, 7, 0, 4);
            CallRegistered<&fight::SetFighterShortVariable>(r, 8, 3, 4);
            CallRegistered<&fight::ClearFighterWordAndReset>(r.Address());
            CallRegistered<&sound::StopPlayerSounds>(i, 2, 0);
            if (partBlock != 0) CallRegistered<&fight::InitFighterPartBlock>(r, partBlock);
            CallRegistered<&fight::ResetMotionSlot>(r, 0, 0, 0, -1, -1, 0, 0, 0.0f);
            CallRegistered<&fight::ResetMotionSlot>(r, 1, 0, 0, -1, -1, 0, 0, 0.0f);
        }
    }
    if (n == 10 && sounds && announce) CallRegistered<&sound::PlayCategory3Sound>(28, 0);
    if (n == 58 && sounds && announce) {
        const GuestAddress player = game.byte12 == 0      ? game.opponentFighter.get()
                                    : game.fighterE0 != 0 ? GuestPtr<FighterRecord>(game.fighterE0)->opponent.Address()
                                                          : 0u;
        if (player != 0) CallRegistered<&sound::PlayPlayerCategorySound>(player, 1);
    }
    if (n == 78 && reload) {
        for (GuestPtr<FighterRecord> r : f)
            if (r->active != 0) CallRegistered<&fight::SetFighterAuxPattern>(r, 0);
    }
    const int32_t stageLoad = static_cast<int32_t>(Load32(kStageLoadStateAddress));
    if (game.restartWord != 0 || (stageLoad != 0 && stageLoad < 3)) return 0;

    ClearInputReleaseFlag();
    SetEffectStrength(1.0f);
    CallRegistered<&fight::SetFighterOptionWords>(f[0].Address(), 1, -1, -1);
    CallRegistered<&fight::SetFighterOptionWords>(f[1].Address(), 1, -1, -1);
    sound::StartCharacterSceneSound();
    ChooseFirstState(game);
    const int16_t old = game.matchPhase;
    if (mode == kGameModeOnline && Load8(kOnlineSessionEndedAddress) == 0) {
        ReleaseMatchObjects(true);
        CallRegistered<&CreateOnlineMatchObjects>();
        game.word04 = -1;
        game.previousPhase = old;
        game.matchPhase = 3;
        Store32(kPeerWaitFramesAddress, 0);
    } else {
        AllocateLinkObjects();
        EnterRunningPhase(game, old);
    }
    return 0;
}

void RunningPhase(GameState& game) {
    if (game.word04 == 0) {
        GetFighterRecord(0)->word4350 = 0;
        GetFighterRecord(1)->word4350 = 0;
    }
    int32_t counter = static_cast<int32_t>(Load32(kFrameStepCounterAddress));
    const uint32_t pressed = (GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress) + kDebugPadRecord)->pressed;
    if (game.profileGroupSelect != kDebugSelectorNoHalfRate && game.attractFlag == 0 &&
        (pressed & kHalfRateButton) != 0) {
        game.halfRateToggle = static_cast<int16_t>(game.halfRateToggle == 0 ? 1 : 0);
        counter = 1;
    } else {
        counter += 1;
    }
    if (game.halfRateToggle == 0) counter += 1;
    Store32(kFrameStepCounterAddress, static_cast<uint32_t>(counter));
}

// The end of the wait: the bout runs, and both machines draw from the
// match's seed and count their cycles from nought.
void StartRunningAfterPeerWait(GameState& game) {
    Store32(kPeerWaitFramesAddress, 0);
    EnterRunningPhase(game, 3);
    CallRegistered<&platform::SeedMersenneTwister>(online::MatchState()->seed);
    fight::ResetCycleCountersA();
    fight::ResetCycleCountersB();
    progress::ReleaseTransition();
}

void WaitingPhase(GameState& game) {
    const GuestAddress match = Load32(input::kNetMatchInstance);
    if (match != 0 && Load8(match + kPeerReadyByteOffset) == 0) {
        // Departure: a peer that never reports ready would hold the bout for ever: after
        // the limit the match goes on without it, the scene task's way with a
        // lost peer (a deliberate difference from the console).
        const int32_t waited = static_cast<int32_t>(Load32(kPeerWaitFramesAddress)) + 1;
        Store32(kPeerWaitFramesAddress, static_cast<uint32_t>(waited));
        if (waited < kPeerReadyWaitLimit) return;
        ZUK_LOG_WARN("game", "online peer not ready after {} frames; the bout goes on without it", waited);
        DropLostPeerMatch(match);
    }
    StartRunningAfterPeerWait(game);
}

}  // namespace

bool EndPeerWaitOnceMatchStarted() {
    GameState& game = *GetGameState();
    if (game.matchPhase != 3) return false;
    const GuestAddress match = Load32(input::kNetMatchInstance);
    if (match != 0 && Load8(match + kPeerReadyByteOffset) == 0) return false;
    StartRunningAfterPeerWait(game);
    return true;
}

int32_t RunMatchPhase() {
    online::GetOnlineManager();
    GameState& game = *GetGameState();
    game.word04 = game.word04 + 1;
    switch (game.matchPhase) {
        case 0:
            return 0;
        case 1:
            RunningPhase(game);
            return 1;
        case 2:
            return PreparePhase(game);
        case 3:
            WaitingPhase(game);
            return 1;
        default:
            return 1;
    }
}
GUEST_ROUTINE_AT(0x821BB738, RunMatchPhase);

}  // namespace game::flow
