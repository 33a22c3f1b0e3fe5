// The way from a bout's outcome back to the fighter selection, over the
// fixture game: the decision state after the last round starts the versus
// result screen, which shows that bout's outcome (the winner's side, the
// rounds, the counts) until side 1's player presses on; the scene flow then
// ends the screen, sends both players back to choose again and asks for the
// selection mode, which starts, and from it the second bout. One run per fill
// pattern, each in a process of its own, shared by every assertion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/flow/match_records.h"
#include "game/flow/scenes/round_states.h"
#include "game/frontend/results/result_screens.h"
#include "game/frontend/results/result_versus.h"
#include "game/frontend/results/result_widgets.h"
#include "game/progress/storage_job.h"
#include "game/text/text_tables.h"
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "programs/matchrun/bout_run.h"
#include "support/child_run.h"

namespace {

using namespace game;

// What a child hands back.
struct RoadResultRun {
    bool ran;
    uint32_t frames;
    uint64_t hashes[4096];
    int32_t rounds[8];
    uint32_t roundCount;
    int32_t outcome;
    uint32_t boutFrames;
    matchrun::ResultScreenSeen screen;
    int32_t afterTrail[16];
    uint32_t afterTrailLength;
    int32_t nextMode, modeLeft;
    uint32_t nextModeFrame;
    uint32_t secondBoutFrame;
    int32_t secondTrail[16];
    uint32_t secondTrailLength;
    // On the run's last frame, the second bout's first fight frame: both
    // fighters' life and rounds won, and the most life a round starts with.
    float secondLife[2];
    int32_t secondRoundsWon[2];
    float mostLife;
    // The frames the screen's task was in the decision state's word, and the
    // frames its finished flag was set then.
    uint32_t framesHeld, framesFinished;
    // On the first frame of the selection mode: both fighters' restart kind,
    // the scene state and the game mode.
    bool selectionSeen;
    int32_t restartKind[2];
    int32_t sceneState;
    int32_t gameMode;
    // The texts and names the screen reads, as the game's own look-ups
    // answer them while it is shown: its title, heading, the sides' and the
    // shared count's headings, and both fighters' names.
    char texts[5][40];
    char names[2][40];
};

// The versus screen's texts in the order of RoadResultRun::texts.
constexpr uint32_t kScreenTexts[5] = {0x07000084, frontend::kVersusHeadingText, frontend::kVersusSideTextA,
                                      frontend::kVersusSideTextB, frontend::kSharedTallyText};

void CopyText(char (&to)[40], GuestAddress from) {
    if (from == 0) return;
    std::strncpy(to, reinterpret_cast<const char*>(guest::HostPtr(from)), sizeof to - 1);
}

RoadResultRun RunInChild(int fill) {
    return guest::testing::RunInChildProcess<RoadResultRun>([fill] {
        RoadResultRun s{};
        matchrun::RunOptions run;
        run.seed = 47;
        run.frames = 3000;
        run.secondBout = true;
        run.world.fillByte = fill;
        run.marks = {0xA5, 0x5A};
        const matchrun::BoutResult r = matchrun::RunBout(run, {}, [&s](uint32_t, bool after) {
            if (!after) return;
            const flow::GameState& g = *flow::GetGameState();
            if (guest::Load32(flow::kDecisionTaskWordAddress) != 0) {
                if (s.framesHeld++ == 0) {
                    const int32_t language = static_cast<int32_t>(guest::Load32(flow::kLanguageWordAddress));
                    for (int t = 0; t < 5; ++t) CopyText(s.texts[t], text::LookupText(kScreenTexts[t], language));
                    for (int i = 0; i < 2; ++i)
                        CopyText(s.names[i], frontend::FindCharacterName(fight::GetFighterRecord(i)->characterId,
                                                                         frontend::kCharacterNameCount));
                }
                if (guest::Load8(frontend::kVersusFinishedAddress) != 0) ++s.framesFinished;
            }
            if (!s.selectionSeen && flow::GetModeControl()->currentMode == flow::kFlowModeSelection) {
                s.selectionSeen = true;
                for (int i = 0; i < 2; ++i) s.restartKind[i] = fight::GetFighterRecord(i)->word4BDC;
                s.sceneState = g.sceneState;
                s.gameMode = g.gameMode;
            }
            s.mostLife = guest::LoadFloat(flow::kDefaultStartHealthAddress);
            for (int i = 0; i < 2; ++i) {
                s.secondLife[i] = fight::GetFighterRecord(i)->health;
                s.secondRoundsWon[i] = fight::GetFighterRecord(i)->progressIndex;
            }
        });
        s.ran = r.ran;
        s.frames = static_cast<uint32_t>(std::min<size_t>(r.hashes.size(), 4096));
        std::copy(r.hashes.begin(), r.hashes.begin() + s.frames, s.hashes);
        s.roundCount = static_cast<uint32_t>(std::min<size_t>(r.rounds.size(), 8));
        std::copy(r.rounds.begin(), r.rounds.begin() + s.roundCount, s.rounds);
        s.outcome = r.outcome;
        s.boutFrames = r.boutFrames;
        s.screen = r.resultScreen;
        s.afterTrailLength = static_cast<uint32_t>(std::min<size_t>(r.afterTrail.size(), 16));
        std::copy(r.afterTrail.begin(), r.afterTrail.begin() + s.afterTrailLength, s.afterTrail);
        s.nextMode = r.nextMode;
        s.modeLeft = r.modeLeft;
        s.nextModeFrame = r.nextModeFrame;
        s.secondBoutFrame = r.secondBoutFrame;
        s.secondTrailLength = static_cast<uint32_t>(std::min<size_t>(r.secondTrail.size(), 16));
        std::copy(r.secondTrail.begin(), r.secondTrail.begin() + s.secondTrailLength, s.secondTrail);
        return s;
    });
}

class RoadResult : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        a_ = new RoadResultRun(RunInChild(0xA5));
        b_ = new RoadResultRun(RunInChild(0x5A));
    }
    static void TearDownTestSuite() {
        delete a_;
        delete b_;
        a_ = b_ = nullptr;
    }
    static RoadResultRun* a_;
    static RoadResultRun* b_;
};

