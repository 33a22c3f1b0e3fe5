// The guest kit's costs against host baselines: big-endian access against
// native access (and against native access that swaps by hand), a call through the indirect-call table and a virtual call
// through a guest virtual table against a direct call, a call of a
// placeholder address against a call through the indirect-call table, and the
// look-up of a routine's registered address against reading it from a word.
#include <memory>
#include <vector>

#include "bench/ratio.h"
#include "game/framework/task.h"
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

// A placeholder call at its least: the placeholder table's entry read and
// called with no test at all. Beside the table call it pays the one further
// load a host array asks (the table's own address), so it sets the floor the
// placeholder call cannot go below.
void BM_PlaceholderCallFloor(benchmark::State& state) {
    World& w = GetWorld();
    w.context.r3 = 0;
    constexpr uint32_t word = (kPlaceholderRoutine - kPlaceholderBase) >> 2;
    if (g_placeholderRoutines == nullptr || g_placeholderRoutines[word] == nullptr) {
        state.SkipWithError("no placeholder table entry");
        return;
    }
    for (auto _ : state) {
        g_placeholderRoutines[word](w.context, g_memoryBase);
        benchmark::DoNotOptimize(w.context.r3);
    }
}
BENCHMARK(BM_PlaceholderCallFloor);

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

// Four routines' registered addresses (two at console addresses, two at
// placeholders) as game code asks for them once the program has started;
// the baseline reads the same four from plain words. A look-up is one load
// and a test that always goes the same way (the search is left for a use
// before the start-up look-up ran), so the goal is 3x a bare load in a loop
// that does nothing else: the search it replaces costs about forty.
namespace task = game::framework;
GuestAddress g_addressWords[4] = {};

void BM_RegisteredAddressLookUp(benchmark::State& state) {
    for (auto _ : state) {
        GuestAddress a = GUEST_ADDRESS_OF(task::SpawnTask), b = GUEST_ADDRESS_OF(task::StartTaskNow);
        GuestAddress c = GUEST_ADDRESS_OF(task::TaskEmptyRoutine0), d = GUEST_ADDRESS_OF(task::InitTaskManager);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(c);
        benchmark::DoNotOptimize(d);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RegisteredAddressLookUp);

void BM_AddressWordLoad(benchmark::State& state) {
    g_addressWords[0] = GUEST_ADDRESS_OF(task::SpawnTask);
    g_addressWords[1] = GUEST_ADDRESS_OF(task::StartTaskNow);
    g_addressWords[2] = GUEST_ADDRESS_OF(task::TaskEmptyRoutine0);
    g_addressWords[3] = GUEST_ADDRESS_OF(task::InitTaskManager);
    for (auto _ : state) {
        GuestAddress a = g_addressWords[0], b = g_addressWords[1], c = g_addressWords[2], d = g_addressWords[3];
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(c);
        benchmark::DoNotOptimize(d);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AddressWordLoad);

// The search of the registrations that finds each address, as every use
// made it before the look-up kept its answer.
void BM_RegistrationSearch(benchmark::State& state) {
    const void* const targets[4] = {
        reinterpret_cast<const void*>(&task::SpawnTask), reinterpret_cast<const void*>(&task::StartTaskNow),
        reinterpret_cast<const void*>(&task::TaskEmptyRoutine0), reinterpret_cast<const void*>(&task::InitTaskManager)};
    for (auto _ : state) {
        for (const void* target : targets) {
            GuestAddress a = AddressOfTarget(target);
            benchmark::DoNotOptimize(a);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RegistrationSearch);

ZUK_BENCH_RATIO(BM_BigEndianLoadStore, BM_NativeLoadStore, 1.2);
// For information (no goal): what the guest view adds to the swaps
// themselves, and the floor the swaps alone set against plain words.
ZUK_BENCH_RATIO(BM_BigEndianLoadStore, BM_NativeSwappedLoadStore, 0.0);
ZUK_BENCH_RATIO(BM_NativeSwappedLoadStore, BM_NativeLoadStore, 0.0);
ZUK_BENCH_RATIO(BM_IndirectTableCall, BM_DirectCall, 3.0);
ZUK_BENCH_RATIO(BM_GuestVirtualCall, BM_DirectMethodCall, 3.0);
ZUK_BENCH_RATIO(BM_PlaceholderCall, BM_IndirectTableCall, 1.2);
// For information (no goal): the placeholder call at its least against the
// same baseline (the summary's floor of the pair).
ZUK_BENCH_RATIO(BM_PlaceholderCallFloor, BM_IndirectTableCall, 0.0);
ZUK_BENCH_RATIO(BM_RegisteredAddressLookUp, BM_AddressWordLoad, 3.0);
// For information (no goal): the search each use would cost without the kept answer.
ZUK_BENCH_RATIO(BM_RegistrationSearch, BM_AddressWordLoad, 0.0);

}  // namespace kit_bench
