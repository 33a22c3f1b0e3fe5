// The transition state (quick, faded, the release and load, next state 7's
// banks, online, after the countdown, the cover limit and the peer limit),
// the bout opening and the fighters' entrance.
#include "../flow_fixture.h"
#include "game/camera/camera_commands.h"
#include "game/camera/camera_work.h"
#include "game/fight/motion/fighter_handlers.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/tasks/character_setup.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/draw/sprite_entries.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/scene_data.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/next_match.h"
#include "game/flow/match_records.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/bout_scenes.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/placement.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/scene_handlers.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_support.h"
#include "game/framework/accessors.h"
#include "game/sound/voice_sequence.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/input/pad_state.h"
#include "game/online/net/net_match.h"
#include "game/platform/files/file_read.h"
#include "game/progress/session.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_loads.h"
#include "game/sound/sound_requests.h"
#include "game/text/hud_popup.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"
#include "game/sound/music.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using fight::FighterRecord;
using fight::GetFighterRecord;

class TransitionTest : public FlowTest {
protected:
    TransitionTest() {
        game().gameMode = 3;
        game().sceneState = 11;
        game().stateArgument = 1;
        game().previousState = 5;
    }
    flow::GameState& game() { return *flow::GetGameState(); }
    flow::ModeControl& modes() { return *flow::GetModeControl(); }
    // Runs the handler as the state machine does (the frame count raised
    // before each call) until it leaves or `limit` frames; the calls made.
    int Run(int limit) {
        game().stateFrames = -1;
        for (int k = 1; k <= limit; ++k) {
            game().stateFrames = game().stateFrames + 1;
            if (flow::SceneStateTransition() == 1) return k;
        }
        return -1;
    }
    FakeRoutine<int32_t()> hold_{&flow::IsTransitionHoldNeeded};
    FakeRoutine<void()> release_{&flow::PrepareNextMatchLoad};
    FakeRoutine<int32_t()> loaded_{&flow::IsNextMatchLoaded};
    FakeRoutine<int32_t()> hudState_{&text::GetCurrentHudObjectState};
    FakeRoutine<void(uint32_t, GuestAddress)> popUp_{&text::StartHudObject};
    FakeRoutine<void(GuestAddress)> objects_{&fight::ClearSpawnedObjects};
    FakeRoutine<void(int32_t, int32_t, int32_t)> stopPlayer_{&sound::StopPlayerSounds};
    FakeRoutine<void(GuestAddress, int32_t, GuestAddress)> bank_{&sound::LoadSoundBank};
    FakeRoutine<int32_t(GuestAddress)> busy_{&sound::GetSoundFlagBitIndex};
    FakeRoutine<void(int32_t, int32_t, float, float, float)> fade_{&framework::FadeStart};
    FakeRoutine<void()> prepare_{&flow::PrepareNextMatch};
    FakeRoutine<void()> online_{&flow::CreateOnlineMatchObjects};
};

TEST_F(TransitionTest, AQuickTransitionOfflineLeavesOnItsFirstFrame) {
    hold_.Returns(0);
    EXPECT_EQ(Run(5), 1);
    EXPECT_EQ(game().sceneState, 1);
    EXPECT_EQ(game().previousState, 11);
    EXPECT_EQ(modes().popupDone, -1);
    EXPECT_EQ(fade_.callCount(), 0u);
    EXPECT_EQ(Load32(flow::kInputReleaseFlagAddress), 1u);
}

TEST_F(TransitionTest, APendingMusicRequestPlaysTheStagesMusicAndIsCleared) {
    FakeRoutine<void(int32_t, int32_t, int32_t)> music(&sound::PlayMusicForMode);
    flow::CurrentStage()->stageId = 0x21;
    hold_.Returns(0);
    for (uint32_t request : {0u, 1u, 0x8026u}) {
        SCOPED_TRACE(request);
        const size_t before = music.callCount();
        game().sceneState = 11;
        Store32(progress::kMusicRequestAddress, request);
        EXPECT_EQ(Run(5), 1);
        EXPECT_EQ(music.callCount() - before, request != 0 ? 1u : 0u);
        if (request != 0) {
            EXPECT_EQ(music.calls().back(), std::make_tuple(0x21, 0, 0));
        }
        EXPECT_EQ(Load32(progress::kMusicRequestAddress), 0u);
    }
}

