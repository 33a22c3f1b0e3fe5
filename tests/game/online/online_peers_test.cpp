// Two consoles in two processes of this program, over loopback, through the
// fake online service's shared folder: one hosts, the other finds the
// session by quick match or by list search, ranked or not; both run the
// session state machine to the match state and play the lock step over the
// game-data endpoint on the game's sealed sockets, while datagrams nobody in
// the session sealed are dropped and counted; then both leave and the
// session is gone from the service.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "game/online/net/net_match.h"
#include "game/online/session/game_data.h"
#include "game/online/session/listener_list.h"
#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/session_record.h"
#include "game/platform/memory.h"
#include "standins/crt/heap.h"
#include "game/progress/storage_job.h"
#include "runtime/net/datagram_socket.h"
#include "runtime/net/session_seal.h"
#include "standins/xapi/content.h"
#include "standins/xapi/net.h"
#include "standins/xapi/online.h"
#include "support/child_run.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/net_pair.h"
#include "support/online_console.h"

namespace game::online::peers_testing {

std::atomic<long> g_guestAllocations{0};

// Installed as the game's allocation hook while a match runs: counts, then
// allocates as the game does without a hook.
GuestAddress CountingMatchAllocationHook(uint32_t size, uint32_t alignment) {
    g_guestAllocations.fetch_add(1);
    return crt::AlignedMalloc(size, alignment);
}
GUEST_ROUTINE(CountingMatchAllocationHook);

namespace {

using guest::testing::FakeRoutine;

constexpr uint32_t kHostAddress = 0x7F000002;
constexpr uint32_t kJoinerAddress = 0x7F000003;
constexpr uint32_t kStrangerAddress = 0x7F000009;
constexpr int32_t kMatchFrames = 600;

enum class Join { kQuickMatch, kListSearch };

struct Plan {
    bool host = true;
    Join join = Join::kQuickMatch;
    bool ranked = false;
    uint16_t portBase = 0;
    char folder[200] = {};
    bool forge = false;               // strangers throw datagrams at this console during the match
    int32_t dieAfter = -1;            // match frames after which this console's process ends without a word
    uint32_t leaveAt = 0;             // asks to leave on the first frame in this state (0: plays the match)
    bool leaveWhenOtherLeft = false;  // stops trying and leaves once the other console has left
    uint32_t lossPercent = 0;         // of what this console sends, seeded
    uint32_t duplicatePercent = 0;
    bool outlive = false;  // plays on after the match frames until the peer is dropped
};

struct Outcome {
    uint32_t reachedMatch = 0;  // 1 once state 11
    uint32_t framesPlayed = 0;
    uint64_t pairsHash = 0;  // of every frame's two pad words, in order
    uint64_t dropped = 0;    // datagrams the socket layer dropped
    uint32_t finalState = 0;
    uint32_t sessionsLeft = 99;         // in the service after leaving
    uint32_t failedAt = 0;              // the state the console went to state 1 from, 0 none
    uint32_t statesSeen = 0;            // bit n: state n was seen
    uint64_t sealRefused = 0;           // of those: datagrams the seal refused
    uint32_t peersLost = 0;             // lost-peer broadcasts heard
    uint32_t stallTick = 0;             // the virtual tick of the last frame the lock step advanced
    uint32_t dropTick = 0;              // the virtual tick at which the peer's entry was dropped
    uint32_t entriesLeft = 0;           // in the current record once the peer was dropped
    uint32_t lastHeard = 0;             // the peer entry's last-heard tick before the drop
    uint64_t lost = 0, duplicated = 0;  // of what this console sent
    long matchAllocations = -1;         // by the game from frame 60 to the last one of the match
    uint32_t leftFrom = 0;              // the state this console asked to leave in
};

uint32_t PadWord(int side, int32_t frame) {
    return static_cast<uint32_t>(side + 1) * 0x01000193u ^ uint32_t(frame) * 2654435761u;
}

// One console driven through its session and its match; the session layer's
// millisecond tick is the console's own: 4 ms a frame while the session is
// made, 16 ms a frame the lock step advanced and 1 ms a frame it waited for
// the peer (so a peer that is merely slow to be scheduled is never taken for
// a silent one), 16 ms a frame once the peer has gone.
class Console {
public:
    explicit Console(const Plan& plan) : plan_(plan) {}

