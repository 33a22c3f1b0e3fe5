// The roads of the modes that count a course against the computer, on the
// fixture game from the image's entry point: time attack (its steps, the time
// result after a won step, the special bout after the last) and survival
// (an opponent beaten and counted, the next walking in and winning: the
// course's count screen and its end). Each road runs twice at once, one
// run per heap and stack fill, each in a process of its own, shared by its
// suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/frontend/results/mode_result_screens.h"
#include "game/records/game_modes.h"
#include "programs/matchrun/mode_screens.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"
#include "tools/fixture_game/course_files.h"
#include "tools/fixture_game/menu_files.h"
#include "tools/fixture_game/team_files.h"

namespace team_and_time_road_testing {

namespace flow = game::flow;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 10'000;
constexpr uint32_t kMaxSteps = 64;
constexpr uint32_t kMaxSceneStates = 96;
constexpr uint32_t kMaxBouts = 6;
constexpr uint32_t kMaxScreens = 4;
constexpr uint32_t kMaxChanges = 8;

using BoutSeen = road_kit::BoutSeen<>;

struct ScreenSeen {
    matchrun::ModeScreenKind kind = matchrun::ModeScreenKind::kTimeResult;
    uint32_t firstFrame = 0;
    int32_t sceneState = 0;
    bool full = false, ended = false;
    int32_t step = 0, course = 0;
    int32_t runTime = 0, bestTime = 0;  // hundredths
    // The count screen's characters and counts.
    matchrun::CountedCharacter counted[8];
    uint32_t countedCount = 0;
};

// What a child hands back (each frame's hash cut to its low 32 bits: the
// result goes through a pipe in one piece).
struct RoadSeen : RunSeen<kMaxFrames>, ModesSeen<kMaxSteps>, SceneStatesSeen<kMaxSceneStates>, BoutsSeen<kMaxBouts> {
    ScreenSeen screens[kMaxScreens];
    uint32_t screenCount = 0;
    matchrun::RoadResult::RoadChange changes[kMaxChanges];
    uint32_t changeCount = 0;
    matchrun::RoadStep beaten[kMaxChanges];
    uint32_t beatenCount = 0;
    int32_t gameMode = -1;
    // The time result's values as the road's image gave them to the screen:
    // its time line's format and the rows of the lines alone.
    char statisticsFormat[32] = {};
    float compactRows[3] = {};
};

template <class T, class U>
uint32_t Count(const std::vector<T>& from, uint32_t most, U* to) {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(from.size(), most));
    std::copy(from.begin(), from.begin() + n, to);
    return n;
}

RoadSeen RunRoad(const char* name, int fill) {
    RoadSeen s;
    const matchrun::RoadResult road = matchrun::RunRoad(RoadOptions(name, fill, kMaxFrames));
    Keep(road, s);
    s.screenCount = static_cast<uint32_t>(std::min<size_t>(road.modeScreens.size(), kMaxScreens));
    for (uint32_t i = 0; i < s.screenCount; ++i) {
        const matchrun::ModeScreenSeen& m = road.modeScreens[i];
        ScreenSeen& seen = s.screens[i];
        seen.kind = m.kind;
        seen.firstFrame = m.firstFrame;
        seen.sceneState = m.sceneState;
        seen.full = m.full;
        seen.ended = m.ended;
        seen.step = m.step;
        seen.course = m.course;
        seen.runTime = m.runTime.Hundredths();
        seen.bestTime = m.bestTime.Hundredths();
        s.screens[i].countedCount = Count(m.counted, 8, s.screens[i].counted);
    }
    s.changeCount = Count(road.fighterChanges, kMaxChanges, s.changes);
    s.beatenCount = Count(road.beaten, kMaxChanges, s.beaten);
    s.gameMode = road.gameMode;
    const game::frontend::ModeResultImageData& k = game::frontend::g_modeResultImageData;
    if (k.statisticsFormat != 0)
        for (uint32_t i = 0; i + 1 < sizeof s.statisticsFormat; ++i)
            if ((s.statisticsFormat[i] = static_cast<char>(guest::Load8(k.statisticsFormat + i))) == 0) break;
    std::copy(k.compactLineRows, k.compactLineRows + 3, s.compactRows);
    return s;
}