TEST_F(TransitionTest, AFadedScreenReleasesOnTheSecondFrameAndLoadsFromTheThird) {
    hold_.Returns(1);
    modes().fade.fadeLevel = 1.0f;
    loaded_.Returns(1);
    EXPECT_EQ(Run(10), 3);
    EXPECT_EQ(release_.callCount(), 1u) << "the release ran once, on frame 9999";
    EXPECT_EQ(loaded_.callCount(), 1u);
    EXPECT_EQ(objects_.callCount(), 3u);
    ASSERT_EQ(fade_.callCount(), 1u) << "it fades back in";
    EXPECT_EQ(std::get<1>(fade_.calls()[0]), 30);
    EXPECT_EQ(popUp_.callCount(), 0u);
    EXPECT_EQ(game().sceneState, 1);
}

TEST_F(TransitionTest, WithoutAFadeThePopUpCoversTheScreen) {
    hold_.Returns(1);
    loaded_.ReturnsInOrder({0, 0, 1});
    hudState_.ReturnsInOrder({0, 0, 2});
    EXPECT_EQ(Run(20), 7);
    ASSERT_EQ(popUp_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(popUp_.calls()[0]), ::game::render::kSpriteColourPresetsAddress);
    EXPECT_EQ(modes().popupDone, 1) << "the pop-up may go";
}

TEST_F(TransitionTest, ScreenNeverCoveredGoesOnAfterTheLimit) {
    hold_.Returns(1);
    loaded_.Returns(1);
    guest::testing::LogCapture log("game");
    const int calls = Run(200);
    EXPECT_EQ(calls, flow::kTransitionCoverLimit + 3) << "covered at frame 60, released next, loaded after";
    EXPECT_EQ(release_.callCount(), 1u);
    EXPECT_FALSE(log.CategoryLines().empty());
}

TEST_F(TransitionTest, NextStateSevenLoadsTheRequestedBanksAndWaitsForThem) {
    hold_.Returns(1);
    modes().fade.fadeLevel = 1.0f;
    loaded_.Returns(1);
    game().stateArgument = 7;
    GetFighterRecord(0)->lookApplied = 1;
    GetFighterRecord(1)->lookApplied = 0;
    busy_.ReturnsInOrder({0, 0, 1});
    EXPECT_EQ(Run(20), 6);
    ASSERT_EQ(bank_.callCount(), 1u) << "only the fighter whose request is 1";
    EXPECT_EQ(std::get<0>(bank_.calls()[0]), fight::kFighterRecord0Address);
    EXPECT_EQ(GetFighterRecord(0)->lookApplied, -1);
    EXPECT_EQ(busy_.callCount(), 3u);
    EXPECT_EQ(game().sceneState, 7);
}

TEST_F(TransitionTest, OnlineAQuickTransitionStillWaitsForThePeerAndFadesBack) {
    hold_.Returns(0);
    game().gameMode = 17;
    modes().fade.fadeLevel = 0.5f;
    GuestAddress match = Alloc(sizeof(online::NetMatch));
    online_.Invokes([match] { Store32(input::kNetMatchInstance, match); });
    game().stateFrames = 0;
    EXPECT_EQ(flow::SceneStateTransition(), 0);
    EXPECT_EQ(online_.callCount(), 1u);
    game().stateFrames = 1;
    EXPECT_EQ(flow::SceneStateTransition(), 0);
    Store8(match + flow::kPeerReadyByteOffset, 1);
    game().stateFrames = 2;
    EXPECT_EQ(flow::SceneStateTransition(), 1);
    EXPECT_EQ(fade_.callCount(), 1u);
    // A peer that never gets ready: the lost-peer path after 600 frames.
    game().sceneState = 11;
    Store8(match + flow::kPeerReadyByteOffset, 0);
    Store32(flow::kTransitionSubStateAddress, 2);
    Store32(input::kNetMatchInstance, match);
    Store32(flow::kPeerWaitFramesAddress, 0);
    int frames = 0;
    while (flow::SceneStateTransition() == 0 && frames < 1000) {
        game().stateFrames = game().stateFrames + 1;
        ++frames;
    }
    EXPECT_NEAR(frames, flow::kPeerReadyWaitLimit, 1);
    EXPECT_EQ(Load32(input::kNetMatchInstance), 0u);
}

