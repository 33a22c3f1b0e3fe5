// The load-screen show: the reward by mode, its line, the show's start and
// scene, the result music, the camera variants; the fixed-stage load state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/camera/camera_work.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/tasks/scene_data.h"
#include "game/flow/match/load_screen.h"
#include "game/flow/match/word_reveal.h"
#include "game/flow/scenes/scene_state.h"
#include "game/flow/scenes/scene_support.h"
#include "game/flow/scenes/scene_task.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/fade.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/settings/item_marks.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/progress/session.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_loads.h"
#include "game/sound/sound_requests.h"
#include "game/text/elements/captions.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "game/sound/music.h"

namespace game::flow {
namespace {

using guest::testing::FakeRoutine;

class LoadScreenTest : public guest::testing::GuestTest {
protected:
    LoadScreenTest() {
        settings_.Returns(1u);
        funds_.Returns(0);
        Store32(framework::kScreenEffectPointerAddress, Alloc(256, 16));  // the fade publishes its levels there
    }
    void Match(int32_t mode, uint8_t outcome, int32_t word24 = 0, int16_t subMode = 0, int32_t word50 = 0) {
        GameState& g = *GetGameState();
        g.gameMode = static_cast<int16_t>(mode);
        g.outcomeCode = outcome;
        g.word24 = word24;
        g.short22 = subMode;
        g.modeSetB = word50;
    }
    FakeRoutine<decltype(frontend::GetSettingsWord32)> settings_{&frontend::GetSettingsWord32};
    FakeRoutine<decltype(frontend::GetFunds)> funds_{&frontend::GetFunds};
};

TEST_F(LoadScreenTest, TheRewardByModeOutcomeAndWords) {
    struct Case {
        int32_t mode;
        uint8_t outcome;
        int32_t word24;
        int16_t subMode;
        int32_t word50, reward;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 0, 100},  {1, 5, 0, 0, 0, 1000}, {1, 5, 0, 0, 1, 2000}, {2, 3, 1, 0, 0, 100},
        {2, 5, 1, 0, 0, 1200}, {2, 5, 2, 0, 0, 1600}, {2, 5, 3, 0, 0, 2000}, {2, 5, 4, 0, 0, 1800},
        {2, 5, 5, 0, 0, 2400}, {2, 5, 6, 0, 0, 3000}, {2, 5, 7, 0, 0, 0},    {4, 1, 0, 0, 0, 100},
        {4, 5, 0, 0, 0, 1200}, {4, 5, 0, 0, 1, 2600}, {6, 0, 8, 0, 0, 100},  {6, 0, 8, 1, 0, 100},
        {6, 0, 8, 4, 0, 300},  {6, 5, 7, 9, 0, 5000}, {6, 0, 7, 9, 0, 400},  {6, 0, 7, 2, 0, 100},
        {6, 0, 9, 5, 0, 200},  {6, 0, 10, 3, 0, 200}, {6, 0, 11, 9, 0, 100}, {6, 0, 9, 4, 0, 100},
        {3, 5, 0, 0, 0, 0},    {7, 5, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Match(c.mode, c.outcome, c.word24, c.subMode, c.word50);
        EXPECT_EQ(ComputeModeReward(), c.reward)
            << c.mode << " " << int{c.outcome} << " " << c.word24 << " " << c.subMode;
    }
    // No profile: no reward.
    settings_.Returns(0u);
    Match(1, 5);
    EXPECT_EQ(ComputeModeReward(), 0);
    funds_.Returns(300);
    EXPECT_EQ(ComputeModeReward(), 1000);
}

// The reward text is formatted with the reward as its only value by the
// bounded formatter and drawn with nothing left in it that reads a value (the
// console handed the text to the line printer as a format with the reward).
TEST_F(LoadScreenTest, TheRewardLineIsFormattedOnceAndDrawnAsText) {
    FakeRoutine<void(GuestAddress, uint32_t, uint64_t)> print(GUEST_ADDRESS_OF(render::DebugPrint));
    FakeRoutine lookup(&text::LookupText);
    std::string drawn;
    float drawnY = 0.0f;
    FakeRoutine<float(float, float, GuestAddress)> draw(GUEST_ADDRESS_OF(text::DrawTextLinesAt));
    draw.Invokes([&](float, float y, GuestAddress line) {
        drawn = reinterpret_cast<const char*>(HostPtr(line));
        drawnY = y;
        return 0.0f;
    });
    lookup.Returns(PlaceString("Reward %d pts 100%% %s"));
    StoreFloat(kRewardTextX, 64.0f);
    Match(1, 5);
    input::PadTime()->vblankCounter = 4u;
    DrawModeReward(200.0f);
    ASSERT_EQ(print.callCount(), 1u);
    EXPECT_EQ(std::get<0>(print.calls()[0]), image::kRewardFormat);
    EXPECT_EQ(std::get<1>(print.calls()[0]), 0xFF9919FFu);
    ASSERT_EQ(draw.callCount(), 1u);
    EXPECT_EQ(drawn, "Reward 1000 pts 100%% (null)");  // a value past the one given reads none
    EXPECT_EQ(drawnY, 200.0f);
    EXPECT_EQ(std::get<0>(lookup.calls()[0]), kRewardTextId);
    input::PadTime()->vblankCounter = 0u;
    DrawModeReward(0.0f);
    EXPECT_EQ(std::get<1>(print.calls()[1]), 0xFFFF00FFu);
    // No reward: nothing drawn.
    Match(2, 5, 7);
    DrawModeReward(0.0f);
    EXPECT_EQ(draw.callCount(), 2u);
}

TEST_F(LoadScreenTest, TheShowStartsWithItsLengthMusicRewardAndVoice) {
    FakeRoutine music(&sound::PlayMusicTrack);
    FakeRoutine add(&frontend::AddFunds);
    FakeRoutine voice(&sound::LoadVoiceSet);
    FakeRoutine reveal(&SpawnWordReveal);
    struct Case {
        int32_t mode;
        uint8_t outcome;
        int32_t length, track;
    };
    for (const Case& c : {Case{1, 5, 543, 68}, Case{6, 0, 543, 68}, Case{1, 0, 300, 8}}) {
        Match(c.mode, c.outcome);
        StartLoadScreenShow();
        EXPECT_EQ(GetLoadScreenLength(), c.length);
        EXPECT_EQ(std::get<0>(music.calls().back()), c.track);
        EXPECT_EQ(std::get<0>(add.calls().back()), ComputeModeReward());
        EXPECT_EQ(std::get<0>(voice.calls().back()), 7);
    }
    EXPECT_EQ(reveal.callCount(), 3u);
}

TEST_F(LoadScreenTest, TheSceneHoldsAtTMinus131WhileASaveRuns) {
    FakeRoutine music(&sound::PlayMusicTrack);
    FakeRoutine add(&frontend::AddFunds);
    FakeRoutine voice(&sound::LoadVoiceSet);
    FakeRoutine reveal(&SpawnWordReveal);
    FakeRoutine stepA(&progress::ProgressStepA);
    FakeRoutine stepB(&progress::ProgressStepB);
    FakeRoutine saving(&progress::IsProgressSaveRunning);
    FakeRoutine tearDown(&TearDownOnlineMatch);
    Match(1, 0);
    GameState& g = *GetGameState();
    g.stateFrames = 3;
    EXPECT_EQ(RunLoadScreenScene(), 0);
    EXPECT_EQ(reveal.callCount(), 1u);
    EXPECT_EQ(stepA.callCount(), 1u);
    EXPECT_EQ(stepB.calls()[0], std::make_tuple(int32_t{0}, int32_t{0}));
    const int32_t t = GetLoadScreenLength();
    saving.Returns(1);
    g.stateFrames = t - 131;
    RunLoadScreenScene();
    EXPECT_EQ(g.stateFrames, t - 132);  // the count holds: the runner's step brings it back
    EXPECT_EQ(framework::IsFadeActive(), 0u);
    saving.Returns(0);
    g.stateFrames = t - 131;
    RunLoadScreenScene();
    EXPECT_EQ(g.stateFrames, t - 131);
    g.stateFrames = t - 130;
    RunLoadScreenScene();
    EXPECT_NE(framework::IsFadeActive(), 0u);
    EXPECT_EQ(tearDown.callCount(), 0u);
    g.stateFrames = t;
    RunLoadScreenScene();
    EXPECT_EQ(tearDown.callCount(), 1u);
}

TEST_F(LoadScreenTest, TheResultMusic) {
    FakeRoutine music(&sound::PlayMusicTrack);
    FakeRoutine level(&sound::SetEffectLevelClamped);
    GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(0);
    struct Case {
        uint8_t outcome;
        uint8_t controlKind;
        int16_t frontEnd;
        int32_t result, track;
    };
    const Case cases[] = {
        {11, 0, 0, 0, 25}, {13, 0, 0, 0, 24}, {17, 0, 0, 0, 6}, {17, 1, 0, 0, 5}, {2, 0, 0, 0, 6},  {11, 0, 1, 0, 25},
        {11, 0, 1, 1, 24}, {11, 0, 1, 2, 66}, {11, 0, 1, 4, 6}, {17, 1, 1, 3, 5}, {17, 0, 1, 3, 6}, {13, 0, 1, 9, 24},
    };
    for (const Case& c : cases) {
        GetGameState()->outcomeCode = c.outcome;
        GetGameState()->short0A = c.frontEnd;
        f->controlKind = c.controlKind;
        fight::FighterShared()->resultMenuWord = c.result;
        PlayMatchMusic(f.Address());
        EXPECT_EQ(std::get<0>(music.calls().back()), c.track) << int{c.outcome} << " " << c.result;
    }
    EXPECT_EQ(std::get<0>(level.calls().back()), 1.0f);
    const size_t before = music.callCount();
    PlayMatchMusic(0);
    EXPECT_EQ(music.callCount(), before);
}

TEST_F(LoadScreenTest, CameraVariants) {
    const int32_t cases[][2] = {{3, 16}, {11, 15}, {13, 13}, {21, 2}, {22, 14}, {23, 14}, {0, 12}, {24, 12}, {-1, 12}};
    for (const auto& c : cases) EXPECT_EQ(MapCameraVariant(c[0]), c[1]) << c[0];
}

TEST_F(LoadScreenTest, TheFixedStageStateWorksOnceAtFrame30AndEndsFromFrame31) {
    FakeRoutine reset(&fight::ResetFighterForRound);
    FakeRoutine stop31(&sound::StopChannel31);
    FakeRoutine stopPlayer(&sound::StopPlayerSounds);
    FakeRoutine clear(&fight::ClearSpawnedObjects);
    FakeRoutine resources(&fight::LoadModeResources);
    FakeRoutine select(&progress::SelectStage);
    FakeRoutine cameraOn(&camera::SetCameraFlag);
    FakeRoutine cameraOff(&camera::ClearCameraFlag);
    FakeRoutine ready(&progress::IsStageReady);
    FakeRoutine spawn(&fight::SpawnModeObjectSet);
    FakeRoutine state(&SetSceneState);
    GameState& g = *GetGameState();
    g.opponentFighter = fight::kFighterRecord1Address;
    g.controllingPlayer = fight::kFighterRecord0Address;
    ready.Returns(1);
    for (int32_t frame = 0; frame <= 30; ++frame) {
        g.stateFrames = frame;
        EXPECT_EQ(SceneStateFixedStageLoad(), 0);
    }
    EXPECT_NE(framework::IsFadeActive(), 0u);
    EXPECT_EQ(ready.callCount(), 0u);  // never asked on frames 0..30
    ASSERT_EQ(reset.callCount(), 1u);
    EXPECT_EQ(std::get<0>(reset.calls()[0]).Address(), fight::kFighterRecord1Address);
    EXPECT_EQ(stop31.callCount(), 1u);
    EXPECT_EQ(stopPlayer.calls()[1], std::make_tuple(int32_t{1}, int32_t{2}, int32_t{0}));
    ASSERT_EQ(clear.callCount(), 3u);
    EXPECT_EQ(std::get<0>(clear.calls()[0]), 0u);
    EXPECT_EQ(std::get<0>(resources.calls()[0]), 4);
    EXPECT_EQ(select.calls()[0], std::make_tuple(int32_t{4}, int32_t{0}));
    EXPECT_EQ(cameraOn.callCount(), 1u);
    EXPECT_EQ(fight::GetFighterRecord(0)->holdFlag, 1);
    EXPECT_EQ(fight::GetFighterRecord(1)->holdFlag, 1);
    // A slow load holds the state; the work of frame 30 is not repeated.
    ready.Returns(0);
    for (int32_t frame = 31; frame < 40; ++frame) {
        g.stateFrames = frame;
        SceneStateFixedStageLoad();
    }
    EXPECT_EQ(state.callCount(), 0u);
    EXPECT_EQ(select.callCount(), 1u);
    ready.Returns(1);
    g.stateFrames = 40;
    SceneStateFixedStageLoad();
    EXPECT_EQ(std::get<0>(spawn.calls()[0]), fight::kFighterRecord0Address);
    EXPECT_EQ(state.calls()[0], std::make_tuple(int32_t{15}, int32_t{-1}));
    EXPECT_EQ(cameraOff.callCount(), 1u);
    EXPECT_EQ(fight::GetFighterRecord(0)->holdFlag, 0);
}

TEST_F(LoadScreenTest, AStageReadyOnFrame31EndsTheStateThere) {
    FakeRoutine reset(&fight::ResetFighterForRound);
    FakeRoutine resources(&fight::LoadModeResources);
    FakeRoutine select(&progress::SelectStage);
    FakeRoutine ready(&progress::IsStageReady);
    FakeRoutine spawn(&fight::SpawnModeObjectSet);
    FakeRoutine state(&SetSceneState);
    FakeRoutine clear(&fight::ClearSpawnedObjects);
    ready.Returns(1);
    GameState& g = *GetGameState();
    g.stateFrames = 30;
    SceneStateFixedStageLoad();
    g.stateFrames = 31;
    SceneStateFixedStageLoad();
    EXPECT_EQ(state.callCount(), 1u);
    EXPECT_EQ(CallGuest<int32_t>(0x821B44F0), 0);
}

}  // namespace
}  // namespace game::flow
