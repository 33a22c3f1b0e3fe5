// The game's operator new/delete over the guest heap against the host's
// malloc/free: pairs of one allocation and its release, in a mix of sizes.
#include <cstdlib>

#include "bench/ratio.h"
#include "game/platform/memory.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace alloc_bench {
using namespace guest;

constexpr uint32_t kSizes[] = {16, 48, 100, 256, 24, 640, 2000, 32};
constexpr uint32_t kLive = 64;  // blocks kept alive so frees are not all of the newest block

struct World {
    zuk::GuestMemory memory;
    World() { zuk::runtime::InstallFunctionTable(kGuestFunctionTable); }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_HostMallocFree(benchmark::State& state) {
    void* live[kLive] = {};
    uint32_t i = 0;
    for (auto _ : state) {
        uint32_t slot = i % kLive;
        std::free(live[slot]);
        live[slot] = std::malloc(kSizes[i % 8]);
        benchmark::DoNotOptimize(live[slot]);
        ++i;
    }
    for (void* p : live) std::free(p);
}
BENCHMARK(BM_HostMallocFree);

void BM_OperatorNewDelete(benchmark::State& state) {
    GetWorld();
    GuestAddress live[kLive] = {};
    uint32_t i = 0;
    for (auto _ : state) {
        uint32_t slot = i % kLive;
        game::platform::OperatorDelete(live[slot]);
        live[slot] = game::platform::OperatorNew(kSizes[i % 8]);
        benchmark::DoNotOptimize(live[slot]);
        ++i;
    }
    for (GuestAddress p : live) game::platform::OperatorDelete(p);
}
BENCHMARK(BM_OperatorNewDelete);

// For information: the pairs' issue asks for the ratio and sets no goal.
ZUK_BENCH_RATIO(BM_OperatorNewDelete, BM_HostMallocFree, 0.0);

}  // namespace alloc_bench
