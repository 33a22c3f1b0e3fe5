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

#include "guest/kit.h"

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

// ---- states and commands ----------------------------------------------------

enum TaskState : uint8_t {
    kTaskStateFree = 0,
    kTaskStateEnding = 1,   // end routine every visit
    kTaskStateNew = 2,      // start routine on the first visit
    kTaskStateRunning = 3,  // update routine every visit
    kTaskStateSuspended = 4,
    kTaskStateEnded = 5,  // end routine every visit; not called again at release
    kTaskStateUpdate = 6,
    kTaskStateRestart = 7,  // start routine every visit
    kTaskStateIdle = 8,
    kTaskStateUpdateEnd = 9,  // update then end; end not called again at release
    kTaskStateUpdateStart = 10,
    kTaskStateStartUpdate = 11,
    kTaskStateFinish = 12,  // ends the task in this visit
};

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
inline constexpr uint32_t kTaskWorkSize = 336;
inline constexpr uint32_t kTaskWorkOffset = 80;
inline constexpr uint32_t kTaskSerialMask = 0x3FFFFFFF;
inline constexpr uint32_t kTaskFreedSerial = 0x7FFFFFFF;

// ---- records ----------------------------------------------------------------

struct TaskNode {
    GuestPtr<TaskDescriptor> descriptor;  // +0   written by the spawner after SpawnTask
    GuestPtr<TaskNode> next;              // +4
    GuestPtr<TaskNode> prev;              // +8
    GuestPtr<TaskNode> parent;            // +12  0 for a top-level task
    be<uint16_t> flags;                   // +16  0xFFFF: free
    be<uint16_t> runMask;                 // +18  bit v-1: view v
    be<uint32_t> wordA;                   // +20  generic: start routine
    be<uint32_t> wordB;                   // +24  generic: update routine
    be<uint32_t> wordC;                   // +28  generic: end routine; non-zero: end routine at release
    be<uint32_t> wordD;                   // +32  generic: hook routine
    uint8_t state;                        // +36
    uint8_t started;                      // +37
    be<int16_t> priority;                 // +38
    be<uint16_t> command;                 // +40
    be<int16_t> counter;                  // +42
    be<uint32_t> serial;                  // +44
    uint8_t pad_30[4];                    // +48
    char name[9];                         // +52
    uint8_t hookEnabled;                  // +61
    int8_t level;                         // +62
    uint8_t siblingIndex;                 // +63
    be<uint16_t> childCount;              // +64
    be<uint16_t> slot;                    // +66
    be<uint32_t> word68;                  // +68
    be<float> float72;                    // +72
    uint8_t pad_4C[4];                    // +76
    uint8_t work[kTaskWorkSize];          // +80
};
static_assert(sizeof(TaskNode) == 416);
static_assert(offsetof(TaskNode, descriptor) == 0);
static_assert(offsetof(TaskNode, next) == 4);
static_assert(offsetof(TaskNode, prev) == 8);
static_assert(offsetof(TaskNode, parent) == 12);
static_assert(offsetof(TaskNode, flags) == 16);
static_assert(offsetof(TaskNode, runMask) == 18);
static_assert(offsetof(TaskNode, wordA) == 20);
static_assert(offsetof(TaskNode, wordB) == 24);
static_assert(offsetof(TaskNode, wordC) == 28);
static_assert(offsetof(TaskNode, wordD) == 32);
static_assert(offsetof(TaskNode, state) == 36);
static_assert(offsetof(TaskNode, started) == 37);
static_assert(offsetof(TaskNode, priority) == 38);
static_assert(offsetof(TaskNode, command) == 40);
static_assert(offsetof(TaskNode, counter) == 42);
static_assert(offsetof(TaskNode, serial) == 44);
static_assert(offsetof(TaskNode, name) == 52);
static_assert(offsetof(TaskNode, hookEnabled) == 61);
static_assert(offsetof(TaskNode, level) == 62);
static_assert(offsetof(TaskNode, siblingIndex) == 63);
static_assert(offsetof(TaskNode, childCount) == 64);
static_assert(offsetof(TaskNode, slot) == 66);
static_assert(offsetof(TaskNode, word68) == 68);
static_assert(offsetof(TaskNode, float72) == 72);
static_assert(offsetof(TaskNode, work) == kTaskWorkOffset);

