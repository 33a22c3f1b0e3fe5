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

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "game/online/net/net_match.h"
#include "game/online/session/game_data.h"
#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/online_stats.h"
#include "game/online/session/session_record.h"
#include "game/platform/memory.h"
#include "game/progress/storage_job.h"
#include "runtime/net/datagram_socket.h"
#include "runtime/net/session_seal.h"
#include "standins/xapi/content.h"
#include "standins/xapi/net.h"
#include "standins/xapi/online.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/net_pair.h"

namespace game::online::peers_testing {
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
    bool forge = false;  // a stranger throws datagrams at this console during the match
};

struct Outcome {
    uint32_t reachedMatch = 0;   // 1 once state 11
    uint32_t framesPlayed = 0;
    uint64_t pairsHash = 0;      // of every frame's two pad words, in order
    uint64_t dropped = 0;        // datagrams the socket layer dropped
    uint32_t finalState = 0;
    uint32_t sessionsLeft = 99;  // in the service after leaving
    uint32_t failedAt = 0;       // the state the console fell back from, 0 none
};

uint32_t PadWord(int side, int32_t frame) { return static_cast<uint32_t>(side + 1) * 0x01000193u ^ uint32_t(frame) * 2654435761u; }

// One console: the manager, its context and the match, driven frame by frame.
class Console {
public:
    explicit Console(const Plan& plan) : plan_(plan) {}

    Outcome Run() {
        Outcome out;
        xapi::ResetOnlineServices();
        xapi::ResetNetServices();
        xapi::SetProfiles({plan_.host ? "Host" : "Joiner", "", "", ""});
        xapi::SetOnlineProfiles({0});
        xapi::SetOnlineInstance(plan_.host ? 0 : 1);
        xapi::SetOnlineNetwork(plan_.host ? kHostAddress : kJoinerAddress, plan_.portBase);
        xapi::SetOnlineServiceFolder(plan_.folder);
        xapi::SetOnlineAsyncPumps(1);
        guest::testing::PlaceNetImageConstants();
        Store32(progress::kUserSigninStatesAddress, 2);
        Store8(progress::kOnlineFlagAddress, 1);
        Store8(kOnlinePlayByte, 1);
        FakeRoutine stats(&ConstructOnlineStats);
        if (CreateOnlineManager() == 0) return out;
        manager_ = GetOnlineManager();
        if (InitOnlineManager(manager_) == 0) return out;
        GuestPtr<OnlineManager>(manager_)->liveConnected = 1;
        if (SignInOnline(manager_, 0) == 0) return out;
        context_ = GuestPtr<OnlineManager>(manager_)->context;

        if (!Enter()) return out;
        if (!Until([&] { return State() == 11; }, 4000, &out)) return Finish(out);
        out.reachedMatch = 1;
        Play(out);
        RequestOnlineStop(manager_);
        Until([&] { return State() == 1; }, 2000, &out);
        return Finish(out);
    }

private:
    uint32_t State() const { return GuestPtr<OnlineContext>(context_)->state; }

    // One frame of the console: the manager (and with it the context's
    // state), then the service's pump.
    void Frame() {
        UpdateOnlineManager(manager_);
        xapi::PumpOnlineService();
    }

    template <class Done>
    bool Until(Done done, int limitMs, Outcome* out) {
        auto start = std::chrono::steady_clock::now();
        uint32_t last = State();
        while (!done()) {
            Frame();
            uint32_t now = State();
            if (now == 1 && last != 1 && out->failedAt == 0) out->failedAt = last;
            last = now;
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(limitMs)) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
    }