TEST_F(TransitionTest, LeavingTheCountdownPreparesTheNextMatch) {
    hold_.Returns(0);
    game().previousState = 8;
    game().word204 = 0x10004;
    game().stateArgument = 7;
    EXPECT_EQ(Run(3), 1);
    EXPECT_EQ(prepare_.callCount(), 1u);
    EXPECT_EQ(game().boutNumber, 4);
}

// ---- the bout opening ----

class BoutOpeningTest : public TransitionTest {
protected:
    BoutOpeningTest() {
        game().sceneState = 6;
        input::PadTime()->frameStepFactor = 1.0f;
        StoreFloat(0x82003D0C, 500.0f);
    }
    int RunOpening(int limit) {
        game().stateFrames = -1;
        for (int k = 0; k < limit; ++k) {
            game().stateFrames = game().stateFrames + 1;
            const int32_t frame = game().stateFrames;
            flow::SceneStateBoutOpening();
            if (game().sceneState != 6) return frame;
        }
        return -1;
    }
    FakeRoutine<void(GuestAddress, int32_t)> kind_{&flow::SetSceneKindForMode};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t, GuestAddress)> camera_{&camera::RunCameraCommand};
    FakeRoutine<void()> intro_{&camera::StartIntroCamera};
    FakeRoutine<void()> dimReset_{&framework::DimReset};
    FakeRoutine<void()> voices_{&sound::ClearSceneVoiceState};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t)> options_{&fight::SetFighterOptionWords};
    FakeRoutine<void()> cpu_{&flow::StartComputerOpponents};
    FakeRoutine<int32_t(int32_t, GuestAddress, int32_t)> voice_{&sound::StartVoiceSequence};
    FakeRoutine<uint32_t()> archive_{&platform::IsArchiveReadBusy};
    FakeRoutine<void()> blocks_{&camera::ResetCameraWorkBlocks};
    FakeRoutine<void(float, float, GuestAddress)> print_{&render::DebugPrintAt};
};

TEST_F(BoutOpeningTest, LeavesForTheEntranceAtFrame360WithoutPendingReads) {
    game().gameMode = 2;
    archive_.Returns(0);
    EXPECT_EQ(RunOpening(400), 360);
    EXPECT_EQ(game().sceneState, 7);
    EXPECT_EQ(game().sceneLength, 500);
    ASSERT_EQ(bank_.callCount(), 1u) << "only fighter 0's bank is asked for on frame 1";
    EXPECT_EQ(std::get<0>(bank_.calls()[0]), fight::kFighterRecord0Address);
    EXPECT_EQ(GetFighterRecord(0)->lookApplied, -1);
    EXPECT_EQ(GetFighterRecord(1)->lookApplied, 1);
    EXPECT_EQ(cpu_.callCount(), 1u);
    EXPECT_EQ(voice_.callCount(), 1u);
    EXPECT_EQ(blocks_.callCount(), 1u);
}

TEST_F(BoutOpeningTest, PendingReadsHoldItAndTheSkipEndsItAtOnce) {
    archive_.Returns(1);
    EXPECT_EQ(RunOpening(365), -1) << "a pending read holds the state";
    FakeRoutine<uint32_t()> idle(&platform::IsArchiveReadBusy);
    flow::SceneStateBoutOpening();
    EXPECT_EQ(game().sceneState, 7);
    // A start press on frame 20 does nothing; on frame 21 it sets the count
    // to 720 and the state ends at once.
    GetFighterRecord(0)->padNumber = 0;
    GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress)->pressed = 0x8000;
    for (int32_t frame : {20, 21}) {
        game().sceneState = 6;
        game().stateFrames = frame;
        flow::SceneStateBoutOpening();
        EXPECT_EQ(game().sceneState, frame == 20 ? 6 : 7) << frame;
    }
    EXPECT_EQ(game().stateFrames, -1);
}

