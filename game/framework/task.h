// The task system: every piece of game logic is a task, a 416-byte node taken
// from the fixed pool of a task manager. Nodes form trees (parent, children,
// level) but each manager keeps them in one doubly linked list in the order
// the runner visits them: the free nodes first, then the active ones in tree
// pre-order (every task before its descendants, siblings by ascending signed
// priority, equal priorities in spawn order).
//
// Every record here is read and written by offset by the rest of the game, so
// the layouts are fixed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/doors/framework.h"
#include "game/records/task_header.h"
#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::framework {

struct TaskDescriptor;

// ---- flags ------------------------------------------------------------------

inline constexpr uint16_t kTaskKindMask = 0x001F;
inline constexpr uint16_t kTaskViewBound = 0x0010;    // routines run only in views of the run mask
inline constexpr uint16_t kTaskStartAtOnce = 0x0040;  // spawning under the current task starts it
inline constexpr uint16_t kTaskAlwaysEnd = 0x0080;    // end routine even when never started
inline constexpr uint16_t kTaskHoldable = 0x0100;     // held while the parent carries kTaskHold
inline constexpr uint16_t kTaskUnhookable = 0x0200;   // no hook while the task carries kTaskUnhook
inline constexpr uint16_t kTaskHold = 0x0400;         // copied from the parent in every first pass
inline constexpr uint16_t kTaskUnhook = 0x0800;       // copied from the parent in every first pass
inline constexpr uint16_t kTaskInheritedBits = kTaskHold | kTaskUnhook;
inline constexpr uint16_t kTaskLaterPasses = 0x4000;  // also runs in the later view passes
inline constexpr uint16_t kTaskRunsWhilePaused = 0x8000;
inline constexpr uint16_t kTaskFreeFlags = 0xFFFF;  // the whole halfword: a free node

// ---- commands (the task states, the node and the scheduler: game/records/task_header.h)

enum TaskCommand : uint16_t {
    kTaskCommandNone = 0,
    kTaskCommandEnd = 1,  // end now, with the subtree
    kTaskCommandEndWhenChildless = 2,
    kTaskCommandEndDescendants = 3,
    kTaskCommandEndAtZero = 4,  // end once the counter reaches 0
    kTaskCommandDelay = 5,      // no routine while the counter is not 0
    kTaskCommandPhase1 = 6,
    kTaskCommandPhase2 = 7,
    kTaskCommandStop = 8,  // stop the routines, end one visit later
};

inline constexpr int kTaskLevelCount = 9;  // levels 0..8
inline constexpr uint32_t kTaskSerialMask = 0x3FFFFFFF;
inline constexpr uint32_t kTaskFreedSerial = 0x7FFFFFFF;

// ---- records ----------------------------------------------------------------

// A message for the children of one task: matched by serial (bit 0 of
// `match` set: serial = match >> 1) or by a priority range (upper halfword the
// low bound, lower halfword the high bound, both signed and included).
struct LevelEntry {
    be<uint32_t> value;  // +0x00
    be<uint32_t> match;  // +0x04
};
static_assert(sizeof(LevelEntry) == 8);

struct TaskLevelRecord {
    be<int32_t> count;      // +0x00  entries in use, at most 4
    LevelEntry entries[4];  // +0x04
};
static_assert(offsetof(TaskLevelRecord, entries) == 4);
static_assert(sizeof(TaskLevelRecord) == 0x24);

