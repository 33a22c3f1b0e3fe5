#include "bench/allocations.h"

#include <atomic>

#include "game/platform/memory.h"
#include "standins/crt/heap.h"
#include "tests/support/host_allocations.h"
#include "tests/support/host_allocations.inc"

namespace zuk::bench {
namespace {

std::atomic<long> g_guestAllocations{0};

}  // namespace

// Installed as the game's allocation hook while a counter lives: counts, then
// allocates as the game does without a hook.
guest::GuestAddress CountingAllocationHook(uint32_t size, uint32_t alignment) {
    g_guestAllocations.fetch_add(1, std::memory_order_relaxed);
    return crt::AlignedMalloc(size, alignment);
}
GUEST_ROUTINE(CountingAllocationHook);

AllocationCounter::AllocationCounter() : previousHook_(guest::Load32(game::platform::kAllocationHook)) {
    g_guestAllocations = 0;
    guest::Store32(game::platform::kAllocationHook, GUEST_ADDRESS_OF(CountingAllocationHook));
    heapStart_ = crt::HeapAllocationCount();
    guest::testing::StartCountingHostAllocations();
}

AllocationCounter::~AllocationCounter() { Stop(); }

long AllocationCounter::Stop() {
    if (counting_) {
        counting_ = false;
        host_ = guest::testing::StopCountingHostAllocations();
        heapBlocks_ = static_cast<long>(crt::HeapAllocationCount() - heapStart_);
        guest::Store32(game::platform::kAllocationHook, previousHook_);
        game_ = g_guestAllocations.load();
        count_ = game_ + host_;
    }
    return count_;
}

benchmark::Counter AllocationCounter::PerIteration(long count, const benchmark::State& state) {
    const double iterations = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1.0;
    return benchmark::Counter(static_cast<double>(count) / iterations);
}

benchmark::Counter AllocationCounter::StopPerIteration(const benchmark::State& state) {
    return PerIteration(Stop(), state);
}

}  // namespace zuk::bench