    bool Enter() {
        Outcome ignored;
        if (plan_.host) {
            GuestAddress settings = Block(24);
            Store32(settings, plan_.ranked ? 1 : 0);
            Store32(settings + 4, 5000);
            Store8(settings + 8, 2);  // two slots
            Store8(settings + 10, 1);  // voice
            return RequestHostSession(manager_, 0, settings) == 1;
        }
        if (plan_.join == Join::kQuickMatch) {
            GuestAddress settings = 0;
            if (plan_.ranked) {
                settings = Block(16);
                Store32(settings, 1800);
                Store8(settings + 8, 1);
            }
            // The host may not be listed yet: ask again until a session is joined.
            for (int attempt = 0; attempt < 200; ++attempt) {
                if (RequestQuickMatch(manager_, 0, settings) != 1) return false;
                // A search that finds nothing goes on to host a session of its own: only a join counts.
                if (!Until([&] { return State() == 6 || State() == 3 || State() == 5; }, 2000, &ignored)) return false;
                if (State() == 6) return true;
                RequestOnlineStop(manager_);
                if (!Until([&] { return State() == 1; }, 2000, &ignored)) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return false;
        }
        for (int attempt = 0; attempt < 200; ++attempt) {
            GuestAddress settings = Block(16);
            Store32(settings, plan_.ranked ? 1 : 0);
            Store8(settings + 12, 1);
            if (RequestSessionList(manager_, 0, settings) != 1) return false;
            if (!Until([&] { return State() == 1 && GuestPtr<OnlineManager>(manager_)->status != 0; }, 3000, &ignored))
                return false;
            GuestPtr<OnlineContext> c(context_);
            if (c->recordsEnd > c->recordsBegin) {
                GuestAddress block = Block(16);
                Store32(block, Load32(c->recordsBegin));
                Store32(block + 4, 0);
                Store32(block + 8, 0);
                Store32(block + 12, 1);
                return RequestJoinListedSession(manager_, 0, block) == 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // The lock step over the game-data endpoint: each frame the manager runs
    // (the match state polls the data socket into the endpoint), then the
    // net match's frame.
    void Play(Outcome& out) {
        GuestAddress block = Block(sizeof(NetMatch));
        const int32_t slot = plan_.host ? 0 : 1;
        CreateOnlineNetMatch(block, slot);
        zuk::net::DatagramSocket stranger;
        if (plan_.forge) stranger.Bind(kStrangerAddress, 0);
        uint64_t hash = 1469598103934665603ull;
        auto start = std::chrono::steady_clock::now();
        while (out.framesPlayed < static_cast<uint32_t>(kMatchFrames)) {
            Frame();
            if (State() != 11) break;
            int32_t frame = GuestPtr<NetMatch>(block)->currentFrame;
            uint32_t pair[2];
            if (guest::testing::RunNetFrame(block, slot, PadWord(slot, frame), pair)) {
                for (uint32_t w : {uint32_t(frame), pair[0], pair[1]}) hash = (hash ^ w) * 1099511628211ull;
                ++out.framesPlayed;
            }
            if (plan_.forge && out.framesPlayed % 20 == 0) {
                // Tagged game data and a session message, unsealed, from a third address.
                uint8_t junk[64] = {0x0A, 'k', 't', '4'};
                stranger.SendTo(plan_.host ? kHostAddress : kJoinerAddress, static_cast<uint16_t>(plan_.portBase + 1),
                                junk, sizeof(junk));
                stranger.SendTo(plan_.host ? kHostAddress : kJoinerAddress, plan_.portBase, junk, sizeof(junk));
            }
            guest::testing::AdvanceNetClock(1.0 / 60.0);
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) break;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        out.pairsHash = hash;
        out.dropped = xapi::GetNetDropCounters().Total();
        // A few more frames so the other side hears the last inputs before leaving.
        for (int i = 0; i < 30; ++i) {
            Frame();
            uint32_t pair[2];
            guest::testing::RunNetFrame(block, slot, PadWord(slot, GuestPtr<NetMatch>(block)->currentFrame), pair);
            guest::testing::AdvanceNetClock(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        DeleteOnlineNetMatch(GuestPtr<NetMatch>(block), 1);
    }

    Outcome& Finish(Outcome& out) {
        out.finalState = State();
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
    GuestAddress manager_ = 0;
    GuestAddress context_ = 0;
};

// Runs each plan in a process of its own, at once, and gathers their outcomes.
std::vector<Outcome> RunConsoles(const std::vector<Plan>& plans) {
    std::vector<Outcome> out(plans.size());
    std::vector<pid_t> pids;
    std::vector<int> reads;
    std::fflush(nullptr);
    for (const Plan& plan : plans) {
        int fds[2];
        if (pipe(fds) != 0) {
            ADD_FAILURE() << "no pipe";
            return out;
        }
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            alarm(30);  // a child that hangs ends
            Outcome r = Console(plan).Run();
            bool written = write(fds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
            close(fds[1]);
            std::_Exit(written ? 0 : 2);
        }
        close(fds[1]);
        pids.push_back(pid);
        reads.push_back(fds[0]);
    }
    for (size_t i = 0; i < pids.size(); ++i) {
        if (pids[i] > 0 && read(reads[i], &out[i], sizeof(Outcome)) != static_cast<ssize_t>(sizeof(Outcome)))
            out[i] = Outcome{};
        close(reads[i]);
        int status = 0;
        if (pids[i] > 0) waitpid(pids[i], &status, 0);
        EXPECT_TRUE(pids[i] > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "console " << i << "'s process";
    }
    return out;
}

class OnlinePeersTest : public guest::testing::GuestTest {
protected:
    void SetUp() override {
        GuestTest::SetUp();
        folder_ = std::filesystem::temp_directory_path() /
                  ("online-peers-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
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

TEST_F(OnlinePeersTest, AHostAndAJoinerReachTheMatchPlayTheLockStepAndLeave) {
    struct Case {
        Join join;
        bool ranked;
    };
    for (Case t : {Case{Join::kQuickMatch, false}, Case{Join::kListSearch, false}, Case{Join::kQuickMatch, true},
                   Case{Join::kListSearch, true}}) {
        SCOPED_TRACE(::testing::Message() << (t.join == Join::kQuickMatch ? "quick match" : "list search")
                                          << (t.ranked ? ", ranked" : ""));
        Plan host = Make(true, t.join, t.ranked);
        Plan joiner = Make(false, t.join, t.ranked);
        joiner.forge = true;
        std::vector<Outcome> o = RunConsoles({host, joiner});
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(side == 0 ? "host" : "joiner");
            EXPECT_EQ(o[side].reachedMatch, 1u) << "fell back from state " << o[side].failedAt;
            EXPECT_EQ(o[side].framesPlayed, static_cast<uint32_t>(kMatchFrames));
            EXPECT_EQ(o[side].finalState, 1u) << "left";
        }
        EXPECT_EQ(o[0].pairsHash, o[1].pairsHash) << "both read the same pad words every frame";
        EXPECT_GT(o[1].dropped, 0u) << "the stranger's datagrams were dropped and counted";
        EXPECT_EQ(o[0].sessionsLeft, 0u) << "the host's leaving removed the session";
    }
}

}  // namespace
}  // namespace game::online::peers_testing
