// The least a task runner does for a run over a manager's list: the walk
// with the task runner's bookkeeping written straight-line, without the
// state, command and gate branches. A run stamps its start and end with the
// timer; each visit copies in the flags the parent hands down, publishes the
// running-task record (the level's count, the level, the node, its
// neighbours and its work area), the walk's anchor and the in-view byte,
// calls the task's update routine by address, looks up the hook of the
// task's kind with the in-hook byte cleared, and steps the counter. Every
// visit of a running task without a command writes these records, as the
// game's routines read them, so no runner that keeps the game's records does
// less. For steady lists only: every task running, none ending, no hooks. The
// walk's anchor is left as it was found, as the runner leaves it.
#pragma once

#include <cstdint>

#include <benchmark/benchmark.h>

#include "game/framework/task.h"
#include "game/render/frame/timing_markers.h"
#include "guest/kit.h"

namespace zuk::bench {

// One run of the floor over `manager`'s list in the view whose mask is
// `viewMask` (bit v-1 for view v).
inline void RunTaskListFloor(guest::GuestPtr<game::framework::TaskManager> manager, uint32_t viewMask) {
    using namespace game::framework;
    using guest::be;
    using guest::ByteSwap;
    using guest::GuestPtr;
    SchedulerContext& context = *Scheduler();
    TaskManager& record = *manager;
    const be<uint32_t>* hooks = reinterpret_cast<const be<uint32_t>*>(guest::HostPtr(kTaskHookTableAddress));
    const uint16_t viewBits = ByteSwap(static_cast<uint16_t>(viewMask));
    const uint16_t inherited = ByteSwap(kTaskInheritedBits);
    const guest::GuestAddress outerAnchor = g_taskWalkAnchor;
    record.runStartStamp = static_cast<uint32_t>(game::render::GetTimerTicks());
    for (GuestPtr<TaskNode> node = record.firstActive; node; node = node->next) {
        TaskNode& task = *node;
        const uint16_t parentFlags = task.parent ? task.parent->flags.raw : uint16_t{0};
        task.flags.raw = static_cast<uint16_t>((task.flags.raw & ~inherited) | (parentFlags & inherited));
        const int8_t level = task.level;
        if (level >= 0 && level < kTaskLevelCount) record.levels[level].count = 0;
        context.currentLevel = static_cast<uint8_t>(level);
        context.current = node;
        context.currentPrev = task.prev;
        context.currentNext = task.next;
        context.currentWork = node.Address() + kTaskWorkOffset;
        g_taskWalkAnchor = task.prev.Address();
        context.inView = (task.runMask.raw & viewBits) != 0 ? 1 : 0;
        if (const guest::GuestAddress update = TaskSlotRoutine(task, 1)) guest::CallGuest<void>(update, node);
        benchmark::DoNotOptimize(hooks[task.flags & kTaskKindMask].get());
        context.inHook = 0;
        const int16_t counter = task.counter;
        if (counter != 0) task.counter = static_cast<int16_t>(counter - 1);
    }
    g_taskWalkAnchor = outerAnchor;
    record.runEndStamp = static_cast<uint32_t>(game::render::GetTimerTicks());
}

}  // namespace zuk::bench