RoadResultRun* RoadResult::a_ = nullptr;
RoadResultRun* RoadResult::b_ = nullptr;

// The bout the screen follows: two rounds, both fighter 0's (a time-up with
// fighter 0 ahead, then fighter 1's life run out), decided for good in the
// versus mode.
TEST_F(RoadResult, TheBoutEndsWithTheVersusOutcome) {
    ASSERT_TRUE(a_->ran);
    ASSERT_EQ(std::vector<int32_t>(a_->rounds, a_->rounds + a_->roundCount), (std::vector<int32_t>{4, 1}));
    EXPECT_EQ(a_->outcome, 14);  // a versus match decided
    EXPECT_GT(a_->boutFrames, 2000u);
    EXPECT_EQ(a_->gameMode, flow::kGameModeVersus);
}

// The decision state starts the versus result screen on its first frame,
// through the routine words of that screen, and the screen reads the bout's
// own outcome: fighter 0 the winner with both rounds, its count one match
// won, the loser's none, no drawn match.
TEST_F(RoadResult, TheVersusResultScreenShowsTheBoutsOutcome) {
    ASSERT_TRUE(a_->ran);
    const matchrun::ResultScreenSeen& s = a_->screen;
    ASSERT_NE(s.task, 0u) << "no result screen";
    EXPECT_EQ(s.startRoutine, GUEST_ADDRESS_OF(frontend::VersusResultScreenStartEntry));
    EXPECT_EQ(s.updateRoutine, GUEST_ADDRESS_OF(frontend::VersusResultScreenUpdateEntry));
    EXPECT_EQ(s.startRoutine, 0x821AF1D8u);
    EXPECT_EQ(s.updateRoutine, 0x821AF1E0u);
    EXPECT_EQ(s.firstFrame, a_->boutFrames + 1);
    EXPECT_EQ(s.winnerSide, 0);
    EXPECT_EQ(s.roundsWon[0], 2);
    EXPECT_EQ(s.roundsWon[1], 0);
    EXPECT_EQ(s.counts[0], 1u);
    EXPECT_EQ(s.counts[1], 0u);
    EXPECT_EQ(s.sharedCount, 0u);
}

// What the screen prints comes from the fixture game's data: its texts from
// the main text file, the fighters' names (characters 4 and 6) from the name
// table, not the empty text an id without a text answers.
TEST_F(RoadResult, TheScreenReadsItsTextsAndNamesFromTheGamesData) {
    ASSERT_TRUE(a_->ran);
    const char* expected[5] = {"VERSUS RESULT", "MATCHES WON", "1P", "2P", "DRAWN"};
    for (int t = 0; t < 5; ++t) EXPECT_STREQ(a_->texts[t], expected[t]) << "text " << std::hex << kScreenTexts[t];
    EXPECT_STREQ(a_->names[0], "FIGHTER 4");
    EXPECT_STREQ(a_->names[1], "FIGHTER 6");
}

