// The pair roads on which the joiner's console loses its cable, on the
// fixture game: a host and a joiner, each from the image's entry point, in
// lock step over the online service their run shares, until one of them is
// cut off. Each road runs twice at once, one run per heap and stack fill
// (each run a pair of processes of its own), shared by the suite's checks:
// both fills must give the same two streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/records/game_modes.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"

namespace online_leave_road_testing {

using namespace road_kit;

constexpr uint32_t kMaxFrames = 4'000;
constexpr uint32_t kMaxSteps = 16;
constexpr uint32_t kMaxNotes = 112;
// The frames of the links' loss time-out (3 s) and of the keep-alive's
// silence (5 s) at the road's 60 frames a second.
constexpr uint32_t kLossFrames = 180, kSilenceFrames = 300;

// What a child hands back: the host's record with the joiner's notes in it
// behind "joiner: ", the joiner's hashes (their low 32 bits, as the host's
// are kept), the match's frames and how many of its states the sides differ
// on while both are in it.
struct PairSeen : RunSeen<kMaxFrames>, ModesSeen<kMaxSteps>, NotesSeen<kMaxNotes, 120>, PeerSeen<kMaxFrames> {};

constexpr RoadRunner<PairSeen> RunPairRoad = RunRoadKept<PairSeen>;

// ---- online-quick-leave: the joiner's cable out in the bout ----------------------------------

class QuickLeaveRoad : public RoadSuite<PairSeen, RunPairRoad> {
protected:
    static void SetUpTestSuite() { Run("online-quick-leave"); }
};

TEST_F(QuickLeaveRoad, BothFillsGiveTheSameTwoStreamsAndTheSidesAgreeWhileBothPlay) {
    ExpectTheSameTwoStreams(A(), B());
    EXPECT_GT(A().matchFrames, 0u);
}

// The joiner's game hears its link go down in the frame after the pull: the
// session's end with notice 13, the session left, the match torn down with no
// outcome. The host's waits for input that never comes until its link's loss
// time-out reports the peer lost: the same end, some seconds later.
TEST_F(QuickLeaveRoad, EachSideEndsTheSessionAndTearsTheMatchDown) {
    for (const std::string side : {"joiner: ", ""}) {
        EXPECT_TRUE(NotedInOrder(A(), {side + "online: session state 11", side + "online: the selection starts",
                                       side + "online: session state 12",
                                       side + "online: the session ends in the match (notice 13 queued, scene state 1)",
                                       side + "online: the match is torn down (outcome 0)"}))
            << (side.empty() ? "the host" : "the joiner");
    }
    EXPECT_TRUE(NotedInOrder(A(), {"joiner: online: the cable is pulled (session state 11, scene state 1)",
                                   "joiner: online: the session ends in the match"}));
    EXPECT_FALSE(Noted(A(), "online: the cable is pulled")) << "the host's cable stays in";
    const uint32_t pulled = NoteFrame(A(), "joiner: online: the cable is pulled");
    const uint32_t leaverEnds = NoteFrame(A(), "joiner: online: the session ends in the match");
    const uint32_t hostEnds = NoteFrame(A(), "online: the session ends in the match");
    ASSERT_GT(pulled, 0u);
    EXPECT_LE(leaverEnds, pulled + 1);
    EXPECT_GE(hostEnds, pulled + kLossFrames) << "the host hears of it through its link's loss time-out";
    EXPECT_LT(hostEnds, pulled + kSilenceFrames) << "before the keep-alive's silence would drop the peer";
    const std::vector<int32_t> modes = Modes(A());
    ASSERT_GE(modes.size(), 3u);
    EXPECT_EQ(modes[modes.size() - 3], game::flow::kFlowModeMatch);
    EXPECT_EQ(modes[modes.size() - 2], game::flow::kFlowModeFrontEnd);
    EXPECT_EQ(modes.back(), game::flow::kFlowModeChallengerEntry);
}

// ---- online-quick-leave-early: the joiner's cable out as the session starts ------------------

class QuickLeaveEarlyRoad : public RoadSuite<PairSeen, RunPairRoad> {
protected:
    static void SetUpTestSuite() { Run("online-quick-leave-early"); }
};

TEST_F(QuickLeaveEarlyRoad, BothFillsGiveTheSameTwoStreams) {
    ExpectTheSameTwoStreams(A(), B());
    EXPECT_EQ(A().matchFrames, 0u) << "no match starts";
}

// The joiner's operation hears its link go down and shows notice 13; the
// host's waits for the card exchange until its keep-alive finds the joiner
// silent and drops its entry (the peer lost), and shows notice 13 too. Each
// side's player closes the notice and its hub comes back.
TEST_F(QuickLeaveEarlyRoad, TheHostDropsTheSilentJoinerAndBothShowTheNotice) {
    EXPECT_TRUE(NotedInOrder(A(), {"joiner: online: session state 7", "joiner: online: the cable is pulled",
                                   "joiner: online: session state 12", "joiner: online: the operation shows notice 13",
                                   "joiner: online: the operation has ended", "joiner: online: the hub is back"}));
    EXPECT_TRUE(NotedInOrder(A(), {"online: session state 11", "online: the operation's mode 0, phase 3",
                                   "online: the operation shows notice 13",
                                   "online: the session has lost its opponent (its entry dropped; session state 12)",
                                   "online: the operation has ended", "online: the hub is back"}));
    const uint32_t pulled = NoteFrame(A(), "joiner: online: the cable is pulled");
    const uint32_t dropped = NoteFrame(A(), "online: the session has lost its opponent");
    ASSERT_GT(pulled, 0u);
    EXPECT_GE(dropped, pulled + kSilenceFrames) << "the keep-alive's silence";
    EXPECT_FALSE(Noted(A(), "joiner: online: the session has lost its opponent"))
        << "the joiner leaves its session before any silence";
}

// ---- online-quick-leave-selection: the joiner's cable out in the selection ------------------

class QuickLeaveSelectionRoad : public RoadSuite<PairSeen, RunPairRoad> {
protected:
    static void SetUpTestSuite() { Run("online-quick-leave-selection"); }
};

TEST_F(QuickLeaveSelectionRoad, BothFillsGiveTheSameTwoStreams) {
    ExpectTheSameTwoStreams(A(), B());
    EXPECT_EQ(A().matchFrames, 0u) << "no match starts";
}

// In the selection neither side leaves its session at the pull: each side's
// keep-alive finds the other silent (the joiner hears nothing either) and
// drops it some seconds of its clock after it last heard it, which its
// selection's listener hears as the peer lost.
TEST_F(QuickLeaveSelectionRoad, EachSideDropsTheSilentOtherFromItsSession) {
    const uint32_t pulled = NoteFrame(A(), "joiner: online: the cable is pulled");
    ASSERT_GT(pulled, 0u);
    for (const std::string side : {"joiner: ", ""}) {
        EXPECT_TRUE(NotedInOrder(A(), {side + "online: the selection starts",
                                       side + "online: the session has lost its opponent (its entry dropped; "
                                              "session state 11)"}))
            << (side.empty() ? "the host" : "the joiner");
        EXPECT_GT(NoteFrame(A(), side + "online: the session has lost its opponent"), pulled);
        EXPECT_FALSE(Noted(A(), side + "online: session state 12")) << "the session stays";
    }
    EXPECT_TRUE(NotedInOrder(A(), {"joiner: online: the selection starts", "joiner: online: the cable is pulled"}));
}

// ---- online-quick-leave-wrap-up: the joiner's cable out as the wrap-up starts ---------------

class QuickLeaveWrapUpRoad : public RoadSuite<PairSeen, RunPairRoad> {
protected:
    static void SetUpTestSuite() { Run("online-quick-leave-wrap-up"); }
};

TEST_F(QuickLeaveWrapUpRoad, BothFillsGiveTheSameTwoStreamsAndTheSidesAgreeWhileBothPlay) {
    ExpectTheSameTwoStreams(A(), B());
    EXPECT_GT(A().matchFrames, 0u);
}

// The bout has its outcome; in the wrap-up neither side hears the other's
// result. The joiner's game hears its link go down (the session's end), the
// host's its peer dropped; each gives the exchange up without spawning the
// result task, skips the wrap-up all the same and tears the match down.
TEST_F(QuickLeaveWrapUpRoad, EachSideGivesTheExchangeUpAndTearsTheMatchDown) {
    for (const std::string side : {"joiner: ", ""}) {
        EXPECT_TRUE(
            NotedInOrder(A(), {side + "online: the selection starts",
                               side + "online: the session ends in the match (notice 13 queued, scene state 20)",
                               side + "online: the wrap-up gives the result exchange up (sync flags 0)",
                               side + "online: the match is torn down (outcome 17)"}))
            << (side.empty() ? "the host" : "the joiner");
        EXPECT_FALSE(Noted(A(), side + "online: the wrap-up spawns the online result task"));
    }
    EXPECT_TRUE(NotedInOrder(A(), {"joiner: online: the cable is pulled (session state 11, scene state 20)",
                                   "joiner: online: the session ends in the match"}));
    const std::vector<int32_t> modes = Modes(A());
    ASSERT_GE(modes.size(), 2u);
    EXPECT_EQ(modes[modes.size() - 2], game::flow::kFlowModeFrontEnd);
    EXPECT_EQ(modes.back(), game::flow::kFlowModeChallengerEntry);
}

}  // namespace online_leave_road_testing
