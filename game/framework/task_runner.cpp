// The task runner: one walk over a manager's list per view pass.
#include "game/framework/task_runner.h"

#include <cstring>

#include "game/framework/task.h"
#include "game/framework/task_end.h"
#include "game/doors/render.h"
#include "game/records/current_view.h"
#include "game/records/pad_time.h"

namespace game::framework {

namespace {

// Bit v-1 for view v; 0 for a view number of 0 or of 32 and above.
uint32_t CurrentViewMask() {
    GuestAddress view = Load32(render::kCurrentViewAddress);
    // Departure: without a view record there is no view (the console read one at address 0).
    if (view == 0) return 0;
    uint32_t number = Load32(view + render::kViewNumberOffset);
    if (number == 0 || number >= 32) return 0;
    return (1u << number) >> 1;
}

// The host view of the node record at `address`.
TaskNode& TaskAt(GuestAddress address) { return *reinterpret_cast<TaskNode*>(HostPtrLikelyLow(address)); }

// One walk's fixed parts (the view mask and the hook table) and the
// routine and hook phases of a visit. A visit works on the node's guest
// address and its host view, both taken once.
class TaskWalk {
public:
    explicit TaskWalk(uint32_t viewMask) : viewBits_(ByteSwap(static_cast<uint16_t>(viewMask))) {}

    // Whether the task's run mask covers the view of this pass (tested in
    // guest byte order; a run mask has 16 bits).
    bool InView(const TaskNode& task) const { return (task.runMask.raw & viewBits_) != 0; }

    // Whether the node's routines may be called in this pass: a view-bound
    // task only in views its run mask covers. A node freed by one of its own
    // routines calls nothing more.
    bool MayRun(const TaskNode& task) const {
        uint16_t flags = task.flags;
        // Departure: the console went on calling through a node its own routine had freed.
        if (flags == kTaskFreeFlags) return false;
        return InView(task) || !(flags & kTaskViewBound);
    }

    // Calls `routine` with the node, on the thread's guest register record
    // (taken once: a routine that binds another restores it before it returns).
    void Call(GuestAddress routine, GuestAddress node) const {
        CallGuestInFrame<void>(guest_, routine, GuestPtr<TaskNode>(node));
    }

    void CallSlot(GuestAddress node, const TaskNode& task, uint32_t slot) const {
        if (GuestAddress routine = TaskSlotRoutine(task, slot)) Call(routine, node);
    }

    void CallIfMayRun(GuestAddress node, const TaskNode& task, uint32_t slot) const {
        if (MayRun(task)) CallSlot(node, task, slot);
    }

