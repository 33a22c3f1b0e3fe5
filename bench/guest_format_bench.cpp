// The bounded guest formatter against the host's snprintf on the same
// formats and arguments, writing into a host buffer (goal: within 3x).
#include <cstdio>
#include <cstring>

#include "bench/ratio.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"
#include "standins/crt/format.h"

namespace guest_format_bench {

constexpr guest::GuestAddress kBuffer = 0x20000000;
constexpr guest::GuestAddress kName = 0x20001000;
constexpr uint32_t kSize = 256;

zuk::GuestMemory& Memory() {
    static zuk::GuestMemory memory;
    static bool placed = [] {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        const char name[] = "stage_07";
        std::memcpy(guest::HostPtr(kName), name, sizeof name);
        return true;
    }();
    (void)placed;
    return memory;
}

void BM_HostSnprintfMixed(benchmark::State& state) {
    char buffer[kSize];
    int round = 0;
    for (auto _ : state) {
        int n = std::snprintf(buffer, sizeof buffer, "%s/%03d: %-8x %5.2f %c", "stage_07", round, 0xBEEF + round,
                              1.25 * round, 'A' + (round & 7));
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buffer);
        ++round;
    }
}
BENCHMARK(BM_HostSnprintfMixed);

void BM_GuestSprintfMixed(benchmark::State& state) {
    Memory();
    int round = 0;
    for (auto _ : state) {
        uint32_t n = crt::sprintf(kBuffer, kSize, "%s/%03d: %-8x %5.2f %c", kName, round, 0xBEEF + round, 1.25 * round,
                                  'A' + (round & 7));
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
        ++round;
    }
}
BENCHMARK(BM_GuestSprintfMixed);
ZUK_BENCH_RATIO(BM_GuestSprintfMixed, BM_HostSnprintfMixed, 3.0);

void BM_HostSnprintfIntegers(benchmark::State& state) {
    char buffer[kSize];
    int round = 0;
    for (auto _ : state) {
        int n = std::snprintf(buffer, sizeof buffer, "id %d of %u, mask %08X", round, round * 7u, round * 0x1010u);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buffer);
        ++round;
    }
}
BENCHMARK(BM_HostSnprintfIntegers);

void BM_GuestSprintfIntegers(benchmark::State& state) {
    Memory();
    int round = 0;
    for (auto _ : state) {
        uint32_t n = crt::sprintf(kBuffer, kSize, "id %d of %u, mask %08X", round, round * 7u, round * 0x1010u);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
        ++round;
    }
}
BENCHMARK(BM_GuestSprintfIntegers);
ZUK_BENCH_RATIO(BM_GuestSprintfIntegers, BM_HostSnprintfIntegers, 3.0);

}  // namespace guest_format_bench
