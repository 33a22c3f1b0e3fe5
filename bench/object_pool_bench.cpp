// The block pool's take-and-give churn against a host free list of the same
// unit and group sizes (without compaction) and against a host list that
// compacts the same way (with compaction), and curve sampling on
// guest records against plain host code over the same basis table.
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/fight/skeleton/spline_basis.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace object_pool_bench {
using namespace guest;
using namespace game::fight;

constexpr GuestAddress kArea = 0x20000000;
constexpr uint32_t kUnit = 4096;
constexpr uint32_t kGroups = 8;
constexpr int kOwners = 64;
// Block sizes cycled through by the churn (bytes).
constexpr std::array<uint32_t, 8> kSizes = {4096, 8192, 1000, 12288, 4096, 20000, 4096, 6000};

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000;
    }
};
World& TheWorld() {
    static World w;
    return w;
}

// The size owner i takes in pass p: the next of the cycle each pass, every
// size taken by kOwners / 8 owners in each pass.
uint32_t ChurnSize(uint32_t pass, int owner) { return kSizes[(pass + static_cast<uint32_t>(owner)) % kSizes.size()]; }

// One churn pass: every owner frees its block (when it has one) and takes a
// new one of the next size. Returns the takes the pool refused.
uint32_t GuestChurn(GuestPtr<BlockPool> pool, GuestAddress handles, std::array<uint32_t, kOwners>& sizes,
                    uint32_t& turn) {
    uint32_t failed = 0;
    for (int i = 0; i < kOwners; ++i) {
        GuestPtr<be<uint32_t>> h(handles + 4u * i);
        if (*h != 0) PoolFree(pool, sizes[i], h);
        sizes[i] = ChurnSize(turn, i);
        if (PoolAlloc(pool, sizes[i], h) == 0) ++failed;
    }
    ++turn;
    return failed;
}

template <uint32_t Flags>
void BM_BlockPoolChurn(benchmark::State& state) {
    TheWorld();
    const uint32_t size = 24 + kGroups * (136 + 32 * kUnit);
    GuestPtr<BlockPool> pool = PoolCreate(kArea + 0x100000, size, kUnit, Flags);
    const GuestAddress handles = kArea;
    std::memset(HostPtr(handles), 0, 4 * kOwners);
    std::array<uint32_t, kOwners> sizes{};
    uint32_t turn = 0, failed = 0;
    for (auto _ : state) {
        failed += GuestChurn(pool, handles, sizes, turn);
        benchmark::DoNotOptimize(Load32(handles));
    }
    state.counters["failed takes"] = failed;
}
BENCHMARK(BM_BlockPoolChurn<0>);
BENCHMARK(BM_BlockPoolChurn<kPoolCompactAfterFree>);

// The baseline: a host free list per block size class of whole units, over
// the same stretch of host memory.
void BM_HostFreeListChurn(benchmark::State& state) {
    std::vector<uint8_t> memory(kGroups * 32 * kUnit);
    std::vector<uint32_t> freeUnits;
    for (uint32_t u = kGroups * 32; u-- > 0;) freeUnits.push_back(u);
    std::array<std::vector<uint32_t>, 8> freeRuns;  // freed runs by unit count
    std::array<int64_t, kOwners> blocks;
    blocks.fill(-1);
    std::array<uint32_t, kOwners> units{};
    uint32_t turn = 0, failed = 0;
    for (auto _ : state) {
        for (int i = 0; i < kOwners; ++i) {
            if (blocks[i] >= 0) freeRuns[units[i]].push_back(static_cast<uint32_t>(blocks[i]));
            const uint32_t bytes = ChurnSize(turn, i);
            units[i] = (bytes + kUnit - 1) / kUnit;
            auto& runs = freeRuns[units[i]];
            if (!runs.empty()) {
                blocks[i] = runs.back();
                runs.pop_back();
            } else if (freeUnits.size() >= units[i]) {
                blocks[i] = freeUnits.back();
                freeUnits.resize(freeUnits.size() - units[i]);
            } else {
                blocks[i] = -1;
                ++failed;
            }
            if (blocks[i] >= 0) memory[static_cast<size_t>(blocks[i]) * kUnit] = static_cast<uint8_t>(i);
        }
        ++turn;
        benchmark::DoNotOptimize(memory.data());
    }
    state.counters["failed takes"] = failed;
}
BENCHMARK(BM_HostFreeListChurn);

