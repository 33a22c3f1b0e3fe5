// The ranked match whose result goes to the statistics service's boards, on
// the fixture game: a host and a joiner, each from the image's entry point,
// in lock step over the online service their run shares. The road runs twice
// at once, one run per heap and stack fill (each run a pair of processes of
// its own), shared by the suite's checks: both fills must give the same two
// streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/records/game_modes.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"

namespace online_stats_road_testing {

using namespace road_kit;

constexpr uint32_t kMaxFrames = 4'000;
constexpr uint32_t kMaxSteps = 16;
constexpr uint32_t kMaxNotes = 112;

struct PairSeen : RunSeen<kMaxFrames>, ModesSeen<kMaxSteps>, NotesSeen<kMaxNotes, 160>, PeerSeen<kMaxFrames> {};

constexpr RoadRunner<PairSeen> RunPairRoad = RunRoadKept<PairSeen>;

class RankedPostPairRoad : public RoadSuite<PairSeen, RunPairRoad> {
protected:
    static void SetUpTestSuite() { Run("online-ranked-post"); }
};

// Both fills give the same two streams, the same modes and both sides'
// notes; the two sides ran in lock step and agree on every state of the match.
TEST_F(RankedPostPairRoad, BothFillsGiveTheSameTwoStreamsAndTheSidesAgreeOnTheMatch) {
    ExpectTheSameTwoStreams(A(), B());
    EXPECT_GT(A().matchFrames, 0u);
}

// On each side the ranked operation ends on its page once the cards are
// exchanged; its confirm marks the match as one that counts and starts the
// fighters; after the bout the result screen shows the two rating cards and
// the wrap-up's result task posts the side's three views: the host's player
// won (2-0), which counts one in views 6 and 5; the joiner's lost.
TEST_F(RankedPostPairRoad, EachSideConfirmsThePageShowsTheCardsAndPostsItsViews) {
    for (const std::string side : {"", "joiner: "}) {
        const std::string posted = side.empty() ? "view 2 value 0; view 6 value 1; view 5 value 1"
                                                : "view 2 value 0; view 6 value 0; view 5 value 0";
        EXPECT_TRUE(NotedInOrder(
            A(), {side + "online: the hub starts operation kind 17", side + "online: the operation's mode 0, phase 5",
                  side + "online: the operation's page is up (page 31)",
                  side + "stats: the match counts for the statistics", side + "online: the operation has ended",
                  side + "online: the selection starts", side + "online: the wrap-up spawns the online result task",
                  side + "stats: the result screen's rating cards: side 0 rating 0 change 0; "
                         "side 1 rating 0 change 0",
                  side + "stats: the match's statistics are posted: " + posted,
                  side + "online: the online result task has finished", side + "online: session state 12"}))
            << (side.empty() ? "the host" : "the joiner");
    }
}

// After the teardown each side reads the boards the two share: each board
// holds the four players set before the match and both consoles' players,
// whose posted values rank them last, the host's first: its win counts one
// on the boards of views 6 and 5, the joiner's loss nothing. Both sessions
// then leave, and the service lists none.
TEST_F(RankedPostPairRoad, TheSharedBoardsRankBothPlayersByTheirPostedRatings) {
    for (const char* board : {"0 (view 2)", "1 (view 6)", "2 (view 5)"}) {
        const std::string b = board;
        const std::string hostRating = b[0] == '0' ? "0" : "1";
        EXPECT_TRUE(
            Noted(A(), "stats: board " + b + ": this console's player rank 5 of 6, \"Player\", rating " + hostRating))
            << "the host on board " << b;
        EXPECT_TRUE(
            Noted(A(), "joiner: stats: board " + b + ": this console's player rank 6 of 6, \"Player\", rating 0"))
            << "the joiner on board " << b;
    }
    for (const std::string side : {"", "joiner: "})
        EXPECT_TRUE(Noted(A(), side + "stats: the session has left after the teardown (the service lists 0 sessions)"))
            << (side.empty() ? "the host" : "the joiner");
    const std::vector<int32_t> modes = Modes(A());
    ASSERT_GE(modes.size(), 2u);
    EXPECT_EQ(modes[modes.size() - 2], game::flow::kFlowModeFrontEnd);
    EXPECT_EQ(modes.back(), game::flow::kFlowModeChallengerEntry);
}

}  // namespace online_stats_road_testing
