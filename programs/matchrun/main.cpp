// matchrun: the headless fight. Runs a fight on fixture data through the
// game's fight tasks and frame step, with both pads fed from a seeded random
// script through the network pads, and prints one state hash per frame.
//
//   matchrun [--frames N] [--seed S] [--fill B]          the hash stream
//   matchrun --compare-fill A,B [--frames N] [--seed S]  two runs, two fill bytes
//   matchrun --expect FILE [...]                         compare with a stream printed before
//   matchrun --snapshot-at F --snapshot-file PATH [...]  keep the state after frame F
//   matchrun --diff PATH PATH                            name where two snapshots differ
//   matchrun --peers [--frames N] [--seed S]             two peers over loopback UDP
//   matchrun --scene-peers [--playback P] [--frames N] [--seed S] [--fill B]
//                                                        two peers through the scene task, then the ring
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "programs/matchrun/match_run.h"
#include "programs/matchrun/net_peers.h"
#include "programs/matchrun/scene_peers.h"
#include "programs/matchrun/state_hash.h"
#include "zuk/logging_setup.h"

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: matchrun [--frames N] [--seed S] [--fill B]\n"
                 "       matchrun --compare-fill A,B [--frames N] [--seed S]\n"
                 "       matchrun --expect FILE [--frames N] [--seed S] [--fill B] [--snapshot-file PATH]\n"
                 "       matchrun --snapshot-at F --snapshot-file PATH [--seed S] [--fill B]\n"
                 "       matchrun --diff PATH PATH\n"
                 "       matchrun --peers [--frames N] [--seed S]\n"
                 "       matchrun --scene-peers [--playback P] [--frames N] [--seed S] [--fill B]\n"
                 "  --computer: both fighters are played by the computer opponent (any run above).\n"
                 "  B is a byte (0..255, decimal or 0x..) that heap blocks and guest stacks are filled with.\n");
}

std::optional<uint32_t> ParseNumber(const char* text, uint32_t max) {
    if (!text || !*text) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 0);
    if (errno != 0 || *end != '\0' || v > max || text[0] == '-') return std::nullopt;
    return static_cast<uint32_t>(v);
}

