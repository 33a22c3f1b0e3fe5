// The whole road on the fixture game, from the image's entry point: the boot
// modes, the title, the hub's versus entry, the selection with side 1 on pad
// 0 and side 2 joining on pad 1, the match with a bout the fight decides, the
// versus result screen showing that bout's outcome, the selection again and
// the second bout's start. Two roads, one per heap and stack fill, each in a
// process of its own, shared by every check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/input/pad_state.h"
#include "game/records/game_modes.h"
#include "programs/matchrun/fight_summary.h"
#include "programs/matchrun/road_run.h"
#include "support/child_run.h"
#include "tools/fixture_game/select_files.h"

namespace road_testing {

namespace flow = game::flow;

// The road's bound: it ends by itself on its second bout's first fight
// frame, well within this.
constexpr uint32_t kRoadFrames = 6'000;
constexpr uint32_t kMaxSteps = 64;
constexpr uint32_t kMaxBouts = 2;
constexpr uint32_t kMaxRounds = 8;

struct BoutSeen {
    uint32_t frame = 0;
    int32_t characters[2] = {-1, -1};
    int32_t stage = -1;
    int32_t rounds[kMaxRounds] = {};
    uint32_t roundCount = 0;
    int32_t outcome = 0;
    matchrun::ResultScreenSeen screen;
};

// The fight summary of the road so far, as a child hands it back.
struct SummarySeen {
    uint32_t frames = 0, matchFrames = 0;
    uint32_t hits[2] = {};
    float lifeLost[2] = {};
    uint32_t voices = 0, effects = 0;
    float nearest = 0.0f, cameraTravel = 0.0f;