// The floor of the goal: the pool's own placement rule in plain host code
// (host-order words, host pointers, no guest records): every take goes to
// the first group whose longest free run holds it, at that run's first unit,
// so every take and give recomputes its group's longest free run, as the
// pool must keep its answers (which block a take returns is seen by the
// game). The free list above never looks for a run at all; the ratio of this
// churn to it is what the placement itself costs, and so the least the
// pool's pair can read while it returns the same blocks.
struct HostLongestRunPool {
    struct Group {
        uint32_t used = 0;
        uint32_t runLength = 32, runStart = 0;
        std::array<uint8_t*, 32> owner{};
    };
    std::vector<uint8_t> memory = std::vector<uint8_t>(kGroups * 32 * kUnit);
    std::array<Group, kGroups> groups{};
    std::array<uint8_t*, kOwners> blocks{};
    std::array<uint32_t, kOwners> units{};

    static uint32_t RunMask(uint32_t start, uint32_t n) { return n >= 32 ? ~0u : ((1u << n) - 1u) << start; }
    static void StoreRun(Group& g) {
        uint32_t free = ~g.used, best = 0, bestStart = 0;
        while (free != 0) {
            const uint32_t start = static_cast<uint32_t>(std::countr_zero(free));
            const uint32_t length = static_cast<uint32_t>(std::countr_one(free >> start));
            if (length > best) best = length, bestStart = start;
            if (start + length >= 32) break;
            free &= ~(((1u << length) - 1u) << start);
        }
        g.runLength = best;
        g.runStart = bestStart;
    }

    // One pass of the churn; with Record, each take's offset into the
    // memory goes to `placed` (one per owner). Returns the refused takes.
    template <bool Record>
    uint32_t Pass(uint32_t turn, uint32_t* placed) {
        uint32_t failed = 0;
        for (int i = 0; i < kOwners; ++i) {
            if (blocks[i] != nullptr) {
                const size_t at = static_cast<size_t>(blocks[i] - memory.data()) / kUnit;
                Group& g = groups[at / 32];
                const uint32_t s = static_cast<uint32_t>(at % 32);
                g.owner[s] = nullptr;
                g.used &= ~RunMask(s, units[i]);
                StoreRun(g);
                blocks[i] = nullptr;
            }
            units[i] = (ChurnSize(turn, i) + kUnit - 1) / kUnit;
            uint32_t k = 0;
            while (k < kGroups && groups[k].runLength < units[i]) ++k;
            if (k == kGroups) {
                ++failed;
                if constexpr (Record) placed[i] = ~0u;
                continue;
            }
            Group& g = groups[k];
            const uint32_t s = g.runStart;
            blocks[i] = memory.data() + (k * 32 + s) * kUnit;
            g.owner[s] = blocks[i];
            g.used |= RunMask(s, units[i]);
            StoreRun(g);
            blocks[i][0] = static_cast<uint8_t>(i);
            if constexpr (Record) placed[i] = static_cast<uint32_t>(blocks[i] - memory.data());
        }
        return failed;
    }
};

