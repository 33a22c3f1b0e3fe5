// The two peers: this process is side 0, a child made before anything runs
// is side 1. Each has its own guest memory and fight; side 0 hosts an online
// session and side 1 finds it by quick match through the fake online
// service (a folder both share), both run the session to the match state,
// then each submits its own fighter's word of the seeded script through its
// online NetMatch and runs a game frame only when the match answers both
// words of that frame. The packets go through the game-data endpoint, the
// session's sockets and the seal keyed by the service, on 127.0.0.2 and .3.
#include "programs/matchrun/net_peers.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "game/online/net/net_match.h"
#include "game/online/net/net_pad.h"
#include "game/online/net/peer_link.h"
#include "game/platform/memory.h"
#include "guest/machine.h"
#include "game/online/session/game_data.h"
#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "programs/matchrun/fight_flow.h"
#include "programs/matchrun/fight_script.h"
#include "runtime/net/datagram_socket.h"
#include "runtime/net/session_seal.h"
#include "standins/crt/heap.h"
#include "standins/xapi/online.h"
#include "support/net_pair.h"
#include "support/online_console.h"
#include "zuk/log.h"
#include "zuk/process.h"

namespace matchrun {

using guest::GuestAddress;
using guest::GuestPtr;

namespace {

constexpr uint64_t kTicksPerMillisecond = 50'000;

constexpr uint32_t kSideAddress[2] = {0x7F000002, 0x7F000003};
constexpr int kReachMatchMs = 20000;

// The live blocks of the game heap.
std::set<GuestAddress> LiveBlocks() {
    std::set<GuestAddress> blocks;
    crt::ForEachLiveBlock([&](GuestAddress block, uint32_t) { blocks.insert(block); });
    return blocks;
}

// Where the game's later blocks land must not depend on what the session
// took and gave back, which differs between a host and a joiner: the small
// chunks the session gave back (above the heap's top before it, or inside a
// block live then) are taken as fillers, and the top is raised to the next
// megabyte, the same address on both machines. The fillers join `transport`.
void EvenOutHeapAfterSession(const std::map<GuestAddress, uint32_t>& liveBefore, GuestAddress topBefore,
                             std::vector<GuestAddress>& transport) {
    constexpr uint32_t kHeader = 8, kGranule = 16, kSmallMax = 1024;
    auto givenBackBySession = [&](GuestAddress block) {
        const GuestAddress chunk = block - kHeader;
        if (chunk >= topBefore) return true;
        auto it = liveBefore.upper_bound(block);
        if (it == liveBefore.begin()) return false;
        --it;
        return chunk < it->first + it->second && chunk + kHeader > it->first - kHeader;
    };
    for (uint32_t need = kGranule; need <= kSmallMax; need += kGranule) {
        for (;;) {
            const GuestAddress top = crt::GetHeapStats().top;
            const GuestAddress block = crt::HeapAlloc(need - kHeader);
            if (block == 0) break;
            if (block - kHeader >= top || !givenBackBySession(block)) {
                crt::HeapFree(block);
                break;
            }
            transport.push_back(block);
        }
    }
    constexpr GuestAddress kStep = 0x100000;
    const GuestAddress top = crt::GetHeapStats().top;
    const GuestAddress boundary = (top + kStep - 1) & ~(kStep - 1);
    if (boundary - top >= kGranule)
        if (const GuestAddress filler = crt::HeapAllocFromTop(boundary - top - kHeader)) transport.push_back(filler);
}

// The session states in which the two sides have met: the joiner joined (6),
// the handshake (7 to 10), the match (11). Before, the host makes its session
// and waits for a joiner (3, 5); the joiner searches (2, 4) and, finding
// nothing, hosts a session of its own for a moment and leaves it again (3,
// 12, 13, then idle, 1).
constexpr uint32_t kFirstMetState = 6;
constexpr uint32_t kMatchState = 11;

// How a side waits for the other before giving up; `told` prints what it
// waits for, and where, before it does.
struct SideWait {
    // Two sides started together (--peers) meet at once; this only guards
    // against a hang, stretched for a busy machine as the console's limits are.
    int seconds = 300;
    bool told = false;
};

// Runs the session to the match state, the joiner searching again until a
// host is there, both giving up once `wait` has passed without the other.
// Answers whether the match was reached; `met` whether the other side came.
bool ReachOnlineMatch(guest::testing::OnlineConsole& console, bool host, const std::string& folder,
                      const SideWait& wait, bool& met) {
    if (wait.told)
        std::fprintf(stderr,
                     host ? "matchrun: hosting an online session in the service folder %s; waiting up to %d s for "
                            "the other side (matchrun --online join, with the same --online-folder, --frames and "
                            "--seed)\n"
                          : "matchrun: looking for an online session in the service folder %s; waiting up to %d s "
                            "for the host (matchrun --online host, with the same --online-folder, --frames and "
                            "--seed)\n",
                     folder.c_str(), wait.seconds);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wait.seconds);
    met = false;
    // A name of the service's own that it can neither use nor replace stops every session: that
    // is said at once, not after the wait.
    console.SetGiveUp([&] {
        if (const uint32_t state = console.state(); state >= kFirstMetState && state <= kMatchState) met = true;
        return !met && (std::chrono::steady_clock::now() > deadline || !xapi::OnlineServiceBlocked().empty());
    });
    // The console's own guard against a hang stays beyond the wait.
    const int limitMs = std::max(kReachMatchMs, wait.seconds * 1000);
    for (;;) {
        if (console.ReachMatch(limitMs)) break;
        // A joiner's search that found no session ends idle: it searches again
        // while the wait lasts (the host may start later).
        if (met || host || std::chrono::steady_clock::now() > deadline || !xapi::OnlineServiceBlocked().empty()) {
            console.SetGiveUp({});
            return false;
        }
        ZUK_LOG_DEBUG("net", "No session in {} yet: searching again", folder);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    console.SetGiveUp({});
    met = true;
    return true;
}

// One side's run; its hash stream goes to `out` (binary), the state after
// frame `snapshotAt` to `snapshotPath`. The exit code.
int RunSide(const RunOptions& options, int side, const std::string& folder, uint16_t portBase, const std::string& out,
            const std::string& snapshotPath, const SideWait& wait = {}, uint32_t lagMs = 0) {
    MatchWorld world(options.world);
    if (!world.ok()) return 2;
    // The transport's image constants as its tests give them; the clock is the runner's own.
    guest::testing::PlaceNetTransportConstants();
    // Everything the online layer makes from here on is not the simulation's
    // state: the manager, its context, voice object, sockets, session records
    // and entries, search and registration buffers, the endpoint and the
    // match's own objects differ between the machines by design.
    // The fight's HUD is built before the session is made, as a console's
    // match screen is set up before its peers meet: what it makes (its
    // textures) lies where it lies on both machines, whatever the session
    // then takes of the heap. (The match's flow itself waits for the
    // session: its round draws from the seed the session agrees.)
    StartFightHud();
    std::set<GuestAddress> before = LiveBlocks();
    std::map<GuestAddress, uint32_t> liveBefore;
    crt::ForEachLiveBlock([&](GuestAddress block, uint32_t size) { liveBefore[block] = size; });
    const GuestAddress topBefore = crt::GetHeapStats().top;
    // So is what the boot's start of the online layer made (the online
    // manager): the session state a host's and a joiner's console keep in it
    // is what they differ in by design.
    for (const GuestAddress block : world.OnlineStartBlocks()) before.erase(block);
    guest::testing::OnlineConsolePlan plan;
    plan.host = side == 0;
    plan.quickMatch = true;
    plan.address = kSideAddress[side];
    plan.portBase = portBase;
    plan.folder = folder;
    // While the session is made, each of its frames is 4 ms of the runner's clock.
    bool settingUp = true;
    guest::testing::OnlineConsole console(plan, [&settingUp] {
        if (settingUp) zuk::chrono::Clock::AdvanceVirtualTicks(4 * kTicksPerMillisecond);
    });
    if (!console.SignIn()) {
        std::fprintf(stderr, "matchrun: side %d could not sign in to the online service in %s\n", side, folder.c_str());
        return 4;
    }
    bool met = false;
    if (!ReachOnlineMatch(console, side == 0, folder, wait, met)) {
        const uint32_t state = console.state();
        const std::string blocked = xapi::OnlineServiceBlocked();
        const std::string unseen = xapi::OnlineHostUnseen();
        // Leaving takes the session (a host's, or the one a joiner's search made) off the service.
        console.Leave(2000);
        if (!met && !blocked.empty())
            std::fprintf(stderr, "matchrun: side %d cannot use the online service in %s: %s\n", side, folder.c_str(),
                         blocked.c_str());
        else if (!met && wait.told && side == 1 && !unseen.empty())
            std::fprintf(stderr,
                         "matchrun: no session could be joined in %s within %d s: %s, so whether that host is "
                         "there cannot be told; remove what stands at that name and start both sides again\n",
                         folder.c_str(), wait.seconds, unseen.c_str());
        else if (!met && wait.told)
            std::fprintf(stderr,
                         side == 0 ? "matchrun: nobody joined the session in %s within %d s: start matchrun --online "
                                     "join --online-folder %s in another terminal while the host waits, or give "
                                     "--online-wait more seconds\n"
                                   : "matchrun: no session was hosted in %s within %d s: start matchrun --online host "
                                     "--online-folder %s in another terminal while the joiner waits, or give "
                                     "--online-wait more seconds\n",
                         folder.c_str(), wait.seconds, folder.c_str());
        else
            std::fprintf(stderr, "matchrun: side %d did not reach the online match (session state %u)%s\n", side, state,
                         met ? ": the other side came but the session was not set up; start both again" : "");
        return 4;
    }
    if (wait.told) std::fprintf(stderr, "matchrun: the other side is there; the match runs\n");
    settingUp = false;
    const GuestAddress match = console.CreateMatch();
    GuestPtr<game::online::NetMatch> m(match);
    for (int i = 0; i < 2; ++i) game::online::SetNetPadMatch(GuestPtr<game::input::NetPad>(world.NetPadAddress(i)), m);
    std::vector<GuestAddress> transport;
    for (GuestAddress block : LiveBlocks())
        if (!before.count(block)) transport.push_back(block);
    EvenOutHeapAfterSession(liveBefore, topBefore, transport);
    transport.push_back(world.NetPadAddress(0));
    SetTransportBlocks(transport);
    GuestAddress linkedPads = world.NetPadAddress(0);
    SetLinkPadMatch(match);
    SetLocalRanges({{"online manager word", game::online::kOnlineManagerWord, game::online::kOnlineManagerWord + 4,
                     "the online layer's objects are each machine's own"}});

    MarkBytes marks = options.marks;
    if (marks.empty() && options.world.fillByte >= 0) marks.push_back(static_cast<uint8_t>(options.world.fillByte));
    FightScript script(options.seed);
    std::vector<std::array<uint32_t, 2>> words;
    std::vector<uint64_t> hashes;
    // A peer that lets nothing through for 20 s of real time is given up.
    auto lastProgress = std::chrono::steady_clock::now();
    while (hashes.size() < options.frames) {
        // A slow side: late with each step while the two meet (their links'
        // hello and its echo give the latency the match's input delay follows).
        if (lagMs != 0 && hashes.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(lagMs));
        // The session's frame: its messages, keep-alives and the game data
        // into the endpoint, before the match's update.
        console.Frame();
        const uint32_t frame = static_cast<uint32_t>(hashes.size());
        while (words.size() <= frame + game::online::kMaxInputDelay + 64) {
            uint32_t w[2];
            script.Next(w);
            words.push_back({w[0], w[1]});
        }
        // The local word is the script's word of the frame it will be played
        // at: the match plays a word its input delay's frames after it was
        // submitted, and that delay follows the latency the two sides measured
        // while they met, which depends on how busy the machine was. Keyed by
        // the frame it is played at, every frame plays the same word whatever
        // the delay; the frames up to the longest delay play none (a shorter
        // delay fills them with empty words, a longer one leaves them so).
        const int32_t netFrame = m->currentFrame;
        const int32_t delay = game::online::GetLocalDelay(m);
        const int32_t played = netFrame + delay;
        const uint32_t local = netFrame >= 0 && delay >= 0 && played > game::online::kMaxInputDelay &&
                                       static_cast<size_t>(played) < words.size()
                                   ? words[played][side]
                                   : 0;
        uint32_t pair[2];
        if (guest::testing::RunNetFrame(match, side, local, pair)) {
            lastProgress = std::chrono::steady_clock::now();
            world.Frame(pair);
            // The link objects a round's transition made again (handed the
            // match by the fight's flow) are each machine's own, as the first were.
            if (const GuestAddress pads = guest::Load32(game::input::kNetPadArray); pads != 0 && pads != linkedPads) {
                transport.push_back(pads);
                SetTransportBlocks(transport);
                linkedPads = pads;
            }
            hashes.push_back(StateHash(marks));
            if (options.snapshotAt && *options.snapshotAt == hashes.size()) {
                if (!WriteSnapshot(TakeSnapshot(marks), snapshotPath)) return 3;
                break;
            }
            continue;
        }
        if (std::chrono::steady_clock::now() - lastProgress > std::chrono::seconds(20)) {
            std::fprintf(stderr, "matchrun: side %d heard nothing from its peer for 20 s at frame %u\n", side, frame);
            break;
        }
        // Waiting for the peer: a millisecond passes, for the link's clock too.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        zuk::chrono::Clock::AdvanceVirtualTicks(kTicksPerMillisecond);
    }
    std::ofstream f(out, std::ios::binary);
    f.write(reinterpret_cast<const char*>(hashes.data()), static_cast<std::streamsize>(hashes.size() * 8));
    // Both leave: the host's leaving removes the session from the service.
    settingUp = true;
    console.Leave(2000);
    SetTransportBlocks({});
    SetLocalRanges({});
    SetLinkPadMatch(0);
    return f ? 0 : 3;
}

std::vector<uint64_t> ReadHashes(const std::string& path) {
    std::vector<uint64_t> hashes;
    std::ifstream in(path, std::ios::binary);
    uint64_t h;
    while (in.read(reinterpret_cast<char*>(&h), sizeof h)) hashes.push_back(h);
    return hashes;
}

// Both sides once; answers whether both ran, with their streams.
bool RunBoth(const RunOptions& options, const std::string& dir, std::vector<uint64_t> hashes[2]) {
    const std::string folder = dir + "/online";
    mkdir(folder.c_str(), 0700);
    // Host ports of this run's own (the title's two ports map to base + 0 and + 1).
    const uint16_t portBase = static_cast<uint16_t>(20000 + (getpid() % 2048) * 16 + 12);
    const std::string out[2] = {dir + "/side0", dir + "/side1"};
    const std::string snap[2] = {dir + "/side0.snap", dir + "/side1.snap"};
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        const int code = RunSide(options, 1, folder, portBase, out[1], snap[1]);
        zuk::WriteCoverageProfile();
        std::_Exit(code);
    }
    const int code0 = RunSide(options, 0, folder, portBase, out[0], snap[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const bool ok = code0 == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    for (int s = 0; s < 2; ++s) hashes[s] = ReadHashes(out[s]);
    // What the service kept of the session (nothing once both left).
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return ok;
}

}  // namespace

int RunPeers(const RunOptions& options) {
    char dirTemplate[] = "/tmp/matchrun-peers.XXXXXX";
    const char* made = mkdtemp(dirTemplate);
    if (!made) return 2;
    const std::string dir = made;
    std::vector<uint64_t> hashes[2];
    const bool ran = RunBoth(options, dir, hashes);
    const size_t frames = std::min(hashes[0].size(), hashes[1].size());
    uint32_t desyncs = 0;
    std::optional<uint32_t> first;
    for (size_t i = 0; i < frames; ++i) {
        std::printf("frame %zu %016llx %016llx\n", i + 1, static_cast<unsigned long long>(hashes[0][i]),
                    static_cast<unsigned long long>(hashes[1][i]));
        if (hashes[0][i] != hashes[1][i]) {
            ++desyncs;
            if (!first) first = static_cast<uint32_t>(i + 1);
        }
    }
    if (first) {
        // Both sides again to the first differing frame, for the place.
        RunOptions again = options;
        again.snapshotAt = *first;
        std::vector<uint64_t> ignored[2];
        RunBoth(again, dir, ignored);
        Snapshot a, b;
        std::string where = "the snapshots could not be read";
        if (ReadSnapshot(dir + "/side0.snap", a) && ReadSnapshot(dir + "/side1.snap", b))
            where = DescribeFirstDifference(a, b);
        if (where.empty()) where = "the runs to that frame did not differ again: the cause depends on timing";
        std::printf("the peers part at frame %u: %s\n", *first, where.c_str());
    }
    for (const char* name : {"side0", "side1", "side0.snap", "side1.snap"}) std::remove((dir + "/" + name).c_str());
    rmdir(dir.c_str());
    std::printf("frames run: %zu, desyncs: %u\n", frames, desyncs);
    return ran && desyncs == 0 && frames == options.frames ? 0 : 1;
}

int RunOnlineSide(const RunOptions& options, bool host, const std::string& folder, int waitSeconds, uint16_t portBase,
                  uint32_t lagMs) {
    // The folders above it as the user's others are; the service makes the
    // folder itself, private to the user.
    std::error_code ec;
    if (std::filesystem::path parent = std::filesystem::path(folder).parent_path(); !parent.empty())
        std::filesystem::create_directories(parent, ec);
    // Another pair on this machine that holds the side's ports would take
    // its datagrams: the session would come up and nobody would ever meet.
    {
        const uint32_t address = kSideAddress[host ? 0 : 1];
        zuk::net::DatagramSocket probe[2];
        if (portBase == 0xFFFF || !probe[0].Bind(address, portBase) ||
            !probe[1].Bind(address, static_cast<uint16_t>(portBase + 1))) {
            std::fprintf(stderr,
                         "matchrun: the loopback ports %u and %u of 127.0.0.%u are in use (another online pair on "
                         "this machine?): give both sides another --online-port\n",
                         portBase, portBase + 1u, address & 0xFFu);
            return 1;
        }
    }
    char dirTemplate[] = "/tmp/matchrun-online-side.XXXXXX";
    const char* made = mkdtemp(dirTemplate);
    if (!made) return 2;
    const std::string dir = made;
    // The same ports on both sides (--online-port; the program's own default
    // unless a run that shares the machine with another pair chose others).
    const int code = RunSide(options, host ? 0 : 1, folder, portBase, dir + "/hashes", dir + "/snap",
                             SideWait{waitSeconds, true}, lagMs);
    // The side leaves the shared folder as it found it: its presence file goes, and the folder's
    // lock file with the side that leaves last.
    xapi::SetOnlineServiceFolder("");
    const std::vector<uint64_t> hashes = ReadHashes(dir + "/hashes");
    for (size_t i = 0; i < hashes.size(); ++i)
        std::printf("frame %zu %016llx\n", i + 1, static_cast<unsigned long long>(hashes[i]));
    std::printf("frames run: %zu\n", hashes.size());
    std::remove((dir + "/hashes").c_str());
    rmdir(dir.c_str());
    return code == 0 && hashes.size() == options.frames ? 0 : 1;
}

}  // namespace matchrun
