// The shader registry's id lookup when the recent-lookup ring holds the id
// (the common case: a frame asks for the same few shaders again and again)
// against a host hash map of the same ids answering the same entries.
#include <cstring>
#include <unordered_map>

#include "bench/ratio.h"
#include "game/render/materials/shader_param_state.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace shader_lookup_bench {
using namespace guest;
using namespace game::render;

constexpr GuestAddress kState = 0x20000000;
constexpr GuestAddress kTable = 0x20010000;
constexpr uint32_t kEntries = 300;
constexpr uint32_t kHot = 15;  // what the ring holds
constexpr int kLookups = 100000;

struct World {
    zuk::GuestMemory memory;
    GuestPtr<ShaderParamState> state{kState};
    uint32_t ids[kHot];
    std::unordered_map<uint32_t, GuestAddress> map;

    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        GuestPtr<ShaderIdEntry> table(kTable);
        for (uint32_t i = 0; i < kEntries; ++i) table[i].id = 0x1000u + 37u * i;
        state->vertexIds = table;
        state->vertexIdCount = kEntries;
        state->vertexRing.mask = 15;
        for (auto& slot : state->vertexRing.slots) slot.id = 0xFFFFFFFFu;
        // Fifteen ids spread over the table, looked up once so the ring holds them.
        for (uint32_t k = 0; k < kHot; ++k) {
            uint32_t index = (k * 19u) % kEntries;
            ids[k] = table[index].id;
            map.emplace(ids[k], kTable + 24 * index);
            FindVertexShaderEntry(state, ids[k]);
        }
    }
};

World& GetWorld() {
    static World world;
    return world;
}

static void BM_HostMapLookup(benchmark::State& s) {
    World& w = GetWorld();
    for (auto _ : s) {
        for (int i = 0; i < kLookups; ++i) {
            GuestAddress entry = w.map.find(w.ids[i % kHot])->second;
            benchmark::DoNotOptimize(entry);
        }
    }
}
BENCHMARK(BM_HostMapLookup);

static void BM_RingLookup(benchmark::State& s) {
    World& w = GetWorld();
    for (auto _ : s) {
        for (int i = 0; i < kLookups; ++i) {
            GuestAddress entry = FindVertexShaderEntry(w.state, w.ids[i % kHot]);
            benchmark::DoNotOptimize(entry);
        }
    }
}
BENCHMARK(BM_RingLookup);

ZUK_BENCH_RATIO(BM_RingLookup, BM_HostMapLookup, 3.0);

}  // namespace shader_lookup_bench
