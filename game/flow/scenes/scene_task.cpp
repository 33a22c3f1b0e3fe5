// The scene task.
#include "game/fight/motion/fighter_action.h"
#include "game/flow/match/online_hooks.h"
#include "game/records/online_match_state.h"
#include "game/flow/scenes/scene_task.h"

#include "game/camera/directed_works.h"
#include "game/fight/motion/motion_slot.h"
#include "game/framework/game_state_fields.h"
#include "game/flow/match/mode_rules.h"
#include "game/flow/match/fighter_fields.h"
#include "game/flow/match/replay.h"
#include "game/flow/match_records.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/restart_sequence.h"
#include "game/flow/scenes/round_result.h"
#include "game/flow/scenes/round_start.h"
#include "game/flow/scenes/scene_handlers.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_state.h"
#include "game/framework/task.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/menus/screens.h"
#include "game/input/pad_state.h"
#include "game/online/net/net_match.h"
#include "game/online/net/net_pad.h"
#include "game/frontend/lobby/online_operation.h"
#include "game/frontend/menu_flow/player_info_panels.h"
#include "game/online/session/online_manager.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/progress/session.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "guest/machine.h"
#include "zuk/log.h"
#include "game/progress/unlocks/unlock_scene.h"
#include "game/progress/unlocks/unlock_table.h"