    Outcome Run() {
        Outcome out;
        guest::testing::PlaceNetImageConstants();
        FakeRoutine<uint32_t()> tick(GUEST_ADDRESS_OF(xapi::GetTickCount));
        tick.Invokes([this] { return now_; });
        guest::testing::OnlineConsolePlan p;
        p.host = plan_.host;
        p.quickMatch = plan_.join == Join::kQuickMatch;
        p.ranked = plan_.ranked;
        p.address = plan_.host ? kHostAddress : kJoinerAddress;
        p.portBase = plan_.portBase;
        p.folder = plan_.folder;
        console_.emplace(p, [this] { now_ += stepMs_; });
        if (!console_->SignIn()) return out;
        xapi::SetNetImpairment(plan_.host ? 11 : 12, plan_.lossPercent, plan_.duplicatePercent);
        // A listener that hears peers lost.
        FakeRoutine<void(GuestAddress, GuestAddress)> lost{GuestAddress{0x80F00070}};
        lost.Invokes([this](GuestAddress, GuestAddress) { ++peersLost_; });
        GuestAddress vtable = Block(40);
        Store32(vtable + 4 * kListenerOnPeerLost, lost.address());
        for (uint32_t slot : {1u, 2u, 3u, 4u, 5u, 6u, 9u})
            Store32(vtable + 4 * slot, GUEST_ADDRESS_OF(IgnoreListenerCall));
        GuestAddress listener = Block(8);
        Store32(listener, vtable);
        ToggleValueInList(console_->manager(), listener);

        // The leaver marks in the shared folder that it has left; the other
        // console gives up on that event, never after a stretch of real time.
        const std::filesystem::path leftMark = std::filesystem::path(plan_.folder) / "leaver-left";
        if (plan_.leaveWhenOtherLeft) console_->SetGiveUp([leftMark] { return std::filesystem::exists(leftMark); });
        if (plan_.leaveAt != 0 || plan_.leaveWhenOtherLeft) {
            if (plan_.leaveAt != 0 && console_->ReachState(plan_.leaveAt, 3000)) out.leftFrom = State();
            // Reaching the match first, the other console stays in it until the leaver has left (the
            // leaver may not have seen the state it leaves from yet).
            if (plan_.leaveWhenOtherLeft && console_->ReachMatch(4000)) console_->HoldUntilGivenUp(4000);
            stepMs_ = 4;
            console_->Leave(3000);
            if (plan_.leaveAt != 0) std::ofstream{leftMark};
            return Finish(out);
        }
        if (!console_->ReachMatch(4000)) return Finish(out);
        out.reachedMatch = 1;
        Play(out);
        // A console whose process ends says nothing more: no leave, no deletion.
        if (plan_.dieAfter >= 0) return out;
        if (plan_.outlive) Outlive(out);
        stepMs_ = 4;
        console_->Leave(2000);
        return Finish(out);
    }

private:
    uint32_t State() const { return console_->state(); }
    void Frame() { console_->Frame(); }
    uint32_t PeerCount() const {
        GuestPtr<SessionRecord> record(GuestPtr<OnlineContext>(console_->context())->current);
        return record ? game::online::PeerCount(*record) : 0;
    }

