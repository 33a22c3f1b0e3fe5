// The task runner's cost per task: RunTaskList over 1024 live tasks whose
// routines do nothing, against a walk of a host linked list of the same
// length that calls a do-nothing routine per node, and against a bare walk of
// the same guest nodes that only calls each update routine by address (what
// the runner adds to the guest call itself).
#include <memory>
#include <vector>

#include "bench/ratio.h"
#include "bench/task_floor.h"
#include "game/framework/task_runner.h"
#include "game/render/view_records.h"
#include "game/framework/task.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace task_bench {
using namespace guest;
using namespace game::framework;

constexpr uint32_t kTasks = 1024;
constexpr GuestAddress kBlock = 0x20000000;
constexpr GuestAddress kDescriptor = 0x20100000;
constexpr GuestAddress kView = 0x20100100;

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    GuestPtr<TaskManager> manager;
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        t_currentContext = &context;
        manager = InitTaskManager(kBlock, 0, kTasks + 1);
        Scheduler()->manager = manager;
        GuestPtr<TaskDescriptor> descriptor(kDescriptor);
        descriptor->start = GUEST_ADDRESS_OF(TaskEmptyRoutine0);
        descriptor->update = GUEST_ADDRESS_OF(TaskEmptyRoutine1);
        descriptor->end = GUEST_ADDRESS_OF(TaskEmptyRoutine2);
        descriptor->hook = GUEST_ADDRESS_OF(TaskEmptyRoutine3);
        Store32(game::render::kCurrentViewAddress, kView);
        Store32(kView + game::render::kViewNumberOffset, 1);
        for (uint32_t i = 0; i < kTasks; ++i) {
            GuestPtr<TaskNode> node = SpawnTask(nullptr, 0, static_cast<int32_t>(i % 64), 0, 0, 0, 0);
            node->descriptor = descriptor;
        }
        RunTaskList(manager);  // every task started: the runs below are updates
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_RunTaskList(benchmark::State& state) {
    World& world = GetWorld();
    for (auto _ : state) {
        RunTaskList(world.manager);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTasks);
}
BENCHMARK(BM_RunTaskList);

// The least any runner does per task: the same walk over the same guest
// nodes, calling each task's update slot by address with the kit's call and
// stepping its counter. RunTaskList against this is what the runner itself
// adds (its states, commands, gating, hooks and the running-task record).
void BM_GuestDispatchWalk(benchmark::State& state) {
    World& world = GetWorld();
    for (auto _ : state) {
        for (GuestPtr<TaskNode> node = world.manager->firstActive; node; node = node->next) {
            CallGuest<void>(node->descriptor->update, node);
            int16_t counter = node->counter;
            if (counter != 0) node->counter = static_cast<int16_t>(counter - 1);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTasks);
}
BENCHMARK(BM_GuestDispatchWalk);

// The least the runner itself adds per task to the bare walk
// (bench/task_floor.h): its bookkeeping written straight-line, with no state,
// command or gate branches. Against the bare walk this is what the records
// every visit must write cost alone, whatever order the runner tests its
// cases in.
void BM_GuestRunnerFloor(benchmark::State& state) {
    World& world = GetWorld();
    for (auto _ : state) {
        zuk::bench::RunTaskListFloor(world.manager, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTasks);
}
BENCHMARK(BM_GuestRunnerFloor);

struct HostNode {
    HostNode* next;
    void (*update)(HostNode*);
    int16_t counter;
};

[[gnu::noinline]] void HostNoOp(HostNode* node) { benchmark::DoNotOptimize(node); }

void BM_HostListWalk(benchmark::State& state) {
    std::vector<std::unique_ptr<HostNode>> nodes;
    for (uint32_t i = 0; i < kTasks; ++i) nodes.push_back(std::make_unique<HostNode>(HostNode{nullptr, &HostNoOp, 0}));
    for (uint32_t i = 0; i + 1 < kTasks; ++i) nodes[i]->next = nodes[i + 1].get();
    HostNode* first = nodes[0].get();
    for (auto _ : state) {
        for (HostNode* n = first; n; n = n->next) {
            n->update(n);
            if (n->counter != 0) n->counter = static_cast<int16_t>(n->counter - 1);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTasks);
}
BENCHMARK(BM_HostListWalk);

}  // namespace task_bench

// The runner against the host list walk: goal 2x.
ZUK_BENCH_RATIO(BM_RunTaskList, BM_HostListWalk, 2.0);
// What the runner adds to the guest calls themselves: goal 1.5x.
ZUK_BENCH_RATIO(BM_RunTaskList, BM_GuestDispatchWalk, 1.5);
// For information (no goal): the floor the guest calls alone set, the bare
// dispatch walk against the host list walk.
ZUK_BENCH_RATIO(BM_GuestDispatchWalk, BM_HostListWalk, 0.0);
// For information (no goal): the runner's bookkeeping at its least against
// the bare walk, the floor of the 1.5x goal.
ZUK_BENCH_RATIO(BM_GuestRunnerFloor, BM_GuestDispatchWalk, 0.0);