    void Take(const matchrun::FightSummary& s) {
        frames = s.frames();
        matchFrames = s.matchFrames();
        for (int i = 0; i < 2; ++i) {
            hits[i] = s.side(i).hitsLanded;
            lifeLost[i] = s.side(i).lifeLost;
        }
        voices = s.voicesStarted();
        effects = s.effectsSpawned();
        nearest = s.nearestDistance();
        cameraTravel = s.cameraTravel();
    }
};
// What a child hands back.
struct RoadSeen {
    bool ran = false;
    bool stopped = false;
    bool reachedSecondBout = false;
    uint32_t frames = 0;
    uint64_t hashes[kRoadFrames] = {};
    int32_t modes[kMaxSteps] = {};
    uint32_t modeFrames[kMaxSteps] = {};
    uint32_t modeCount = 0;
    int32_t sceneStates[kMaxSteps] = {};
    uint32_t sceneStateCount = 0;
    int32_t selectionStates[kMaxSteps] = {};
    uint32_t selectionStateCount = 0;
    uint32_t resultScreenCount = 0;
    BoutSeen bouts[kMaxBouts];
    uint32_t boutCount = 0;
    int32_t gameMode = -1;
    uint32_t writtenCount = 0;
    char firstWritten[160] = {};
    // With a step callback: how often it was told a frame's work begins and
    // ends, and whether each call came in order (the end of frame n, then
    // the beginning of frame n + 1).
    uint32_t begins = 0, ends = 0;
    bool bracketsInOrder = true;
    // The fight summary (the first fill's road): of the frames before the
    // first match's first (the boot, the menus and the selection), and at the end.
    SummarySeen summaryBeforeMatch, summaryAtEnd;
    // The vertical blanks the game counted (its display event's counter).
    uint32_t displayEvents = 0;
};

template <size_t N>
void CopySteps(int32_t (&to)[N], uint32_t& count, const std::vector<matchrun::RoadStep>& from) {
    count = static_cast<uint32_t>(std::min<size_t>(from.size(), N));
    for (uint32_t i = 0; i < count; ++i) to[i] = from[i].value;
}

// With `bracket`, the road's step callback notes each frame's beginning and end.
RoadSeen RunRoadInChild(int fill, bool bracket) {
    return guest::testing::RunInChildProcess<RoadSeen>([fill, bracket] {
        RoadSeen s;
        matchrun::RunOptions run;
        run.seed = 3;
        run.frames = kRoadFrames;
        run.road = true;
        run.roadToEnd = true;
        run.world.fillByte = fill;
        run.marks = {0xA5, 0x5A};
        uint32_t last = 0;  // the last frame told
        bool lastWasEnd = false;
        if (bracket)
            run.aroundStep = [&](uint32_t frame, bool after) {
                // Frame 1 begins with the thread: its end comes first.
                const bool due =
                    after ? (lastWasEnd ? false : frame == (last == 0 ? 1 : last)) : lastWasEnd && frame == last + 1;
                if (!due) s.bracketsInOrder = false;
                (after ? s.ends : s.begins)++;
                last = frame;
                lastWasEnd = after;
            };
        matchrun::FightSummary summary;
        bool matched = false;
        if (!bracket)
            run.afterFrame = [&](uint32_t) {
                if (!matched && matchrun::FightSummary::InMatch()) {
                    matched = true;
                    s.summaryBeforeMatch.Take(summary);
                }
                summary.Observe();
            };
        const matchrun::RoadResult road = matchrun::RunRoad(run);
        s.summaryAtEnd.Take(summary);
        s.displayEvents = game::input::PadTime()->vblankCounter;
        s.ran = road.ran;
        s.stopped = !road.failure.empty();
        s.reachedSecondBout = road.reachedEnd;
        s.frames = static_cast<uint32_t>(std::min<size_t>(road.hashes.size(), kRoadFrames));
        std::copy(road.hashes.begin(), road.hashes.begin() + s.frames, s.hashes);
        CopySteps(s.modes, s.modeCount, road.modes);
        for (uint32_t i = 0; i < s.modeCount; ++i) s.modeFrames[i] = road.modes[i].frame;
        CopySteps(s.sceneStates, s.sceneStateCount, road.sceneStates);
        CopySteps(s.selectionStates, s.selectionStateCount, road.selectionStates);
        s.resultScreenCount = static_cast<uint32_t>(road.resultScreens.size());
        s.boutCount = static_cast<uint32_t>(std::min<size_t>(road.bouts.size(), kMaxBouts));
        for (uint32_t i = 0; i < s.boutCount; ++i) {
            const matchrun::RoadBout& b = road.bouts[i];
            BoutSeen& seen = s.bouts[i];
            seen.frame = b.frame;
            seen.characters[0] = b.characters[0];
            seen.characters[1] = b.characters[1];
            seen.stage = b.stage;
            seen.roundCount = static_cast<uint32_t>(std::min<size_t>(b.rounds.size(), kMaxRounds));
            std::copy(b.rounds.begin(), b.rounds.begin() + seen.roundCount, seen.rounds);
            seen.outcome = b.outcome;
            seen.screen = b.screen;
        }
        s.gameMode = road.gameMode;
        s.writtenCount = static_cast<uint32_t>(road.written.size());
        if (!road.written.empty()) road.written[0].copy(s.firstWritten, sizeof s.firstWritten - 1);
        return s;
    });
}

class Road : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        a_ = new RoadSeen(RunRoadInChild(0xA5, false));
        b_ = new RoadSeen(RunRoadInChild(0x5A, true));
    }
    static void TearDownTestSuite() {
        delete a_;
        delete b_;
        a_ = b_ = nullptr;
    }
    static RoadSeen* a_;
    static RoadSeen* b_;
};
RoadSeen* Road::a_ = nullptr;
RoadSeen* Road::b_ = nullptr;

// The modes in the order the game asks for them: the boot to the hub, the
// selection and the match, then the selection and the match again after the
// result screen.
TEST_F(Road, TheRoadPassesTheModesFromTheBootToTheSecondBout) {
    ASSERT_TRUE(a_->ran);
    EXPECT_FALSE(a_->stopped);
    EXPECT_TRUE(a_->reachedSecondBout) << "ran " << a_->frames << " frames";
    EXPECT_LT(a_->frames, kRoadFrames);
    EXPECT_EQ(std::vector<int32_t>(a_->modes, a_->modes + a_->modeCount),
              (std::vector<int32_t>{flow::kFlowModeBootLoad, flow::kFlowModeStartupScreen, flow::kFlowModeAfterStartup,
                                    flow::kFlowModeDefaultA, flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry,
                                    flow::kFlowModeSelection, flow::kFlowModeMatch, flow::kFlowModeSelection,
                                    flow::kFlowModeMatch}));
    EXPECT_EQ(a_->gameMode, flow::kGameModeVersus);
    ASSERT_EQ(a_->boutCount, 2u);
    // Each bout opens on its match's first frame.
    EXPECT_EQ(a_->bouts[0].frame, a_->modeFrames[7] + 1);
    EXPECT_EQ(a_->bouts[1].frame, a_->modeFrames[9] + 1);
}