// Four routine addresses, each called with the node.
struct TaskDescriptor {
    be<uint32_t> start;   // slot 0
    be<uint32_t> update;  // slot 1
    be<uint32_t> end;     // slot 2
    be<uint32_t> hook;    // slot 3
};
static_assert(sizeof(TaskDescriptor) == 16);
static_assert(offsetof(TaskDescriptor, update) == 4 && offsetof(TaskDescriptor, end) == 8);
static_assert(offsetof(TaskDescriptor, hook) == 12);

// A message for the children of one task: matched by serial (bit 0 of
// `match` set: serial = match >> 1) or by a priority range (upper halfword the
// low bound, lower halfword the high bound, both signed and included).
struct LevelEntry {
    be<uint32_t> value;
    be<uint32_t> match;
};
static_assert(sizeof(LevelEntry) == 8);

struct TaskLevelRecord {
    be<int32_t> count;      // entries in use, at most 4
    LevelEntry entries[4];  // +4, +12, +20, +28
};
static_assert(sizeof(TaskLevelRecord) == 36);
static_assert(offsetof(TaskLevelRecord, entries) == 4);

struct TaskManager {
    be<uint16_t> pause;                       // +0   low byte: the run's pause byte
    uint8_t pad_02;                           // +2
    uint8_t laterPass;                        // +3   0 in the first view pass of a frame
    be<uint16_t> runCount;                    // +4
    be<uint16_t> visited;                     // +6
    be<uint16_t> nodeCount;                   // +8
    be<uint16_t> reserved10;                  // +10
    be<uint32_t> nextSerial;                  // +12
    GuestPtr<TaskNode> firstActive;           // +16
    GuestPtr<TaskNode> freeHead;              // +20  first node of the list
    GuestPtr<TaskNode> tail;                  // +24
    GuestPtr<TaskNode> nodes;                 // +28
    TaskLevelRecord levels[kTaskLevelCount];  // +32
    be<uint16_t> showTiming;                  // +356
    uint8_t pad_166[2];                       // +358
    be<int32_t> firstActiveSlot;              // +360
    be<uint32_t> runStartStamp;               // +364
    be<uint32_t> runEndStamp;                 // +368
    uint8_t pad_174[44];                      // +372
};
static_assert(sizeof(TaskManager) == 416);
static_assert(offsetof(TaskManager, laterPass) == 3);
static_assert(offsetof(TaskManager, runCount) == 4);
static_assert(offsetof(TaskManager, visited) == 6);
static_assert(offsetof(TaskManager, nodeCount) == 8);
static_assert(offsetof(TaskManager, nextSerial) == 12);
static_assert(offsetof(TaskManager, firstActive) == 16);
static_assert(offsetof(TaskManager, freeHead) == 20);
static_assert(offsetof(TaskManager, tail) == 24);
static_assert(offsetof(TaskManager, nodes) == 28);
static_assert(offsetof(TaskManager, levels) == 32);
static_assert(offsetof(TaskManager, showTiming) == 356);
static_assert(offsetof(TaskManager, firstActiveSlot) == 360);
static_assert(offsetof(TaskManager, runStartStamp) == 364);
static_assert(offsetof(TaskManager, runEndStamp) == 368);

// The one global block that names the running task.
struct SchedulerContext {
    GuestPtr<TaskNode> current;      // +0
    GuestPtr<TaskNode> currentPrev;  // +4
    GuestPtr<TaskNode> currentNext;  // +8
    be<uint32_t> currentWork;        // +12  current + 80
    GuestPtr<TaskManager> manager;   // +16
    be<uint32_t> reserved20;         // +20
    uint8_t paused;                  // +24
    uint8_t currentLevel;            // +25  0xFF between runs
    uint8_t inHook;                  // +26
    uint8_t inView;                  // +27
    be<uint32_t> reserved28;         // +28
};
static_assert(sizeof(SchedulerContext) == 32);
static_assert(offsetof(SchedulerContext, currentPrev) == 4);
static_assert(offsetof(SchedulerContext, currentNext) == 8);
static_assert(offsetof(SchedulerContext, currentWork) == 12);
static_assert(offsetof(SchedulerContext, manager) == 16);
static_assert(offsetof(SchedulerContext, paused) == 24);
static_assert(offsetof(SchedulerContext, currentLevel) == 25);
static_assert(offsetof(SchedulerContext, inHook) == 26);
static_assert(offsetof(SchedulerContext, inView) == 27);

