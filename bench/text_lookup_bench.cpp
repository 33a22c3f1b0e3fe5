// A text lookup (the most called service of the on-screen text) on a table
// of 1,000 entries against a plain host lookup of the same texts: a vector of
// their addresses indexed by entry.
#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"
#include "runtime/memory.h"

namespace text_lookup_bench {
using namespace guest;
using namespace game::text;

constexpr GuestAddress kTable = 0x20000000;
constexpr uint32_t kEntries = 1000;
constexpr int kLookups = 100000;
constexpr int32_t kLanguage = 3;

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    std::vector<GuestAddress> host;

    World() {
        context.r1 = 0x2FFF0000;
        // A single-language table of language 3: header, offsets, texts.
        Store32(kTable, __builtin_bswap32(kLanguage));
        Store32(kTable + 4, __builtin_bswap32(kEntries));
        GuestAddress strings = kTable + 8 + 4 * kEntries;
        uint32_t offset = 0;
        for (uint32_t i = 0; i < kEntries; ++i) {
            Store32(kTable + 8 + 4 * i, __builtin_bswap32(offset));
            host.push_back(strings + offset);
            for (char c : std::string("text ") + std::to_string(i)) Store8(strings + offset++, uint8_t(c));
            Store8(strings + offset++, 0);
        }
        InitTextTables();
        SetTextTable(7, kTable, kLanguage, 8 + 4 * kEntries + offset);
    }
};

World& GetWorld() {
    static World world;
    return world;
}

static void BM_HostTextLookup(benchmark::State& s) {
    World& w = GetWorld();
    for (auto _ : s) {
        for (int i = 0; i < kLookups; ++i) {
            uint32_t index = static_cast<uint32_t>(i) % kEntries;
            GuestAddress text = index < w.host.size() ? w.host[index] : 0;
            benchmark::DoNotOptimize(text);
        }
    }
}
BENCHMARK(BM_HostTextLookup);

static void BM_LookupText(benchmark::State& s) {
    GetWorld();
    for (auto _ : s) {
        for (int i = 0; i < kLookups; ++i) {
            uint32_t id = 0x07000000u | (static_cast<uint32_t>(i) % kEntries + 1);
            GuestAddress text = LookupText(id, kLanguage);
            benchmark::DoNotOptimize(text);
        }
    }
}
BENCHMARK(BM_LookupText);

ZUK_BENCH_RATIO(BM_LookupText, BM_HostTextLookup, 3.0);

}  // namespace text_lookup_bench