struct TaskManager {
    be<uint16_t> pause;                       // +0x000  low byte: the run's pause byte
    uint8_t pad_02;                           // +0x002
    uint8_t laterPass;                        // +0x003  0 in the first view pass of a frame
    be<uint16_t> runCount;                    // +0x004
    be<uint16_t> visited;                     // +0x006
    be<uint16_t> nodeCount;                   // +0x008
    be<uint16_t> short0A;                     // +0x00A
    be<uint32_t> nextSerial;                  // +0x00C
    GuestPtr<TaskNode> firstActive;           // +0x010
    GuestPtr<TaskNode> freeHead;              // +0x014  first node of the list
    GuestPtr<TaskNode> tail;                  // +0x018
    GuestPtr<TaskNode> nodes;                 // +0x01C
    TaskLevelRecord levels[kTaskLevelCount];  // +0x020
    be<uint16_t> showTiming;                  // +0x164
    uint8_t pad_166[2];                       // +0x166
    be<int32_t> firstActiveSlot;              // +0x168
    be<uint32_t> runStartStamp;               // +0x16C
    be<uint32_t> runEndStamp;                 // +0x170
    uint8_t pad_174[44];                      // +0x174
};
static_assert(offsetof(TaskManager, laterPass) == 3);
static_assert(offsetof(TaskManager, runCount) == 4);
static_assert(offsetof(TaskManager, visited) == 6);
static_assert(offsetof(TaskManager, nodeCount) == 8);
static_assert(offsetof(TaskManager, nextSerial) == 0x0C);
static_assert(offsetof(TaskManager, firstActive) == 0x10);
static_assert(offsetof(TaskManager, freeHead) == 0x14);
static_assert(offsetof(TaskManager, tail) == 0x18);
static_assert(offsetof(TaskManager, nodes) == 0x1C);
static_assert(offsetof(TaskManager, levels) == 0x20);
static_assert(offsetof(TaskManager, showTiming) == 0x164);
static_assert(offsetof(TaskManager, firstActiveSlot) == 0x168);
static_assert(offsetof(TaskManager, runStartStamp) == 0x16C);
static_assert(offsetof(TaskManager, runEndStamp) == 0x170);
static_assert(sizeof(TaskManager) == 0x1A0);

// The parameter block at the start of the work area of the task kinds that
// commands 6 and 7 serve.
struct TaskParams {
    be<uint64_t> param64;   // +0x00
    be<uint16_t> param16;   // +0x08
    uint8_t byte0A;         // +0x0A
    uint8_t byte0B;         // +0x0B  0
    be<uint32_t> address;   // +0x0C  work + 0x20 when given as 0
    be<uint32_t> param32a;  // +0x10
    be<uint32_t> param32b;  // +0x14
    uint8_t byte18;         // +0x18
    uint8_t byte19;         // +0x19
    uint8_t phase;          // +0x1A  kept by commands 6 and 7
    uint8_t pad_1B[2];      // +0x1B
    uint8_t byte1D;         // +0x1D
    uint8_t byte1E;         // +0x1E
    uint8_t pad_1F;         // +0x1F
};
static_assert(offsetof(TaskParams, address) == 0x0C && offsetof(TaskParams, phase) == 0x1A);
static_assert(offsetof(TaskParams, byte1D) == 0x1D && offsetof(TaskParams, byte1E) == 0x1E);
static_assert(sizeof(TaskParams) == 0x20);

// ---- globals ------------------------------------------------------------------

// The descriptor (game-image data) whose four slots forward to the node's
// routine words.
inline constexpr GuestAddress kGenericTaskDescriptorAddress = image::kAt82007C14;
// 32 hook routine addresses of the game image, indexed by the task kind.
inline constexpr GuestAddress kTaskHookTableAddress = 0x8252EF18;