// Takes the host rule and the pool placed at different offsets over the
// first passes of the churn (outside the timing): 0 when the rule above is
// the pool's.
uint32_t PlacementsUnlikeThePool() {
    TheWorld();
    const uint32_t size = 24 + kGroups * (136 + 32 * kUnit);
    GuestPtr<BlockPool> pool = PoolCreate(kArea + 0x200000, size, kUnit, 0);
    const GuestAddress handles = kArea + 0x1000;
    std::memset(HostPtr(handles), 0, 4 * kOwners);
    std::array<uint32_t, kOwners> sizes{}, placed{};
    HostLongestRunPool host;
    uint32_t differ = 0, turn = 0;
    for (int pass = 0; pass < 2000; ++pass) {
        const uint32_t poolTurn = turn;
        GuestChurn(pool, handles, sizes, turn);
        host.Pass<true>(poolTurn, placed.data());
        for (int i = 0; i < kOwners; ++i) {
            const uint32_t h = Load32(handles + 4u * i);
            const uint32_t at = h == 0 ? ~0u : h - pool->data;
            differ += at != placed[i] ? 1u : 0u;
        }
    }
    return differ;
}

void BM_HostLongestRunChurn(benchmark::State& state) {
    HostLongestRunPool host;
    uint32_t turn = 0, failed = 0;
    for (auto _ : state) {
        failed += host.Pass<false>(turn++, nullptr);
        benchmark::DoNotOptimize(host.memory.data());
    }
    state.counters["failed takes"] = failed;
    state.counters["placements unlike the pool's"] = PlacementsUnlikeThePool();
}
BENCHMARK(BM_HostLongestRunChurn);

// The baseline of the compacting churn: the same host free list, except that
// every give compacts its group as the compacting pool must: the used units
// above the freed block slide down by one copy and the owners of the moved
// blocks learn their new addresses. A list that never moves anything does
// not pay for that copying (about 32 KiB a give here); against this one the
// ratio shows what the guest records, handle words and unit bookkeeping add
// to it. The layouts match the pool's: a compacted group's only free run is
// its end, where the next block is taken.
void BM_HostCompactingFreeListChurn(benchmark::State& state) {
    constexpr uint32_t kGroupBytes = 32 * kUnit;
    std::vector<uint8_t> memory(kGroups * kGroupBytes);
    struct Group {
        uint32_t top = 0;           // used units: 0 .. top - 1
        std::array<int, 32> owner;  // the owner of the block starting at a unit, -1 elsewhere
    };
    std::array<Group, kGroups> groups;
    for (Group& g : groups) g.owner.fill(-1);
    std::array<uint8_t*, kOwners> blocks{};
    std::array<uint32_t, kOwners> units{};
    uint32_t turn = 0, failed = 0;
    for (auto _ : state) {
        for (int i = 0; i < kOwners; ++i) {
            if (blocks[i] != nullptr) {
                const size_t at = static_cast<size_t>(blocks[i] - memory.data());
                Group& g = groups[at / kGroupBytes];
                const uint32_t s = static_cast<uint32_t>(at % kGroupBytes / kUnit), n = units[i];
                std::memmove(blocks[i], blocks[i] + n * kUnit, (g.top - s - n) * kUnit);
                for (uint32_t u = s + n; u < g.top; ++u) {
                    const int o = g.owner[u];
                    g.owner[u - n] = o;
                    if (o >= 0) blocks[o] -= n * kUnit;
                }
                for (uint32_t u = g.top - n; u < g.top; ++u) g.owner[u] = -1;
                g.top -= n;
                blocks[i] = nullptr;
            }
            const uint32_t bytes = ChurnSize(turn, i);
            units[i] = (bytes + kUnit - 1) / kUnit;
            bool taken = false;
            for (uint32_t k = 0; k < kGroups; ++k) {
                Group& g = groups[k];
                if (32 - g.top < units[i]) continue;
                blocks[i] = memory.data() + k * kGroupBytes + g.top * kUnit;
                g.owner[g.top] = i;
                g.top += units[i];
                blocks[i][0] = static_cast<uint8_t>(i);
                taken = true;
                break;
            }
            if (!taken) ++failed;
        }
        ++turn;
        benchmark::DoNotOptimize(memory.data());
    }
    state.counters["failed takes"] = failed;
}
BENCHMARK(BM_HostCompactingFreeListChurn);

