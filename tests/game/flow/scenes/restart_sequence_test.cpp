// The restart sequence, the fighters' restart on request, the match mode's
// round reset and the replay recorder's ring.
#include "../flow_fixture.h"
#include "game/camera/camera_commands.h"
#include "game/effects/fighters/event_stream.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/skeleton/replay_pose.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/match/replay.h"
#include "game/flow/scenes/restart_sequence.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_task.h"
#include "game/progress/session.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "game/text/elements/captions.h"
#include "support/fake_routine.h"
#include "game/sound/music.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using fight::GetFighterRecord;

class RestartSequenceTest : public FlowTest {
protected:
    flow::GameState& game() { return *flow::GetGameState(); }
    FakeRoutine<void()> stopMusic_{&sound::StopMusic};
    FakeRoutine<void()> restart51_{&sound::RestartCategory3Sound51};
    FakeRoutine<void(int32_t)> stopAll_{&sound::StopAllPlayerSounds};
    FakeRoutine<void(float)> effectLevel_{&sound::SetEffectLevelClamped};
    FakeRoutine<void(int32_t, int32_t, int32_t)> serviceA_{&sound::SoundServiceStepA};
    FakeRoutine<void()> captions_{&text::ResetCaptionsForRestart};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t, GuestAddress)> camera_{&camera::RunCameraCommand};
    FakeRoutine<void(GuestAddress, int32_t)> kind_{&flow::SetSceneKindForMode};
    FakeRoutine<void()> sides_{&flow::AssignPlayerSides};
    FakeRoutine<void(int32_t, int32_t)> startFighters_{&flow::StartFightersForMatch};
};

TEST_F(RestartSequenceTest, WithoutTheWordTheFrameGoesOn) {
    game().restartWord = 0;
    EXPECT_EQ(flow::RunRestartSequence(), 1);
    EXPECT_EQ(stopMusic_.callCount(), 0u);
}

TEST_F(RestartSequenceTest, RunsThreeHundredThirtyFramesAndStopsTheMachineOnTheLast) {
    StoreFloat(0x820007D8, 0.25f);
    game().restartWord = 1;
    game().restartFrames = 0;
    game().lastResetMode = 2;
    game().controllingPlayer = fight::kFighterRecord1Address;
    game().short134 = 1;
    GetFighterRecord(0)->byteVariables[30] = 5;
    int frames = 0;
    int32_t result = 1;
    while (result == 1 && frames < 400) {
        result = flow::RunRestartSequence();
        ++frames;
    }
    EXPECT_EQ(frames, 331) << "counter 0 .. 330: the 331st frame ends the sequence";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(game().restartWord, 0);
    EXPECT_EQ(game().restartFrames, flow::kRestartSequenceFrames) << "the counter stays at 330";
    EXPECT_EQ(stopMusic_.callCount(), 1u);
    EXPECT_EQ(restart51_.callCount(), 1u);
    ASSERT_EQ(stopAll_.callCount(), 2u);
    EXPECT_EQ(std::get<0>(stopAll_.calls()[0]), 1);
    EXPECT_EQ(std::get<0>(stopAll_.calls()[1]), 0);
    EXPECT_FLOAT_EQ(std::get<0>(effectLevel_.calls()[0]), 0.25f);
    EXPECT_EQ(std::get<0>(serviceA_.calls()[0]), 1);
    EXPECT_EQ(captions_.callCount(), 1u);
    EXPECT_EQ(GetFighterRecord(0)->byteVariables[30], 0);
    EXPECT_EQ(GetFighterRecord(1)->word1538, 1) << "the controlling player's restart mark";
    EXPECT_EQ(game().short134, 0);
    ASSERT_EQ(kind_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(kind_.calls()[0]), 6);
    EXPECT_EQ(sides_.callCount(), 1u);
    ASSERT_EQ(startFighters_.callCount(), 1u);
    EXPECT_EQ(startFighters_.calls()[0], std::make_tuple(-1, -1));
    EXPECT_EQ(GetFighterRecord(0)->word4BDC, 2);
    EXPECT_EQ(GetFighterRecord(1)->word4BDC, 2);
    EXPECT_EQ(camera_.callCount(), 0u) << "outside match phase 1 no camera command";
}

