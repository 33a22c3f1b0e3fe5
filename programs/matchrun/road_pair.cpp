#include "programs/matchrun/road_pair.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <xxhash.h>

#include "game/flow/modes/mode_control.h"
#include "game/framework/random.h"
#include "game/input/controller.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "programs/matchrun/pair_token.h"
#include "runtime/net/datagram_socket.h"
#include "standins/xapi/net.h"
#include "standins/xapi/online.h"
#include "zuk/log.h"
#include "zuk/process.h"
#include "zuk/runtime.h"

namespace matchrun {

using namespace game;

namespace {

// How long a side waits for the other's frame (a frame of a sanitised build
// that loads a stage takes a while), and for the datagrams it was told of.
constexpr int kFrameWaitMs = 120'000;
constexpr auto kArrivalWait = std::chrono::seconds(2);

// One side's end of the lock step: the pipes to and from the other side, the
// other's address, what this side has sent and taken so far.
class PairLink {
public:
    PairLink(int in, int out, bool host, uint32_t frames, uint32_t runOn)
        : in_(in), out_(out), host_(host), runOn_(runOn) {
        peerHashes.reserve(frames);
        shared[0].reserve(frames);
        shared[1].reserve(frames);
    }

    // The barrier after this side's frame `frame` (RoadSide::barrier).
    RoadEnding Step(uint32_t frame, uint64_t hash, RoadEnding mine) {
        // A frame on which the lock step waited for the other's input is no
        // state of the match: tasks that run before the scene task (the
        // screen wipe) take their step for the frame before it there. A side
        // whose cable is out shares nothing with the other from then on: only
        // the match's states up to there are compared.
        const bool held = input::LockStepHoldsTheFrame();
        const uint64_t sharedHash = !xapi::IsNetCableConnected() ? 0 : (held ? lastShared_ : SharedMatchHash());
        lastShared_ = sharedHash;
        if (alone_) {
            xapi::PassNetFrame();
            return RunOnAlone(mine);
        }
        if (host_) shared[0].push_back(sharedHash);
        PairToken token;
        token.magic = kPairTokenMagic;
        token.frame = frame;
        token.ending = static_cast<uint32_t>(mine);
        // The frame has passed for the network too: what a seeded delay held
        // back and this frame makes due goes out now, and counts with it.
        xapi::PassNetFrame();
        const xapi::NetPeerTally tally = xapi::GetNetPeerTally(Peer());
        for (int c = 0; c < 2; ++c) {
            token.sent[c] = static_cast<uint32_t>(tally.sent[c] - sent_[c]);
            sent_[c] = tally.sent[c];
        }
        token.hash = hash;
        token.shared = sharedHash;
        std::fflush(nullptr);  // the lines of the frame come before the other side's
        if (!Write(token)) {
            // A side that ends anyway may find the other gone already.
            if (mine != RoadEnding::kGoesOn) return RoadEnding::kGoesOn;
            why = "the other side's program cannot be told of the frame";
            return RoadEnding::kFailed;
        }
        // A host that ran all its frames, or whose road reached its end,
        // hears the joiner's last frame: the joiner runs that frame too (the
        // same count, or the frame on which the host's plan stopped, which
        // the joiner's plan may need as much).
        if (host_ && (mine == RoadEnding::kRanFrames || mine == RoadEnding::kReachedEnd) &&
            peerEnding_ == RoadEnding::kGoesOn)
            Hear(frame);
        if (mine != RoadEnding::kGoesOn) return RoadEnding::kGoesOn;
        if (peerEnding_ == RoadEnding::kReachedEnd && runOn_ != 0) return RunOnAlone(mine);
        if (peerEnding_ != RoadEnding::kGoesOn) return peerEnding_;
        // The host waits for the joiner's frame N, the joiner for the host's N + 1.
        const RoadEnding other = Hear(host_ ? frame : frame + 1);
        if (host_) {
            if (other == RoadEnding::kReachedEnd && runOn_ != 0) {
                peerEnding_ = other;
                return RunOnAlone(mine);
            }
            return other;
        }
        // The joiner heard the host's next frame: it runs that frame as well
        // before it ends with the host's road.
        if (other == RoadEnding::kRanFrames) return RoadEnding::kGoesOn;
        if (other == RoadEnding::kReachedEnd) {
            peerEnding_ = other;
            return RoadEnding::kGoesOn;
        }
        return other;
    }