// The road's pacer delivers the device's display event at each frame's swap:
// the game counts one vertical blank a frame (from the first swaps, before
// the start-up has run its course, each one).
TEST_F(Road, TheDisplayEventComesOnceAFrame) {
    ASSERT_TRUE(a_->ran);
    EXPECT_GT(a_->displayEvents, 0u);
    EXPECT_LE(a_->displayEvents, a_->frames);
    EXPECT_EQ(a_->displayEvents, b_->displayEvents);
}

// The scene flow: idle until the first bout opens, the opening and the
// entrance, a round on the clock and a round a life runs out in, the replay
// and the decision with its result screen, idle again through the selection,
// and the second bout's opening to its first fight.
TEST_F(Road, TheBoutsGoThroughTheirRoundsAndTheDecision) {
    ASSERT_TRUE(a_->ran);
    using namespace flow;
    EXPECT_EQ(
        std::vector<int32_t>(a_->sceneStates, a_->sceneStates + a_->sceneStateCount),
        (std::vector<int32_t>{kSceneStateIdle, kSceneStateBoutOpening, kSceneStateFighterEntrance,
                              kSceneStateRoundStart, kSceneStateFight, kSceneStateRoundResult, kSceneStateRoundDecision,
                              kSceneStateTransition, kSceneStateRoundStart, kSceneStateFight, kSceneStateRoundResult,
                              kSceneStateReplay, kSceneStateRoundDecision, kSceneStateIdle, kSceneStateBoutOpening,
                              kSceneStateFighterEntrance, kSceneStateRoundStart, kSceneStateFight}));
    ASSERT_EQ(a_->boutCount, 2u);
    const BoutSeen& first = a_->bouts[0];
    EXPECT_EQ(std::vector<int32_t>(first.rounds, first.rounds + first.roundCount),
              (std::vector<int32_t>{kRoundResultTimeUp, kRoundResultEndOne}));
    EXPECT_EQ(first.outcome, 14) << "a decided versus match";
    EXPECT_EQ(a_->bouts[1].roundCount, 0u);
    EXPECT_EQ(a_->bouts[1].outcome, 0);
}

// The versus result screen shows the first bout's outcome: its routines, the
// side that won both rounds, and its end once side 1 presses on.
TEST_F(Road, TheResultScreenShowsTheBoutsOutcome) {
    ASSERT_TRUE(a_->ran);
    ASSERT_GE(a_->boutCount, 1u);
    EXPECT_EQ(a_->resultScreenCount, 1u);
    const matchrun::ResultScreenSeen& shown = a_->bouts[0].screen;
    ASSERT_NE(shown.task, 0u) << "no result screen for the first bout";
    EXPECT_EQ(shown.startRoutine, 0x821AF1D8u);
    EXPECT_EQ(shown.updateRoutine, 0x821AF1E0u);
    ASSERT_TRUE(shown.winnerSide == 0 || shown.winnerSide == 1) << shown.winnerSide;
    const int winner = shown.winnerSide;
    EXPECT_EQ(shown.roundsWon[winner], 2);
    EXPECT_EQ(shown.roundsWon[1 - winner], 0);
    EXPECT_GT(shown.counts[winner], shown.counts[1 - winner]);
    EXPECT_TRUE(shown.ended);
    EXPECT_TRUE(shown.finished);
    EXPECT_GT(shown.firstFrame, a_->bouts[0].frame);
    EXPECT_LT(shown.firstFrame, a_->modeFrames[8]) << "shown before the selection comes back";
}

// The selection runs every state of a choice made offline, in order, each
// time: the set-up, the grid, the sides, the confirmation, the stage list,
// the carousel and the exit; never the online exchange.
TEST_F(Road, TheSelectionRunsItsOfflineStatesInOrderEachTime) {
    ASSERT_TRUE(a_->ran);
    const std::vector<int32_t> once = {0, 1, 2, 3, 4, 5, 8};
    std::vector<int32_t> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(std::vector<int32_t>(a_->selectionStates, a_->selectionStates + a_->selectionStateCount), twice);
}

