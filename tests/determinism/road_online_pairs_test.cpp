// The roads played by two programs on the fixture game: a host and a joiner,
// each from the image's entry point, in lock step over the online service
// their run shares. Each road runs twice at once, one run per heap and stack
// fill (each run a pair of processes of its own), shared by the suite's
// checks: both fills must give the same two streams, frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/records/game_modes.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"

namespace online_pairs_road_testing {

using namespace road_kit;

constexpr uint32_t kMaxFrames = 4'000;
constexpr uint32_t kMaxSteps = 16;
constexpr uint32_t kMaxNotes = 96;

// What a child hands back: the host's record, the joiner's notes in it behind
// "joiner: ", and the joiner's hashes (cut to their low 32 bits as the
// host's are), with how many of the match's frames the sides' shared hashes
// differ on.
struct PairSeen : RunSeen<kMaxFrames>, ModesSeen<kMaxSteps>, NotesSeen<kMaxNotes, 120>, PeerSeen<kMaxFrames> {};

constexpr RoadRunner<PairSeen> RunPairRoad = RunRoadKept<PairSeen>;

// ---- online-pair-boards: both sides sign in and browse the boards ---------------------------

class BoardsPairRoad : public RoadSuite<PairSeen, RunPairRoad> {
protected:
    static void SetUpTestSuite() { Run("online-pair-boards"); }
};

TEST_F(BoardsPairRoad, BothFillsGiveTheSameTwoStreams) { ExpectTheSameTwoStreams(A(), B()); }

// Each side signs in, finds itself on the first board the two share (whichever
// side wrote it last), browses the boards and starts through START; the
// boards' friends read is refused on each, as its console asks.
TEST_F(BoardsPairRoad, EachSideSignsInAndBrowsesTheSharedBoards) {
    for (const std::string side : {"", "joiner: "}) {
        EXPECT_TRUE(NotedInOrder(
            A(),
            {side + "start menu: user 0 signed in (sign-in state 2)", side + "leaderboard: the browser is up for pad 0",
             side + "leaderboard: board 0, filter 0: 14 rows", side + "leaderboard: board 0, filter 2: 14 rows",
             side + "leaderboard: board 1, filter 0: 320 rows", side + "start menu: the browser left; back on its list",
             side + "start menu: finished through START"}))
            << (side.empty() ? "the host" : "the joiner");
    }
    EXPECT_EQ(A().matchFrames, 0u) << "no match runs on this road";
}

// The two consoles differ by design (their addresses, user ids and saves'
// folders): their streams part, while each is the same from run to run.
TEST_F(BoardsPairRoad, TheSidesAreTwoConsoles) {
    uint32_t differing = 0;
    for (uint32_t f = 0; f < std::min(A().frames, A().peerFrames); ++f)
        if (A().hashes[f] != A().peerHashes[f]) ++differing;
    EXPECT_GT(differing, 0u);
}

// ---- online-quick-match: the hub's quick match on both sides through the bout's wrap-up -----

class QuickMatchPairRoad : public RoadSuite<PairSeen, RunPairRoad> {
protected:
    static void SetUpTestSuite() { Run("online-quick-match"); }
};

// Both fills give the same two streams, the same modes and both sides' notes,
// and the two sides agree on every state of the match: the bout's opening
// (the fighters at their start marks on both), the fight and its end.
TEST_F(QuickMatchPairRoad, BothFillsGiveTheSameTwoStreamsAndTheSidesAgreeOnTheMatch) {
    ExpectTheSameTwoStreams(A(), B());
    EXPECT_GT(A().matchFrames, 0u);
}

// The host's search finds nobody and it hosts (session state 5, waiting);
// the joiner waits until the service lists that session, searches, finds and
// joins it (states 4, 6); both meet (7), reach the match state (11), end the
// operation through the card exchange, go through the selection's online
// exchange and open the bout.
TEST_F(QuickMatchPairRoad, TheHostHostsTheJoinerFindsAndJoinsAndBothOpenTheBout) {
    EXPECT_TRUE(NotedInOrder(A(), {"online: the ONLINE entry starts the sign-in", "online: signed in",
                                   "online: the hub starts operation kind 18", "online: session state 3",
                                   "online: session state 5", "online: session state 7", "online: session state 11",
                                   "online: the operation has ended", "online: the selection starts"}));
    EXPECT_TRUE(
        NotedInOrder(A(), {"joiner: online: signed in", "joiner: online: the service lists the host's session",
                           "joiner: online: the hub starts operation kind 18", "joiner: online: session state 4",
                           "joiner: online: session state 6", "joiner: online: session state 11",
                           "joiner: online: the operation has ended", "joiner: online: the selection starts"}));
    const std::vector<int32_t> modes = Modes(A());
    EXPECT_NE(std::find(modes.begin(), modes.end(), game::flow::kFlowModeMatch), modes.end());
}

// After the outcome both sides' wrap-ups hear each other's result and its
// answer, spawn the online result task, which settles and finishes; each
// side's start skips the wrap-up, the online match is torn down (the session
// leaves, state 12) and the front end hands over to the mode the teardown
// names.
TEST_F(QuickMatchPairRoad, BothWrapUpsExchangeTheResultRunTheResultTaskAndTearDown) {
    for (const std::string side : {"", "joiner: "}) {
        EXPECT_TRUE(NotedInOrder(
            A(), {side + "online: the selection starts",
                  side + "online: the wrap-up's result exchange is done (sync flags 3)",
                  side + "online: the wrap-up spawns the online result task",
                  side + "online: the online result task has finished", side + "online: session state 12"}))
            << (side.empty() ? "the host" : "the joiner");
    }
    const std::vector<int32_t> modes = Modes(A());
    ASSERT_GE(modes.size(), 3u);
    EXPECT_EQ(modes[modes.size() - 3], game::flow::kFlowModeMatch);
    EXPECT_EQ(modes[modes.size() - 2], game::flow::kFlowModeFrontEnd);
    EXPECT_EQ(modes.back(), game::flow::kFlowModeChallengerEntry);
}

// ---- online-ranked-match: the same through RANKED MATCH ---------------------------------------

class RankedMatchPairRoad : public RoadSuite<PairSeen, RunPairRoad> {
protected:
    static void SetUpTestSuite() { Run("online-ranked-match"); }
};

// A ranked session registers its players before the match (the host's
// registration states 8, 9 and 10); both sides then run the bout in agreement
// through the wrap-up's result task to the teardown, as the quick match does.
TEST_F(RankedMatchPairRoad, BothFillsAgreeAndTheRankedSessionRegistersBeforeTheBout) {
    ExpectTheSameTwoStreams(A(), B());
    EXPECT_GT(A().matchFrames, 0u);
    EXPECT_TRUE(NotedInOrder(A(), {"online: the hub starts operation kind 17", "online: session state 5",
                                   "online: session state 8", "online: session state 9", "online: session state 10",
                                   "online: session state 11", "online: the selection starts",
                                   "online: the online result task has finished", "online: session state 12"}));
    EXPECT_TRUE(
        NotedInOrder(A(), {"joiner: online: the hub starts operation kind 17", "joiner: online: session state 6",
                           "joiner: online: session state 11", "joiner: online: the selection starts",
                           "joiner: online: the online result task has finished"}));
}

}  // namespace online_pairs_road_testing
