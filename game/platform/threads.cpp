#include "game/platform/threads.h"

#include <atomic>

#include "game/platform/memory.h"
#include "game/platform/thread_object.h"
#include "standins/xapi/kernel.h"

namespace game::platform {

namespace {

constexpr GuestAddress kGameThreadClass = ClassTableAddress(PlatformClass::kGameThread);
constexpr GuestAddress kWorkerThreadClass = ClassTableAddress(PlatformClass::kWorkerThread);
constexpr GuestAddress kWorkerPoolClass = ClassTableAddress(PlatformClass::kWorkerPool);

// The class tables of the pool and its threads live in image data; without a
// loaded image the pool's construction writes them, before any worker exists.
// Running workers read their class's slots (the body, the end notification),
// so nothing writes the tables again: creating and deleting workers only
// store their addresses.
void WriteWorkerPoolClassTables() {
    WriteClassTable(kGameThreadClass, {GUEST_ADDRESS_OF(WorkerEndNotification), GUEST_ADDRESS_OF(DeleteGameThread), 0});
    WriteClassTable(kWorkerThreadClass, {GUEST_ADDRESS_OF(WorkerEndNotification), GUEST_ADDRESS_OF(DeleteWorkerThread),
                                         GUEST_ADDRESS_OF(RunWorkerLoop)});
    WriteClassTable(kWorkerPoolClass, {GUEST_ADDRESS_OF(DeleteWorkerPool)});
}

// The run flag is written by the shutting-down thread and read by the worker.
std::atomic_ref<uint8_t> RunFlag(GuestPtr<WorkerThread> worker) { return std::atomic_ref<uint8_t>(worker->runFlag); }

GuestAddress RingLock(GuestPtr<WorkerPool> pool) {
    return pool.Address() + static_cast<uint32_t>(offsetof(WorkerPool, ringLock));
}

bool RingIsEmpty(GuestPtr<WorkerPool> pool) {
    EnterLock(RingLock(pool));
    bool empty = pool->head == pool->tail;
    LeaveLock(RingLock(pool));
    return empty;
}

}  // namespace

uint32_t SleepMilliseconds(uint32_t milliseconds) {
    xapi::Sleep(milliseconds);
    return 1;
}
GUEST_ROUTINE_AT(0x822C8770, SleepMilliseconds);

GuestAddress InitGameThread(GuestPtr<GameThread> thread, uint8_t processor) {
    thread->classWord = kGameThreadClass;
    thread->threadHandle = 0;
    thread->threadId = kNoThreadId;
    thread->processor = processor;
    return thread.Address();
}
GUEST_ROUTINE(InitGameThread);

GuestAddress DestroyGameThread(GuestPtr<GameThread> thread) {
    thread->classWord = kGameThreadClass;
    CloseThreadObject(thread.Address());
    return thread.Address();
}
GUEST_ROUTINE(DestroyGameThread);

GuestAddress DeleteGameThread(GuestPtr<GameThread> thread, uint32_t flags) {
    DestroyGameThread(thread);
    if (flags & 1) OperatorDelete(thread.Address());
    return thread.Address();
}
GUEST_ROUTINE(DeleteGameThread);

uint32_t CreateWorkerThread(GuestPtr<WorkerThread> thread) {
    GuestAddress idWord = thread.Address() + static_cast<uint32_t>(offsetof(GameThread, threadId));
    uint32_t handle = xapi::BeginThreadEx(0, 0, GUEST_ADDRESS_OF(WorkerThreadEntry), thread.Address(),
                                          xapi::kCreateSuspended, idWord);
    thread->threadHandle = handle;
    if (handle == 0) return 0;
    if (xapi::SetThreadProcessor(handle, thread->processor) == 0xFFFFFFFF) {
        CallVirtual<void>(thread.Address(), kWorkerEndNotificationSlot);
        xapi::CloseHandle(handle);
        thread->threadHandle = 0;
        return 0;
    }
    xapi::ResumeThread(handle);
    return 1;
}
GUEST_ROUTINE(CreateWorkerThread);

uint32_t WorkerThreadEntry(GuestPtr<WorkerThread> thread) {
    CallVirtual<void>(thread.Address(), kWorkerRunSlot);
    CallVirtual<void>(thread.Address(), kWorkerEndNotificationSlot);
    return 0;
}
GUEST_ROUTINE(WorkerThreadEntry);

void WorkerEndNotification(GuestPtr<WorkerThread>) {}
GUEST_ROUTINE(WorkerEndNotification);

GuestAddress DeleteWorkerThread(GuestPtr<WorkerThread> thread, uint32_t flags) {
    thread->classWord = kWorkerThreadClass;
    DestroyGameThread(thread.Cast<GameThread>());
    if (flags & 1) OperatorDelete(thread.Address());
    return thread.Address();
}
GUEST_ROUTINE(DeleteWorkerThread);

// Waits for the thread to end and releases its handle.
uint32_t WaitForGameThread(GuestPtr<GameThread> thread) {
    uint32_t handle = thread->threadHandle;
    if (handle != 0) {
        xapi::WaitForSingleObject(handle, xapi::kInfinite);
        // Departure: the console dropped the handle without closing it; it is closed here.
        xapi::CloseHandle(handle);
    }
    thread->threadHandle = 0;
    return 1;
}
GUEST_ROUTINE(WaitForGameThread);

GuestAddress InitWorkerPool(GuestPtr<WorkerPool> pool) {
    WriteWorkerPoolClassTables();
    pool->classWord = kWorkerPoolClass;
    pool->workers = nullptr;
    pool->workerCount = 0;
    pool->wakeEvent = 0;
    pool->head = 0;
    pool->tail = 0;
    pool->mask = kWorkerRingSize - 1;
    CriticalSectionInit(pool.Address() + static_cast<uint32_t>(offsetof(WorkerPool, spareLock)));
    CriticalSectionInit(RingLock(pool));
    return pool.Address();
}
GUEST_ROUTINE(InitWorkerPool);

void CreateWorkerThreads(GuestPtr<WorkerPool> pool, uint32_t count) {
    if (count == 0) count = kDefaultWorkerCount;
    pool->workerCount = count;
    pool->wakeEvent = xapi::CreateEvent(0, true, false, 0);
    pool->workers = OperatorNew(count > 0x3FFFFFFF ? 0xFFFFFFFFu : 4 * count);
    for (uint32_t i = 0; i < count; ++i) {
        GuestPtr<WorkerThread> worker(OperatorNew(sizeof(WorkerThread)));
        InitGameThread(worker.Cast<GameThread>(), static_cast<uint8_t>(i));
        worker->classWord = kWorkerThreadClass;
        worker->runFlag = 1;
        pool->workers[i] = worker;
        CreateWorkerThread(worker);
    }
}
GUEST_ROUTINE(CreateWorkerThreads);

uint32_t PopWorkerJob(GuestPtr<WorkerPool> pool, GuestPtr<be<uint32_t>> job) {
    EnterLock(RingLock(pool));
    uint32_t taken = 0;
    if (pool->head != pool->tail) {
        *job = pool->jobRing[pool->head];
        pool->head = (pool->head + 1) & pool->mask;
        taken = 1;
    }
    LeaveLock(RingLock(pool));
    return taken;
}
GUEST_ROUTINE(PopWorkerJob);

uint32_t PushWorkerJob(GuestPtr<WorkerPool> pool, GuestAddress job) {
    EnterLock(RingLock(pool));
    uint32_t next = (pool->tail + 1) & pool->mask;
    uint32_t stored = 0;
    if (next != pool->head) {
        pool->jobRing[pool->tail] = job;
        pool->tail = next;
        stored = 1;
    }
    LeaveLock(RingLock(pool));
    if (stored && pool->wakeEvent != 0) xapi::SetEvent(pool->wakeEvent);
    return stored;
}
GUEST_ROUTINE(PushWorkerJob);

void RunWorkerLoop(GuestPtr<WorkerThread> worker) {
    GuestPtr<WorkerPool> pool(Load32(kWorkerPoolInstance));
    GuestStackFrame frame(4);
    GuestPtr<be<uint32_t>> job = frame.Alloc<be<uint32_t>>();
    while (RunFlag(worker).load() == 1) {
        xapi::ResetEvent(pool->wakeEvent);
        if (RunFlag(worker).load() == 0) {
            // Departure: the reset may have swallowed the shutdown's signal while another
            // worker is already past its own check and about to sleep: give
            // the signal back before leaving, or that worker never wakes (as the console's could).
            xapi::SetEvent(pool->wakeEvent);
            break;
        }
        // Departure: a job queued between the last empty pop and the reset above would
        // otherwise wait for the next signal, as on the console: sleep only on an empty ring.
        if (RingIsEmpty(pool)) xapi::WaitForSingleObject(pool->wakeEvent, xapi::kInfinite);
        while (RunFlag(worker).load() == 1 && PopWorkerJob(pool, job)) {
            GuestPtr<WorkerJob> j(*job);
            j->state = kWorkerJobRunning;
            CallVirtual<void>(j.Address(), kWorkerJobRunSlot);
            j->state = 0;
        }
    }
}
GUEST_ROUTINE(RunWorkerLoop);

void ShutdownWorkerPool(GuestPtr<WorkerPool> pool) {
    uint32_t count = pool->workerCount;
    if (count == 0) return;
    for (uint32_t i = 0; i < count; ++i) {
        if (GuestPtr<WorkerThread> worker = pool->workers[i]) RunFlag(worker).store(0);
    }
    if (pool->wakeEvent != 0) xapi::SetEvent(pool->wakeEvent);
    for (uint32_t i = 0; i < count; ++i) {
        GuestPtr<WorkerThread> worker = pool->workers[i];
        if (!worker) continue;
        WaitForGameThread(worker.Cast<GameThread>());
        CallVirtual<GuestAddress>(worker.Address(), kWorkerDeleteSlot, 1u);
        pool->workers[i] = nullptr;
    }
    OperatorDelete(pool->workers.Address());
    pool->workers = nullptr;
    pool->workerCount = 0;
    if (pool->wakeEvent != 0) {
        xapi::CloseHandle(pool->wakeEvent);
        pool->wakeEvent = 0;
    }
}
GUEST_ROUTINE(ShutdownWorkerPool);

GuestAddress DestroyWorkerPool(GuestPtr<WorkerPool> pool) {
    pool->classWord = kWorkerPoolClass;
    ShutdownWorkerPool(pool);
    CriticalSectionRelease(RingLock(pool));
    CriticalSectionRelease(pool.Address() + static_cast<uint32_t>(offsetof(WorkerPool, spareLock)));
    pool->classWord = ClassTableAddress(PlatformClass::kWorkerPoolBase);
    return pool.Address();
}
GUEST_ROUTINE(DestroyWorkerPool);

GuestAddress DeleteWorkerPool(GuestPtr<WorkerPool> pool, uint32_t flags) {
    DestroyWorkerPool(pool);
    if (flags & 1) OperatorDelete(pool.Address());
    return pool.Address();
}
GUEST_ROUTINE(DeleteWorkerPool);

}  // namespace game::platform