// The road `name` with both fills at once, in processes of their own.
// The frame state `state` was first entered on at or after frame `from`, or 0.
uint32_t EnteredAfter(const RoadSeen& s, int32_t state, uint32_t from) {
    for (uint32_t i = 0; i < s.sceneStateCount; ++i)
        if (s.sceneStates[i] == state && s.sceneStateFrames[i] >= from) return s.sceneStateFrames[i];
    return 0;
}

const std::vector<int32_t> kModesIntoTheCourse = {
    flow::kFlowModeBootLoad, flow::kFlowModeStartupScreen, flow::kFlowModeAfterStartup, flow::kFlowModeDefaultA,
    flow::kFlowModeTitle,    flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,    flow::kFlowModeMatch};

// Both fills' roads: one hash stream all the way, the same steps.
void ExpectTheFillsAgree(const RoadSeen& a, const RoadSeen& b) {
    road_kit::ExpectTheFillsAgree(a, b, {.modes = true, .sceneStates = true});
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(a.boutCount, b.boutCount);
    EXPECT_EQ(a.beatenCount, b.beatenCount);
}

// ---- time attack --------------------------------------------------------------------------

class TimeAttackRoad : public RoadSuite<RoadSeen, RunRoad> {
protected:
    static void SetUpTestSuite() { Run("time-attack"); }
};

// The hub's time attack entry begins game mode 2 on the record's course; the
// course's steps meet the course table's opponents on its stages, the
// computer on side 2; side 1 knocks each out, the first step going on
// (outcome 3) and the last closing the course (outcome 5), and the special
// bout after it, against the last step's opponent again on its stage, is
// won by a knock-out with the same outcome.
TEST_F(TimeAttackRoad, TheCourseMeetsItsStepsOpponentsOnTheirStagesAndEachIsKnockedOut) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(Modes(a), kModesIntoTheCourse);
    EXPECT_EQ(a.gameMode, flow::kGameModeTimeAttack);
    const uint32_t steps = static_cast<uint32_t>(fixture::kTimeAttackSteps);
    ASSERT_EQ(a.boutCount, steps + 1);
    const BoutSeen& special = a.bouts[steps];
    EXPECT_EQ(special.characters[1], fixture::kTimeAttackOpponents[steps - 1]);
    EXPECT_EQ(special.stage, fixture::kTimeAttackStages[steps - 1]);
    EXPECT_EQ(special.outcome, 5);
    for (uint32_t i = 0; i < steps; ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        const BoutSeen& b = a.bouts[i];
        EXPECT_EQ(b.characters[1], fixture::kTimeAttackOpponents[i]);
        EXPECT_EQ(b.stage, fixture::kTimeAttackStages[i]);
        EXPECT_FALSE(b.computer[0]);
        EXPECT_TRUE(b.computer[1]);
        EXPECT_EQ(b.gameMode, flow::kGameModeTimeAttack);
        // A knock-out (round results 1 and 2), not the clock.
        EXPECT_TRUE(b.firstRound == flow::kRoundResultEndOne || b.firstRound == flow::kRoundResultEndOneHealthy)
            << b.firstRound;
        EXPECT_EQ(b.outcome, i + 1 < steps ? 3 : 5);
    }
}

// After the first step the decision shows the time result's time lines: the
// step's time on the player's clock, which ran through the step's fight (a
// tick a frame, sixty a second), against the course's best time of the step
// (the default records: two and a half minutes for course 1's first step).
TEST_F(TimeAttackRoad, TheFirstStepsDecisionShowsTheStepsTimeOnTheClockAgainstTheBest) {
    const RoadSeen& a = A();
    ASSERT_EQ(a.screenCount, 2u);
    const ScreenSeen& t = a.screens[0];
    EXPECT_EQ(t.kind, matchrun::ModeScreenKind::kTimeResult);
    EXPECT_EQ(t.sceneState, flow::kSceneStateRoundDecision);
    EXPECT_FALSE(t.full) << "a step won on the way shows the time lines alone";
    EXPECT_TRUE(t.ended);
    EXPECT_EQ(t.step, 1);
    EXPECT_EQ(t.course, static_cast<int32_t>(fixture::kTimeAttackCourse));
    EXPECT_EQ(t.bestTime, (2 * 60 + 30) * 100);
    ASSERT_GE(a.boutCount, 1u);
    const uint32_t fight = EnteredAfter(a, flow::kSceneStateFight, a.bouts[0].frame);
    const uint32_t over = EnteredAfter(a, flow::kSceneStateRoundResult, fight);
    ASSERT_GT(fight, 0u);
    ASSERT_GT(over, fight);
    const int32_t ticks = static_cast<int32_t>(over - fight);
    EXPECT_NEAR(t.runTime, ticks * 100 / 60, 2) << "the clock's " << ticks << " ticks";
    EXPECT_LT(t.runTime, t.bestTime);
    EXPECT_GT(t.firstFrame, over) << "shown by the decision after the round";
    // The screen drew with the fixture's layout and formats (the image's
    // block of the course modes' result screens).
    EXPECT_STREQ(a.statisticsFormat, "#C#z%s %d:%02d.%02d");
    EXPECT_EQ(a.compactRows[0], 520.0f);
    EXPECT_EQ(a.compactRows[2], 600.0f);
}