    // A side whose other side's road reached its end while its own goes on
    // runs on alone (the plan's pairRunOn), out of lock step: it neither
    // tells nor hears the other, whose program has ended or waits for this
    // one's. Its own end ends it; past the frames allowed it ends with the
    // other's.
    RoadEnding RunOnAlone(RoadEnding mine) {
        alone_ = true;
        if (mine != RoadEnding::kGoesOn) return RoadEnding::kGoesOn;
        return ++aloneFrames_ > runOn_ ? RoadEnding::kReachedEnd : RoadEnding::kGoesOn;
    }

    // The joiner, before its first frame: the host's first frame.
    void HearFirst() {
        const RoadEnding first = Hear(1);
        if (first != RoadEnding::kRanFrames) peerEnding_ = first;
    }

    // The hello of the two-terminal form, once both pipes are open.
    bool SayHello() {
        PairToken hello;
        hello.magic = kPairTokenMagic;
        hello.frame = kPairHelloFrame;
        return Write(hello);
    }
    bool HearHello(int waitMs) {
        PairToken hello;
        if (!ReadPairToken(in_, hello, waitMs, /*endIsWait=*/true, why)) return false;
        const std::string wrong = CheckPairToken(hello, kPairHelloFrame);
        if (!wrong.empty()) why = "the other side's hello is not one: " + wrong;
        return wrong.empty();
    }

    void Close() {
        if (out_ >= 0) close(out_);
        if (in_ >= 0) close(in_);
        out_ = in_ = -1;
    }

    std::vector<uint64_t> peerHashes;
    std::vector<uint64_t> shared[2];
    std::string why;
    std::string thirdPartyWhy;  // the first line the road's third party answered

private:
    uint32_t Peer() const { return host_ ? kPairJoinerAddress : kPairHostAddress; }

    RoadEnding Hear(uint32_t frame) {
        PairToken token;
        if (!ReadPairToken(in_, token, kFrameWaitMs, false, why)) return RoadEnding::kFailed;
        if (const std::string wrong = CheckPairToken(token, frame); !wrong.empty()) {
            why = fmt::format("the other side's word for frame {} is not one: {}", frame, wrong);
            return RoadEnding::kFailed;
        }
        if (host_) {
            peerHashes.push_back(token.hash);
            shared[1].push_back(token.shared);
        }
        AwaitArrivals(token.sent);
        return static_cast<RoadEnding>(token.ending);
    }

