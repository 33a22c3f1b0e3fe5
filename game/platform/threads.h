// The game's own threads and the worker pool. A thread object is created
// suspended, pinned to one hardware thread, then resumed, and runs a virtual
// operation of its object. The pool's workers sleep on a shared wake event
// and run jobs from a ring of 2048 slots taken under a lock.
#pragma once

#include <cstdint>

#include "game/platform/critical_section.h"
#include "game/platform/platform_data.h"
#include "guest/kit.h"

namespace game::platform {

struct GameThread {
    be<uint32_t> classWord;     // +0x00
    be<uint32_t> threadHandle;  // +0x04  0 when none
    be<uint32_t> threadId;      // +0x08  0xFFFFFFFF when none
    uint8_t processor;          // +0x0C  hardware thread 0..5
    uint8_t pad_0D[3];          // +0x0D
};
static_assert(offsetof(GameThread, threadHandle) == 4);
static_assert(offsetof(GameThread, threadId) == 8);
static_assert(offsetof(GameThread, processor) == 0x0C);
static_assert(sizeof(GameThread) == 0x10);

// A GameThread followed by its run flag.
struct WorkerThread {
    be<uint32_t> classWord;     // +0x00
    be<uint32_t> threadHandle;  // +0x04
    be<uint32_t> threadId;      // +0x08
    uint8_t processor;          // +0x0C
    uint8_t runFlag;            // +0x0D  1 while the worker should keep running
    uint8_t pad_0E[2];          // +0x0E
};
static_assert(offsetof(WorkerThread, runFlag) == 0x0D);
static_assert(sizeof(WorkerThread) == 0x10);

// Virtual slots of WorkerThread.
inline constexpr uint32_t kWorkerEndNotificationSlot = 0;
inline constexpr uint32_t kWorkerDeleteSlot = 1;
inline constexpr uint32_t kWorkerRunSlot = 2;

inline constexpr uint32_t kWorkerRingSize = 2048;
inline constexpr uint32_t kDefaultWorkerCount = 4;

struct WorkerPool {
    be<uint32_t> classWord;                    // +0x0000
    GuestPtr<GuestPtr<WorkerThread>> workers;  // +0x0004  workerCount entries, 0 when none
    be<uint32_t> workerCount;                  // +0x0008
    be<uint32_t> wakeEvent;                    // +0x000C  manual reset, 0 when none
    be<uint32_t> jobRing[kWorkerRingSize];     // +0x0010  addresses of WorkerJobs
    be<uint32_t> head;                         // +0x2010  next job to take
    be<uint32_t> tail;                         // +0x2014  next free slot; empty when head == tail
    be<uint32_t> mask;                         // +0x2018
    CriticalSection spareLock;                 // +0x201C  entered by no routine
    CriticalSection ringLock;                  // +0x2040  held while a job is taken
};
static_assert(offsetof(WorkerPool, jobRing) == 0x10);
static_assert(offsetof(WorkerPool, head) == 16 + 4 * kWorkerRingSize);
static_assert(offsetof(WorkerPool, mask) == 24 + 4 * kWorkerRingSize);
static_assert(offsetof(WorkerPool, spareLock) == 28 + 4 * kWorkerRingSize);
static_assert(offsetof(WorkerPool, ringLock) == 64 + 4 * kWorkerRingSize);
static_assert(sizeof(WorkerPool) == 100 + 4 * kWorkerRingSize);

// A job: its class word (slot 1 runs it) and a state word, 2 while it runs.
struct WorkerJob {
    be<uint32_t> classWord;  // +0x00
    be<uint32_t> state;      // +0x04
};
static_assert(sizeof(WorkerJob) == 8);
inline constexpr uint32_t kWorkerJobRunSlot = 1;
inline constexpr uint32_t kWorkerJobRunning = 2;

GuestAddress InitGameThread(GuestPtr<GameThread> thread, uint8_t processor);
GuestAddress DestroyGameThread(GuestPtr<GameThread> thread);
GuestAddress DeleteGameThread(GuestPtr<GameThread> thread, uint32_t flags);
uint32_t CreateWorkerThread(GuestPtr<WorkerThread> thread);
uint32_t WorkerThreadEntry(GuestPtr<WorkerThread> thread);
void WorkerEndNotification(GuestPtr<WorkerThread> thread);
GuestAddress DeleteWorkerThread(GuestPtr<WorkerThread> thread, uint32_t flags);
uint32_t WaitForGameThread(GuestPtr<GameThread> thread);
uint32_t SleepMilliseconds(uint32_t milliseconds);  // guest 0x822C8770

GuestAddress InitWorkerPool(GuestPtr<WorkerPool> pool);
void CreateWorkerThreads(GuestPtr<WorkerPool> pool, uint32_t count);
uint32_t PopWorkerJob(GuestPtr<WorkerPool> pool, GuestPtr<be<uint32_t>> job);
void RunWorkerLoop(GuestPtr<WorkerThread> worker);
void ShutdownWorkerPool(GuestPtr<WorkerPool> pool);
GuestAddress DestroyWorkerPool(GuestPtr<WorkerPool> pool);
GuestAddress DeleteWorkerPool(GuestPtr<WorkerPool> pool, uint32_t flags);

// The producer side nothing in the game uses: stores a job at the tail under
// the ring lock and wakes the workers. 0 when the ring is full.
uint32_t PushWorkerJob(GuestPtr<WorkerPool> pool, GuestAddress job);

}  // namespace game::platform
