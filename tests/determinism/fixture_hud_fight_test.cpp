// The fight HUD in the headless fight and in the bout: built as the match's
// start builds it, shown while the fight is live, and updated each frame by
// the game's own routines: each side's life bar follows the life the life
// step shows, a hit leaves its lost span behind as a falling piece, the timer
// shows the round's clock, and the win markers count the rounds won. Each
// run goes in a process of its own (hud_watch.h watches them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "determinism/filled_bout.h"
#include "determinism/hud_watch.h"
#include "programs/matchrun/match_run.h"
#include "support/child_run.h"

namespace fixture_hud_testing {

constexpr uint32_t kFightFrames = 420;
constexpr uint32_t kSeed = 44;
// The headless fight of seed 44 with the 0xA5 fill, watched.
HudRun RunWatchedFight() {
    HudRun run;
    matchrun::RunOptions options;
    options.world.fillByte = 0xA5;
    options.marks = {0xA5, 0x5A};
    options.seed = kSeed;
    options.frames = kFightFrames;
    HudRunWatch watch(run);
    options.afterFrame = [&](uint32_t frame) { watch.AfterFrame(frame); };
    run.started = matchrun::RunMatch(options).started;
    return run;
}

// The fight, and the bout of seed 47 with the same fill (filled_bout.h),
// each in a process of its own.
class FixtureHudFight : public testing::Test {
protected:
    static void SetUpTestSuite() { fight_ = new HudRun(guest::testing::RunInChildProcess<HudRun>(RunWatchedFight)); }
    static void TearDownTestSuite() {
        delete fight_;
        fight_ = nullptr;
    }
    static const HudRun& Fight() { return *fight_; }
    static const HudRun& Bout() { return filled_bout::FilledBout(0xA5).hud; }
    static HudRun* fight_;
};

HudRun* FixtureHudFight::fight_ = nullptr;

TEST_F(FixtureHudFight, TheFixtureGaugeScaleFillsTheBarAtTheMostLife) {
    ASSERT_TRUE(Fight().started);
    EXPECT_GT(Fight().gaugeScale, 0.0f);
    EXPECT_FLOAT_EQ(Fight().gaugeScale * Fight().mostLife, 1.0f);
}

TEST_F(FixtureHudFight, TheHeadlessFightBuildsOneHudAndShowsItEveryFrame) {
    const HudRun& r = Fight();
    ASSERT_TRUE(r.started);
    ASSERT_EQ(r.frames, kFightFrames);
    EXPECT_EQ(r.framesWithHud, kFightFrames);
    EXPECT_EQ(r.framesBuilt, kFightFrames);
    EXPECT_EQ(r.hudChanged, 0u);
    EXPECT_EQ(r.framesLive, kFightFrames);
    EXPECT_EQ(r.framesShown, kFightFrames);
    // The layer, the timer, two panels of three pieces, two portraits, the
    // history row and the win markers at the least.
    EXPECT_GE(r.mostPieces, 13u);
}

TEST_F(FixtureHudFight, TheTimerShowsTheRoundsClockAsItRuns) {
    const HudRun& r = Fight();
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.fightFrames, kFightFrames);
    EXPECT_EQ(r.timerMismatches, 0u) << "first on frame " << r.firstTimerMismatch << ": the timer showed "
                                     << r.timerAtMismatch << ", the clock was " << r.clockAtMismatch;
    // A round of the image's versus round time, whose first second the clock
    // counts on the first frame: 420 frames later it shows 6 seconds less.
    ASSERT_GT(r.roundSeconds, 7);
    EXPECT_EQ(r.firstClock, r.roundSeconds - 1);
    EXPECT_EQ(r.firstTimer, static_cast<float>(r.roundSeconds - 1));
    EXPECT_EQ(r.lastClock, r.roundSeconds - 7);
    EXPECT_EQ(r.lastTimer, static_cast<float>(r.roundSeconds - 7));
}

TEST_F(FixtureHudFight, EachSidesLifeBarFollowsTheLifeItLosesAndDropsTheLostSpan) {
    const HudRun& r = Fight();
    ASSERT_TRUE(r.started);
    for (int side = 0; side < 2; ++side) {
        const SideWatch& w = r.sides[side];
        SCOPED_TRACE(side);
        // Both sides are hit in the scripted fight.
        EXPECT_GT(w.lifeFalls, 0u);
        EXPECT_EQ(w.barMismatches, 0u) << "first on frame " << w.firstMismatch << ": the bar showed " << w.barAtMismatch
                                       << " for " << w.expectedAtMismatch;
        EXPECT_EQ(w.pieces, w.lifeFalls);
        // Each piece fades and ends on the HUD's clock (a half unit in steps
        // of 1/30), none outlives that, and none is left over but the latest.
        EXPECT_EQ(w.piecesEnded + w.piecesLiveAtEnd, w.pieces);
        EXPECT_GT(w.piecesEnded, 0u);
        EXPECT_GE(w.shortestPiece, 15u);
        EXPECT_LE(w.longestPiece, 18u);
        EXPECT_LE(w.piecesLiveAtEnd, 18u);
        // The life shown has come down to the life left, and so has the bar.
        EXPECT_EQ(w.endShown, w.endLife);
        EXPECT_LT(w.endLife, r.mostLife);
        EXPECT_FLOAT_EQ(w.endBar, w.endLife * r.gaugeScale);
        EXPECT_LT(w.endBar, 1.0f);
    }
}

TEST_F(FixtureHudFight, EachSidesPortraitShowsItsFightersRegion) {
    for (const HudRun* r : {&Fight(), &Bout()}) {
        ASSERT_TRUE(r->started);
        for (int side = 0; side < 2; ++side) {
            const SideWatch& w = r->sides[side];
            SCOPED_TRACE(::testing::Message() << (r == &Fight() ? "fight" : "bout") << " side " << side);
            EXPECT_EQ(static_cast<int32_t>(w.portraitRegion), w.character);
            EXPECT_GT(w.portraitWidth, 0.0f);
            EXPECT_GT(w.portraitRight, w.portraitLeft);
        }
        // Two characters, two cells.
        EXPECT_NE(r->sides[0].character, r->sides[1].character);
        EXPECT_NE(r->sides[0].portraitLeft, r->sides[1].portraitLeft);
    }
}

TEST_F(FixtureHudFight, TheBoutsHudShowsTheLiveFightTheClockAndTheRoundsWon) {
    const HudRun& r = Bout();
    ASSERT_TRUE(r.started);
    ASSERT_GT(r.frames, 0u);
    EXPECT_EQ(r.framesWithHud, r.frames);
    EXPECT_EQ(r.framesBuilt, r.frames);
    EXPECT_EQ(r.hudChanged, 0u);
    // Shown exactly while the fight is live: not in the bout's opening.
    EXPECT_GT(r.framesLive, 0u);
    EXPECT_LT(r.framesLive, r.frames);
    EXPECT_EQ(r.framesLiveAndShown, r.framesLive);
    EXPECT_GT(r.fightFrames, 0u);
    EXPECT_EQ(r.timerMismatches, 0u) << "first on frame " << r.firstTimerMismatch << ": the timer showed "
                                     << r.timerAtMismatch << ", the clock was " << r.clockAtMismatch;
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        EXPECT_EQ(r.sides[side].endWins, std::min(r.sides[side].endRoundsWon, 2));
    }
    EXPECT_GT(r.sides[0].endWins + r.sides[1].endWins, 0);
}

}  // namespace fixture_hud_testing
