// The two peers: this process is side 0, a child made before anything runs
// is side 1. Each has its own guest memory and fight; each submits its own
// fighter's word of the seeded script through its NetMatch, and runs a game
// frame only when the match answers both words of that frame. The network
// side is the transport's test endpoint over the runtime's sealed datagram
// sockets on 127.0.0.1 (the game's own endpoint is not built yet).
#include "programs/matchrun/net_peers.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <array>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/online/net/net_match.h"
#include "game/online/net/net_pad.h"
#include "game/online/net/peer_link.h"
#include "game/platform/memory.h"
#include "guest/machine.h"
#include "support/net_pair.h"
#include "support/udp_endpoint.h"

namespace matchrun {

using guest::GuestAddress;
using guest::GuestPtr;

namespace {

constexpr uint64_t kTicksPerMillisecond = 50'000;

// One side's run; its hash stream goes to `out` (binary), the state after
// frame `snapshotAt` to `snapshotPath`. The exit code.
int RunSide(const RunOptions& options, int side, guest::testing::UdpChannel& channel, const std::string& out,
            const std::string& snapshotPath) {
    MatchWorld world(options.world);
    if (!world.ok()) return 2;
    // The transport's image constants as its tests give them; the clock is the runner's own.
    guest::testing::PlaceNetTransportConstants();
    const GuestAddress endpoint = guest::testing::CreateTestEndpoint(&channel);
    channel.SetTarget(endpoint);
    const GuestAddress match = guest::testing::CreateTestNetMatch(endpoint, side);
    GuestPtr<game::online::NetMatch> m(match);
    for (int i = 0; i < 2; ++i) game::online::SetNetPadMatch(GuestPtr<game::online::NetPad>(world.NetPadAddress(i)), m);
    // The transport's own objects depend on timing and on the side: they are
    // not the simulation's state.
    SetTransportBlocks({endpoint, match, m->generator, m->links[0].Address(), m->links[1].Address(),
                        m->buffers[0].Address(), m->buffers[1].Address(), world.NetPadAddress(0)});

    MarkBytes marks = options.marks;
    if (marks.empty() && options.world.fillByte >= 0) marks.push_back(static_cast<uint8_t>(options.world.fillByte));
    PadScript script(options.seed);
    std::vector<std::array<uint32_t, 2>> words;
    std::vector<uint64_t> hashes;
    // A peer that sends nothing the seal accepts for the channel's limit is given up.
    channel.RestartSilence();
    while (hashes.size() < options.frames) {
        channel.Pump();
        const uint32_t frame = static_cast<uint32_t>(hashes.size());
        while (words.size() <= frame + 64) {
            uint32_t w[2];
            script.Next(w);
            words.push_back({w[0], w[1]});
        }
        // The local word of the frame the match submits for (with its delay).
        const int32_t netFrame = m->currentFrame;
        const uint32_t local =
            netFrame >= 0 && static_cast<size_t>(netFrame) < words.size() ? words[netFrame][side] : 0;
        uint32_t pair[2];
        if (guest::testing::RunNetFrame(match, side, local, pair)) {
            world.Frame(pair);
            hashes.push_back(StateHash(marks));
            if (options.snapshotAt && *options.snapshotAt == hashes.size()) {
                if (!WriteSnapshot(TakeSnapshot(marks), snapshotPath)) return 3;
                break;
            }
            continue;
        }
        if (channel.PeerSilent()) {
            std::fprintf(stderr, "matchrun: side %d heard nothing from its peer for %lld s at frame %u\n", side,
                         static_cast<long long>(guest::testing::UdpChannel::kSilenceLimit.count()), frame);
            break;
        }
        // Waiting for the peer: a millisecond passes, for the link's clock too.
        channel.socket().WaitReadable(1);
        zuk::chrono::Clock::AdvanceVirtualTicks(kTicksPerMillisecond);
    }
    std::ofstream f(out, std::ios::binary);
    f.write(reinterpret_cast<const char*>(hashes.data()), static_cast<std::streamsize>(hashes.size() * 8));
    guest::testing::ForgetTestEndpoint(endpoint);
    SetTransportBlocks({});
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
    uint8_t key[zuk::net::kSessionKeyBytes];
    if (!zuk::net::DrawSessionKey(key)) return false;
    guest::testing::UdpChannel channel0(key, 0), channel1(key, 1);
    if (!channel0.ok() || !channel1.ok()) {
        std::fprintf(stderr, "matchrun: no datagram socket on 127.0.0.1\n");
        return false;
    }
    channel0.SetPeer(channel1.port());
    channel1.SetPeer(channel0.port());
    const std::string out[2] = {dir + "/side0", dir + "/side1"};
    const std::string snap[2] = {dir + "/side0.snap", dir + "/side1.snap"};
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) std::_Exit(RunSide(options, 1, channel1, out[1], snap[1]));
    const int code0 = RunSide(options, 0, channel0, out[0], snap[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const bool ok = code0 == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    for (int s = 0; s < 2; ++s) hashes[s] = ReadHashes(out[s]);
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

}  // namespace matchrun
