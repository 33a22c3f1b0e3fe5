// A records screen's 25-line table: for every line the win-rate ranking's
// entry and the usage ranking's entry, each computed whole (25 values, 600
// comparisons) as the screen asks once a line; against host code doing the
// same comparisons on native counters. The availability and unlock answers
// come at once on both sides (the host side calls functions of its own), so
// the pair measures the rankings' own work. Goal: at most 2 times the
// baseline; with its share of a 16.7 ms frame and its allocations (none).
#include <cstdint>
#include <cstring>

#include "bench/allocations.h"
#include "bench/ratio.h"
#include "game/fight/tasks/character_setup.h"
#include "game/flow/match/character_tables.h"
#include "game/flow/match/play_rankings.h"
#include "game/flow/play_record.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace records_table_bench {
using namespace guest;
using namespace game::flow;

constexpr int kLines = 25;
constexpr float kScale = 100.0f;
constexpr float kUnavailable = -1.0f;

void AnswerOne(GuestContext& context, uint8_t*) { context.r3 = 1; }
void AnswerTwo(GuestContext& context, uint8_t*) { context.r3 = 2; }

// Counters with a spread of rates and shares (and some ties).
uint32_t Wins(int k) { return static_cast<uint32_t>((k * 7) % 11); }
uint32_t Losses(int k) { return static_cast<uint32_t>((k * 5) % 7); }
uint32_t Draws(int k) { return static_cast<uint32_t>(k % 3); }
uint32_t Chosen(int k) { return static_cast<uint32_t>((k * 13) % 17 + 1); }

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    GuestAddress out = 0x40000000;
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        t_currentContext = &context;
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::fight::IsVariantAvailable), &AnswerOne);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::progress::GetCharacterUnlockStatus), &AnswerTwo);
        for (uint32_t k = 0; k < kLines; ++k) {
            Store16(kCharacterCodeTableAddress + 2 * k, static_cast<uint16_t>(k + 1));
            Store8(kCharacterOrderTableAddress + k, static_cast<uint8_t>((k * 11) % 25));
        }
        StoreFloat(kUnavailableRankValueAddress, kUnavailable);
        StoreFloat(kRankPercentScaleAddress, kScale);
        GuestPtr<PlayRecord> r = GetPlayRecord();
        for (int k = 0; k < kLines; ++k) {
            CharacterPlayCounts& c = r.Get()->characters[k];
            c.chosen = Chosen(k);
            c.wins[0] = Wins(k);
            c.losses[0] = Losses(k);
            c.draws[0] = Draws(k);
        }
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_RecordsTable(benchmark::State& state) {
    World& world = GetWorld();
    GuestPtr<RankEntryRecord> out(world.out);
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int line = 0; line < kLines; ++line) {
            GetWinRateRankEntry(GetPlayRecord(), out, 0, line);
            sum += out->character;
            GetUsageRankEntry(GetPlayRecord(), out, line);
            sum += out->character;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["allocations per table"] = allocations.StopPerIteration(state);
}
BENCHMARK(BM_RecordsTable);

// ---- the host-native baseline ----

[[gnu::noinline]] bool HostAvailable(int code) {
    benchmark::DoNotOptimize(code);
    return true;
}
[[gnu::noinline]] int HostStatus(int code) {
    benchmark::DoNotOptimize(code);
    return 2;
}

struct HostRecord {
    uint32_t chosen[kLines], wins[kLines], losses[kLines], draws[kLines];
    uint8_t order[kLines];
    int16_t code[kLines];
};

int HostWinRate(const HostRecord& r, int rank) {
    float rate[kLines];
    for (int k = 0; k < kLines; ++k) {
        rate[k] = 0.0f;
        if (!HostAvailable(r.code[k])) rate[k] = kUnavailable;
        else if (const uint32_t t = r.wins[k] + r.losses[k] + r.draws[k]; t != 0)
            rate[k] = static_cast<float>(r.wins[k]) / static_cast<float>(t);
    }
    int sel = kLines;
    for (int k = 0; k < kLines && sel == kLines; ++k) {
        int n = 0;
        for (int j = 0; j < kLines; ++j) {
            if (j == k) continue;
            bool before;
            if (rate[j] != rate[k]) before = rate[j] > rate[k];
            else if (r.wins[j] != r.wins[k]) before = r.wins[j] > r.wins[k];
            else if (r.losses[j] != r.losses[k]) before = r.losses[j] < r.losses[k];
            else if (r.draws[j] != r.draws[k]) before = r.draws[j] < r.draws[k];
            else before = r.order[j] < r.order[k];
            n += before;
        }
        if (n == rank) sel = k;
    }
    return sel;
}

int HostUsage(const HostRecord& r, int rank) {
    uint32_t total = 0;
    for (int k = 0; k < kLines; ++k) total += r.chosen[k];
    float share[kLines];
    bool unlocked[kLines];
    for (int k = 0; k < kLines; ++k) {
        unlocked[k] = HostStatus(r.code[k]) >= 2;
        share[k] = total == 0                 ? 0.0f
                   : HostAvailable(r.code[k]) ? (static_cast<float>(r.chosen[k]) * kScale) / static_cast<float>(total)
                                              : kUnavailable;
    }
    int8_t ranks[kLines];
    int8_t highest = 0;
    for (int k = 0; k < kLines; ++k) {
        if (r.code[k] == 19) {
            ranks[k] = 24;
            continue;
        }
        if (!unlocked[k]) {
            ranks[k] = -1;
            continue;
        }
        int8_t n = 0;
        for (int j = 0; j < kLines; ++j)
            if (j != k && unlocked[j] && (share[j] > share[k] || (share[j] == share[k] && r.order[j] < r.order[k])))
                ++n;
        ranks[k] = n;
        if (n > highest) highest = n;
    }
    for (int k = 0; k < kLines; ++k)
        if (ranks[k] == -1) ranks[k] = ++highest;
    for (int k = 0; k < kLines; ++k)
        if (ranks[k] == rank) return k;
    return kLines;
}

void BM_NativeRecordsTable(benchmark::State& state) {
    HostRecord r{};
    for (int k = 0; k < kLines; ++k) {
        r.chosen[k] = Chosen(k);
        r.wins[k] = Wins(k);
        r.losses[k] = Losses(k);
        r.draws[k] = Draws(k);
        r.order[k] = static_cast<uint8_t>((k * 11) % 25);
        r.code[k] = static_cast<int16_t>(k + 1);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(r);
        uint32_t sum = 0;
        for (int line = 0; line < kLines; ++line) sum += HostWinRate(r, line) + HostUsage(r, line);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_NativeRecordsTable);

ZUK_BENCH_RATIO(BM_RecordsTable, BM_NativeRecordsTable, 2.0);
ZUK_BENCH_FRAME_SHARE(BM_RecordsTable, 0);
ZUK_BENCH_COUNT(BM_RecordsTable, "allocations per table", 0);

}  // namespace records_table_bench
