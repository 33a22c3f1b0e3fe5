#include <cmath>
#include <limits>
#include <vector>

#include "../net_fixture.h"

namespace game::online_testing {
namespace {

using guest::testing::MatchPair;
using guest::testing::NetScript;
using guest::testing::SeenEvents;

std::vector<uint32_t> KindsOf(GuestAddress match) {
    std::vector<uint32_t> kinds;
    for (const auto& e : SeenEvents())
        if (e.match == match && e.kind != kEventRecord) kinds.push_back(e.kind);
    return kinds;
}

// Steps the pair until both sides read `frames` frames (or a bound of steps).
void RunFrames(MatchPair& pair, int32_t frames) {
    uint64_t bound = static_cast<uint64_t>(frames) * 8 + 2000;
    while (pair.steps() < bound &&
           (static_cast<int32_t>(pair.reads(0).size()) < frames || static_cast<int32_t>(pair.reads(1).size()) < frames))
        pair.Step(TestWord);
}

class NetMatchTest : public NetTest {};

TEST_F(NetMatchTest, BeforeTheHandshakeEverySubmitAndReadIsRefused) {
    MatchPair pair({}, {});
    GuestPtr<NetMatch> m(pair.match(0));
    uint32_t out[2];
    EXPECT_FALSE(guest::testing::RunNetFrame(m.Address(), 0, 5, out));
    EXPECT_EQ(m->currentFrame, 0);
    EXPECT_EQ(m->startPending, 1);
}

TEST_F(NetMatchTest, HandshakeRaisesEventsInOrderAndFixesTheDelays) {
    MatchPair pair({.maxDelaySteps = 2}, {.maxDelaySteps = 2});
    RunFrames(pair, 10);
    for (int side = 0; side < 2; ++side) {
        GuestPtr<NetMatch> m(pair.match(side));
        EXPECT_EQ(KindsOf(m.Address()), (std::vector<uint32_t>{0, 1, 1, 1, 1, 2, 5})) << side;
        std::vector<int32_t> progress;
        for (const auto& e : SeenEvents())
            if (e.match == m.Address() && e.kind == kEventAnswer) {
                EXPECT_EQ(e.word0, 5);
                progress.push_back(e.word1);
            }
        EXPECT_EQ(progress, (std::vector<int32_t>{1, 2, 3, 4}));
        int remote = 1 - side;
        EXPECT_EQ(m->buffers[remote]->delay, 0);
        int32_t expected = static_cast<int32_t>(m->latency * 60.0f) + 2;
        EXPECT_EQ(m->buffers[side]->delay, expected);
        EXPECT_EQ(GetLocalDelay(m), expected);
        EXPECT_EQ(m->startPending, 0);
        EXPECT_EQ(m->links[remote]->state, kLinkConnected);
        EXPECT_EQ(m->links[side]->state, kLinkCreated);
    }
}

struct ScriptCase {
    const char* name;
    NetScript aToB;
    NetScript bToA;
};

TEST_F(NetMatchTest, BothSidesReadTheSameWordsForEveryFrameUnderScriptedNetworks) {
    const ScriptCase cases[] = {
        {"clean", {}, {}},
        {"loss", {.seed = 2, .lossPercent = 15}, {.seed = 3, .lossPercent = 15}},
        {"duplicates and reordering",
         {.seed = 4, .duplicatePercent = 25, .maxDelaySteps = 4, .reorder = true},
         {.seed = 5, .duplicatePercent = 25, .maxDelaySteps = 4, .reorder = true}},
        {"truncation and loss",
         {.seed = 6, .lossPercent = 5, .truncatePercent = 10, .maxDelaySteps = 2},
         {.seed = 7, .lossPercent = 5, .truncatePercent = 10, .maxDelaySteps = 2}},
        {"one slow direction", {.seed = 8, .maxDelaySteps = 6}, {.seed = 9}},
    };
    constexpr int32_t kFrames = 3600;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MatchPair pair(c.aToB, c.bToA);
        RunFrames(pair, kFrames);
        ASSERT_GE(static_cast<int32_t>(pair.reads(0).size()), kFrames);
        ASSERT_GE(static_cast<int32_t>(pair.reads(1).size()), kFrames);
        int32_t delay[2] = {GetLocalDelay(pair.match(0)), GetLocalDelay(pair.match(1))};
        for (int32_t f = 0; f < kFrames; ++f) {
            auto a = pair.reads(0).at(f);
            auto b = pair.reads(1).at(f);
            ASSERT_EQ(a, b) << "frame " << f;
            // Each word is the one its side submitted delay frames earlier, so
            // no frame was read before both words had arrived.
            for (int s = 0; s < 2; ++s) {
                uint32_t expected = f >= delay[s] ? TestWord(s, f - delay[s]) : 0;
                ASSERT_EQ(s == 0 ? a.first : a.second, expected) << "frame " << f << " slot " << s;
            }
        }
        for (int side = 0; side < 2; ++side) EXPECT_EQ(KindsOf(pair.match(side)).size() >= 7, true);
    }
}

TEST_F(NetMatchTest, TheInputDelayFollowsTheLatencyWithinItsBounds) {
    struct Case {
        float latency;
        int32_t delay;
    } cases[] = {{0.0f, 2}, {0.05f, 5}, {0.1f, 8}, {0.6f, 30}, {5.0f, 30}};
    for (const auto& c : cases) {
        guest::testing::ScriptedChannel channel({});
        GuestAddress match = guest::testing::CreateTestNetMatch(guest::testing::CreateTestEndpoint(&channel), 0);
        GuestPtr<NetMatch> m(match);
        RaiseLatency(m, c.latency);
        m->links[1]->state = kLinkConnected;
        OnAllLinksConnected(m);
        EXPECT_EQ(m->buffers[0]->delay, c.delay) << c.latency;
        EXPECT_EQ(m->buffers[1]->delay, 0) << c.latency;
        EXPECT_EQ(m->startPending, 0);
        DeleteNetMatch(m, 1);
    }
}

TEST_F(NetMatchTest, LatenciesThatAreNotFiniteOrNegativeAreIgnored) {
    guest::testing::ScriptedChannel channel({});
    GuestPtr<NetMatch> m(guest::testing::CreateTestNetMatch(guest::testing::CreateTestEndpoint(&channel), 1));
    RaiseLatency(m, 0.05f);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0f,
                      -std::numeric_limits<float>::infinity()})
        RaiseLatency(m, bad);
    EXPECT_FLOAT_EQ(m->latency, 0.05f);
    RaiseLatency(m, 1e30f);
    EXPECT_FLOAT_EQ(m->latency, 0.5f);
    DeleteNetMatch(m, 1);
}

