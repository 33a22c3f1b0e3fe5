// The pair roads through HOST A MATCH and FIND A MATCH on the fixture game:
// a host and a joiner, each from the image's entry point, in lock step over
// the online service their run shares. Each road runs twice at once, one run
// per heap and stack fill (each run a pair of processes of its own), shared
// by the suite's checks: both fills must give the same two streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"

namespace online_pair_list_road_testing {

using namespace road_kit;

constexpr uint32_t kMaxFrames = 2'400;
constexpr uint32_t kMaxSteps = 16;
constexpr uint32_t kMaxNotes = 128;

struct PairSeen : RunSeen<kMaxFrames>, ModesSeen<kMaxSteps>, NotesSeen<kMaxNotes, 120>, PeerSeen<kMaxFrames> {};

constexpr RoadRunner<PairSeen> RunPairRoad = RunRoadKept<PairSeen>;

// Both sides reach the online list; the host hosts, the joiner searches once
// the host's session is listed and its list shows the host's one row.
void ExpectTheListOfTheHostsSession(const PairSeen& s) {
    for (const std::string side : {"", "joiner: "})
        EXPECT_TRUE(NotedInOrder(s, {side + "online: the start menu's START signs the player in (online flag 1)",
                                     side + "online: the ONLINE entry starts the sign-in",
                                     side + "online: signed in; the online list is up"}))
            << (side.empty() ? "the host" : "the joiner");
    EXPECT_TRUE(NotedInOrder(s, {"online: the hub starts operation kind 20", "online: session state 5",
                                 "online: the operation's mode 0, phase 2"}));
    EXPECT_TRUE(NotedInOrder(
        s, {"joiner: online: the service lists the host's session", "joiner: online: the hub starts operation kind 19",
            "joiner: online: the search result list is up (1 row(s), list 1)",
            "joiner: online: the host's row: 5 bar(s), \"Player\", rating 0, highlight 1"}));
}

// ---- online-host-list-join ------------------------------------------------------------------

class HostListJoinRoad : public RoadSuite<PairSeen, RunPairRoad> {
protected:
    static void SetUpTestSuite() { Run("online-host-list-join"); }
};

TEST_F(HostListJoinRoad, BothFillsGiveTheSameTwoStreams) { ExpectTheSameTwoStreams(A(), B()); }

// The joiner confirms the host's row: the join of the listed session, the
// card exchange on both sides (phase 3), then both operations end into the
// selection.
TEST_F(HostListJoinRoad, TheJoinerJoinsTheHostsRowAndBothGoToTheSelection) {
    ExpectTheListOfTheHostsSession(A());
    EXPECT_TRUE(NotedInOrder(
        A(), {"joiner: online: the cursor is on row 0", "joiner: online: the joiner confirms row 0",
              "joiner: online: session state 4", "joiner: online: session state 11",
              "joiner: online: the operation's mode 0, phase 3", "joiner: online: the operation has ended (mode 40)",
              "joiner: online: the selection starts"}));
    EXPECT_TRUE(NotedInOrder(A(), {"online: session state 11", "online: the operation's mode 0, phase 3",
                                   "online: the operation's mode 0, phase 5", "online: the operation has ended"}));
    EXPECT_FALSE(Noted(A(), "online: the operation's result 1")) << "neither side cancelled";
}

// ---- online-list-leave ----------------------------------------------------------------------

class ListLeaveRoad : public RoadSuite<PairSeen, RunPairRoad> {
protected:
    static void SetUpTestSuite() { Run("online-list-leave"); }
};

TEST_F(ListLeaveRoad, BothFillsGiveTheSameTwoStreams) { ExpectTheSameTwoStreams(A(), B()); }

// The host cancels while the joiner's list shows its session; the joiner's
// confirm of the gone session ends in the operation's notice, and both
// sides come back to the hub's online list with nothing left in the folder.
TEST_F(ListLeaveRoad, TheJoinerIsToldAndBothComeBackWithNoSessionLeft) {
    ExpectTheListOfTheHostsSession(A());
    EXPECT_TRUE(NotedInOrder(A(), {"online: the host cancels its session", "online: the operation's result 1",
                                   "online: the hub is back (depth 1, result 1), the service lists 0 session(s)"}));
    EXPECT_TRUE(NotedInOrder(
        A(), {"joiner: online: the host's session is gone from the service; the list still shows it",
              "joiner: online: the joiner confirms row 0", "joiner: online: the operation's mode 2, phase 2",
              "joiner: online: the notice \"THE ONLINE OPERATION ENDED\" is shown",
              "joiner: online: the operation's result 1",
              "joiner: online: the hub is back (depth 1, result 1), the service lists 0 session(s)"}));
    EXPECT_FALSE(Noted(A(), "joiner: online: the selection starts"));
}

// ---- online-list-card -----------------------------------------------------------------------

class ListCardRoad : public RoadSuite<PairSeen, RunPairRoad> {
protected:
    static void SetUpTestSuite() { Run("online-list-card"); }
};

TEST_F(ListCardRoad, BothFillsGiveTheSameTwoStreams) { ExpectTheSameTwoStreams(A(), B()); }

// The row's gamer card is the host's player's; a second search shows the
// row again; the joiner backs out, then the host cancels.
TEST_F(ListCardRoad, TheRowsCardIsTheHostsAndASecondSearchListsItAgain) {
    ExpectTheListOfTheHostsSession(A());
    EXPECT_TRUE(NotedInOrder(
        A(), {"joiner: online: the joiner asks for the host's gamer card",
              "joiner: online: the system shows the gamer card of", "joiner: online: the joiner searches again",
              "joiner: online: the search result list is up (1 row(s), list 2)",
              "joiner: online: the joiner backs out of the list", "joiner: online: the operation's result 1",
              "joiner: online: the hub is back (depth 1, result 1), the service lists 1 session(s)"}));
    EXPECT_NE(
        detail::NoteOf(Notes(A()), "joiner: online: the system shows the gamer card of").find("(the host's: yes)"),
        std::string::npos);
    EXPECT_TRUE(NotedInOrder(A(), {"online: the host cancels its session",
                                   "online: the hub is back (depth 1, result 1), the service lists 0 session(s)"}));
}

}  // namespace online_pair_list_road_testing