// The last step's outcome opens the special bout, which gives the opponent
// the last character's look (19) and hands over to the next bout; that
// bout's win closes the course: the preset entrance, the finale, the fixed
// stage's load through the transition, and the player spotlight, whose full
// time result of the course's last step side 1's press skips once it takes
// presses; the load screen after the game follows and holds there.
TEST_F(TimeAttackRoad, TheLastStepOpensTheSpecialBoutWhoseWinClosesTheCourse) {
    const RoadSeen& a = A();
    const uint32_t steps = static_cast<uint32_t>(fixture::kTimeAttackSteps);
    ASSERT_EQ(a.boutCount, steps + 1);
    const uint32_t special = EnteredAfter(a, flow::kSceneStateSpecialBout, a.bouts[steps - 1].frame);
    ASSERT_GT(special, 0u);
    bool lastCharacter = false;
    for (uint32_t i = 0; i < a.changeCount; ++i)
        lastCharacter = lastCharacter || (a.changes[i].side == 1 && a.changes[i].frame >= special &&
                                          a.changes[i].character == fixture::kArcadeLastCharacter);
    EXPECT_TRUE(lastCharacter);
    EXPECT_GT(a.bouts[steps].frame, special) << "the special bout hands over to a bout of its own";
    using namespace flow;
    const std::vector<int32_t> close = {kSceneStateBoutOpening, kSceneStateFighterEntrance, kSceneStateRoundStart,
                                        kSceneStateFight,       kSceneStateRoundResult,     kSceneStatePresetEntrance,
                                        kSceneState14,          kSceneStateTransition,      kSceneStateModeEnd,
                                        kSceneState15,          kSceneStateGameEnd};
    ASSERT_GE(a.sceneStateCount, close.size());
    EXPECT_EQ(std::vector<int32_t>(a.sceneStates + a.sceneStateCount - close.size(), a.sceneStates + a.sceneStateCount),
              close);
    const ScreenSeen& full = a.screens[1];
    EXPECT_EQ(full.kind, matchrun::ModeScreenKind::kTimeResult);
    EXPECT_EQ(full.sceneState, kSceneState15);
    EXPECT_TRUE(full.full) << "the spotlight shows the whole screen";
    EXPECT_TRUE(full.ended);
    EXPECT_EQ(full.step, static_cast<int32_t>(steps));
    EXPECT_EQ(full.course, static_cast<int32_t>(fixture::kTimeAttackCourse));
}

TEST_F(TimeAttackRoad, TwoFillsHashAlikeEveryFrame) { ExpectTheFillsAgree((*runs_)[0], (*runs_)[1]); }

// ---- survival -----------------------------------------------------------------------------

class SurvivalRoad : public RoadSuite<RoadSeen, RunRoad> {
protected:
    static void SetUpTestSuite() { Run("survival"); }
};

// Survival's steps meet the step table's opponents in turn, and the game
// counts each one beaten.
TEST_F(SurvivalRoad, EachStepsOpponentIsBeatenAndCounted) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    std::vector<int32_t> modes = kModesIntoTheCourse;
    modes.push_back(flow::kFlowModeFrontEnd);
    modes.push_back(flow::kFlowModePictures);
    EXPECT_EQ(Modes(a), modes);
    EXPECT_EQ(a.gameMode, flow::kGameModeSurvival);
    ASSERT_EQ(a.beatenCount, 1u);
    EXPECT_EQ(a.beaten[0].value, fixture::SurvivalOpponentOf(1));
}

