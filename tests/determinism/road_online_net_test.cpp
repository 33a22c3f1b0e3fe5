// The quick match of two programs over a network that is not quiet: one that
// delays, loses and duplicates what each side sends, and one with a third
// party sending the sides datagrams of its own and writing hostile entries
// into the service's folder. Each road runs with both heap and stack fills
// (each run a pair of processes of its own); the attacked road beside the
// quiet quick match, whose streams it must keep. And the lock step's word,
// read from a pipe, against what another program may write there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/records/game_modes.h"
#include "programs/matchrun/pair_token.h"
#include "programs/matchrun/road_run.h"
#include "support/child_run.h"
#include "tests/determinism/road_kit.h"

namespace online_net_road_testing {

using namespace road_kit;

constexpr uint32_t kMaxFrames = 4'000;
constexpr uint32_t kMaxSteps = 16;
constexpr uint32_t kMaxNotes = 96;

struct PairSeen : RunSeen<kMaxFrames>, ModesSeen<kMaxSteps>, NotesSeen<kMaxNotes, 120>, PeerSeen<kMaxFrames> {};

constexpr RoadRunner<PairSeen> RunPairRoad = RunRoadKept<PairSeen>;

// Two runs give the same two streams, frame by frame, and the sides agree
// on every state of the match; `label` names what is compared.
void ExpectTheSameTwoStreams(const PairSeen& a, const PairSeen& b, const std::string& label) {
    ExpectTheFillsAgree(a, b, {.reachedEnd = true, .modes = true}, label);
    ASSERT_EQ(a.peerFrames, b.peerFrames) << label;
    for (uint32_t f = 0; f < a.peerFrames; ++f)
        ASSERT_EQ(a.peerHashes[f], b.peerHashes[f]) << label << " joiner frame " << f + 1;
    for (const PairSeen* s : {&a, &b}) {
        EXPECT_GT(s->matchFrames, 0u) << label;
        EXPECT_EQ(s->sharedDesyncs, 0u) << label;
    }
}

// The notes both sides of a quick match make on its way, in order.
void ExpectTheQuickMatchOnBothSides(const PairSeen& s) {
    for (const std::string side : {"", "joiner: "}) {
        EXPECT_TRUE(NotedInOrder(
            s, {side + "online: signed in", side + "online: session state 11", side + "online: the operation has ended",
                side + "online: the selection starts", side + "online: the wrap-up's result exchange is done",
                side + "online: the online result task has finished", side + "online: session state 12"}))
            << (side.empty() ? "the host" : "the joiner");
    }
    const std::vector<int32_t> modes = Modes(s);
    ASSERT_GE(modes.size(), 3u);
    EXPECT_EQ(modes[modes.size() - 3], game::flow::kFlowModeMatch);
    EXPECT_EQ(modes.back(), game::flow::kFlowModeChallengerEntry);
}

// ---- online-quick-lossy: delayed, lost and duplicated datagrams ------------------------------

class LossyPairRoad : public RoadSuite<PairSeen, RunPairRoad> {
protected:
    static void SetUpTestSuite() { Run("online-quick-lossy"); }
};

// Both fills give the same two streams and the same notes (what the network
// did to each side's datagrams among them): the seeded network is the same
// network every run, and the sides agree on the match through it.
TEST_F(LossyPairRoad, BothFillsGiveTheSameTwoStreamsAndTheSidesAgreeOnTheMatch) {
    ExpectTheSameTwoStreams(A(), B(), "online-quick-lossy");
    EXPECT_EQ(Notes(A()), Notes(B()));
}

// The network lost, held back and duplicated datagrams of both sides, and
// both still go from the sign-in through the lobby, the card and selection
// exchanges and the bout to the wrap-up and the teardown's mode (the side
// the network put behind runs on to it).
TEST_F(LossyPairRoad, TheNetworkLosesAndDelaysAndBothSidesStillPlayTheMatchThrough) {
    for (const std::string side : {"", "joiner: "}) {
        const std::string line = NoteOf(A(), side + "net: of what this side sent, ");
        ASSERT_FALSE(line.empty()) << (side.empty() ? "the host" : "the joiner");
        EXPECT_GT(NumberAfter(line, "sent, "), 0) << line;
        EXPECT_GT(NumberAfter(line, "lost, "), 0) << line;
        EXPECT_GT(NumberAfter(line, "back, "), 0) << line;
    }
    ExpectTheQuickMatchOnBothSides(A());
    EXPECT_TRUE(Noted(A(), "joiner: online: session state 12"));
}

// ---- online-ranked-lossy: the ranked match over the same network ------------------------------

class RankedLossyPairRoad : public RoadSuite<PairSeen, RunPairRoad> {
protected:
    static void SetUpTestSuite() { Run("online-ranked-lossy"); }
};

// The bout opens with the screen wipe running while a side's lock step waits
// for the other's held-back input: the sides still agree on every state of
// the match, the random generators the wipe draws from among them, and both
// fills give the same two streams through the ranked session to the teardown.
TEST_F(RankedLossyPairRoad, BothFillsGiveTheSameTwoStreamsAndTheSidesAgreeOnTheMatch) {
    ExpectTheSameTwoStreams(A(), B(), "online-ranked-lossy");
    EXPECT_EQ(Notes(A()), Notes(B()));
    ExpectTheQuickMatchOnBothSides(A());
    for (const std::string side : {"", "joiner: "}) {
        const std::string line = NoteOf(A(), side + "net: of what this side sent, ");
        ASSERT_FALSE(line.empty()) << (side.empty() ? "the host" : "the joiner");
        EXPECT_GT(NumberAfter(line, "back, "), 0) << line;
    }
}

// ---- online-quick-attacked: a third party on the network and in the folder -------------------

struct AttackedRuns {
    static inline std::vector<PairSeen>* runs = nullptr;
};

class AttackedPairRoad : public ::testing::Test, protected AttackedRuns {
protected:
    // The attacked road with both fills, and the quiet quick match beside it.
    static void SetUpTestSuite() {
        runs = new std::vector<PairSeen>(guest::testing::RunInChildProcessesAtOnce<PairSeen>(
            {[] { return RunPairRoad("online-quick-attacked", kFills[0]); },
             [] { return RunPairRoad("online-quick-attacked", kFills[1]); },
             [] { return RunPairRoad("online-quick-match", kFills[0]); }},
            240));
    }
    static void TearDownTestSuite() {
        delete runs;
        runs = nullptr;
    }
    static const PairSeen& Attacked(int fill) { return (*runs)[fill]; }
    static const PairSeen& Quiet() { return (*runs)[2]; }
};

TEST_F(AttackedPairRoad, BothFillsGiveTheSameTwoStreams) {
    ExpectTheSameTwoStreams(Attacked(0), Attacked(1), "online-quick-attacked");
    EXPECT_EQ(Notes(Attacked(0)), Notes(Attacked(1)));
}

// Nothing the third party sends reaches either game, and its entries in the
// folder are refused: both sides' streams are the quiet quick match's on
// every frame, their notes are too, and the road ended without the third
// party finding a file outside the folder written or its entries replaced.
TEST_F(AttackedPairRoad, BothSidesPlayAsWithoutTheThirdParty) {
    ExpectTheSameTwoStreams(Attacked(0), Quiet(), "the attacked and the quiet quick match");
    std::vector<std::string> attacked = Notes(Attacked(0));
    std::erase_if(attacked, [](const std::string& line) {
        return StartsWith(line, "net: ") || StartsWith(line, "joiner: net: ");
    });
    EXPECT_EQ(attacked, Notes(Quiet()));
    EXPECT_STREQ(Attacked(0).failure, "");
    ExpectTheQuickMatchOnBothSides(Attacked(0));
}

// Each side's network dropped datagrams from a foreign port and ones its
// seal refused (garbage, forged with another key, replayed, reflected).
TEST_F(AttackedPairRoad, EachSidesNetworkDroppedTheThirdPartysDatagrams) {
    for (const std::string side : {"", "joiner: "}) {
        const std::string line = NoteOf(Attacked(0), side + "net: dropped ");
        EXPECT_NE(line.find("from a foreign port"), std::string::npos) << line;
        EXPECT_NE(line.find("refused by the seal"), std::string::npos) << line;
    }
    EXPECT_FALSE(Noted(Quiet(), "net: dropped ")) << "nobody else is on the quiet road's network";
}

// ---- the lock step's word -----------------------------------------------------------------

// What ReadPairToken and CheckPairToken make of `bytes` on a pipe that then
// ends: the failure said (empty: a word for frame `frame`).
std::string ReadAndCheck(const std::vector<uint8_t>& bytes, uint32_t frame) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    if (!bytes.empty() && write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        return "the write failed";
    close(fds[1]);
    matchrun::PairToken token;
    std::string why;
    const bool read = matchrun::ReadPairToken(fds[0], token, 2000, false, why);
    close(fds[0]);
    if (!read) return why;
    return matchrun::CheckPairToken(token, frame);
}

std::vector<uint8_t> BytesOf(const matchrun::PairToken& token) {
    std::vector<uint8_t> bytes(sizeof token);
    std::memcpy(bytes.data(), &token, sizeof token);
    return bytes;
}

TEST(PairToken, AWordThatIsNotOneFailsAndSaysWhy) {
    matchrun::PairToken good;
    good.magic = matchrun::kPairTokenMagic;
    good.frame = 7;
    good.ending = 1;
    good.sent[0] = 3;
    good.sent[1] = 12;
    good.hash = 0x1234;
    struct Case {
        const char* what;
        std::function<void(matchrun::PairToken&)> change;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"a word as sent", [](matchrun::PairToken&) {}, ""},
        {"another program's bytes", [](matchrun::PairToken& t) { t.magic = 0x47455420; }, "it does not begin as one"},
        {"another frame's word", [](matchrun::PairToken& t) { t.frame = 8; }, "it is the word of frame 8"},
        {"no ending there is", [](matchrun::PairToken& t) { t.ending = 4; }, "its ending 4 is none"},
        {"a spare word set", [](matchrun::PairToken& t) { t.zero = 1; }, "its spare word is not zero"},
        {"more datagrams than a frame sends",
         [](matchrun::PairToken& t) { t.sent[1] = matchrun::kMostSentInAFrame + 1; }, "it says 4097 datagrams"},
    };
    for (const Case& c : cases) {
        matchrun::PairToken token = good;
        c.change(token);
        const std::string said = ReadAndCheck(BytesOf(token), 7);
        if (c.says.empty()) EXPECT_EQ(said, "") << c.what;
        else EXPECT_TRUE(StartsWith(said, c.says)) << c.what << ": " << said;
    }
    // A hello says nothing but hello.
    matchrun::PairToken hello;
    hello.magic = matchrun::kPairTokenMagic;
    hello.frame = matchrun::kPairHelloFrame;
    EXPECT_EQ(ReadAndCheck(BytesOf(hello), matchrun::kPairHelloFrame), "");
    hello.sent[0] = 1;
    EXPECT_EQ(ReadAndCheck(BytesOf(hello), matchrun::kPairHelloFrame), "the hello says more than hello");
}

TEST(PairToken, APipeThatEndsOrStaysSilentFailsAndSaysWhy) {
    EXPECT_EQ(ReadAndCheck({}, 1), "the other side's program ended");
    EXPECT_EQ(ReadAndCheck(std::vector<uint8_t>(17, 0x50), 1),
              "the other side's program ended inside a word (17 of 40 bytes)");
    // A writer that stays and says nothing: the wait runs out.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    matchrun::PairToken token;
    std::string why;
    EXPECT_FALSE(matchrun::ReadPairToken(fds[0], token, 50, false, why));
    EXPECT_TRUE(StartsWith(why, "the other side was silent")) << why;
    close(fds[0]);
    close(fds[1]);
}

}  // namespace online_net_road_testing