namespace game::flow {

namespace {

constexpr int kNetPadCount = 4;
constexpr uint32_t kTaskDebugPadRecord = 8;

GuestPtr<input::PadInputRecord> PadRecord(uint32_t pad) {
    return GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress) + pad;
}

GuestPtr<input::NetPad> NetPadAt(GuestAddress first, int index) {
    return GuestPtr<input::NetPad>(first + static_cast<GuestAddress>(sizeof(input::NetPad)) * index);
}

// A time of the game image as a frame number at the current frame-step factor.
int32_t FrameOf(GuestAddress timeConstant) { return ScaledFrames(LoadFloat(timeConstant)); }

GuestAddress CpuRecord(int side) {
    return opponent::kCpuControlRecordAddress + opponent::kCpuOpponentRecordSize * static_cast<uint32_t>(side);
}

void SetCpu(int side, int32_t level, int32_t set) {
    opponent::SetCpuLevel(CpuRecord(side), level);
    opponent::SelectCpuBehaviourSet(CpuRecord(side), set);
}

// Hands the pad words to the network pads; false when this frame waits for
// the peer.
bool ExchangeInput() {
    GuestAddress match = Load32(input::kNetMatchInstance);
    GuestAddress pads = Load32(input::kNetPadArray);
    if (match == 0) {
        if (pads != 0) {
            for (int p = 0; p < kNetPadCount; ++p) online::ApplyNetPadInput(NetPadAt(pads, p), PadRecord(p)->held);
        }
        return true;
    }
    if (online::HasSessionOpponent(online::GetOnlineManager()) == 0) {
        DropLostPeerMatch(match);
        return true;
    }
    GuestPtr<online::NetMatch> net(match);
    online::UpdateNetMatch(net);
    GameState& game = *GetGameState();
    int32_t side = game.soloFighter;
    int8_t pad = fight::GetFighterRecord(side)->padNumber;
    GuestStackFrame frame(16);
    GuestAddress local = frame.Alloc<be<uint32_t>>().Address();
    GuestAddress received = local + 4;
    // Departure: a pad number outside the records sends an empty word instead of reading past them.
    Store32(local, pad >= 0 && static_cast<uint32_t>(pad) <= kTaskDebugPadRecord ? uint32_t(PadRecord(pad)->held) : 0u);
    bool arrived = online::SubmitLocalInput(net, side, local, 4) != 0 && online::GetFrameInputs(net, received, 8) != 0;
    if (!arrived) {
        // Departure: a peer that stays in the session but sends nothing would hold the
        // match for ever: after the limit the match goes on as if the peer
        // had left (a deliberate difference from the console).
        int32_t stalled = static_cast<int32_t>(Load32(kStalledPeerFramesAddress)) + 1;
        if (stalled < kStalledPeerFrameLimit) {
            Store32(kStalledPeerFramesAddress, static_cast<uint32_t>(stalled));
            return false;
        }
        ZUK_LOG_WARN("game", "online peer sent no input for {} frames; the match goes on without it", stalled);
        DropLostPeerMatch(match);
        return true;
    }
    Store32(kStalledPeerFramesAddress, 0);
    if (pads != 0) {
        online::ApplyNetPadInput(NetPadAt(pads, 0), Load32(received));
        online::ApplyNetPadInput(NetPadAt(pads, 1), Load32(received + 4));
    }
    online::AdvanceNetFrame(net);
    return true;
}

void DebugPad(GameState& game) {
    uint32_t held = PadRecord(kTaskDebugPadRecord)->held;
    uint32_t pressed = PadRecord(kTaskDebugPadRecord)->pressed;
    GuestAddress f0 = fight::GetFighterRecord(0).Address();
    GuestAddress f1 = fight::GetFighterRecord(1).Address();
    if (game.roundResult == kRoundResultNone) {
        if ((held & 0x09) == 0x09 && (pressed & 0x09) != 0) {
            Store32(f0 + kFighterWord84, 1);
            Store32(f1 + kFighterWord84, 1);
            SetSceneKindForMode(kSceneKindWordAddress, 6);
            game.stateFrames = -1;
            game.stateArgument = -1;
            game.sceneState =
                (held & 0x20) != 0 ? kSceneStateBoutOpening : kSceneStateFighterEntrance;  // the previous state is kept
            return;
        }
        if (pressed & 0x01) {
            for (int i = 0; i < 4; ++i) game.savedCentre[i] = game.pairMidpoint[i];
            RunModeSevenHook();
        }
        if (pressed & 0x08) {
            fight::FighterRecord& a = *fight::GetFighterRecord(0);
            fight::FighterRecord& b = *fight::GetFighterRecord(1);
            GuestAddress blockA = f0 + offsetof(fight::FighterRecord, bodyX);
            GuestAddress blockB = f1 + offsetof(fight::FighterRecord, bodyX);
            for (uint32_t i = 0; i < 16; i += 4) {
                uint32_t t = Load32(blockA + i);
                Store32(blockA + i, Load32(blockB + i));
                Store32(blockB + i, t);
            }
            float yaw = a.yaw;
            a.yaw = static_cast<float>(b.yaw);
            b.yaw = yaw;
        }
    } else if (game.sceneState == kSceneStateRoundDecision && (pressed & 0x01) != 0) {
        SetSceneState(kSceneStateRoundDecision, -1);  // re-enters state 5 with its screen transition
    }
}

void AttractTimeline(GameState& game) {
    int32_t state = game.sceneState;
    int32_t n = game.stateFrames;
    if (state == kSceneStateRoundStart && n == 0) Store32(camera::kAttractStageWordAddress, 3);
    if (state == kSceneStateFight) {
        if (n == 0 || n == FrameOf(kAttractTimeCpuA)) {
            Store32(camera::kAttractStageWordAddress, static_cast<uint32_t>(-1));
            SetCpu(0, 12, 9);
            SetCpu(1, 12, 9);
        }
        if (n == FrameOf(kAttractTimeCpuB)) {
            SetCpu(0, 10, 7);
            SetCpu(1, 12, 9);
        }
        if (n == FrameOf(kAttractTimeStage4)) {
            Store32(camera::kAttractStageWordAddress, 4);
            progress::StepFighterProgressC(fight::GetFighterRecord(1).Address(), 240);
        }
        if (n == FrameOf(image::kAttractTimeStage5)) {
            Store32(camera::kAttractStageWordAddress, 5);
            SetCpu(0, 13, 9);
            SetCpu(1, 8, 8);
        }
        if (n == FrameOf(kAttractTimeEndFloat)) StoreFloat(kAttractEndFloatAddress, 1.0f);
    }
    if (state == kSceneStateRoundDecision) {
        if (n == 0)
            progress::StepFighterProgressC(fight::GetFighterRecord(0).Address(), FrameOf(kAttractTimeFirstFighter));
        if (n == FrameOf(image::kAttractTimeJump)) {
            n = 2400;
            game.stateFrames = n;
        }
    }
    if (!(Load8(kAttractEndByteAddress) == 0 && n < FrameOf(image::kAttractTimeLimit))) ChooseAttractScreen(30, 1);
}

}  // namespace