TEST_F(BoutOpeningTest, GameModeOneBoutSevenLeadsToStateTenWithoutBanks) {
    game().gameMode = 1;
    game().boutNumber = 7;
    game().word204 = 7;  // the bout count the first frame copies
    GetFighterRecord(0)->lookApplied = 1;
    EXPECT_EQ(RunOpening(400), 360);
    EXPECT_EQ(game().sceneState, 10);
    EXPECT_EQ(bank_.callCount(), 0u);
    EXPECT_EQ(GetFighterRecord(0)->lookApplied, 0);
}

// Once the course's character scene has played (its end came back through
// the selection to the same step), the seventh step's bout opens like any
// other: the banks are asked for and the entrance follows, not the scene.
TEST_F(BoutOpeningTest, BoutSevenAfterItsCharacterSceneLeadsToTheEntrance) {
    game().gameMode = 1;
    game().boutNumber = 7;
    game().word204 = 7;
    Store32(flow::kCharacterSceneShownAddress, 1);
    archive_.Returns(0);
    EXPECT_EQ(RunOpening(400), 360);
    EXPECT_EQ(game().sceneState, 7);
    EXPECT_EQ(bank_.callCount(), 1u);
    EXPECT_EQ(GetFighterRecord(1)->lookApplied, 1);
    EXPECT_EQ(Load32(flow::kCharacterSceneShownAddress), 1u) << "the opening leaves the mark to the preparation";
}

TEST_F(BoutOpeningTest, CaptionsByFrontEndObject) {
    const GuestAddress a = PlaceString("STAGE");
    Store32(flow::kStageCaptionTableAddress + 4 * 3, a);
    flow::CurrentStage()->stageKind = 3;
    game().stateFrames = 5;
    flow::SceneStateBoutOpening();
    ASSERT_EQ(print_.callCount(), 1u) << "only the stage caption without a front-end object";
    flow::CurrentStage()->stageKind = 40;
    flow::SceneStateBoutOpening();
    EXPECT_EQ(print_.callCount(), 1u) << "a stage kind outside the table shows nothing";
}

// ---- the fighters' entrance ----

class EntranceTest : public BoutOpeningTest {
protected:
    EntranceTest() {
        game().sceneState = 7;
        StoreFloat(0x820127FC, 200.0f);
        game().opponentFighter = fight::kFighterRecord1Address;
        game().controllingPlayer = fight::kFighterRecord0Address;
    }
    int RunEntrance(int limit) {
        game().stateFrames = -1;
        for (int k = 0; k < limit; ++k) {
            game().stateFrames = game().stateFrames + 1;
            const int32_t frame = game().stateFrames;
            flow::SceneStateFighterEntrance();
            if (game().sceneState != 7) return frame;
        }
        return -1;
    }
    FakeRoutine<int32_t(int32_t, int32_t)> classify_{&fight::ClassifyCharacterId};
    FakeRoutine<void()> tasks_{&fight::StartMatchTasks};
    FakeRoutine<void(GuestAddress, int32_t)> motion_{&fight::ResetFighterMotion};
    FakeRoutine<void(int32_t, int32_t, int32_t)> place_{&flow::PositionFightersForStage};
    FakeRoutine<void(GuestAddress, float, float, float, float)> round_{&fight::ApplyFighterRoundParams};
    FakeRoutine<void()> work_{&camera::ResetCameraWorkState};
    FakeRoutine<void(int32_t, int32_t, int32_t)> modeMusic_{&sound::PlayMusicForMode};
    FakeRoutine<void()> defaults_{&fight::LoadModeDefaultsFromTable};
};

