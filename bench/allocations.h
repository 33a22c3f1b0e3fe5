// Counting what a benchmark's frames allocate, for the goals that say a
// frame allocates nothing (or only so much): the game's allocations, through
// its allocation hook (which still hands out the runtime heap's blocks, so the
// frames run as they would), and the host's operator new. Report the count as
// a counter of the benchmark and hold it to its goal with ZUK_BENCH_COUNT:
//
//   zuk::bench::AllocationCounter allocations;
//   for (auto _ : state) Frame();
//   state.counters["allocations per frame"] = allocations.StopPerIteration(state);
//   ...
//   ZUK_BENCH_COUNT(BM_Frame, "allocations per frame", 0);
#pragma once

#include <cstdint>

#include <benchmark/benchmark.h>

#include "guest/kit.h"

namespace zuk::bench {

// Counts from its construction until it is stopped (at the latest when it
// goes); one at a time. Guest memory must exist (the hook is a word of it);
// the hook word it found is put back when it stops.
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Stops counting; returns the game's and the host's allocations since the start.
    long Stop();
    // Stops counting; the allocations per iteration of the benchmark's loop, as a counter.
    benchmark::Counter StopPerIteration(const benchmark::State& state);

    // After Stop: the two sides on their own. The host's operator new calls;
    // the game's allocations through its hook; and every block the guest
    // heap served, whoever asked (the hook's among them, and the runtime's
    // and the stand-ins' own blocks beside them).
    long host() const { return host_; }
    long game() const { return game_; }
    long guestHeapBlocks() const { return heapBlocks_; }
    // After Stop: a count per iteration of the benchmark's loop, as a counter.
    static benchmark::Counter PerIteration(long count, const benchmark::State& state);

private:
    guest::GuestAddress previousHook_;
    uint64_t heapStart_ = 0;
    bool counting_ = true;
    long count_ = 0, host_ = 0, game_ = 0, heapBlocks_ = 0;
};

}  // namespace zuk::bench