void DropLostPeerMatch(GuestAddress match) {
    CallVirtual<GuestAddress>(match, online::kNetMatchDeleteSlot, 1u);
    Store32(input::kNetMatchInstance, 0);
    if (GuestAddress pads = Load32(input::kNetPadArray)) {
        for (int p = 0; p < kNetPadCount; ++p) online::SetNetPadMatch(NetPadAt(pads, p), nullptr);
    }
    Store32(kStalledPeerFramesAddress, 0);
}

void UpdateSceneTask() {
    GameState& game = *GetGameState();
    if (input::PadTime()->invitationPending == 1) {
        SetSystemSubState(1);
        RaiseModeFlowEvent3();
        return;
    }
    if (RunRestartSequence() == 0) return;
    if (RunMatchPhase() == 0) return;
    if (game.gameMode == kGameModeOnline && Load8(kOnlineSessionEndedAddress) != 0 &&
        game.sceneState != kSceneStateOnlineWrapUp) {
        if (online::MatchState()->countsForStats != 0) progress::SetStateFlag1AA();
        TearDownOnlineMatch();
        return;
    }
    framework::SetModeFlagBits(kSceneKindWordAddress, 1);
    if (!ExchangeInput()) return;  // lock step: the peer's input for this frame is not there yet
    // Departure: the machine whose link to the peer completes in the same
    // frame as the first input exchange saw the peer not yet ready when the
    // phase step ran; the console then ran the bout's first frame still
    // waiting (no placement at the start marks, the twister not yet seeded)
    // while the other machine ran it in the running phase. The wait ends
    // here first, so both machines run the match's first frame alike.
    EndPeerWaitOnceMatchStarted();
    framework::SetModeFlagBits(kSceneKindWordAddress, 0);
    RunSceneStateMachine();
    CallRegistered<&UpdateGameModeRules>();
    if (GetModeControl()->currentMode != kFlowModeMatch) return;

    RecordReplayFrame();
    const bool fightLive = game.short134 != 0;
    GuestPtr<fight::FighterRecord> f0 = fight::GetFighterRecord(0);
    GuestPtr<fight::FighterRecord> f1 = fight::GetFighterRecord(1);
    progress::StepFighterProgressA(f0.Address());
    progress::StepFighterProgressA(f1.Address());
    fight::ApplyFighterActionEnd(f0);
    fight::ApplyFighterActionEnd(f1);
    if (f0->holdFlag == 0) fight::UpdateFighterActionWindow(f0);
    if (f1->holdFlag == 0) fight::UpdateFighterActionWindow(f1);

    if (GuestAddress hud = frontend::HudTaskPointer()) GuestPtr<frontend::HudTask>(hud)->shown = fightLive ? 1 : 0;
    if (fightLive && game.gameMode == kGameModeMap &&
        !(game.sceneState == kSceneStateRoundDecision && frontend::GetFrontEndObject() != 0))
        CallRegistered<&frontend::DrawResultInfoPanel>();

    int32_t state = game.sceneState;
    if (game.profileGroupSelect != 0 && state != kSceneStateCharacterScene && state != kSceneStateShowcase &&
        state != kSceneStateCharacterViewer)
        DebugPad(game);

    if (game.attractFlag == 1) {
        AttractTimeline(game);
    } else if (game.gameMode == kGameModeWatch && game.sceneHold == 0 && game.sceneState == kSceneStateFight &&
               game.controllingPlayer != 0) {
        int8_t pad = static_cast<int8_t>(Load8(game.controllingPlayer + kFighterPadOffset));
        uint32_t pressed =
            pad >= 0 && static_cast<uint32_t>(pad) <= kTaskDebugPadRecord ? uint32_t(PadRecord(pad)->pressed) : 0u;
        if ((pressed & 0x4020) != 0) {
            ClearSceneKindFields(kSceneKindWordAddress);
            SetSceneKindForMode(kSceneKindWordAddress, 6);
            if (GuestAddress hud = frontend::HudTaskPointer()) GuestPtr<frontend::HudTask>(hud)->shown = 0;
            CallRegistered<&StartNextBout>();
        }
    }
    RestartFightersIfRequested();
    if (GuestPtr<framework::TaskNode> self = framework::Scheduler()->current)
        self->word44 = static_cast<uint32_t>(self->word44) + 1;
}
GUEST_ROUTINE_AT(0x821BD6F0, UpdateSceneTask);