// The screen is finished from its first frame on and runs every frame the
// decision state holds it; the state lets it go only when the player presses
// on (frame 120 of the state, well before the long wait's end), and with it
// sets the flow on its way.
TEST_F(RoadResult, TheScreenRunsUntilThePlayerPressesOnAndIsFinished) {
    ASSERT_TRUE(a_->ran);
    const matchrun::ResultScreenSeen& s = a_->screen;
    ASSERT_NE(s.task, 0u);
    EXPECT_TRUE(s.ended);
    EXPECT_TRUE(s.finished);
    EXPECT_GE(a_->framesHeld, 120u);
    EXPECT_LT(a_->framesHeld, 200u);
    // Held from the frame it was spawned; its own counter counts the frames
    // it drew (all but the last, on which the state ended it after it drew).
    EXPECT_EQ(a_->framesFinished, a_->framesHeld);
    EXPECT_GE(s.framesShown + 1, a_->framesHeld - 1);
    EXPECT_LE(s.framesShown, a_->framesHeld);
}

// After the screen: the scene flow's state 0, both players to choose again,
// and the selection mode asked for and started in place of the match.
TEST_F(RoadResult, TheFlowAsksForTheSelectionAfterTheResult) {
    ASSERT_TRUE(a_->ran);
    EXPECT_EQ(std::vector<int32_t>(a_->afterTrail, a_->afterTrail + a_->afterTrailLength),
              (std::vector<int32_t>{flow::kSceneStateRoundDecision, flow::kSceneStateIdle}));
    EXPECT_EQ(a_->nextMode, flow::kFlowModeSelection);
    EXPECT_EQ(a_->modeLeft, flow::kFlowModeMatch);
    EXPECT_GT(a_->nextModeFrame, a_->screen.firstFrame);
    ASSERT_TRUE(a_->selectionSeen);
    EXPECT_EQ(a_->restartKind[0], 2);
    EXPECT_EQ(a_->restartKind[1], 2);
    EXPECT_EQ(a_->sceneState, flow::kSceneStateIdle);
}

// From the selection (whose leg is not joined here: the runner brings the next
// match in with the same two fighters chosen, as fight_flow's next match
// does) the second bout starts through the scene task's own preparation: the
// opening, the entrance, the round start and its fight, both fighters on the
// most life and no round carried over from the first bout.
TEST_F(RoadResult, TheSecondBoutStartsFromTheSelection) {
    ASSERT_TRUE(a_->ran);
    ASSERT_NE(a_->nextModeFrame, 0u);
    EXPECT_EQ(a_->secondBoutFrame, a_->nextModeFrame + 1);
    EXPECT_EQ(
        std::vector<int32_t>(a_->secondTrail, a_->secondTrail + a_->secondTrailLength),
        (std::vector<int32_t>{flow::kSceneStateIdle, flow::kSceneStateBoutOpening, flow::kSceneStateFighterEntrance,
                              flow::kSceneStateRoundStart, flow::kSceneStateFight}));
    EXPECT_LT(a_->frames, 3000u) << "the run ends on the second bout's first fight frame";
    EXPECT_GT(a_->mostLife, 0.0f);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(a_->secondLife[i], a_->mostLife) << "fighter " << i;
        EXPECT_EQ(a_->secondRoundsWon[i], 0) << "fighter " << i;
    }
}

// Two fill patterns: one hash stream through the bout, the screen and the
// way to the next mode, and the same screen and mode.
TEST_F(RoadResult, TwoFillsGiveOneStreamThroughTheResult) {
    ASSERT_TRUE(a_->ran);
    ASSERT_TRUE(b_->ran);
    ASSERT_EQ(a_->frames, b_->frames);
    for (uint32_t f = 0; f < a_->frames; ++f) ASSERT_EQ(a_->hashes[f], b_->hashes[f]) << "frame " << f + 1;
    EXPECT_EQ(a_->nextModeFrame, b_->nextModeFrame);
    EXPECT_EQ(a_->secondBoutFrame, b_->secondBoutFrame);
    EXPECT_EQ(a_->screen.firstFrame, b_->screen.firstFrame);
    EXPECT_EQ(std::memcmp(a_->screen.counts, b_->screen.counts, sizeof a_->screen.counts), 0);
}

}  // namespace