TEST_F(NetMatchTest, AWaitOfThreeFramesSleepsFiftyMilliseconds) {
    guest::testing::ScriptedChannel channel({});
    GuestPtr<NetMatch> m(guest::testing::CreateTestNetMatch(guest::testing::CreateTestEndpoint(&channel), 0));
    GuestStackFrame frame(sizeof(LinkEvent));
    GuestPtr<LinkEvent> event = frame.Alloc<LinkEvent>();
    event->kind = kEventWait;
    Store32(event.Address() + 4, 3);
    DispatchLinkEvent(m, event, 0);
    ASSERT_EQ(sleep_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(sleep_.calls()[0]), 50u);
    DeleteNetMatch(m, 1);
}

TEST_F(NetMatchTest, CallerArgumentsOutsideTheRecordsAreRefused) {
    guest::testing::ScriptedChannel channel({});
    GuestPtr<NetMatch> m(guest::testing::CreateTestNetMatch(guest::testing::CreateTestEndpoint(&channel), 0));
    m->startPending = 0;
    m->frameLimit = 0;
    m->buffers[0]->delay = 2;
    m->buffers[1]->delay = 0;
    GuestAddress word = Place(be<uint32_t>(0x11223344u));
    EXPECT_EQ(SubmitLocalInput(m, 2, word, 4), 0u) << "only slots 0 and 1";
    EXPECT_EQ(SubmitLocalInput(m, -1, word, 4), 0u);
    EXPECT_EQ(SubmitLocalInput(m, 0, word, 4), 1u);
    EXPECT_EQ(m->slots[0].latestFrame, 2);
    // A word for frame 0 of both slots: the remote slot's empty filler.
    GuestPtr<InputRecord> record(Alloc(sizeof(InputRecord)));
    InitInputRecord(record, 0, 0, 4, 0);
    EnqueueInput(m->buffers[1], record);
    GuestAddress out = Alloc(16);
    Store32(out + 4, 0xAAAAAAAA);
    EXPECT_EQ(GetFrameInputs(m, out, 4), 1u);
    EXPECT_EQ(Load32(out + 4), 0xAAAAAAAAu) << "nothing written past the room given";
    // A rate of 0 would divide by zero: the wait then sleeps not at all.
    m->framesPerSecond = 0;
    GuestPtr<LinkEvent> wait(Alloc(sizeof(LinkEvent)));
    wait->kind = kEventWait;
    Store32(wait.Address() + 4, 3);
    DispatchLinkEvent(m, wait, 0);
    EXPECT_EQ(sleep_.callCount(), 0u);
    DeleteNetMatch(m, 1);
}