TEST_F(RestartSequenceTest, FirstFrameCameraAndPlayerMarkByPhaseStateAndMode) {
    struct Case {
        int16_t phase;
        int32_t state;
        uint8_t variable50;
        int32_t lastMode;
        bool camera, mark;
    } cases[] = {
        {1, 2, 0, 1, true, true},  {1, 3, 0, 1, true, true},  {1, 16, 0, 1, true, true}, {1, 5, 0, 1, false, true},
        {1, 2, 1, 1, false, true}, {2, 2, 0, 1, false, true}, {1, 2, 0, 3, true, false}, {1, 2, 0, 12, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "phase " << c.phase << " state " << c.state << " mode " << c.lastMode);
        FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t, GuestAddress)> camera(&camera::RunCameraCommand);
        game().restartWord = 1;
        game().restartFrames = 0;
        game().matchPhase = c.phase;
        game().sceneState = c.state;
        game().lastResetMode = c.lastMode;
        game().controllingPlayer = fight::kFighterRecord0Address;
        game().fighterE0 = fight::kFighterRecord1Address;
        GetFighterRecord(0)->word1538 = 0;
        GetFighterRecord(1)->byteVariables[50] = c.variable50;
        EXPECT_EQ(flow::RunRestartSequence(), 1);
        EXPECT_EQ(game().restartFrames, 1);
        EXPECT_EQ(camera.callCount(), c.camera ? 1u : 0u);
        if (c.camera) {
            EXPECT_EQ(std::get<0>(camera.calls()[0]), fight::kFighterRecord1Address);
            EXPECT_EQ(std::get<1>(camera.calls()[0]), 8);
        }
        EXPECT_EQ(GetFighterRecord(0)->word1538, c.mark ? 1 : 0);
    }
}

TEST_F(RestartSequenceTest, FightersRestartOnlyOnRequest) {
    flow::GetModeWorkBlock()->fighterRestart = 0;
    flow::RestartFightersIfRequested();
    EXPECT_EQ(startFighters_.callCount(), 0u);
    flow::GetModeWorkBlock()->fighterRestart = 1;
    flow::RestartFightersIfRequested();
    ASSERT_EQ(startFighters_.callCount(), 1u);
    EXPECT_EQ(startFighters_.calls()[0], std::make_tuple(2, -1));
    EXPECT_EQ(GetFighterRecord(1)->word4BDC, 2);
    EXPECT_EQ(flow::GetModeWorkBlock()->fighterRestart, 1) << "the request word is not cleared here";
}

TEST_F(RestartSequenceTest, ModeSevenHookResetsTheRoundOnlyInTheMatchMode) {
    FakeRoutine<void(GuestAddress, GuestAddress)> progressB(&progress::StepFighterProgressB);
    FakeRoutine<void(int32_t)> reset(&flow::ResetRoundState);
    flow::GetModeControl()->currentMode = 5;
    flow::RunModeSevenHook();
    EXPECT_EQ(reset.callCount(), 0u);
    flow::GetModeControl()->currentMode = 7;
    game().word1F0 = 0x10003;
    flow::RunModeSevenHook();
    ASSERT_EQ(progressB.callCount(), 1u);
    EXPECT_EQ(progressB.calls()[0], std::make_tuple(fight::kFighterRecord0Address, GuestAddress{0x8201278C}));
    ASSERT_EQ(reset.callCount(), 1u);
    EXPECT_EQ(std::get<0>(reset.calls()[0]), 0);
    EXPECT_EQ(game().short22, 3);
}

// ---- the recorder ----