// The matches bring in what the pads chose: side 2, joined on pad 1, took the
// cell it stood on (the grid's first); side 1 one of the grid's characters;
// the stage the page turned to on the stage list. The second selection
// chooses the same way.
TEST_F(Road, TheMatchesBringInWhatThePadsChose) {
    ASSERT_TRUE(a_->ran);
    ASSERT_EQ(a_->boutCount, 2u);
    for (const BoutSeen& b : a_->bouts) {
        EXPECT_EQ(b.characters[1], fixture::kGridCharacters[0]);
        EXPECT_NE(std::find(std::begin(fixture::kGridCharacters), std::end(fixture::kGridCharacters), b.characters[0]),
                  std::end(fixture::kGridCharacters))
            << "side 1's character " << b.characters[0];
        EXPECT_EQ(b.stage, 1);
    }
}

// What the road writes itself is named: the motion scripts' host-side place.
TEST_F(Road, TheRoadNamesWhatItWritesItself) {
    ASSERT_TRUE(a_->ran);
    ASSERT_EQ(a_->writtenCount, 1u);
    EXPECT_NE(std::string(a_->firstWritten).find("motion scripts"), std::string::npos) << a_->firstWritten;
}

// A step callback is told the end of every frame and the beginning of
// every frame after the first, in order; the road with it (the second fill's)
// hashes as the road without it (below).
TEST_F(Road, TheStepCallbackBracketsEveryFrameInOrder) {
    ASSERT_TRUE(b_->ran);
    ASSERT_GT(b_->frames, 1u);
    EXPECT_EQ(b_->ends, b_->frames);
    EXPECT_EQ(b_->begins, b_->frames - 1);
    EXPECT_TRUE(b_->bracketsInOrder);
    EXPECT_EQ(a_->ends + a_->begins, 0u) << "a road without a callback tells nobody";
}

// The fight summary of the road counts only what its matches did: nothing
// during the selection before the first (where the fighters' records are
// loaded at full life and reset to 0, and the menus play their sounds), and
// over the whole road the bouts' own hits and life: side 1 won the first
// bout's two rounds (it lost little), side 2 lost one round on the clock and
// one to hits that took all its life.
TEST_F(Road, TheFightSummaryCountsOnlyTheMatches) {
    ASSERT_TRUE(a_->ran);
    const SummarySeen& early = a_->summaryBeforeMatch;
    ASSERT_GE(a_->modeCount, 8u);
    EXPECT_GE(early.frames, a_->modeFrames[7]) << "up to the match's mode, through the selection";
    EXPECT_EQ(early.matchFrames, 0u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(early.hits[i], 0u) << "side " << i + 1;
        EXPECT_EQ(early.lifeLost[i], 0.0f) << "side " << i + 1;
    }
    EXPECT_EQ(early.voices, 0u);
    EXPECT_EQ(early.cameraTravel, 0.0f);
    ASSERT_EQ(a_->boutCount, 2u);
    const SummarySeen& end = a_->summaryAtEnd;
    EXPECT_EQ(end.frames, a_->frames);
    EXPECT_GT(end.matchFrames, 0u);
    EXPECT_LT(end.matchFrames, a_->frames - a_->modeFrames[7]) << "the second selection is no match";
    ASSERT_EQ(a_->bouts[0].screen.winnerSide, 0);
    EXPECT_LT(end.lifeLost[0], 100.0f) << "the winner lost no round";
    EXPECT_GE(end.lifeLost[1], 100.0f) << "the loser's life ran out in the second round";
    EXPECT_LT(end.lifeLost[1], 200.0f) << "its life ran out once";
    EXPECT_GT(end.hits[0], 1u);
    EXPECT_GT(end.effects, 0u);
    EXPECT_GT(end.nearest, 0.0f) << "the fighters never stood on one point";
}

// Two fills: one hash stream all the way, and the same steps.
TEST_F(Road, TwoFillsHashAlikeEveryFrame) {
    ASSERT_TRUE(a_->ran);
    ASSERT_TRUE(b_->ran);
    ASSERT_EQ(a_->frames, b_->frames);
    for (uint32_t f = 0; f < a_->frames; ++f) ASSERT_EQ(a_->hashes[f], b_->hashes[f]) << "frame " << f + 1;
    EXPECT_EQ(a_->modeCount, b_->modeCount);
    EXPECT_EQ(a_->sceneStateCount, b_->sceneStateCount);
    EXPECT_EQ(a_->selectionStateCount, b_->selectionStateCount);
}

}  // namespace road_testing
