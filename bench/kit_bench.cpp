// The guest kit's costs against host baselines: big-endian access against
// native access (and against native access that swaps by hand), a call through the indirect-call table and a virtual call
// through a guest virtual table against a direct call, and a call of a
// placeholder address against a call through the indirect-call table.
#include <memory>
#include <vector>

#include "bench/ratio.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace kit_bench {
using namespace guest;

constexpr uint32_t kWords = 4096;
constexpr GuestAddress kData = 0x20000000;
constexpr GuestAddress kObject = 0x20100000;
constexpr GuestAddress kVtable = 0x20100100;
constexpr GuestAddress kRoutine = 0x82100000;
constexpr GuestAddress kVirtualRoutine = 0x82100010;
constexpr GuestAddress kPlaceholderRoutine = 0x9ABCDEF0;  // a routine whose console address is unknown

[[gnu::noinline]] int32_t AddOne(int32_t value) { return value + 1; }
[[gnu::noinline]] int32_t AddOneVirtual(GuestPtr<void> self, int32_t value) { return value + 1; }

// Game routines live at code addresses, which the indirect-call table covers.
void AddOneRoutine(GuestContext& c, uint8_t* base) { Adapt<&AddOne>(c, base); }
void AddOneVirtualRoutine(GuestContext& c, uint8_t* base) { Adapt<&AddOneVirtual>(c, base); }

const FunctionTableEntry kTable[] = {{kRoutine, &AddOneRoutine},
                                     {kVirtualRoutine, &AddOneVirtualRoutine},
                                     {kPlaceholderRoutine, &AddOneRoutine},
                                     {0, nullptr}};

// One guest world for the whole program.
struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    World() {
        zuk::runtime::InstallFunctionTable(kTable);
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        t_currentContext = &context;
        Store32(kVtable, kVirtualRoutine);
        Store32(kObject, kVtable);
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_NativeLoadStore(benchmark::State& state) {
    std::vector<uint32_t> words(kWords, 1);
    for (auto _ : state) {
        for (uint32_t i = 0; i < kWords; ++i) words[i] = words[i] + i;
        benchmark::DoNotOptimize(words.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NativeLoadStore);

void BM_BigEndianLoadStore(benchmark::State& state) {
    GetWorld();
    be<uint32_t>* words = reinterpret_cast<be<uint32_t>*>(HostPtr(kData));
    for (uint32_t i = 0; i < kWords; ++i) words[i] = 1;
    for (auto _ : state) {
        for (uint32_t i = 0; i < kWords; ++i) words[i] = words[i] + i;
        benchmark::DoNotOptimize(words);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BigEndianLoadStore);

// The floor of any byte-swapping access: host memory, the same loop, with
// the two swaps a big-endian word needs written out by hand.
void BM_NativeSwappedLoadStore(benchmark::State& state) {
    std::vector<uint32_t> words(kWords, __builtin_bswap32(1));
    for (auto _ : state) {
        for (uint32_t i = 0; i < kWords; ++i) words[i] = __builtin_bswap32(__builtin_bswap32(words[i]) + i);
        benchmark::DoNotOptimize(words.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NativeSwappedLoadStore);

void BM_DirectCall(benchmark::State& state) {
    int32_t value = 0;
    for (auto _ : state) {
        value = AddOne(value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_DirectCall);

// Calls `target` as translated code does, the result feeding nothing.
void CallAddressLoop(benchmark::State& state, GuestAddress target) {
    World& w = GetWorld();
    w.context.r3 = 0;
    for (auto _ : state) {
        CallIndirect(w.context, g_memoryBase, target);
        benchmark::DoNotOptimize(w.context.r3);
    }
}

void BM_IndirectTableCall(benchmark::State& state) { CallAddressLoop(state, kRoutine); }
BENCHMARK(BM_IndirectTableCall);

void BM_PlaceholderCall(benchmark::State& state) { CallAddressLoop(state, kPlaceholderRoutine); }
BENCHMARK(BM_PlaceholderCall);

void BM_DirectMethodCall(benchmark::State& state) {
    int32_t value = 0;
    for (auto _ : state) {
        value = AddOneVirtual(GuestPtr<void>(kObject), value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_DirectMethodCall);

void BM_GuestVirtualCall(benchmark::State& state) {
    GetWorld();
    int32_t value = 0;
    for (auto _ : state) {
        value = CallVirtual<int32_t>(kObject, 0, value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_GuestVirtualCall);

ZUK_BENCH_RATIO(BM_BigEndianLoadStore, BM_NativeLoadStore, 1.2);
// For information (no goal): what the guest view adds to the swaps
// themselves, and the floor the swaps alone set against plain words.
ZUK_BENCH_RATIO(BM_BigEndianLoadStore, BM_NativeSwappedLoadStore, 0.0);
ZUK_BENCH_RATIO(BM_NativeSwappedLoadStore, BM_NativeLoadStore, 0.0);
ZUK_BENCH_RATIO(BM_IndirectTableCall, BM_DirectCall, 3.0);
ZUK_BENCH_RATIO(BM_GuestVirtualCall, BM_DirectMethodCall, 3.0);
ZUK_BENCH_RATIO(BM_PlaceholderCall, BM_IndirectTableCall, 1.2);

}  // namespace kit_bench