    // Takes what the other side sent in its frame off this side's sockets:
    // on each port this side has a socket on, as many datagrams as were sent
    // (what goes to a port without a socket is lost, as on a network).
    void AwaitArrivals(const uint32_t sent[2]) {
        const auto deadline = std::chrono::steady_clock::now() + kArrivalWait;
        xapi::NetPeerTally tally;
        for (;;) {
            xapi::TakeArrivedDatagrams();
            tally = xapi::GetNetPeerTally(Peer());
            bool all = true;
            for (int c = 0; c < 2; ++c)
                if (tally.bound[c] && tally.taken[c] - taken_[c] < sent[c]) all = false;
            if (all) break;
            if (std::chrono::steady_clock::now() > deadline) {
                ZUK_LOG_WARN("net", "pair road: the other side's datagrams of a frame did not all arrive in 2 s");
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
        for (int c = 0; c < 2; ++c) taken_[c] = tally.taken[c];
    }

    bool Write(const PairToken& token) {
        const char* p = reinterpret_cast<const char*>(&token);
        size_t left = sizeof token;
        while (left != 0) {
            const ssize_t n = write(out_, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n;
            left -= static_cast<size_t>(n);
        }
        return true;
    }

    int in_, out_;
    bool host_;
    uint32_t runOn_;
    uint64_t lastShared_ = 0;  // the match state of the last frame the lock step went on
    bool alone_ = false;
    uint32_t aloneFrames_ = 0;
    RoadEnding peerEnding_ = RoadEnding::kGoesOn;
    uint64_t sent_[2] = {0, 0};
    uint64_t taken_[2] = {0, 0};
};

// A side's console on the shared service: its address and ports, the
// console's user ids by its address, the folder, and the draws of what a
// session it hosts shows the title, seeded by the road's seed and the side;
// on the host's side, with `thirdParty`, the road's third party after each
// frame.
RoadSide SideOf(const RoadPlan& pair, bool host, const std::string& folder, uint16_t portBase, uint32_t seed,
                PairLink* link, bool thirdParty) {
    RoadSide side;
    side.afterConsole = pair.consoleSettings;
    side.console = [host, folder, portBase, seed, link] {
        const uint32_t address = host ? kPairHostAddress : kPairJoinerAddress;
        xapi::SetOnlineNetwork(address, portBase);
        xapi::SetOnlineInstance(address & 0x00FFFFFFu);
        if (!xapi::SetOnlineServiceFolder(folder))
            ZUK_LOG_ERROR("online", "pair road: the service folder {} cannot be used", folder);
        xapi::SeedOnlineSessionDraws(uint64_t{seed} * 2 + (host ? 0 : 1));
        if (!host) link->HearFirst();
    };
    side.barrier = [link, host, thirdParty, &pair, folder, portBase](uint32_t frame, uint64_t hash, RoadEnding mine) {
        if (host && thirdParty && pair.pairThirdParty && link->thirdPartyWhy.empty())
            link->thirdPartyWhy = pair.pairThirdParty(frame, false, folder, portBase);
        return link->Step(frame, hash, mine);
    };
    return side;
}

// On a road with a third party: which kinds of datagram this side's network
// dropped (none is noted when it dropped nothing).
void NoteDrops(const RoadPlan& pair, RoadResult& r) {
    if (!pair.pairThirdParty) return;
    const xapi::NetDropCounters drops = xapi::GetNetDropCounters();
    std::string kinds;
    const auto add = [&kinds](uint64_t count, const char* kind) {
        if (count != 0) kinds += std::string(kinds.empty() ? "" : ", ") + kind;
    };
    add(drops.foreignSource, "from outside the loopback net");
    add(drops.foreignPort, "from a foreign port");
    add(drops.noKey, "without a session key");
    add(drops.sealRefused, "refused by the seal");
    if (!kinds.empty()) r.notes.emplace_back(static_cast<uint32_t>(r.hashes.size()), "net: dropped " + kinds);
}

// What a seeded impairment of this side's network did to what it sent
// (nothing is noted on a network that did nothing).
void NoteImpairment(RoadResult& r) {
    const xapi::NetImpairmentRecord done = xapi::GetNetImpairmentRecord();
    if (done.lost + done.delayed + done.duplicated == 0) return;
    r.notes.emplace_back(static_cast<uint32_t>(r.hashes.size()),
                         fmt::format("net: of what this side sent, {} lost, {} held back, {} sent twice", done.lost,
                                     done.delayed, done.duplicated));
}

// What the joiner hands the host at its end, a line a thing: whether it ran
// and reached its end, its failure, its frames, its notes.
void WriteSideResult(const RoadResult& r, const std::string& path) {
    std::ofstream out(path);
    out << "ran " << (r.ran ? 1 : 0) << "\nreached " << (r.reachedEnd ? 1 : 0) << "\nframes " << r.hashes.size()
        << "\n";
    if (!r.failure.empty()) out << "failure " << r.failure << "\n";
    for (const auto& [frame, line] : r.notes) out << "note " << frame << ' ' << line << "\n";
}

// Reads what WriteSideResult wrote into `r` (its notes behind "joiner: "); a
// line it does not know is left out. False when there is no such file.
bool ReadSideResult(const std::string& path, RoadResult& r, bool& ran, bool& reached) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("ran ", 0) == 0) ran = line == "ran 1";
        else if (line.rfind("reached ", 0) == 0) reached = line == "reached 1";
        else if (line.rfind("failure ", 0) == 0) r.failure = line.substr(8);
        else if (line.rfind("note ", 0) == 0) {
            const size_t space = line.find(' ', 5);
            if (space == std::string::npos) continue;
            const uint32_t frame = static_cast<uint32_t>(std::strtoul(line.c_str() + 5, nullptr, 10));
            r.notes.emplace_back(frame, "joiner: " + line.substr(space + 1));
        }
    }
    return true;
}

// The first of two free ports on both sides' addresses, from this process's
// id (so that two pairs at once, say two coverage runs, take their own); 0
// when none of the tries is free.
uint16_t FreePortBase() {
    for (uint32_t attempt = 0; attempt < 64; ++attempt) {
        const uint16_t base = static_cast<uint16_t>(20000 + ((getpid() + attempt * 37) % 2048) * 16 + 14);
        zuk::net::DatagramSocket probe[4];
        if (probe[0].Bind(kPairHostAddress, base) && probe[1].Bind(kPairHostAddress, base + 1) &&
            probe[2].Bind(kPairJoinerAddress, base) && probe[3].Bind(kPairJoinerAddress, base + 1))
            return base;
    }
    return 0;
}

RoadResult Refused(std::string why) {
    RoadResult r;
    r.failure = std::move(why);
    return r;
}

// The match's states on which the two sides differ: each side's shared
// hashes of the match's frames in order, a state held over frames (a frame
// the lock step waited for the other's input) once, compared one by one.
void CountSharedDesyncs(RoadResult& r) {
    std::vector<uint64_t> states[2];
    for (int s = 0; s < 2; ++s)
        for (const uint64_t h : r.sharedHashes[s])
            if (h != 0 && (states[s].empty() || states[s].back() != h)) states[s].push_back(h);
    const size_t n = std::min(states[0].size(), states[1].size());
    r.sharedDesyncs = 0;
    for (size_t i = 0; i < n; ++i)
        if (states[0][i] != states[1][i]) ++r.sharedDesyncs;
}

}  // namespace

uint64_t SharedMatchHash() {
    const flow::ModeControl& mode = *flow::GetModeControl();
    if (mode.currentMode != flow::kFlowModeMatch) return 0;
    // The online wrap-up shows each console its own player's fighter and
    // hides the other's, and what a hidden fighter skips (its dust puffs and
    // their draws) it skips on one side only: from there on each side's state
    // is its own view of a match that has ended, not one they share.
    if (flow::GetGameState()->sceneState == flow::kSceneStateOnlineWrapUp) return 0;
    // The bytes in a fixed order, into room of the frame's own (a frame of
    // the match allocates nothing).
    std::array<uint8_t, 256 + sizeof(framework::RandomState)> bytes;
    size_t at = 0;
    const auto add = [&](const void* p, size_t n) {
        std::memcpy(bytes.data() + at, p, n);
        at += n;
    };
    for (int i = 0; i < 2; ++i) {
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
        add(&f->characterId, sizeof f->characterId);
        add(&f->health, sizeof f->health);
        add(&f->knockOutState, sizeof f->knockOutState);
        add(&f->position, sizeof f->position);
    }
    const flow::GameState& game = *flow::GetGameState();
    add(&game.sceneState, sizeof game.sceneState);
    add(&game.stateFrames, sizeof game.stateFrames);
    add(&game.roundTimer, 20);  // the round timer's record, +0x09C..+0x0AF
    add(&game.roundResult, sizeof game.roundResult);
    add(&game.outcomeCode, sizeof game.outcomeCode);
    // Of the game's random generators, the one the match's own steps draw
    // from (A: the rules' choices, the scenes, the screen wipe). Generators
    // B and C are the stage's look: its gusts, ambient particles and dust
    // puffs draw from them on every loop frame, the frames the lock step
    // holds too, so that the side that waited a frame more around a wait is
    // a frame's draws apart at the same frame of the match. Nothing of the
    // match draws from them online.
    const framework::RandomState& randoms = framework::Randoms();
    add(&randoms.mtState, sizeof randoms.mtState);
    add(&randoms.mtIndex, sizeof randoms.mtIndex);
    add(&randoms.mtTwistTable, sizeof randoms.mtTwistTable);
    const uint64_t hash = XXH64(bytes.data(), at, 0x5EED);
    return hash == 0 ? 1 : hash;
}

RoadResult RunPairRoad(const RunOptions& run, const RoadPlan& pair,
                       const std::function<void(uint32_t, uint64_t)>& onFrame,
                       const std::function<void(const std::string&)>& onStep) {
    const RoadPlan* hostPlan = FindRoad(pair.pairHost);
    const RoadPlan* joinerPlan = FindRoad(pair.pairJoiner);
    if (!hostPlan || !joinerPlan || !hostPlan->pairHost.empty() || !joinerPlan->pairHost.empty())
        return Refused("the pair road's sides are not roads of one program");
    char dirTemplate[] = "/tmp/matchrun-pair.XXXXXX";
    const char* made = mkdtemp(dirTemplate);  // made 0700
    if (!made) return Refused("no folder of the run's own could be made");
    const std::string dir = made;
    const std::string folder = dir + "/online";
    if (mkdir(folder.c_str(), 0700) != 0) return Refused("the service folder could not be made");
    const uint16_t portBase = FreePortBase();
    if (portBase == 0) return Refused("no two loopback ports are free on 127.0.0.2 and .3");
    int toJoiner[2], toHost[2];
    if (pipe(toJoiner) != 0) return Refused("no pipe for the lock step");
    if (pipe(toHost) != 0) return Refused("no pipe for the lock step");
    RunOptions sides[2] = {run, run};
    for (int s = 0; s < 2; ++s) {
        sides[s].roadName = s == 0 ? pair.pairHost : pair.pairJoiner;
        // Each side's saves in a folder of its own: under the one the run names (--user-data), else in the
        // run's own folder.
        const std::string base = run.world.userData.empty() ? dir : run.world.userData;
        sides[s].world.userData = pair.pairUserData ? base + (s == 0 ? "/host-data" : "/joiner-data") : std::string();
        sides[s].afterFrame = s == 0 ? run.afterFrame : std::function<void(uint32_t)>{};
        sides[s].aroundStep = s == 0 ? run.aroundStep : std::function<void(uint32_t, bool)>{};
        if (!sides[s].world.userData.empty()) std::filesystem::create_directories(sides[s].world.userData);
    }
    const bool telling = static_cast<bool>(onStep);
    // A side told of a pipe whose reader has gone hears it from the write.
    signal(SIGPIPE, SIG_IGN);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return Refused("the joiner's program could not be started");
    if (child == 0) {
        close(toJoiner[1]);
        close(toHost[0]);
        PairLink* link = new PairLink(toJoiner[0], toHost[1], false, sides[1].frames, pair.pairRunOn);
        const std::function<void(const std::string&)> say = [telling](const std::string& line) {
            if (telling) std::printf("joiner %s\n", line.c_str());
        };
        RoadResult r =
            RunRoadSide(sides[1], *joinerPlan, SideOf(pair, false, folder, portBase, run.seed, link, true), {}, say);
        if (r.failure.empty() && !link->why.empty()) r.failure = link->why;
        NoteDrops(pair, r);
        NoteImpairment(r);
        WriteSideResult(r, dir + "/joiner-result");
        std::fflush(nullptr);
        link->Close();
        zuk::WriteCoverageProfile();
        std::_Exit(0);
    }
    close(toJoiner[0]);
    close(toHost[1]);
    PairLink* link = new PairLink(toHost[0], toJoiner[1], true, sides[0].frames, pair.pairRunOn);
    const std::function<void(const std::string&)> say = [&onStep](const std::string& line) {
        if (onStep) onStep("host " + line);
    };
    RoadResult r =
        RunRoadSide(sides[0], *hostPlan, SideOf(pair, true, folder, portBase, run.seed, link, true), onFrame, say);
    link->Close();
    NoteDrops(pair, r);
    NoteImpairment(r);
    int status = 0;
    waitpid(child, &status, 0);
    if (r.failure.empty() && !link->why.empty()) r.failure = link->why;
    if (pair.pairThirdParty) {
        const std::string last = pair.pairThirdParty(static_cast<uint32_t>(r.hashes.size()), true, folder, portBase);
        if (link->thirdPartyWhy.empty()) link->thirdPartyWhy = last;
        if (r.failure.empty() && !link->thirdPartyWhy.empty()) r.failure = "the third party: " + link->thirdPartyWhy;
    }
    RoadResult joiner;
    bool joinerRan = false, joinerReached = false;
    if (!ReadSideResult(dir + "/joiner-result", joiner, joinerRan, joinerReached) && r.failure.empty())
        r.failure = "the joiner's program left no result";
    if (r.failure.empty() && !joiner.failure.empty()) r.failure = "the joiner: " + joiner.failure;
    if (r.failure.empty() && !joinerRan) r.failure = "the joiner's road did not start";
    r.reachedEnd = r.reachedEnd && (joinerReached || !run.roadToEnd);
    for (auto& note : joiner.notes) r.notes.push_back(std::move(note));
    r.peerHashes = std::move(link->peerHashes);
    r.sharedHashes[0] = std::move(link->shared[0]);
    r.sharedHashes[1] = std::move(link->shared[1]);
    CountSharedDesyncs(r);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return r;
}

int RunPairRoadCommand(const RunOptions& run, const RoadPlan& pair) {
    const RoadResult r = RunPairRoad(run, pair, {}, [](const std::string& line) { std::printf("%s\n", line.c_str()); });
    const size_t frames = std::min(r.hashes.size(), r.peerHashes.size());
    for (size_t i = 0; i < frames; ++i) {
        std::printf("frame %zu %016" PRIx64 " %016" PRIx64, i + 1, r.hashes[i], r.peerHashes[i]);
        if (i < r.sharedHashes[1].size() && (r.sharedHashes[0][i] != 0 || r.sharedHashes[1][i] != 0))
            std::printf(" match %016" PRIx64 " %016" PRIx64, r.sharedHashes[0][i], r.sharedHashes[1][i]);
        std::printf("\n");
    }
    std::printf("%s", FormatRoadSummary(r).c_str());
    std::printf("frames both ran: %zu, the match's frames on which the sides differ: %u\n", frames, r.sharedDesyncs);
    if (!r.ran || !r.failure.empty()) {
        std::fprintf(stderr, "matchrun: the pair road %s: %s\n", r.ran ? "stopped" : "did not start",
                     r.failure.c_str());
        return 1;
    }
    if (run.roadToEnd && !r.reachedEnd) {
        std::fprintf(stderr, "matchrun: the pair road did not reach %s in %u frames\n", pair.stopGoal.c_str(),
                     run.frames);
        return 1;
    }
    return r.sharedDesyncs == 0 ? 0 : 1;
}

int RunPairRoadSide(const RunOptions& run, const RoadPlan& pair, bool host, const std::string& folder, int waitSeconds,
                    uint16_t portBase) {
    const RoadPlan* plan = FindRoad(host ? pair.pairHost : pair.pairJoiner);
    if (!plan) return 2;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    chmod(folder.c_str(), 0700);
    // The two pipes of the lock step, in the folder (the user's alone): the
    // host makes them, each side opens the other's for writing once the other
    // reads it.
    const std::string toJoiner = folder + "/pair-to-joiner", toHost = folder + "/pair-to-host";
    if (host) {
        for (const std::string& name : {toJoiner, toHost}) {
            std::filesystem::remove(name, ec);
            if (mkfifo(name.c_str(), 0600) != 0) {
                std::fprintf(stderr, "matchrun: the pipe %s cannot be made\n", name.c_str());
                return 2;
            }
        }
    }
    std::fprintf(stderr,
                 "matchrun: the %s of the pair road %s; waiting up to %d s for the other side (matchrun --road "
                 "%s --online %s --online-folder %s)\n",
                 host ? "host" : "joiner", pair.name.c_str(), waitSeconds, pair.name.c_str(), host ? "join" : "host",
                 folder.c_str());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
    const auto openWhenThere = [&](const std::string& name, int flags) {
        for (;;) {
            struct stat st {};
            if (lstat(name.c_str(), &st) == 0 && S_ISFIFO(st.st_mode) && st.st_uid == geteuid()) {
                const int fd = open(name.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) return fd;
            }
            if (std::chrono::steady_clock::now() > deadline) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    const int in = openWhenThere(host ? toHost : toJoiner, O_RDONLY);
    const int out = in < 0 ? -1 : openWhenThere(host ? toJoiner : toHost, O_WRONLY);
    if (out < 0) {
        std::fprintf(stderr, "matchrun: the other side did not come within %d s\n", waitSeconds);
        return 1;
    }
    fcntl(out, F_SETFL, fcntl(out, F_GETFL) & ~O_NONBLOCK);
    signal(SIGPIPE, SIG_IGN);
    PairLink* link = new PairLink(in, out, host, run.frames, pair.pairRunOn);
    const int leftMs = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (!link->SayHello() || !link->HearHello(std::max(leftMs, 1000))) {
        std::fprintf(stderr, "matchrun: the other side did not answer: %s\n", link->why.c_str());
        return 1;
    }
    // The third party writes beside the service's folder, which is the
    // run's own only when matchrun runs both sides.
    if (pair.pairThirdParty)
        std::fprintf(stderr,
                     "matchrun: the road's third party plays only when one matchrun runs both sides; here "
                     "nobody else is on the network\n");
    RunOptions side = run;
    side.roadName = plan->name;
    const RoadResult r = RunRoadSide(
        side, *plan, SideOf(pair, host, folder, portBase, run.seed, link, false),
        [](uint32_t frame, uint64_t hash) { std::printf("frame %u %016" PRIx64 "\n", frame, hash); },
        [](const std::string& line) { std::printf("%s\n", line.c_str()); });
    link->Close();
    if (host) {
        std::filesystem::remove(toJoiner, ec);
        std::filesystem::remove(toHost, ec);
    }
    xapi::SetOnlineServiceFolder("");
    std::printf("%s", FormatRoadSummary(r).c_str());
    const std::string failure = !r.failure.empty() ? r.failure : link->why;
    if (!r.ran || !failure.empty()) {
        std::fprintf(stderr, "matchrun: the %s's road stopped: %s\n", host ? "host" : "joiner", failure.c_str());
        return 1;
    }
    return run.roadToEnd && !r.reachedEnd ? 1 : 0;
}

}  // namespace matchrun
