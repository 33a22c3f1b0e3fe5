// The result task frame by frame: the delay, the count-up with its tick and
// its cut at frame 601, exact landing on the totals, the band change's
// fanfare, and the mode-4 music return kept as it was.
#include "../menu_flow/menu_world.h"

#include "game/frontend/grid/grid_pages.h"
#include "game/framework/task_spawning.h"
#include "game/frontend/results/grid_result_task.h"
#include "game/text/text_lines.h"
#include "game/sound/music.h"

namespace game::frontend::testing {
namespace {

class ResultTaskTest : public MenuWorld {
protected:
    ResultTaskTest() {
        StoreFloat(0x820070E4, 20.0f);  // the wait before the count
        StoreFloat(0x82000924, 2.0f);   // the count's length bounds
        StoreFloat(0x82009E8C, 30.0f);
        StoreFloat(0x8200A298, 0.0f);
        profile_ = GuestPtr<FrontEndSettingsBlock>(state()->settings);
        state()->panelMode = 0;
    }
    GuestPtr<GridResultTask> Spawn(int32_t result, int32_t points, int32_t currency, int32_t pointsBefore,
                                   int32_t currencyBefore, int32_t band = 0) {
        GuestPtr<GridResultTask> t(
            SpawnTaskWithBaseVtable(root_, 0x80, 1, 0, 0, GUEST_ADDRESS_OF(UpdateGridResultTask), 0).Address());
        t->delay = 8;
        t->result = result;
        t->points = points;
        t->currency = currency;
        t->pointsBefore = pointsBefore;
        t->currencyBefore = currencyBefore;
        t->bandChanged = band;
        t->unlockedSlot = -1;
        profile_->settingsWord = uint32_t(pointsBefore + points);
        profile_->funds = currencyBefore + currency;
        return t;
    }
    GuestPtr<FrontEndSettingsBlock> profile_;
    guest::testing::FakeRoutine<void(int32_t, int32_t, int32_t)> modeMusic_{&sound::PlayMusicForMode};
};

TEST_F(ResultTaskTest, NothingHappensDuringTheDelay) {
    guest::testing::FakeRoutine<float(float, float, GuestAddress)> right{&text::DrawTextLinesRight};
    GuestPtr<GridResultTask> t = Spawn(0, 300, 500, 1000, 2000);
    Frames(9);
    EXPECT_EQ(right.callCount(), 0u);
    EXPECT_EQ(t->frameCount, 9);
    Frame();
    EXPECT_EQ(right.callCount(), 3u);  // the three headings
    EXPECT_EQ(state()->panelMode, 0u);
}

TEST_F(ResultTaskTest, TheCountLandsExactlyOnTheTotalsWithATickEveryFourFrames) {
    GuestPtr<GridResultTask> t = Spawn(0, 300, 500, 1000, 2000);
    ASSERT_GE(FramesUntil([&] { return state()->panelMode == 1u; }), 0);
    // Lengths sqrt(300) = 17 and sqrt(500) = 22: steps 17 and 22 with remainders.
    EXPECT_EQ(t->pointsStep, 300 / 17);
    EXPECT_EQ(t->currencyStep, 500 / 22);
    ASSERT_GE(FramesUntil([&] { return state()->panelMode == 3u; }), 0);
    EXPECT_EQ(t->pointsBefore, 1300);
    EXPECT_EQ(t->currencyBefore, 2500);
    EXPECT_FALSE(Sounds().empty());
    for (int32_t s : Sounds()) EXPECT_EQ(s, 29);
}

TEST_F(ResultTaskTest, AFightThatEarnedNothingMovesOnAtOnceWithoutATick) {
    Spawn(1, 0, 0, 1000, 2000);
    ASSERT_GE(FramesUntil([&] { return state()->panelMode == 1u; }), 0);
    Frame();
    EXPECT_EQ(state()->panelMode, 3u);
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(ResultTaskTest, ACountLongerThan600FramesIsCut) {
    StoreFloat(0x82009E8C, 5000.0f);
    GuestPtr<GridResultTask> t = Spawn(0, 4000000, 0, 0, 0);
    ASSERT_GE(FramesUntil([&] { return state()->panelMode == 1u; }), 0);
    ASSERT_GE(FramesUntil([&] { return t->frameCount >= 601; }, 700), 0);
    EXPECT_LT(t->pointsBefore, 4000000);
    Frame();
    EXPECT_EQ(t->pointsBefore, 4000000);
}

TEST_F(ResultTaskTest, ALengthBoundBelowOneStillCountsInSteps) {
    StoreFloat(0x82000924, 0.0f);
    StoreFloat(0x82009E8C, 0.0f);
    GuestPtr<GridResultTask> t = Spawn(0, 300, 0, 0, 0);
    ASSERT_GE(FramesUntil([&] { return state()->panelMode == 1u; }), 0);
    EXPECT_EQ(t->pointsStep, 300);
}

TEST_F(ResultTaskTest, ABandChangePlaysTheFanfareThenModeFourAndTheMusicReturnNeverFires) {
    GuestPtr<GridResultTask> t = Spawn(0, 100, 0, 0, 0, 1);
    ASSERT_GE(FramesUntil([&] { return state()->panelMode == 2u; }, 800), 0);
    EXPECT_EQ(t->result, 3);
    ASSERT_EQ(music_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(music_.calls()[0]), 61);
    ASSERT_GE(FramesUntil([&] { return state()->panelMode == 4u; }, 800), 0);
    EXPECT_EQ(t->frameCount, 10001);
    Frames(5);
    EXPECT_EQ(modeMusic_.callCount(), 0u);
}

TEST_F(ResultTaskTest, TheMusicReturnFiresOnceForANegativeLength) {
    StoreFloat(0x8200A298, -3.0f);
    Spawn(0, 0, 0, 0, 0);
    ASSERT_GE(FramesUntil([&] { return state()->panelMode == 4u; }, 800), 0);
    Frames(10);
    EXPECT_EQ(modeMusic_.callCount(), 1u);
    EXPECT_EQ(volume_.callCount(), 1u);
}

}  // namespace
}  // namespace game::frontend::testing