// The parameter block at the start of the work area of the task kinds that
// commands 6 and 7 serve.
struct TaskParams {
    be<uint64_t> param64;   // +0
    be<uint16_t> param16;   // +8
    uint8_t byte10;         // +10
    uint8_t zero11;         // +11
    be<uint32_t> address;   // +12  work + 32 when given as 0
    be<uint32_t> param32a;  // +16
    be<uint32_t> param32b;  // +20
    uint8_t byte24;         // +24
    uint8_t byte25;         // +25
    uint8_t phase;          // +26  kept by commands 6 and 7
    uint8_t pad_1B[2];      // +27
    uint8_t byte29;         // +29
    uint8_t byte30;         // +30
    uint8_t pad_1F;         // +31
};
static_assert(sizeof(TaskParams) == 32);
static_assert(offsetof(TaskParams, address) == 12 && offsetof(TaskParams, phase) == 26);
static_assert(offsetof(TaskParams, byte29) == 29 && offsetof(TaskParams, byte30) == 30);

// ---- globals ------------------------------------------------------------------

inline constexpr GuestAddress kSchedulerContextAddress = 0x825A8120;
// The descriptor (game-image data) whose four slots forward to the node's
// routine words.
inline constexpr GuestAddress kGenericTaskDescriptorAddress = 0x82007C14;
// 32 hook routine addresses of the game image, indexed by the task kind.
inline constexpr GuestAddress kTaskHookTableAddress = 0x8252EF18;

inline GuestPtr<SchedulerContext> Scheduler() { return GuestPtr<SchedulerContext>(kSchedulerContextAddress); }

// Fields of the platform layer's system block that the runner reads.
inline constexpr GuestAddress kSystemStateAddress = 0x825B3348;
inline constexpr uint32_t kSystemPauseOverrideOffset = 420;  // bit 0x4 forces the pause byte to 0
inline constexpr uint32_t kSystemHookGateOffset = 1819;
inline constexpr uint32_t kSystemDrawSuppressOffset = 1823;
// The word that holds the view record of the pass being run; the view number
// (1 to 5) is at +1536 of that record.
inline constexpr GuestAddress kCurrentViewAddress = 0x825A1E70;
inline constexpr uint32_t kViewNumberOffset = 1536;

// Routines of the renderer's frame timing that the runner calls when they are
// installed (their guest addresses; 0 = not available: the stamps read 0 and
// the timing display is not drawn), and the timing display's four float
// parameters, data of the game image.
struct TaskRunnerServices {
    GuestAddress readTimeStamp = 0;  // () -> 32-bit time stamp
    GuestAddress drawTimingBar = 0;  // (float)
    float timingParams[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
inline TaskRunnerServices g_taskRunnerServices;
inline constexpr GuestAddress kSetFloatParamWithFloorAddress = 0x821EC628;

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

GuestPtr<TaskNode> SpawnTask(GuestPtr<TaskNode> parent, uint32_t flags, int32_t priority, GuestAddress name,
                             uint32_t wordA, uint32_t wordB, uint32_t wordC);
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

// ---- the runner ------------------------------------------------------------------

void BeginTaskRun(uint32_t overrideWord, GuestPtr<TaskManager> manager);
void RunTaskList(GuestPtr<TaskManager> manager);
GuestAddress InitTaskParams(GuestPtr<TaskNode> node, uint64_t p64, uint32_t p16, GuestAddress address, uint32_t p32a,
                            uint32_t p32b, uint32_t b24, uint32_t b25, uint32_t phase, uint32_t b10, uint32_t b29,
                            uint32_t b30);

// ---- ending ------------------------------------------------------------------------

void ReleaseTaskNode(GuestPtr<TaskNode> node);
void EndTaskDescendants(GuestPtr<TaskNode> node);
void FreeTaskNode();
// FreeTaskNode for a given task: its descendants deepest first, then itself.
void FreeTaskTree(GuestPtr<TaskNode> task);
// Also known as EndCurrentTask.
void EndCurrentTaskDescendants();

// ---- helpers shared by the task files ----------------------------------------------

inline bool IsFreeTask(GuestPtr<TaskNode> node) { return node->flags == kTaskFreeFlags; }

// Calls slot `slot` (0 start, 1 update, 2 end, 3 hook) of the node's
// descriptor with the node; a zero slot calls nothing.
void CallTaskSlot(GuestPtr<TaskNode> node, uint32_t slot);

// Publishes `node` as the running task and empties its level's message record.
void MakeTaskCurrent(GuestPtr<TaskNode> node);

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
