// Replays a harness over its corpus and a fixed set of generated inputs, so
// ordinary test runs exercise every harness deterministically. One program
// holds every harness; the first argument names the one to run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "fuzz/replay_harnesses.h"

namespace {

struct Rng {
    uint64_t state;
    uint64_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    size_t Below(size_t n) { return n ? static_cast<size_t>(Next() % n) : 0; }
};

std::vector<std::vector<uint8_t>> ReadCorpus(const char* dir) {
    std::vector<std::vector<uint8_t>> inputs;
    if (!dir || !std::filesystem::is_directory(dir)) return inputs;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return inputs;
}

}  // namespace

// usage: fuzz_replay <harness> [corpus folder] [generated input count]
int main(int argc, char** argv) {
    const fuzz::ReplayHarness* harness = fuzz::kReplayHarnesses;
    while (harness->name && (argc < 2 || std::string_view(harness->name) != argv[1])) ++harness;
    if (!harness->name) {
        std::fprintf(stderr, "usage: %s <harness> [corpus folder] [generated input count]\nharnesses:", argv[0]);
        for (const auto* h = fuzz::kReplayHarnesses; h->name; ++h) std::fprintf(stderr, " %s", h->name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    const auto testOneInput = harness->testOneInput;
    const char* corpusDir = argc > 2 ? argv[2] : nullptr;
    long generated = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 2000;
    auto corpus = ReadCorpus(corpusDir);
    for (const auto& input : corpus) testOneInput(input.data(), input.size());

    Rng rng{0x9E3779B97F4A7C15ull};
    std::vector<uint8_t> buffer;
    for (long i = 0; i < generated; ++i) {
        if (!corpus.empty() && (i & 1)) {
            buffer = corpus[rng.Below(corpus.size())];
            size_t edits = 1 + rng.Below(8);
            for (size_t e = 0; e < edits; ++e) {
                switch (rng.Below(4)) {
                    case 0:  // flip a byte
                        if (!buffer.empty())
                            buffer[rng.Below(buffer.size())] ^= static_cast<uint8_t>(1 + rng.Below(255));
                        break;
                    case 1:  // set a byte to an edge value
                        if (!buffer.empty()) {
                            static const uint8_t edges[] = {0x00, 0x01, 0x7F, 0x80, 0xFF};
                            buffer[rng.Below(buffer.size())] = edges[rng.Below(5)];
                        }
                        break;
                    case 2:  // cut
                        buffer.resize(rng.Below(buffer.size() + 1));
                        break;
                    default:  // extend
                        buffer.resize(buffer.size() + rng.Below(64), static_cast<uint8_t>(rng.Next()));
                        break;
                }
            }
        } else {
            buffer.resize(rng.Below(i < generated / 2 ? 64 : 4096));
            for (auto& b : buffer) b = static_cast<uint8_t>(rng.Next());
        }
        testOneInput(buffer.data(), buffer.size());
    }
    std::printf("%s: %zu corpus inputs and %ld generated inputs ran\n", harness->name, corpus.size(), generated);
    return 0;
}
