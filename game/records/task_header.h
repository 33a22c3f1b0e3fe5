// The task node every area reads: its header, the first 0x50 bytes, holding
// the words the task system keeps (links, flags, routines, state, priority,
// name, level), then the work area; the node's descriptor and states, and the
// scheduler's context that names the running task. A task record embeds the
// header as its first member and lays its own fields after it, in the node's
// work area. The task system itself is game/framework/task.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::framework {

struct TaskDescriptor;
struct TaskManager;
struct TaskNode;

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

inline constexpr uint32_t kTaskWorkSize = 336;
inline constexpr uint32_t kTaskWorkOffset = 80;

struct TaskHeader {
    GuestPtr<TaskDescriptor> descriptor;  // +0x000  written by the spawner after SpawnTask
    GuestPtr<TaskNode> next;              // +0x004
    GuestPtr<TaskNode> prev;              // +0x008
    GuestPtr<TaskNode> parent;            // +0x00C  0 for a top-level task
    be<uint16_t> flags;                   // +0x010  0xFFFF: free
    be<uint16_t> runMask;                 // +0x012  bit v-1: view v
    be<uint32_t> wordA;                   // +0x014  generic: start routine
    be<uint32_t> wordB;                   // +0x018  generic: update routine
    be<uint32_t> wordC;                   // +0x01C  generic: end routine; non-zero: end routine at release
    be<uint32_t> wordD;                   // +0x020  generic: hook routine
    uint8_t state;                        // +0x024
    uint8_t started;                      // +0x025
    be<int16_t> priority;                 // +0x026
    be<uint16_t> command;                 // +0x028
    be<int16_t> counter;                  // +0x02A
    be<uint32_t> serial;                  // +0x02C
    uint8_t pad_30[4];                    // +0x030
    char name[9];                         // +0x034
    uint8_t hookEnabled;                  // +0x03D
    int8_t level;                         // +0x03E
    uint8_t siblingIndex;                 // +0x03F
    be<uint16_t> childCount;              // +0x040
    be<uint16_t> slot;                    // +0x042
    be<uint32_t> word44;                  // +0x044
    be<float> float48;                    // +0x048
    uint8_t pad_4C[4];                    // +0x04C
};
static_assert(offsetof(TaskHeader, descriptor) == 0);
static_assert(offsetof(TaskHeader, next) == 4);
static_assert(offsetof(TaskHeader, prev) == 8);
static_assert(offsetof(TaskHeader, parent) == 0x0C);
static_assert(offsetof(TaskHeader, flags) == 0x10);
static_assert(offsetof(TaskHeader, runMask) == 0x12);
static_assert(offsetof(TaskHeader, wordA) == 0x14);
static_assert(offsetof(TaskHeader, wordB) == 0x18);
static_assert(offsetof(TaskHeader, wordC) == 0x1C);
static_assert(offsetof(TaskHeader, wordD) == 0x20);
static_assert(offsetof(TaskHeader, state) == 0x24);
static_assert(offsetof(TaskHeader, started) == 0x25);
static_assert(offsetof(TaskHeader, priority) == 0x26);
static_assert(offsetof(TaskHeader, command) == 0x28);
static_assert(offsetof(TaskHeader, counter) == 0x2A);
static_assert(offsetof(TaskHeader, serial) == 0x2C);
static_assert(offsetof(TaskHeader, name) == 0x34);
static_assert(offsetof(TaskHeader, hookEnabled) == 0x3D);
static_assert(offsetof(TaskHeader, level) == 0x3E);
static_assert(offsetof(TaskHeader, siblingIndex) == 0x3F);
static_assert(offsetof(TaskHeader, childCount) == 0x40);
static_assert(offsetof(TaskHeader, slot) == 0x42);
static_assert(offsetof(TaskHeader, word44) == 0x44);
static_assert(offsetof(TaskHeader, float48) == 0x48);
static_assert(sizeof(TaskHeader) == 0x50);

// A node: the task header, then the task's work area.
struct TaskNode : TaskHeader {
    uint8_t work[kTaskWorkSize];  // +0x050
};
static_assert(sizeof(TaskHeader) == kTaskWorkOffset);
static_assert(sizeof(TaskNode) == 0x1A0);

// Four routine addresses, each called with the node.
struct TaskDescriptor {
    be<uint32_t> start;   // +0x00  slot 0
    be<uint32_t> update;  // +0x04  slot 1
    be<uint32_t> end;     // +0x08  slot 2
    be<uint32_t> hook;    // +0x0C  slot 3
};
static_assert(offsetof(TaskDescriptor, update) == 4 && offsetof(TaskDescriptor, end) == 8);
static_assert(offsetof(TaskDescriptor, hook) == 0x0C);
static_assert(sizeof(TaskDescriptor) == 0x10);

// The one global block that names the running task.
struct SchedulerContext {
    GuestPtr<TaskNode> current;      // +0x00
    GuestPtr<TaskNode> currentPrev;  // +0x04
    GuestPtr<TaskNode> currentNext;  // +0x08
    be<uint32_t> currentWork;        // +0x0C  current + 0x50: its work area
    GuestPtr<TaskManager> manager;   // +0x10
    be<uint32_t> word14;             // +0x14
    uint8_t paused;                  // +0x18
    uint8_t currentLevel;            // +0x19  0xFF between runs
    uint8_t inHook;                  // +0x1A
    uint8_t inView;                  // +0x1B
    be<uint32_t> word1C;             // +0x1C
};
static_assert(offsetof(SchedulerContext, currentPrev) == 4);
static_assert(offsetof(SchedulerContext, currentNext) == 8);
static_assert(offsetof(SchedulerContext, currentWork) == 0x0C);
static_assert(offsetof(SchedulerContext, manager) == 0x10);
static_assert(offsetof(SchedulerContext, paused) == 0x18);
static_assert(offsetof(SchedulerContext, currentLevel) == 0x19);
static_assert(offsetof(SchedulerContext, inHook) == 0x1A);
static_assert(offsetof(SchedulerContext, inView) == 0x1B);
static_assert(sizeof(SchedulerContext) == 0x20);

inline constexpr GuestAddress kSchedulerContextAddress = 0x825A8120;
inline GuestPtr<SchedulerContext> Scheduler() { return GuestPtr<SchedulerContext>(kSchedulerContextAddress); }

}  // namespace game::framework
