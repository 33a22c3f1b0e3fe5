// The task runner: one walk over a manager's list per view pass.
#include <cstring>

#include "game/framework/task.h"
#include "game/render/view_records.h"
#include "game/render/depth_params.h"
#include "game/render/timing_markers.h"
#include "game/input/pad_state.h"

namespace game::framework {

namespace {

// Bit v-1 for view v; 0 for a view number of 0 or of 32 and above.
uint32_t CurrentViewMask() {
    GuestAddress view = Load32(render::kCurrentViewAddress);
    // Without a view record there is no view (the console read one at address 0).
    if (view == 0) return 0;
    uint32_t number = Load32(view + render::kViewNumberOffset);
    if (number == 0 || number >= 32) return 0;
    return (1u << number) >> 1;
}

// One walk's fixed parts (the view mask and the hook table) and the
// routine and hook phases of a visit.
class TaskWalk {
public:
    explicit TaskWalk(uint32_t viewMask) : viewMask_(viewMask) {}

    // Whether the node's routines may be called in this pass: a view-bound
    // task only in views its run mask covers. A node freed by one of its own
    // routines calls nothing more.
    bool MayRun(const TaskNode& node) const {
        uint16_t flags = node.flags;
        // The console went on calling through a node its own routine had freed.
        if (flags == kTaskFreeFlags) return false;
        return (node.runMask & viewMask_) != 0 || !(flags & kTaskViewBound);
    }

    void CallIfMayRun(GuestPtr<TaskNode> node, uint32_t slot) {
        if (MayRun(*node)) CallTaskSlot(node, slot);
    }

    // The routine phase for `state`. A start routine that moves its own task
    // away from the new state gets one more dispatch on the state it chose,
    // within this visit; it cannot make the runner repeat the start step
    // without end.
    void DispatchState(GuestPtr<TaskNode> node, uint8_t state, bool mayRedispatch) {
        TaskNode& task = *node;
        switch (state) {
            case kTaskStateEnding:
            case kTaskStateEnded:
                CallIfMayRun(node, 2);
                break;
            case kTaskStateNew: {
                // The start routine runs on the first visit in which the task
                // may run; until then the task stays new. The console moved
                // such a task to state 3 without its start routine.
                if (!MayRun(task)) break;
                task.started = 1;
                CallTaskSlot(node, 0);
                uint8_t now = task.state;
                if (now == kTaskStateNew) {
                    task.state = kTaskStateRunning;
                    if (task.command != kTaskCommandEnd) CallIfMayRun(node, 1);
                } else if (mayRedispatch && !IsFreeTask(node)) {
                    // Once only: the console dispatched the start step again while the routine kept changing the state.
                    DispatchState(node, now, false);
                }
                break;
            }
            case kTaskStateRunning:
            case kTaskStateUpdate:
                CallIfMayRun(node, 1);
                break;
            case kTaskStateRestart:
                CallIfMayRun(node, 0);
                break;
            case kTaskStateUpdateEnd:
                CallIfMayRun(node, 1);
                CallIfMayRun(node, 2);
                break;
            case kTaskStateUpdateStart:
                CallIfMayRun(node, 1);
                CallIfMayRun(node, 0);
                break;
            case kTaskStateStartUpdate:
                CallIfMayRun(node, 0);
                CallIfMayRun(node, 1);
                break;
            case kTaskStateFinish:
                task.command = kTaskCommandEnd;
                task.counter = 0;
                break;
            default:  // free, suspended, idle, unknown
                break;
        }
    }

    // The hook phase: the task's own hook (slot 3) when it has them enabled,
    // then the hook of its kind, with `inHook` set while they run. Returns
    // whether the node still holds the task visited.
    bool CallHooks(GuestPtr<TaskNode> node, uint32_t serial, SchedulerContext& context) {
        TaskNode& task = *node;
        GuestAddress hookSlot = task.hookEnabled ? TaskSlotRoutine(task, 3) : 0;
        GuestAddress kindHook = KindHook(task);
        if (hookSlot == 0 && kindHook == 0) {
            context.inHook = 0;  // what the phase leaves when it calls nothing
            return true;
        }
        context.inHook = 1;
        if (hookSlot != 0) {
            CallGuest<void>(hookSlot, node);
            // The hook may have ended the task or changed its kind.
            kindHook = IsFreeTask(node) || task.serial != serial ? 0 : KindHook(task);
        }
        if (kindHook != 0) CallGuest<void>(kindHook, node);
        context.inHook = 0;
        return !IsFreeTask(node) && task.serial == serial;
    }

private:
    GuestAddress KindHook(const TaskNode& task) const { return hookTable_[task.flags & kTaskKindMask]; }