// A hash stream as printed: lines "frame N HASH".
bool ReadStream(const std::string& path, std::vector<uint64_t>& hashes) {
    std::ifstream f(path);
    if (!f) return false;
    std::string word;
    uint64_t frame = 0;
    std::string hex;
    while (f >> word) {
        if (word != "frame") {
            std::string rest;
            std::getline(f, rest);
            continue;
        }
        if (!(f >> frame >> hex)) return false;
        if (frame != hashes.size() + 1) return false;
        hashes.push_back(std::strtoull(hex.c_str(), nullptr, 16));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    matchrun::RunOptions options;
    std::optional<std::pair<int, int>> compareFill;
    std::string expectPath, snapshotPath;
    std::vector<std::string> diffPaths;
    bool peers = false;
    bool scenePeers = false;
    uint32_t playback = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto number = [&](uint32_t max) {
            std::optional<uint32_t> v = ParseNumber(value, max);
            if (!v) {
                std::fprintf(stderr, "matchrun: %s needs a number up to %u, not '%s'\n", arg.c_str(), max,
                             value ? value : "");
                std::exit(2);
            }
            ++i;
            return *v;
        };
        if (arg == "--frames") options.frames = number(100'000'000);
        else if (arg == "--seed") options.seed = number(0xFFFFFFFFu);
        else if (arg == "--fill") options.world.fillByte = static_cast<int>(number(255));
        else if (arg == "--snapshot-at") options.snapshotAt = number(100'000'000);
        else if (arg == "--snapshot-file" && value) snapshotPath = argv[++i];
        else if (arg == "--expect" && value) expectPath = argv[++i];
        else if (arg == "--peers") peers = true;
        else if (arg == "--scene-peers") scenePeers = true;
        else if (arg == "--playback") playback = number(260);
        else if (arg == "--computer") options.world.computerFighters = true;
        else if (arg == "--compare-fill" && value) {
            const char* comma = std::strchr(value, ',');
            std::optional<uint32_t> a = comma ? ParseNumber(std::string(value, comma).c_str(), 255) : std::nullopt;
            std::optional<uint32_t> b = comma ? ParseNumber(comma + 1, 255) : std::nullopt;
            if (!a || !b || *a == *b) {
                std::fprintf(stderr, "matchrun: --compare-fill needs two different bytes A,B, not '%s'\n", value);
                return 2;
            }
            compareFill = {static_cast<int>(*a), static_cast<int>(*b)};
            ++i;
        } else if (arg == "--diff" && i + 2 < argc) {
            diffPaths = {argv[i + 1], argv[i + 2]};
            i += 2;
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "matchrun: unknown argument '%s'\n", arg.c_str());
            Usage();
            return 2;
        }
    }
    if (playback != 0 && !scenePeers) {
        std::fprintf(stderr, "matchrun: --playback needs --scene-peers\n");
        return 2;
    }
    if (options.snapshotAt && snapshotPath.empty()) {
        std::fprintf(stderr, "matchrun: --snapshot-at needs --snapshot-file\n");
        return 2;
    }
    // The game's log lines (routines not built yet, bring-up steps) go to
    // standard error, once each, out of the hash stream's way.
    zuk::InitLoggingEarly();

    if (!diffPaths.empty()) {
        matchrun::Snapshot a, b;
        if (!matchrun::ReadSnapshot(diffPaths[0], a) || !matchrun::ReadSnapshot(diffPaths[1], b)) {
            std::fprintf(stderr, "matchrun: '%s' or '%s' is not a snapshot\n", diffPaths[0].c_str(),
                         diffPaths[1].c_str());
            return 2;
        }
        const std::string where = matchrun::DescribeFirstDifference(a, b);
        std::printf("%s\n", where.empty() ? "the snapshots are equal" : where.c_str());
        return where.empty() ? 0 : 1;
    }
    if (peers) return matchrun::RunPeers(options);
    if (scenePeers) return matchrun::RunScenePeersCommand(options, playback);
    if (compareFill) {
        const matchrun::Comparison c = matchrun::CompareFillPatterns(options, compareFill->first, compareFill->second);
        if (!c.report.empty()) std::printf("%s\n", c.report.c_str());
        std::printf("frames run: %u, desyncs: %u\n", c.frames, c.desyncs);
        return c.desyncs == 0 && c.frames == options.frames ? 0 : 1;
    }

    std::vector<uint64_t> expected;
    if (!expectPath.empty() && !ReadStream(expectPath, expected)) {
        std::fprintf(stderr, "matchrun: '%s' is not a hash stream\n", expectPath.c_str());
        return 2;
    }
    uint32_t desyncs = 0;
    std::optional<uint32_t> first;
    const matchrun::RunResult r = matchrun::RunMatch(options, [&](uint32_t frame, uint64_t hash) {
        std::printf("frame %u %016llx\n", frame, static_cast<unsigned long long>(hash));
        if (!expected.empty() && frame <= expected.size() && expected[frame - 1] != hash) {
            ++desyncs;
            if (!first) first = frame;
        }
    });
    if (!r.started) return 1;
    if (r.snapshot && !matchrun::WriteSnapshot(*r.snapshot, snapshotPath)) {
        std::fprintf(stderr, "matchrun: cannot write '%s'\n", snapshotPath.c_str());
        return 1;
    }
    if (!expected.empty()) {
        if (first) std::printf("first desync at frame %u\n", *first);
        std::printf("frames run: %zu, desyncs: %u\n", r.hashes.size(), desyncs);
        return desyncs == 0 && r.hashes.size() <= expected.size() ? 0 : 1;
    }
    std::printf("frames run: %zu\n", r.hashes.size());
    return 0;
}