    // Plays on (the lock step stalls without the peer) until the session
    // drops the silent peer, at most 8 s of the console's clock.
    void Outlive(Outcome& out) {
        GuestAddress block = match_;
        const int32_t slot = console_->slot();
        stepMs_ = 16;
        for (uint32_t start = now_; now_ - start < 8000 && PeerCount() > 1;) {
            GuestPtr<SessionRecord> record(GuestPtr<OnlineContext>(console_->context())->current);
            for (uint32_t i = 0; i < game::online::PeerCount(*record); ++i)
                if (PeerAt(*record, i)->local == 0) out.lastHeard = PeerAt(*record, i)->lastHeard;
            Frame();
            uint32_t pair[2];
            if (guest::testing::RunNetFrame(block, slot, PadWord(slot, GuestPtr<NetMatch>(block)->currentFrame), pair))
                out.stallTick = now_;
            guest::testing::AdvanceNetClock(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        out.dropTick = now_;
        out.entriesLeft = PeerCount();
        out.peersLost = peersLost_;
        DeleteOnlineNetMatch(GuestPtr<NetMatch>(match_), 1);
        match_ = 0;
    }

    // The lock step over the game-data endpoint: each frame the manager runs
    // (the match state polls the data socket into the endpoint), then the
    // net match's frame.
    void Play(Outcome& out) {
        GuestAddress block = console_->CreateMatch();
        match_ = block;
        const int32_t slot = console_->slot();
        // Strangers on the session's ports at a third address: one with
        // bytes that were never sealed, one sealing with another key.
        zuk::net::DatagramSocket stranger, wrongKey;
        zuk::net::SessionSeal otherSeal;
        if (plan_.forge) {
            const uint32_t third = kStrangerAddress + (plan_.host ? 0 : 1);
            stranger.Bind(third, static_cast<uint16_t>(plan_.portBase + 1));
            wrongKey.Bind(third, plan_.portBase);
            uint8_t key[32] = {7, 7, 7};
            otherSeal.Open(key, plan_.host ? 1 : 0);
        }
        const uint32_t target = plan_.host ? kHostAddress : kJoinerAddress;
        out.stallTick = now_;
        uint64_t hash = 1469598103934665603ull;
        auto start = std::chrono::steady_clock::now();
        bool advanced = true;
        while (out.framesPlayed < static_cast<uint32_t>(kMatchFrames)) {
            stepMs_ = advanced ? 16 : 1;
            advanced = false;
            Frame();
            if (State() != 11) break;
            int32_t frame = GuestPtr<NetMatch>(block)->currentFrame;
            uint32_t pair[2];
            if (guest::testing::RunNetFrame(block, slot, PadWord(slot, frame), pair)) {
                for (uint32_t w : {uint32_t(frame), pair[0], pair[1]}) hash = (hash ^ w) * 1099511628211ull;
                ++out.framesPlayed;
                advanced = true;
                // The match's frames (game data, keep-alives, voice) allocate nothing once under way.
                if (out.framesPlayed == 60) {
                    g_guestAllocations = 0;
                    Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(CountingMatchAllocationHook));
                }
                if (out.framesPlayed == static_cast<uint32_t>(kMatchFrames)) {
                    Store32(platform::kAllocationHook, 0);
                    out.matchAllocations = g_guestAllocations.load();
                }
                out.stallTick = now_;
            } else if (plan_.outlive && now_ - out.stallTick > 500) {
                break;  // the peer has gone quiet: Outlive goes on
            }
            if (plan_.forge && out.framesPlayed % 20 == 0) {
                uint8_t junk[64] = {0x0A, 'k', 't', '4'};
                stranger.SendTo(target, static_cast<uint16_t>(plan_.portBase + 1), junk, sizeof(junk));
                uint8_t sealed[64 + zuk::net::kSealOverhead];
                size_t n = otherSeal.Seal(junk, sizeof(junk), sealed, sizeof(sealed));
                if (n != 0) wrongKey.SendTo(target, plan_.portBase, sealed, n);
            }
            if (plan_.dieAfter >= 0 && out.framesPlayed >= static_cast<uint32_t>(plan_.dieAfter)) {
                out.pairsHash = hash;
                return;
            }
            // The link's clock moves as the session's: a frame, or a millisecond of waiting.
            guest::testing::AdvanceNetClock(advanced ? 1.0 / 60.0 : 0.001);
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) break;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        out.pairsHash = hash;
        out.dropped = xapi::GetNetDropCounters().Total();
        out.sealRefused = xapi::GetNetDropCounters().sealRefused;
        out.lost = xapi::GetNetImpairmentRecord().lost;
        out.duplicated = xapi::GetNetImpairmentRecord().duplicated;
        if (plan_.outlive) return;
        // A few more frames so the other side hears the last inputs before leaving.
        for (int i = 0; i < 30; ++i) {
            Frame();
            uint32_t pair[2];
            guest::testing::RunNetFrame(block, slot, PadWord(slot, GuestPtr<NetMatch>(block)->currentFrame), pair);
            guest::testing::AdvanceNetClock(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        DeleteOnlineNetMatch(GuestPtr<NetMatch>(block), 1);
        match_ = 0;
    }

    Outcome& Finish(Outcome& out) {
        out.finalState = State();
        out.statesSeen = console_->statesSeen();
        out.failedAt = console_->idleFrom();
        // The host's deletion may still be on its way to the folder.
        for (int i = 0; i < 50; ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        out.sessionsLeft = static_cast<uint32_t>(xapi::ListOnlineSessions().size());
        return out;
    }

    GuestAddress Block(uint32_t bytes) {
        GuestAddress at = platform::OperatorNew(bytes);
        std::memset(HostPtr(at), 0, bytes);
        return at;
    }

    Plan plan_;
    std::optional<guest::testing::OnlineConsole> console_;
    GuestAddress match_ = 0;
    uint32_t now_ = 100000;
    uint32_t stepMs_ = 4;
    uint32_t peersLost_ = 0;
};

// Runs each plan in a process of its own, at once, and gathers their outcomes.
std::vector<Outcome> RunConsoles(const std::vector<Plan>& plans) {
    std::vector<std::function<Outcome()>> runs;
    for (const Plan& plan : plans) runs.push_back([plan] { return Console(plan).Run(); });
    return guest::testing::RunInChildProcessesAtOnce<Outcome>(runs, 30);  // a child that hangs ends
}

class OnlinePeersTest : public guest::testing::GuestTest {
protected:
    void SetUp() override {
        GuestTest::SetUp();
        folder_ =
            std::filesystem::temp_directory_path() /
            ("online-peers-" + std::to_string(getpid()) + "-" +
             std::to_string(std::hash<std::string>{}(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        GuestTest::TearDown();
    }
    Plan Make(bool host, Join join, bool ranked) const {
        Plan p;
        p.host = host;
        p.join = join;
        p.ranked = ranked;
        // Ports of their own per test process (base + 8 and + 9 of this
        // process's stride), shared by its two consoles.
        p.portBase = static_cast<uint16_t>(20000 + (getpid() % 2048) * 16 + 8);
        std::strncpy(p.folder, folder_.c_str(), sizeof(p.folder) - 1);
        return p;
    }
    std::filesystem::path folder_;
};

struct Road {
    Join join;
    bool ranked;
};

class OnlineRoadTest : public OnlinePeersTest, public ::testing::WithParamInterface<Road> {};

TEST_P(OnlineRoadTest, AHostAndAJoinerReachTheMatchPlayTheLockStepAndLeave) {
    {
        const Road t = GetParam();
        SCOPED_TRACE(::testing::Message()
                     << (t.join == Join::kQuickMatch ? "quick match" : "list search") << (t.ranked ? ", ranked" : ""));
        Plan host = Make(true, t.join, t.ranked);
        Plan joiner = Make(false, t.join, t.ranked);
        host.forge = true;
        joiner.forge = true;
        std::vector<Outcome> o = RunConsoles({host, joiner});
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(side == 0 ? "host" : "joiner");
            EXPECT_EQ(o[side].reachedMatch, 1u) << "fell back from state " << o[side].failedAt;
            EXPECT_EQ(o[side].framesPlayed, static_cast<uint32_t>(kMatchFrames));
            EXPECT_EQ(o[side].finalState, 1u) << "left";
        }
        EXPECT_EQ(o[0].pairsHash, o[1].pairsHash) << "both read the same pad words every frame";
        for (int side = 0; side < 2; ++side) {
            EXPECT_GT(o[side].sealRefused, 0u) << "strangers' datagrams dropped";
            EXPECT_EQ(o[side].matchAllocations, 0) << "the match's frames allocate nothing";
        }
        EXPECT_EQ(o[0].sessionsLeft, 0u) << "the host's leaving removed the session";
        // The roads: the host's lobby, then the start (7), or for a ranked
        // session the handshake (8) and the registration (9, 10) first; the
        // joiner waits for the host (6).
        const uint32_t handshake = 1u << 8 | 1u << 9 | 1u << 10;
        EXPECT_TRUE(o[0].statesSeen & (1u << 5));
        EXPECT_TRUE(o[1].statesSeen & (1u << 6));
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ((o[side].statesSeen & (1u << 9)) != 0, t.ranked) << side;
            EXPECT_TRUE(o[side].statesSeen & (1u << 12 | 1u << 13)) << "left through states 12 and 13";
        }
        EXPECT_EQ((o[0].statesSeen & handshake) == handshake, t.ranked);
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, OnlineRoadTest,
                         ::testing::Values(Road{Join::kQuickMatch, false}, Road{Join::kListSearch, false},
                                           Road{Join::kQuickMatch, true}, Road{Join::kListSearch, true}),
                         [](const ::testing::TestParamInfo<Road>& info) {
                             return std::string(info.param.join == Join::kQuickMatch ? "QuickMatch" : "ListSearch") +
                                    (info.param.ranked ? "Ranked" : "Unranked");
                         });

// Leaving from a state of the road: the leaver goes through the leave and
// deletion states (12, 13) to idle; the other console, which gives up after a
// while and leaves too, ends idle as well, and the service holds no session.
struct Leaving {
    bool host;  // the host leaves, else the joiner
    bool ranked;
    uint32_t state;
};

class OnlineLeavingTest : public OnlinePeersTest, public ::testing::WithParamInterface<Leaving> {};

TEST_P(OnlineLeavingTest, TheLeaverEndsIdleAndTheSessionIsGone) {
    const Leaving t = GetParam();
    Plan host = Make(true, Join::kQuickMatch, t.ranked);
    Plan joiner = Make(false, Join::kQuickMatch, t.ranked);
    Plan& leaver = t.host ? host : joiner;
    Plan& other = t.host ? joiner : host;
    leaver.leaveAt = t.state;
    other.leaveWhenOtherLeft = true;
    std::vector<Outcome> o = RunConsoles({host, joiner});
    const Outcome& l = o[t.host ? 0 : 1];
    const Outcome& r = o[t.host ? 1 : 0];
    EXPECT_EQ(l.leftFrom, t.state) << "the road went through the state";
    EXPECT_EQ(l.finalState, 1u);
    EXPECT_TRUE((l.statesSeen & (1u << 12)) && (l.statesSeen & (1u << 13))) << "through leaving and deletion";
    EXPECT_EQ(r.finalState, 1u) << "the other console ends idle too";
    xapi::SetOnlineServiceFolder(folder_.string());
    EXPECT_TRUE(xapi::ListOnlineSessions().empty()) << "no session is left in the service";
    xapi::ResetOnlineServices();
}

INSTANTIATE_TEST_SUITE_P(States, OnlineLeavingTest,
                         ::testing::Values(Leaving{true, false, 5}, Leaving{true, false, 7}, Leaving{true, false, 11},
                                           Leaving{true, true, 8}, Leaving{true, true, 9}, Leaving{true, true, 10},
                                           Leaving{false, false, 6}, Leaving{false, false, 7},
                                           Leaving{false, false, 11}, Leaving{false, true, 9},
                                           Leaving{false, true, 10}),
                         [](const ::testing::TestParamInfo<Leaving>& info) {
                             return std::string(info.param.host ? "Host" : "Joiner") +
                                    (info.param.ranked ? "Ranked" : "Unranked") + "State" +
                                    std::to_string(info.param.state);
                         });

TEST_F(OnlinePeersTest, LossAndDuplicatesOnBothWaysDelayTheRoadButNotTheResult) {
    Plan host = Make(true, Join::kQuickMatch, true);
    Plan joiner = Make(false, Join::kQuickMatch, true);
    for (Plan* p : {&host, &joiner}) {
        p->lossPercent = 10;
        p->duplicatePercent = 10;
    }
    std::vector<Outcome> o = RunConsoles({host, joiner});
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "host" : "joiner");
        EXPECT_EQ(o[side].reachedMatch, 1u) << "went idle from state " << o[side].failedAt;
        EXPECT_EQ(o[side].framesPlayed, static_cast<uint32_t>(kMatchFrames));
        EXPECT_GT(o[side].lost, 0u);
        EXPECT_GT(o[side].duplicated, 0u);
        EXPECT_EQ(o[side].finalState, 1u);
    }
    EXPECT_EQ(o[0].pairsHash, o[1].pairsHash);
}

TEST_F(OnlinePeersTest, APeerWhoseProcessEndsIsDroppedAfterFiveSecondsAndTheHostLeaves) {
    Plan host = Make(true, Join::kQuickMatch, false);
    host.outlive = true;
    Plan joiner = Make(false, Join::kQuickMatch, false);
    joiner.dieAfter = 120;
    std::vector<Outcome> o = RunConsoles({host, joiner});
    ASSERT_EQ(o[0].reachedMatch, 1u);
    EXPECT_GE(o[0].framesPlayed, 60u) << "the two played until the peer went";
    EXPECT_EQ(o[0].entriesLeft, 1u) << "the silent peer's entry was dropped";
    EXPECT_GE(o[0].peersLost, 1u) << "the listeners heard of the lost peer";
    // Dropped once it was silent for more than 5 s of the host's clock, at
    // the next keep-alive round (one a second; 16 ms a frame).
    EXPECT_GT(o[0].dropTick - o[0].lastHeard, 5000u);
    EXPECT_LE(o[0].dropTick - o[0].lastHeard, 5000u + 1000u + 32u);
    EXPECT_EQ(o[0].finalState, 1u);
    EXPECT_EQ(o[0].sessionsLeft, 0u);
}

}  // namespace
}  // namespace game::online::peers_testing