// The second step's opponent, walking in on the same stage, knocks out side
// 1, which stands (a lost step), which ends the course: the mode end, the
// player spotlight with the count screen of the one character beaten, once,
// and the load screen after the game.
TEST_F(SurvivalRoad, ALostStepEndsTheCourseOnTheCountScreen) {
    const RoadSeen& a = A();
    ASSERT_EQ(a.boutCount, 1u);
    ASSERT_GE(a.changeCount, 1u);
    const matchrun::RoadResult::RoadChange& last = a.changes[a.changeCount - 1];
    EXPECT_EQ(last.side, 1);
    EXPECT_EQ(last.character, fixture::SurvivalOpponentOf(2));
    const uint32_t end = EnteredAfter(a, flow::kSceneStateModeEnd, last.frame);
    ASSERT_GT(end, 0u) << "the mode end after the lost step";
    EXPECT_EQ(EnteredAfter(a, flow::kSceneStateModeEnd, a.bouts[0].frame), end) << "only the lost step ends it";
    const uint32_t spotlight = EnteredAfter(a, flow::kSceneState15, end);
    ASSERT_GT(spotlight, 0u);
    EXPECT_GT(EnteredAfter(a, flow::kSceneStateGameEnd, spotlight), 0u) << "the load screen after the game";
    ASSERT_EQ(a.screenCount, 1u);
    const ScreenSeen& count = a.screens[0];
    EXPECT_EQ(count.kind, matchrun::ModeScreenKind::kCharacterCount);
    EXPECT_EQ(count.sceneState, flow::kSceneState15);
    EXPECT_TRUE(count.ended);
    ASSERT_EQ(count.countedCount, a.beatenCount);
    for (uint32_t i = 0; i < count.countedCount; ++i) {
        EXPECT_EQ(count.counted[i].character, a.beaten[i].value);
        EXPECT_EQ(count.counted[i].count, 1) << "character " << count.counted[i].character;
    }
}

// A step whose stage differs opens a bout of its own on that stage; a step
// on the stage before brings its opponent in within the bout, through the
// transition and the entrance, without a new opening.
TEST_F(SurvivalRoad, ANewStageOpensABoutAndTheSameStageBringsTheNextOpponentIn) {
    const RoadSeen& a = A();
    ASSERT_EQ(a.boutCount, 1u);
    for (uint32_t i = 0; i < a.boutCount; ++i) {
        SCOPED_TRACE("bout " + std::to_string(i + 1));
        const int step = 2 * static_cast<int>(i) + 1;
        ASSERT_FALSE(fixture::SurvivalStepKeepsStage(step));
        EXPECT_EQ(a.bouts[i].characters[1], fixture::SurvivalOpponentOf(step));
        EXPECT_EQ(a.bouts[i].stage, fixture::HomeStageOf(fixture::SurvivalOpponentOf(step)));
        EXPECT_TRUE(a.bouts[i].computer[1]);
        EXPECT_EQ(a.bouts[i].outcome, 10) << "a won step of survival";
        // Side 1 keeps its guard between its strikes: it knocks the first
        // opponent out with its own life above the threshold.
        EXPECT_EQ(a.bouts[i].firstRound, flow::kRoundResultEndOneHealthy) << "the first opponent knocked out";
    }
    std::vector<int32_t> walkedIn;
    for (uint32_t i = 0; i < a.changeCount; ++i)
        if (a.changes[i].side == 1) walkedIn.push_back(a.changes[i].character);
    EXPECT_EQ(walkedIn, (std::vector<int32_t>{fixture::SurvivalOpponentOf(2)}));
    for (uint32_t i = 0; i < a.changeCount; ++i) {
        const uint32_t transition =
            EnteredAfter(a, flow::kSceneStateTransition, a.changes[i].frame > 200 ? a.changes[i].frame - 200 : 0);
        EXPECT_GT(transition, 0u);
        EXPECT_LE(transition, a.changes[i].frame) << "the opponent walks in through the transition";
    }
}

TEST_F(SurvivalRoad, TwoFillsHashAlikeEveryFrame) { ExpectTheFillsAgree((*runs_)[0], (*runs_)[1]); }

}  // namespace team_and_time_road_testing