    uint32_t viewMask_;
    const be<uint32_t>* hookTable_ = reinterpret_cast<const be<uint32_t>*>(HostPtr(kTaskHookTableAddress));
};

// A positive counter steps down by one, a negative one up by one.
int16_t SteppedCounter(int16_t counter) {
    return counter > 0 ? static_cast<int16_t>(counter - 1) : counter < 0 ? static_cast<int16_t>(counter + 1) : counter;
}

// Starts fetching the head of a node record (its fields up to the work area
// span at most two cache lines) while the current node is visited.
void PrefetchTask(GuestPtr<TaskNode> node) {
    const uint8_t* head = reinterpret_cast<const uint8_t*>(node.Get());
    __builtin_prefetch(head);
    __builtin_prefetch(head + kTaskWorkOffset - 1);
}

bool ServedByPhaseCommands(uint16_t flags) {
    switch (flags) {
        case 2:
        case 3:
        case 4:
        case 5:
        case 7:
        case 9:
        case 13:
            return true;
        default:
            return false;
    }
}

// Where the walk goes on after the visited task was ended (or its node handed
// out again) during its visit: after its former predecessor (or, when that one
// was ended too, the nearest live node before it), never onto a free node.
GuestPtr<TaskNode> NextAfterEndedTask(GuestPtr<TaskNode> node) {
    GuestPtr<TaskNode> previous(g_taskWalkAnchor);
    GuestPtr<TaskNode> next = previous ? previous->next : node->next;
    // The console could step from a freed predecessor onto the free nodes; those are passed over.
    while (next && IsFreeTask(next)) next = next->next;
    return next;
}

}  // namespace

void BeginTaskRun(uint32_t overrideWord, GuestPtr<TaskManager> manager) {
    GuestPtr<SchedulerContext> context = Scheduler();
    context->current = nullptr;
    context->currentPrev = nullptr;
    context->currentNext = nullptr;
    context->currentWork = 0;
    context->manager = manager;
    context->paused = (overrideWord & 0x4) ? 0 : static_cast<uint8_t>(manager->pause & 0xFF);
    context->currentLevel = 0xFF;
}
GUEST_ROUTINE(BeginTaskRun);

void RunTaskList(GuestPtr<TaskManager> manager) {
    bool laterPass = manager->laterPass != 0;
    manager->runStartStamp = static_cast<uint32_t>(render::GetTimerTicks());
    const input::PadTimeState& system = *input::PadTime();
    // Bit 0x4 of the repeat word of pad slot 3 lifts the pause.
    BeginTaskRun(system.input.slots[3].repeat, manager);
    manager->runCount = static_cast<uint16_t>(manager->runCount + 1);
    bool hooksEnabled = !(system.hookDisable != 0 && system.drawSuppressFlag != 0);
    uint32_t viewMask = CurrentViewMask();

    uint32_t visited = 0;
    GuestAddress outerAnchor = g_taskWalkAnchor;  // a walk of another manager may be under way
    // Unlike the console, the walk never stands on a free node (a stale first-active word would
    // otherwise have its free marker rewritten by the flag copy below).
    GuestPtr<TaskNode> next = manager->firstActive;
    while (next && IsFreeTask(next)) next = next->next;
    {
        TaskWalk walk(viewMask);
        SchedulerContext& context = *Scheduler();
        for (GuestPtr<TaskNode> node = next; node; node = next) {
            ++visited;
            TaskNode& task = *node;
            // Most often the successor is the next node visited.
            PrefetchTask(task.next);
            GuestPtr<TaskNode> parent = task.parent;
            uint16_t parentFlags = parent ? static_cast<uint16_t>(parent->flags) : uint16_t{0};
            uint16_t flags = task.flags;
            if (!laterPass) {
                flags = static_cast<uint16_t>((flags & ~kTaskInheritedBits) | (parentFlags & kTaskInheritedBits));
                task.flags = flags;
            }

            MakeTaskCurrent(node);
            g_taskWalkAnchor = task.prev.Address();
            uint32_t serial = task.serial;
            context.inView = (task.runMask & viewMask) != 0 ? 1 : 0;
            int16_t counterAtStart = task.counter;
            uint16_t command = task.command;
            bool skipped = ((parentFlags & kTaskHold) && (flags & kTaskHoldable)) ||
                           (laterPass && !(flags & kTaskLaterPasses)) ||
                           (context.paused != 0 && !(flags & kTaskRunsWhilePaused));

            // The counter as the routines left it, and its value after this visit's step.
            int16_t counterLeft = counterAtStart;
            int16_t counterStored = counterAtStart;
            if (!skipped) {
                if (!(counterAtStart != 0 && command == kTaskCommandDelay)) walk.DispatchState(node, task.state, true);
                // The console went on to the command and hook phases of a node its own routine freed.
                if (IsFreeTask(node) || task.serial != serial) [[unlikely]] {
                    next = NextAfterEndedTask(node);
                    continue;
                }
                context.inView = (task.runMask & viewMask) != 0 ? 1 : 0;
                counterLeft = task.counter;
                counterStored = SteppedCounter(counterLeft);
                command = task.command;
            }

            if (command != kTaskCommandNone) [[unlikely]] {
                bool ended = false;
                switch (command) {
                    case kTaskCommandEnd:
                        FreeTaskTree(node);
                        ended = true;
                        break;
                    case kTaskCommandEndWhenChildless:
                        if (task.childCount == 0) {
                            FreeTaskTree(node);
                            ended = true;
                        }
                        break;
                    case kTaskCommandEndDescendants:
                        EndTaskDescendants(node);
                        task.command = kTaskCommandNone;
                        break;
                    case kTaskCommandEndAtZero:
                        if (counterStored == 0) {
                            FreeTaskTree(node);
                            ended = true;
                        }
                        break;
                    case kTaskCommandPhase1:
                    case kTaskCommandPhase2:
                        if (ServedByPhaseCommands(task.flags)) {
                            uint8_t& phase = task.work[offsetof(TaskParams, phase)];
                            if (counterLeft == 0 && phase != 0) task.command = kTaskCommandNone;
                            phase = counterLeft == 0 ? 0 : (command == kTaskCommandPhase1 ? 1 : 2);
                        }
                        break;
                    case kTaskCommandStop:
                        task.wordA = 0;
                        task.wordB = 0;
                        task.command = kTaskCommandEndAtZero;
                        counterStored = 1;
                        break;
                    default:
                        break;
                }
                if (ended) {
                    next = NextAfterEndedTask(node);
                    continue;
                }
            }
            if (IsFreeTask(node) || task.serial != serial) [[unlikely]] {
                next = NextAfterEndedTask(node);
                continue;
            }

            uint16_t nowFlags = task.flags;
            if (hooksEnabled && task.started == 1 && !((nowFlags & kTaskUnhook) && (nowFlags & kTaskUnhookable)) &&
                context.inView) {
                if (!walk.CallHooks(node, serial, context)) [[unlikely]] {
                    next = NextAfterEndedTask(node);
                    continue;
                }
            }

            task.counter = counterStored;
            next = task.next;
        }
    }

    // Kept as the console does: current and currentLevel keep the last task's values after the run.
    g_taskWalkAnchor = outerAnchor;
    manager->visited = static_cast<uint16_t>(visited);
    manager->runEndStamp = static_cast<uint32_t>(render::GetTimerTicks());
    if (manager->showTiming != 0 && !laterPass) {
        const TaskRunnerImageData& data = g_taskRunnerImageData;
        for (int i = 0; i < 2; ++i) {
            render::DrawTimingBar(data.timingParams[2 * i]);
            render::SetFloatParamWithFloor(data.timingParams[2 * i + 1]);
        }
    }
}
GUEST_ROUTINE_AT(0x821F85A8, RunTaskList);

GuestAddress InitTaskParams(GuestPtr<TaskNode> node, uint64_t p64, uint32_t p16, GuestAddress address, uint32_t p32a,
                            uint32_t p32b, uint32_t b24, uint32_t b25, uint32_t phase, uint32_t b10, uint32_t b29,
                            uint32_t b30) {
    if (!node) return 0;
    TaskParams& params = *reinterpret_cast<TaskParams*>(node->work);
    params.param64 = p64;
    params.param16 = static_cast<uint16_t>(p16);
    params.byte0A = static_cast<uint8_t>(b10);
    params.byte0B = 0;
    params.address = address != 0 ? address : node.Address() + kTaskWorkOffset + 32;
    params.param32a = p32a;
    params.param32b = p32b;
    params.byte18 = static_cast<uint8_t>(b24);
    params.byte19 = static_cast<uint8_t>(b25);
    params.phase = static_cast<uint8_t>(phase);
    params.byte1D = static_cast<uint8_t>(b29);
    params.byte1E = static_cast<uint8_t>(b30);
    return params.address;
}
GUEST_ROUTINE(InitTaskParams);

}  // namespace game::framework