// The task-run timing display's four float parameters, data of the game
// image whose address is not known (host memory: the image loader or a test
// fills them).
struct TaskRunnerImageData {
    float timingParams[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
inline TaskRunnerImageData g_taskRunnerImageData;

// ---- host-side: hooks and walk state ------------------------------------------------
// Host memory, not guest memory.

// Ends the program when a task is spawned under a parent that is free or
// ending. Replaceable so tests can observe it; when it returns, the spawn is
// refused.
using TaskExitHook = void (*)(int status);
extern TaskExitHook g_taskExitHook;

// While the runner visits a task: the node after which the walk goes on when
// the visited task ends during its visit (its predecessor). Releasing that node
// moves it back to the released node's own predecessor, so the walk resumes
// after the nearest live node and visits nothing twice. 0 outside a walk.
inline GuestAddress g_taskWalkAnchor = 0;

// ---- creation and spawning ------------------------------------------------------

GuestPtr<TaskManager> InitTaskManager(GuestAddress block, GuestAddress header, uint32_t count);
// Points the generic descriptor's four slots at this build's forwarders.
void InstallGenericTaskDescriptor();

// SpawnTask: in the framework's door (game/doors/framework.h).
GuestPtr<TaskNode> SpawnTaskUnderCurrent(uint32_t flags, int32_t priority, GuestAddress name, uint32_t wordA,
                                         uint32_t wordB, uint32_t wordC);
void StartTaskNow(GuestPtr<TaskNode> node);
// Also known as RebindTask.
void RestartTask(GuestPtr<TaskNode> node, GuestAddress name, uint32_t wordA, uint32_t wordB, uint32_t wordC);

void CallTaskStartWord(GuestPtr<TaskNode> node);
void CallTaskUpdateWord(GuestPtr<TaskNode> node);
void CallTaskEndWord(GuestPtr<TaskNode> node);
void CallTaskWord32(GuestPtr<TaskNode> node);
void TaskEmptyRoutine0(GuestPtr<TaskNode> node);
void TaskEmptyRoutine1(GuestPtr<TaskNode> node);
void TaskEmptyRoutine2(GuestPtr<TaskNode> node);
void TaskEmptyRoutine3(GuestPtr<TaskNode> node);

GuestPtr<LevelEntry> FindLevelEntry();
uint32_t GetLevelEntryValue();  // also known as GetTaskMessage

// ---- helpers shared by the task files ----------------------------------------------

inline bool IsFreeTask(const TaskNode& task) { return task.flags == kTaskFreeFlags; }
inline bool IsFreeTask(GuestPtr<TaskNode> node) { return IsFreeTask(*node); }

// The routine in slot `slot` (0 start, 1 update, 2 end, 3 hook) of the node's
// descriptor; 0 when the slot is 0. Departure: 0 also when the descriptor
// word is 0 (the console read the slot at address 0).
inline GuestAddress TaskSlotRoutine(const TaskNode& node, uint32_t slot) {
    GuestAddress descriptor = node.descriptor.Address();
    if (descriptor == 0) return 0;
    be<uint32_t> routine;
    std::memcpy(&routine, HostPtrLikelyLow(descriptor + 4 * slot), sizeof routine);
    return routine;
}

// Calls slot `slot` of the node's descriptor with the node; a zero slot calls
// nothing.
inline void CallTaskSlot(GuestPtr<TaskNode> node, uint32_t slot) {
    if (GuestAddress routine = TaskSlotRoutine(*node, slot)) CallGuest<void>(routine, node);
}

// Publishes the node at `address` (whose host view is `task`) as the running
// task in `context` and empties its level's message record.
inline void MakeTaskCurrent(SchedulerContext& context, GuestAddress address, const TaskNode& task) {
    int8_t level = task.level;
    // Departure: only a level that has a record is touched (the console indexed the records unchecked).
    if (level >= 0 && level < kTaskLevelCount) context.manager->levels[level].count = 0;
    context.currentLevel = static_cast<uint8_t>(level);
    context.current = address;
    context.currentPrev = task.prev;
    context.currentNext = task.next;
    context.currentWork = address + kTaskWorkOffset;
}
inline void MakeTaskCurrent(GuestPtr<TaskNode> node) { MakeTaskCurrent(*Scheduler(), node.Address(), *node); }

// Saves the whole scheduler block for the scope and restores it afterwards.
class SchedulerContextSave {
public:
    SchedulerContextSave() : saved_(*Scheduler()) {}
    ~SchedulerContextSave() { *Scheduler() = saved_; }
    SchedulerContextSave(const SchedulerContextSave&) = delete;
    SchedulerContextSave& operator=(const SchedulerContextSave&) = delete;

private:
    SchedulerContext saved_;
};

}  // namespace game::framework