    // The routine phase for `state`. A start routine that moves its own task
    // away from the new state gets one more dispatch on the state it chose,
    // within this visit; it cannot make the runner repeat the start step
    // without end.
    void DispatchState(GuestAddress node, TaskNode& task, uint8_t state, bool mayRedispatch) const {
        switch (state) {
            case kTaskStateEnding:
            case kTaskStateEnded:
                CallIfMayRun(node, task, 2);
                break;
            case kTaskStateNew: {
                // Departure: the start routine runs on the first visit in which the task
                // may run; until then the task stays new. The console moved
                // such a task to state 3 without its start routine.
                if (!MayRun(task)) break;
                task.started = 1;
                CallSlot(node, task, 0);
                uint8_t now = task.state;
                if (now == kTaskStateNew) {
                    task.state = kTaskStateRunning;
                    if (task.command != kTaskCommandEnd) CallIfMayRun(node, task, 1);
                } else if (mayRedispatch && !IsFreeTask(task)) {
                    // Departure: once only: the console dispatched the start step again while the routine kept
                    // changing the state.
                    DispatchState(node, task, now, false);
                }
                break;
            }
            case kTaskStateRunning:
            case kTaskStateUpdate:
                CallIfMayRun(node, task, 1);
                break;
            case kTaskStateRestart:
                CallIfMayRun(node, task, 0);
                break;
            case kTaskStateUpdateEnd:
                CallIfMayRun(node, task, 1);
                CallIfMayRun(node, task, 2);
                break;
            case kTaskStateUpdateStart:
                CallIfMayRun(node, task, 1);
                CallIfMayRun(node, task, 0);
                break;
            case kTaskStateStartUpdate:
                CallIfMayRun(node, task, 0);
                CallIfMayRun(node, task, 1);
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
    bool CallHooks(GuestAddress node, const TaskNode& task, uint32_t serial, SchedulerContext& context) const {
        GuestAddress hookSlot = task.hookEnabled ? TaskSlotRoutine(task, 3) : 0;
        GuestAddress kindHook = KindHook(task);
        if (hookSlot == 0 && kindHook == 0) [[likely]] {
            context.inHook = 0;  // what the phase leaves when it calls nothing
            return true;
        }
        context.inHook = 1;
        if (hookSlot != 0) {
            Call(hookSlot, node);
            // The hook may have ended the task or changed its kind.
            kindHook = IsFreeTask(task) || task.serial != serial ? 0 : KindHook(task);
        }
        if (kindHook != 0) Call(kindHook, node);
        context.inHook = 0;
        return !IsFreeTask(task) && task.serial == serial;
    }

    // MakeTaskCurrent, with the host view of the manager the scheduler block
    // names kept while that word stays the same (a routine may start a run of
    // another manager, which names its own).
    void MakeCurrent(SchedulerContext& context, GuestAddress node, const TaskNode& task) {
        int8_t level = task.level;
        // Departure: only a level that has a record is touched (the console indexed the records unchecked).
        if (level >= 0 && level < kTaskLevelCount) {
            if (GuestAddress manager = context.manager.Address(); manager != managerAddress_) [[unlikely]] {
                managerAddress_ = manager;
                manager_ = reinterpret_cast<TaskManager*>(HostPtr(manager));
            }
            manager_->levels[level].count = 0;
        }
        context.currentLevel = static_cast<uint8_t>(level);
        context.current = node;
        context.currentPrev = task.prev;
        context.currentNext = task.next;
        context.currentWork = node + kTaskWorkOffset;
    }

private:
    GuestAddress KindHook(const TaskNode& task) const { return hookTable_[task.flags & kTaskKindMask]; }

    uint16_t viewBits_;  // the view mask's low halfword in guest byte order
    GuestContext& guest_ = CurrentContext();
    GuestAddress managerAddress_ = 0;
    TaskManager* manager_ = reinterpret_cast<TaskManager*>(HostPtr(0));
    const be<uint32_t>* hookTable_ = reinterpret_cast<const be<uint32_t>*>(HostPtr(kTaskHookTableAddress));
};

// Flag bits in guest byte order.
constexpr uint16_t G(uint16_t bits) { return ByteSwap(bits); }

// A positive counter steps down by one, a negative one up by one.
int16_t SteppedCounter(int16_t counter) { return static_cast<int16_t>(counter - (counter > 0) + (counter < 0)); }

// Starts fetching the head of a node record (its fields up to the work area
// span at most two cache lines) while the current node is visited.
void PrefetchTask(GuestAddress node) {
    const uint8_t* head = HostPtrLikelyLow(node);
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
GuestAddress NextAfterEndedTask(const TaskNode& task) {
    GuestAddress previous = g_taskWalkAnchor;
    GuestAddress next = previous != 0 ? TaskAt(previous).next.Address() : task.next.Address();
    // Departure: the console could step from a freed predecessor onto the free nodes; those are passed over.
    while (next != 0 && IsFreeTask(TaskAt(next))) next = TaskAt(next).next.Address();
    return next;
}

// The end commands free the running task with its subtree (FreeTaskNode).
// A routine of the task that ran another task list leaves that list's last
// task current; the visited task is the one freed then.
void EndVisitedTask(GuestAddress node) {
    if (Scheduler()->current.Address() == node) FreeTaskNode();
    else FreeTaskTree(node);
}

// The visit's command phase. Returns whether the command ended the task.
bool RunCommand(GuestAddress node, TaskNode& task, uint16_t command, int16_t counterLeft, int16_t& counterStored) {
    switch (command) {
        case kTaskCommandEnd:
            EndVisitedTask(node);
            return true;
        case kTaskCommandEndWhenChildless:
            if (task.childCount == 0) {
                EndVisitedTask(node);
                return true;
            }
            return false;
        case kTaskCommandEndDescendants:
            EndTaskDescendants(node);
            task.command = kTaskCommandNone;
            return false;
        case kTaskCommandEndAtZero:
            if (counterStored == 0) {
                EndVisitedTask(node);
                return true;
            }
            return false;
        case kTaskCommandPhase1:
        case kTaskCommandPhase2:
            if (ServedByPhaseCommands(task.flags)) {
                uint8_t& phase = task.work[offsetof(TaskParams, phase)];
                if (counterLeft == 0 && phase != 0) task.command = kTaskCommandNone;
                phase = counterLeft == 0 ? 0 : (command == kTaskCommandPhase1 ? 1 : 2);
            }
            return false;
        case kTaskCommandStop:
            task.wordA = 0;
            task.wordB = 0;
            task.command = kTaskCommandEndAtZero;
            counterStored = 1;
            return false;
        default:
            return false;
    }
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
    // Departure: unlike the console, the walk never stands on a free node (a stale first-active word would
    // otherwise have its free marker rewritten by the flag copy below).
    GuestAddress next = manager->firstActive.Address();
    while (next != 0 && IsFreeTask(TaskAt(next))) next = TaskAt(next).next.Address();
    {
        TaskWalk walk(viewMask);
        SchedulerContext& context = *Scheduler();
        for (GuestAddress node = next; node != 0; node = next) {
            ++visited;
            TaskNode& task = TaskAt(node);
            // Most often the successor is the next node visited.
            PrefetchTask(task.next.Address());
            GuestAddress parent = task.parent.Address();
            // Both flag words in guest byte order (as the records hold them), tested with G(bits).
            uint16_t parentFlags = parent != 0 ? TaskAt(parent).flags.raw : uint16_t{0};
            uint16_t flags = task.flags.raw;
            if (!laterPass) {
                flags = static_cast<uint16_t>((flags & ~G(kTaskInheritedBits)) | (parentFlags & G(kTaskInheritedBits)));
                task.flags.raw = flags;
            }

            walk.MakeCurrent(context, node, task);
            g_taskWalkAnchor = task.prev.Address();
            uint32_t serial = task.serial;
            // The in-view byte as last published (read back only after routines other than this task's ran).
            uint8_t inView = walk.InView(task) ? 1 : 0;
            context.inView = inView;
            int16_t counterAtStart = task.counter;
            uint16_t command = task.command;
            bool skipped = ((parentFlags & G(kTaskHold)) && (flags & G(kTaskHoldable))) ||
                           (laterPass && !(flags & G(kTaskLaterPasses))) ||
                           (context.paused != 0 && !(flags & G(kTaskRunsWhilePaused)));

            // The counter as the routines left it, and its value after this visit's step.
            int16_t counterLeft = counterAtStart;
            int16_t counterStored = counterAtStart;
            // Whether the node may no longer hold the task visited without a look since (the routine
            // phase ends with one).
            bool unchecked = skipped;
            if (!skipped) {
                if (!(counterAtStart != 0 && command == kTaskCommandDelay)) {
                    uint8_t state = task.state;
                    // The common case, a running task, without the state switch.
                    if (state == kTaskStateRunning) [[likely]]
                        walk.CallIfMayRun(node, task, 1);
                    else walk.DispatchState(node, task, state, true);
                }
                // Departure: the console went on to the command and hook phases of a node its own routine freed.
                if (IsFreeTask(task) || task.serial != serial) [[unlikely]] {
                    next = NextAfterEndedTask(task);
                    continue;
                }
                inView = walk.InView(task) ? 1 : 0;
                context.inView = inView;
                counterLeft = task.counter;
                counterStored = SteppedCounter(counterLeft);
                command = task.command;
            }

            if (command != kTaskCommandNone) [[unlikely]] {
                if (RunCommand(node, task, command, counterLeft, counterStored)) {
                    next = NextAfterEndedTask(task);
                    continue;
                }
                unchecked = true;  // the command's routines may have ended the task
                inView = context.inView;
            }
            if (unchecked && (IsFreeTask(task) || task.serial != serial)) [[unlikely]] {
                next = NextAfterEndedTask(task);
                continue;
            }

            uint16_t nowFlags = task.flags.raw;
            if (hooksEnabled && task.started == 1 &&
                !((nowFlags & G(kTaskUnhook)) && (nowFlags & G(kTaskUnhookable))) && inView) {
                if (!walk.CallHooks(node, task, serial, context)) [[unlikely]] {
                    next = NextAfterEndedTask(task);
                    continue;
                }
            }

            task.counter = counterStored;
            next = task.next.Address();
        }
    }

    // Kept as the console does: current and currentLevel keep the last task's values after the run.
    g_taskWalkAnchor = outerAnchor;
    manager->visited = static_cast<uint16_t>(visited);
    manager->runEndStamp = static_cast<uint32_t>(render::GetTimerTicks());
    if (manager->showTiming != 0 && !laterPass) {
        const TaskRunnerImageData& data = g_taskRunnerImageData;
        for (int i = 0; i < 2; ++i) {
            CallRegistered<&render::SetDepthParam>(data.timingParams[2 * i]);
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