void TearDownOnlineMatch() {
    progress::ProgressStepA();
    int32_t code = 9;
    if (GetGameState()->gameMode == kGameModeOnline) {
        online::RequestOnlineStop(online::GetOnlineManager());
        code = 6;
    }
    CallRegistered<&progress::RequestModeSixteen>(code);
    if (GuestAddress match = Load32(input::kNetMatchInstance)) {
        CallVirtual<GuestAddress>(match, online::kNetMatchDeleteSlot, 1u);
        Store32(input::kNetMatchInstance, 0);
    }
    if (GuestAddress pads = Load32(input::kNetPadArray)) {
        // The pads were made as one array block: its element count, then the pads from +8.
        online::ReleaseNetPadArray(pads);
        Store32(input::kNetPadArray, 0);
    }
    Store32(kStalledPeerFramesAddress, 0);
    framework::SetModeFlagBits(kSceneKindWordAddress, 0);
}
GUEST_ROUTINE_AT(0x821B23A0, TearDownOnlineMatch);

void ChooseAttractScreen(int32_t fadeFrames, int32_t cycle) {
    GameState& game = *GetGameState();
    int32_t first = 0, second = 0;
    if (cycle != 0) {
        static constexpr int32_t kPairs[4][2] = {{0, 0}, {1, 3}, {4, 4}, {14, 14}};
        int32_t counter = game.word1D0;
        if (counter >= 0 && counter <= 3) {
            first = kPairs[counter][0];
            second = kPairs[counter][1];
        }
        game.word1D0 = counter + 1 > 3 ? 0 : counter + 1;
    } else {
        int32_t mode = game.gameMode;
        int32_t result = game.word24;
        int32_t k;
        if (game.modeSetB != 0) {
            switch (mode) {
                case kGameModeArcade:
                    k = 6;
                    break;
                case kGameModeTimeAttack:
                    k = result == 5 ? 8 : result == 6 ? 9 : 7;
                    break;
                case kGameModeTeam:
                    k = 13;
                    break;
                case kGameModeSurvival:
                    k = result == 9 ? 11 : result == 10 ? 12 : 10;
                    break;
                default:
                    k = 14;
                    break;
            }
        } else {
            switch (mode) {
                case kGameModeArcade:
                    k = 0;
                    break;
                case kGameModeTimeAttack:
                    k = result == 2 ? 2 : result == 3 ? 3 : 1;
                    break;
                case kGameModeTeam:
                    k = 5;
                    break;
                case kGameModeSurvival:
                    k = 4;
                    break;
                default:
                    k = 14;
                    break;
            }
        }
        first = second = k;
        game.word1D0 = 3;
    }
    game.attractScreen[0] = first;
    game.attractScreen[1] = second;
    RequestModeChange(kFlowModePictures, fadeFrames);
}
GUEST_ROUTINE_AT(0x821D0FC0, ChooseAttractScreen);

// ---- routines of other issues -----------------------------------------------------------

}  // namespace game::flow