class ReplayRecorderTest : public FlowTest {
protected:
    ReplayRecorderTest() {
        game().replaySlots = Alloc(sizeof(flow::ReplaySlot) * 3, 16);
        game().replaySlotCount = 3;
        game().replayEventBytes = 100;
        stream_ = Alloc(100, 16);
        effects::GetDeferredEventStream()->bufferStart = stream_;
        effects::GetDeferredEventStream()->writePos = stream_;
        effects::GetDeferredEventStream()->bufferEnd = stream_ + 100;
        game().eventStreamMode = flow::kReplayRecording;
        for (int i = 0; i < 2; ++i) GetFighterRecord(i)->previousBoneMatrices = Alloc(64 * 90, 16);
    }
    flow::GameState& game() { return *flow::GetGameState(); }
    GuestPtr<flow::ReplaySlot> Slot(int i) {
        return GuestPtr<flow::ReplaySlot>(game().replaySlots + sizeof(flow::ReplaySlot) * i);
    }
    void Write(uint32_t position) { effects::GetDeferredEventStream()->writePos = stream_ + position; }
    FakeRoutine<GuestAddress(GuestPtr<fight::PackedBoneRecord>, GuestPtr<framework::Matrix44>)> pose_{
        &fight::EncodeReplayPose};
    GuestAddress stream_ = 0;
};

TEST_F(ReplayRecorderTest, RecordsSlotsAroundTheRingAndCountsTheStreamAcrossItsWrap) {
    GetFighterRecord(0)->slots[0].motionId = 11;
    GetFighterRecord(0)->slots[1].motionId = 12;
    GetFighterRecord(1)->slots[0].motionId = 21;
    GetFighterRecord(1)->slots[1].motionId = 22;
    Slot(0)->streamStart = 0;
    // Positions the stream reaches at each recorded frame, and where it is after it.
    struct Step {
        uint32_t at, after;
        int32_t covered;
    } steps[] = {{30, 30, 30}, {70, 70, 70}, {90, 95, 90}, {20, 20, 115}};
    int k = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(k);
        Write(s.at);
        pose_.Invokes([this, s](GuestPtr<fight::PackedBoneRecord>, GuestPtr<framework::Matrix44>) {
            Write(s.after);
            return GuestAddress{0};
        });
        const int slot = k % 3;
        EXPECT_EQ(flow::RecordReplayFrame(), 1u);
        EXPECT_EQ(Slot(slot)->streamEnd, static_cast<int32_t>(s.at));
        EXPECT_EQ(Slot(slot)->motions[0][0], 11);
        EXPECT_EQ(Slot(slot)->motions[1][1], 22);
        EXPECT_EQ(game().replayStreamEnd, static_cast<int32_t>(s.at));
        EXPECT_EQ(Load32(flow::kReplayRecordedPositionAddress), s.at);
        EXPECT_EQ(game().replayStreamCovered, s.covered);
        EXPECT_EQ(game().replayNextSlot, (k + 1) % 3) << "the ring index wraps to 0 after the last slot";
        EXPECT_EQ(game().replayRecorded, k + 1) << "the count keeps rising";
        EXPECT_EQ(Slot((k + 1) % 3)->streamStart, static_cast<int32_t>(s.after));
        EXPECT_EQ(game().replayStreamStart, static_cast<int32_t>(s.after));
        ++k;
    }
    EXPECT_EQ(pose_.callCount(), 8u);
    EXPECT_EQ(std::get<1>(pose_.calls()[1]).Address(), GetFighterRecord(1)->previousBoneMatrices.get());
    EXPECT_EQ(std::get<0>(pose_.calls()[1]).Address(), Slot(0).Address() + 2460);
}

TEST_F(ReplayRecorderTest, HoldOtherModesAndAnEmptyRingRecordNothing) {
    struct Case {
        int16_t hold;
        uint16_t mode;
        int32_t slots;
    } cases[] = {{1, flow::kReplayRecording, 3},
                 {0, flow::kReplayStopped, 3},
                 {0, flow::kReplayOff, 3},
                 {0, flow::kReplayRecording, 0}};
    for (const Case& c : cases) {
        game().sceneHold = c.hold;
        game().eventStreamMode = c.mode;
        game().replaySlotCount = c.slots;
        game().replayNextSlot = 1;
        game().replayRecorded = 4;
        EXPECT_EQ(flow::RecordReplayFrame(), 0u);
        EXPECT_EQ(game().replayNextSlot, 1);
        EXPECT_EQ(game().replayRecorded, 4);
    }
    EXPECT_EQ(pose_.callCount(), 0u);
}

}  // namespace