TEST_F(NetMatchTest, ARecordTheBufferRefusesLeavesTheLatestFrame) {
    guest::testing::ScriptedChannel channel({});
    GuestPtr<NetMatch> m(guest::testing::CreateTestNetMatch(guest::testing::CreateTestEndpoint(&channel), 0));
    m->buffers[1]->delay = 0;
    GuestPtr<LinkEvent> event(Alloc(sizeof(LinkEvent)));
    event->kind = kEventRecord;
    GuestPtr<InputRecord> record(event.Address() + 4);
    InitInputRecord(record, 5, 0, 4, 0);
    DispatchLinkEvent(m, event, 1);
    EXPECT_EQ(m->slots[1].latestFrame, 5);
    for (int32_t tag : {5, 3, 1 << 30}) {
        InitInputRecord(record, tag, 0, 4, 0);
        DispatchLinkEvent(m, event, 1);
        EXPECT_EQ(m->slots[1].latestFrame, 5) << tag;
    }
    m->slots[1].closed = 1;
    InitInputRecord(record, 6, 0, 4, 0);
    DispatchLinkEvent(m, event, 1);
    EXPECT_EQ(m->slots[1].latestFrame, 5) << "a closed slot takes no records";
    DeleteNetMatch(m, 1);
}

TEST_F(NetMatchTest, AMachineThatRunsAheadIsAskedToWaitAndChecksPauseAfterwards) {
    guest::testing::ScriptedChannel channel({});
    GuestPtr<NetMatch> m(guest::testing::CreateTestNetMatch(guest::testing::CreateTestEndpoint(&channel), 0));
    GuestPtr<PeerLink> link = m->links[1];
    // The peer's samples say it runs 5 frames behind: with M = 1/40 and
    // H = 0.5 that is trunc(5 x 0.5 + 0.5) = 3 frames to wait.
    for (int i = 0; i < 40; ++i) link->peerSamples[i] = 5;
    m->currentFrame = 10;
    m->waitCheckFrame = 0;
    guest::testing::SeenEvents().clear();
    UpdateNetMatch(m);
    ASSERT_EQ(sleep_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(sleep_.calls()[0]), 3u * 1000u / 60u);
    EXPECT_EQ(m->waitCheckFrame, 10 + 240);
    UpdateNetMatch(m);
    EXPECT_EQ(sleep_.callCount(), 1u);
    DeleteNetMatch(m, 1);
}

TEST_F(NetMatchTest, SilenceBeforeTheHandshakeEndsInAConnectTimeout) {
    MatchPair pair({}, {});
    pair.channel(0).dropAll = true;
    pair.channel(1).dropAll = true;
    for (int i = 0; i < 9 * 60; ++i) pair.Step(TestWord);
    EXPECT_TRUE(KindsOf(pair.match(0)).empty());
    for (int i = 0; i < 2 * 60; ++i) pair.Step(TestWord);
    EXPECT_EQ(KindsOf(pair.match(0)), (std::vector<uint32_t>{kEventConnectTimeout}));
    EXPECT_EQ(GuestPtr<NetMatch>(pair.match(0))->links[1]->state, kLinkClosed);
    // Hellos were resent while waiting.
    EXPECT_GT(pair.channel(0).sent, 10u);
}

TEST_F(NetMatchTest, SilenceOfAConnectedPeerEndsInALossEvent) {
    MatchPair pair({}, {});
    RunFrames(pair, 30);
    pair.channel(0).dropAll = true;
    pair.channel(1).dropAll = true;
    for (int i = 0; i < 2 * 60; ++i) pair.Step(TestWord);
    EXPECT_EQ(KindsOf(pair.match(0)).back(), kEventAllConnected);
    for (int i = 0; i < 2 * 60; ++i) pair.Step(TestWord);
    auto kinds = KindsOf(pair.match(0));
    EXPECT_EQ(kinds.back(), kEventLost);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kEventLost), 1);
    EXPECT_EQ(GuestPtr<NetMatch>(pair.match(0))->links[1]->state, kLinkClosed);
}

TEST_F(NetMatchTest, TheFrameLimitNeverPassesWhatThePeerReported) {
    MatchPair pair({}, {});
    RunFrames(pair, 20);
    pair.channel(1).dropAll = true;  // side 0 hears nothing more
    GuestPtr<NetMatch> m(pair.match(0));
    pair.Step(TestWord);  // what was already on its way arrives
    int32_t reported = m->links[1]->peerSlots[0].latestFrame;
    for (int i = 0; i < 60; ++i) pair.Step(TestWord);
    EXPECT_LE(m->frameLimit, reported);
    EXPECT_LE(m->currentFrame, m->frameLimit + 1);
    int32_t stuck = m->currentFrame;
    for (int i = 0; i < 10; ++i) pair.Step(TestWord);
    EXPECT_EQ(m->currentFrame, stuck);
}

}  // namespace
}  // namespace game::online_testing