// The plain churn against a host free list: goal 3x. (The compacting churn
// is held to its goal against the compacting list below, which does the
// same work: against the plain list, which copies nothing, the copying alone
// put it hundreds of times above any goal.)
ZUK_BENCH_RATIO(BM_BlockPoolChurn<0>, BM_HostFreeListChurn, 3.0);
// The floor (for information): the placement rule alone in host code
// against the free list, and the pool against that rule in host code, which
// is what the guest records, handle words and checks add to the rule.
ZUK_BENCH_RATIO(BM_HostLongestRunChurn, BM_HostFreeListChurn, 0.0);
ZUK_BENCH_RATIO(BM_BlockPoolChurn<0>, BM_HostLongestRunChurn, 0.0);
// The compacting churn against a host list that compacts the same way, held
// to the same 3x: this pair measures the pool's own bookkeeping.
ZUK_BENCH_RATIO(BM_BlockPoolChurn<kPoolCompactAfterFree>, BM_HostCompactingFreeListChurn, 3.0);
// Every take of every churn is served, so each side does the whole work.
ZUK_BENCH_COUNT(BM_BlockPoolChurn<0>, "failed takes", 0);
ZUK_BENCH_COUNT(BM_BlockPoolChurn<kPoolCompactAfterFree>, "failed takes", 0);
ZUK_BENCH_COUNT(BM_HostFreeListChurn, "failed takes", 0);
ZUK_BENCH_COUNT(BM_HostLongestRunChurn, "failed takes", 0);
// The floor churn places every block where the pool does.
ZUK_BENCH_COUNT(BM_HostLongestRunChurn, "placements unlike the pool's", 0);
ZUK_BENCH_COUNT(BM_HostCompactingFreeListChurn, "failed takes", 0);

// ---- curve sampling ------------------------------------------------------------------------

constexpr int kSpans = 7;
constexpr int kRows = 7;  // table 7: 8 subdivisions

GuestAddress Controls() {
    static GuestAddress at = [] {
        TheWorld();
        BuildSplineBasisTables();
        const GuestAddress p = kArea + 0x400000;
        for (int i = 0; i < kSpans + 3; ++i)
            for (int c = 0; c < 4; ++c) StoreFloat(p + 16u * i + 4u * c, static_cast<float>(i * (c + 1)));
        return p;
    }();
    return at;
}

void BM_SampleSplineCurve(benchmark::State& state) {
    const GuestAddress points = Controls();
    const GuestAddress out = kArea + 0x500000;
    for (auto _ : state) benchmark::DoNotOptimize(SampleSplineCurve(out, points, kSpans, kRows, 0));
}
BENCHMARK(BM_SampleSplineCurve);

void BM_HostSplineCurve(benchmark::State& state) {
    const GuestAddress points = Controls();
    const GuestAddress table = Load32(kSplineBasisPointers + 4 * kRows);
    std::vector<std::array<float, 4>> p(kSpans + 3), rows(kRows + 2);
    for (size_t i = 0; i < p.size(); ++i)
        for (int c = 0; c < 4; ++c) p[i][c] = LoadFloat(points + 16u * i + 4u * c);
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 4; ++c) rows[r][c] = LoadFloat(table + 16u * r + 4u * c);
    std::vector<std::array<float, 4>> out(kSpans * (kRows + 1) + 2);
    for (auto _ : state) {
        size_t n = 0;
        for (int i = 0; i < kSpans; ++i) {
            const int count = i == kSpans - 1 ? kRows + 2 : kRows + 1;
            for (int r = 0; r < count; ++r) {
                for (int a = 0; a < 3; ++a) {
                    float v = rows[r][2] * p[i + 2][a];
                    v = std::fma(rows[r][3], p[i + 3][a], v);
                    v = std::fma(rows[r][1], p[i + 1][a], v);
                    out[n][a] = std::fma(rows[r][0], p[i][a], v);
                }
                out[n++][3] = 1.0f;
            }
        }
        out[n++] = p[kSpans + 2];
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_HostSplineCurve);

ZUK_BENCH_RATIO(BM_SampleSplineCurve, BM_HostSplineCurve, 2.0);

}  // namespace object_pool_bench
