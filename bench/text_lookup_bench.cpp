// A text lookup (the most called service of the on-screen text) on a table
// of 1,000 entries against a plain host lookup of the same table: the same
// grid slot, checks and little-endian words, read from host memory.
#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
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
    std::vector<uint8_t> hostTable;       // the same table's bytes
    const uint8_t* hostGrid[9][18] = {};  // host pointers, as the grid

    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000;
        // A single-language table of language 3: header, offsets, texts.
        Store32(kTable, __builtin_bswap32(kLanguage));
        Store32(kTable + 4, __builtin_bswap32(kEntries));
        GuestAddress strings = kTable + 8 + 4 * kEntries;
        uint32_t offset = 0;
        for (uint32_t i = 0; i < kEntries; ++i) {
            Store32(kTable + 8 + 4 * i, __builtin_bswap32(offset));
            for (char c : std::string("text ") + std::to_string(i)) Store8(strings + offset++, uint8_t(c));
            Store8(strings + offset++, 0);
        }
        uint32_t size = 8 + 4 * kEntries + offset;
        InitTextTables();
        SetTextTable(7, kTable, kLanguage, size);
        hostTable.assign(HostPtr(kTable), HostPtr(kTable) + size);
        hostGrid[kLanguage][7] = hostTable.data();
    }
};

World& GetWorld() {
    static World world;
    return world;
}

uint32_t HostLE32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;  // the build machine is little-endian
}

// The lookup's steps on host memory.
const uint8_t* HostLookup(const World& w, uint32_t id, int32_t language) {
    uint32_t kind = id >> 24;
    int32_t index = static_cast<int32_t>(id & 0xFFFF);
    if (kind >= 18 || language < 0 || language >= 9) return nullptr;
    const uint8_t* table = w.hostGrid[language][kind];
    if (table == nullptr) return nullptr;
    int32_t count = static_cast<int32_t>(HostLE32(table + 4));
    if (index <= 0 || index > count || static_cast<int32_t>(HostLE32(table)) != language) return nullptr;
    const uint8_t* strings = table + 8 + 4 * static_cast<uint32_t>(count);
    return strings + HostLE32(table + 8 + 4 * static_cast<uint32_t>(index - 1));
}

static void BM_HostTextLookup(benchmark::State& s) {
    World& w = GetWorld();
    for (auto _ : s) {
        for (int i = 0; i < kLookups; ++i) {
            uint32_t id = 0x07000000u | (static_cast<uint32_t>(i) % kEntries + 1);
            const uint8_t* text = HostLookup(w, id, kLanguage);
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
