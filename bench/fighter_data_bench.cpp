// Converting a fighter's motion-bank block of 2,000 entries to big-endian,
// field by field through the byte-swap routines, against a plain host byte
// reversal of the same fields (goal: within 3x).
#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "game/fight/tasks/fighter_data_swap.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace fighter_data_bench {
using namespace guest;

constexpr uint32_t kEntryCount = 2000;
constexpr uint32_t kActionCount = 200;
constexpr uint32_t kActionEntryCount = 400;
constexpr uint32_t kEntries = 720;
constexpr uint32_t kActions = kEntries + 96 * kEntryCount;
constexpr uint32_t kActionEntries = kActions + 96 * kActionCount;
constexpr uint32_t kSize = kActionEntries + 2 * kActionEntryCount;
constexpr GuestAddress kBlock = 0x20000000;

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    std::vector<uint8_t> file;
    World() : file(kSize) {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        t_currentContext = &context;
        for (uint32_t i = 0; i < kSize; ++i) file[i] = static_cast<uint8_t>(i * 7);
        auto put16 = [&](uint32_t at, uint16_t v) { std::memcpy(&file[at], &v, 2); };  // little-endian host
        auto put32 = [&](uint32_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
        put16(0, 0);
        put16(2, kEntryCount);
        put32(48, kEntries);
        put32(56, kActions);
        put32(60, kActionEntries);
        put32(700, kActionCount);
        put32(704, kActionEntryCount);
    }
    void Reload() { std::memcpy(HostPtr(kBlock), file.data(), kSize); }
};

World& GetWorld() {
    static World world;
    return world;
}

template <class T>
inline void Reverse(uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    if constexpr (sizeof(T) == 2) v = __builtin_bswap16(v);
    else if constexpr (sizeof(T) == 4) v = __builtin_bswap32(v);
    else v = __builtin_bswap64(v);
    std::memcpy(p, &v, sizeof(T));
}

// The same fields, reversed in place by plain host code.
void ReverseOnHost(uint8_t* b) {
    Reverse<uint16_t>(b);
    Reverse<uint16_t>(b + 2);
    Reverse<uint32_t>(b + 36);
    for (uint32_t k = 0; k < 4; ++k) {
        uint8_t* bank = b + 164 * k;
        for (uint32_t o = 40; o < 48; o += 2) Reverse<uint16_t>(bank + o);
        for (uint32_t o = 48; o < 76; o += 4) Reverse<uint32_t>(bank + o);
        for (uint32_t o = 76; o < 204; o += 2) Reverse<uint16_t>(bank + o);
    }
    for (uint32_t o = 696; o < 716; o += 4) Reverse<uint32_t>(b + o);
    for (uint32_t i = 0; i < kEntryCount; ++i) {
        uint8_t* e = b + kEntries + 96 * i;
        for (uint32_t t : {0u, 16u}) {
            Reverse<uint16_t>(e + t);
            Reverse<uint16_t>(e + t + 2);
            Reverse<uint16_t>(e + t + 4);
            Reverse<uint32_t>(e + t + 8);
            Reverse<uint32_t>(e + t + 12);
        }
        Reverse<uint64_t>(e + 32);
        Reverse<uint64_t>(e + 40);
        for (uint32_t o : {48u, 52u, 56u, 80u, 84u}) Reverse<uint32_t>(e + o);
        Reverse<uint16_t>(e + 88);
        Reverse<uint16_t>(e + 90);
    }
    for (uint32_t i = 0; i < kActionCount; ++i) {
        uint8_t* a = b + kActions + 96 * i;
        Reverse<uint64_t>(a);
        for (uint32_t o = 8; o < 92; o += 2) Reverse<uint16_t>(a + o);
    }
    for (uint32_t i = 0; i < kActionEntryCount; ++i) Reverse<uint16_t>(b + kActionEntries + 2 * i);
}

void BM_HostByteReversal(benchmark::State& state) {
    World& world = GetWorld();
    for (auto _ : state) {
        state.PauseTiming();
        world.Reload();
        state.ResumeTiming();
        ReverseOnHost(HostPtr(kBlock));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HostByteReversal);

void BM_ConvertMotionBankBlock(benchmark::State& state) {
    World& world = GetWorld();
    for (auto _ : state) {
        state.PauseTiming();
        world.Reload();
        state.ResumeTiming();
        benchmark::DoNotOptimize(game::fight::ConvertMotionBankBlock(kBlock, static_cast<int32_t>(kSize), 0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConvertMotionBankBlock);

ZUK_BENCH_RATIO(BM_ConvertMotionBankBlock, BM_HostByteReversal, 3.0);

}  // namespace fighter_data_bench