TEST_F(EntranceTest, EachFighterStartsAfterItsDelayAndTheStateEndsAtTheEndFrame) {
    GetFighterRecord(0)->characterId = 2;
    GetFighterRecord(1)->characterId = 24;
    Store16(flow::kEntranceDelayTableAddress + 2 * 2, 0);
    Store16(flow::kEntranceDelayTableAddress + 2 * 24, 50);
    EXPECT_EQ(RunEntrance(300), 200);
    EXPECT_EQ(game().sceneState, 1);
    EXPECT_EQ(modeMusic_.callCount(), 1u);
    // Fighter 0 (delay 0) enters from frame 0, fighter 1 (character 24, with 0) from frame 50.
    uint32_t first0 = 0, first1 = 0, index = 0;
    bool seen0 = false, seen1 = false;
    for (const auto& call : options_.calls()) {
        if (std::get<1>(call) == 1) {
            if (std::get<0>(call) == fight::kFighterRecord0Address && !seen0) {
                seen0 = true;
                first0 = index;
                EXPECT_EQ(std::get<2>(call), 1);
            }
            if (std::get<0>(call) == fight::kFighterRecord1Address && !seen1) {
                seen1 = true;
                first1 = index;
                EXPECT_EQ(std::get<2>(call), 0) << "character 24 starts with the first mode value 0";
            }
        }
        ++index;
    }
    EXPECT_TRUE(seen0 && seen1);
    EXPECT_EQ(first0, 2u) << "right after the two first-frame resets";
    EXPECT_EQ(first1, 2u + 1u + 50u) << "fighter 0 every frame from 0, fighter 1 from frame 50";
    EXPECT_EQ(tasks_.callCount(), 0u);
}

TEST_F(EntranceTest, ClassNineAndUpEntersAtOnceAndClassSevenStartsTheMatchTasksAtSixty) {
    classify_.Returns(9);
    GetFighterRecord(0)->characterId = 2;
    Store16(flow::kEntranceDelayTableAddress + 2 * 2, 1000);
    game().stateFrames = 0;
    flow::SceneStateFighterEntrance();
    EXPECT_EQ(std::get<1>(options_.calls().back()), 1);
    classify_.Returns(7);
    game().stateFrames = 60;
    flow::SceneStateFighterEntrance();
    EXPECT_EQ(tasks_.callCount(), 1u);
}

TEST_F(EntranceTest, TheRestartWordStopsTheMusicButNotTheEnd) {
    game().restartWord = 1;
    EXPECT_EQ(RunEntrance(300), 200);
    EXPECT_EQ(modeMusic_.callCount(), 0u);
    EXPECT_EQ(defaults_.callCount(), 1u);
}

// In the team modes the next member walks in while the match goes on: the
// members each fighter has beaten and where each member's run ended stay over
// the match's preparation, which clears them (as it does in the other modes).
TEST_F(EntranceTest, TheTeamModesKeepTheMembersBeatenAndHowEachFell) {
    prepare_.Invokes([] {
        for (int i = 0; i < 2; ++i) {
            GuestPtr<FighterRecord> f = GetFighterRecord(i);
            f->progressIndex = 0;
            for (fight::TeamMember& m : f->teamMembers) {
                m.unplayed = 0xFF;
                m.byte7 = 0;
            }
        }
    });
    for (int32_t mode : {4, 5, 3}) {
        SCOPED_TRACE("game mode " + std::to_string(mode));
        game().gameMode = mode;
        GetFighterRecord(0)->progressIndex = 2;
        GetFighterRecord(1)->progressIndex = 0;
        GetFighterRecord(1)->teamMembers[0].unplayed = 0;
        GetFighterRecord(1)->teamMembers[0].byte7 = 1;
        GetFighterRecord(1)->teamMembers[1].unplayed = 0;
        game().stateFrames = 0;
        flow::SceneStateFighterEntrance();
        const bool team = mode != 3;
        EXPECT_EQ(GetFighterRecord(0)->progressIndex, team ? 2 : 0);
        EXPECT_EQ(GetFighterRecord(1)->progressIndex, 0);
        EXPECT_EQ(GetFighterRecord(1)->teamMembers[0].unplayed, team ? 0 : 0xFF);
        EXPECT_EQ(GetFighterRecord(1)->teamMembers[0].byte7, team ? 1 : 0);
        EXPECT_EQ(GetFighterRecord(1)->teamMembers[1].unplayed, team ? 0 : 0xFF);
    }
}

}  // namespace
