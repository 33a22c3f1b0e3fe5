#include <atomic>
#include <chrono>
#include <thread>

#include "game/platform/memory.h"
#include "game/platform/platform_data.h"
#include "game/platform/threads.h"
#include "standins/crt/heap.h"
#include "standins/xapi/kernel.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/wait_until.h"

using guest::testing::GuestTest;
using namespace guest;
using namespace game::platform;

namespace threads_test {

std::atomic<int> g_jobsRun{0};
std::atomic<int> g_endNotifications{0};

void CountingJobRun(GuestPtr<WorkerJob> job) {
    EXPECT_EQ(job->state, kWorkerJobRunning);
    g_jobsRun++;
}
GUEST_ROUTINE(CountingJobRun);

void CountingEndNotification(GuestPtr<WorkerThread>) { g_endNotifications++; }
GUEST_ROUTINE(CountingEndNotification);

// Starts and shuts down a pool of four workers again and again: each round
// shuts down while workers may still be on their way to their first wait.
uint32_t StartAndStopPoolRepeatedly(GuestPtr<WorkerPool> pool) {
    for (int round = 0; round < 300; ++round) {
        CreateWorkerThreads(pool, 4);
        ShutdownWorkerPool(pool);
    }
    return 0;
}
GUEST_ROUTINE(StartAndStopPoolRepeatedly);

}  // namespace threads_test

using namespace threads_test;

class WorkerPoolTest : public GuestTest {
protected:
    WorkerPoolTest() {
        g_jobsRun = 0;
        g_endNotifications = 0;
        handlesBefore_ = xapi::OpenHandleCount();
        blocksBefore_ = crt::GetHeapStats().blocksInUse;
        pool_ = GuestPtr<WorkerPool>(OperatorNew(sizeof(WorkerPool)));
        InitWorkerPool(pool_);
        Store32(kWorkerPoolInstance, pool_.Address());
    }
    ~WorkerPoolTest() override { ShutdownWorkerPool(pool_); }

    uint32_t handlesBefore_ = 0;
    uint32_t blocksBefore_ = 0;
    GuestPtr<WorkerPool> pool_;
};

TEST_F(WorkerPoolTest, WorkersArePinnedByIndexAndJoinedAtShutdown) {
    for (uint32_t count : {0u, 2u}) {
        CreateWorkerThreads(pool_, count);
        uint32_t expected = count ? count : 4;
        ASSERT_EQ(pool_->workerCount, expected);
        for (uint32_t i = 0; i < expected; ++i) {
            GuestPtr<WorkerThread> worker = pool_->workers[i];
            EXPECT_EQ(worker->processor, i);
            EXPECT_EQ(worker->runFlag, 1);
            auto record = xapi::QueryThread(worker->threadHandle);
            ASSERT_TRUE(record);
            EXPECT_EQ(record->processor, i);
            EXPECT_EQ(record->id, worker->threadId);
        }
        ShutdownWorkerPool(pool_);
        EXPECT_EQ(pool_->workerCount, 0u);
        EXPECT_FALSE(pool_->workers);
        EXPECT_EQ(pool_->wakeEvent, 0u);
        EXPECT_EQ(xapi::OpenHandleCount(), handlesBefore_);
        EXPECT_EQ(crt::GetHeapStats().blocksInUse, blocksBefore_ + 1);  // only the pool itself
    }
}

// Running workers read their class table, so only the pool's construction
// writes it: a slot changed after that stays as it is while workers are made
// and deleted.
TEST_F(WorkerPoolTest, TheWorkerClassTableIsWrittenOnlyAtThePoolsConstruction) {
    const GuestAddress endSlot = ClassTableAddress(PlatformClass::kWorkerThread) + 4 * kWorkerEndNotificationSlot;
    Store32(endSlot, GUEST_ADDRESS_OF(CountingEndNotification));
    CreateWorkerThreads(pool_, 3);
    ShutdownWorkerPool(pool_);
    EXPECT_EQ(g_endNotifications.load(), 3);
    EXPECT_EQ(Load32(endSlot), GUEST_ADDRESS_OF(CountingEndNotification));
}

TEST_F(WorkerPoolTest, WorkersRunQueuedJobs) {
    CreateWorkerThreads(pool_, 3);
    GuestAddress jobClass = PlaceVtable({0, GUEST_ADDRESS_OF(CountingJobRun)});
    constexpr int kJobs = 20;
    GuestAddress jobs[kJobs];
    for (GuestAddress& job : jobs) {
        job = PlaceObject(jobClass, 4);
        ASSERT_EQ(PushWorkerJob(pool_, job), 1u);
    }
    zuk::testing::WaitUntil([] { return g_jobsRun.load() >= kJobs; });
    EXPECT_EQ(g_jobsRun.load(), kJobs);
    ShutdownWorkerPool(pool_);
    for (GuestAddress job : jobs) EXPECT_EQ(Load32(job + 4), 0u);
}

// A worker that resets the wake event just after shutdown set it must not
// leave another worker asleep: every round's shutdown has to join all four.
TEST_F(WorkerPoolTest, RepeatedStartAndShutdownJoinsEveryWorker) {
    uint32_t driver = xapi::BeginThreadEx(0, 0, GUEST_ADDRESS_OF(StartAndStopPoolRepeatedly), pool_.Address(), 0, 0);
    ASSERT_NE(driver, 0u);
    // However long a busy machine takes for the 300 rounds, a stranded worker stops them for good.
    const auto limit = static_cast<uint32_t>(std::chrono::milliseconds(zuk::testing::kHangLimit).count());
    bool finished = xapi::WaitForSingleObject(driver, limit) == xapi::kWaitObject0;
    EXPECT_TRUE(finished) << "a shutdown never joined its workers";
    while (!finished) {  // wake the stranded worker so the test can end
        if (uint32_t event = pool_->wakeEvent) xapi::SetEvent(event);
        finished = xapi::WaitForSingleObject(driver, 10) == xapi::kWaitObject0;
    }
    xapi::CloseHandle(driver);
    EXPECT_EQ(pool_->workerCount, 0u);
    EXPECT_EQ(xapi::OpenHandleCount(), handlesBefore_);
}

TEST_F(WorkerPoolTest, PopOnEmptyRingAndWrap) {
    GuestAddress out = Place<uint32_t>(0xABCD);
    EXPECT_EQ(PopWorkerJob(pool_, out), 0u);
    EXPECT_EQ(Load32(out), 0xABCDu);
    pool_->head = 2047;
    pool_->tail = 2047;
    ASSERT_EQ(PushWorkerJob(pool_, 0x1234), 1u);
    EXPECT_EQ(pool_->tail, 0u);
    EXPECT_EQ(PopWorkerJob(pool_, out), 1u);
    EXPECT_EQ(Load32(out), 0x1234u);
    EXPECT_EQ(pool_->head, 0u);
    // A full ring refuses one more.
    pool_->head = 1;
    pool_->tail = 0;
    EXPECT_EQ(PushWorkerJob(pool_, 0x5678), 0u);
}

TEST_F(WorkerPoolTest, ShutdownOfAnEmptyPoolTouchesNothing) {
    pool_->wakeEvent = 0x77;  // not a handle: closing it would fail loudly
    ShutdownWorkerPool(pool_);
    EXPECT_EQ(pool_->wakeEvent, 0x77u);
    pool_->wakeEvent = 0;
}

TEST_F(WorkerPoolTest, DeletingThePoolShutsItDown) {
    CreateWorkerThreads(pool_, 2);
    EXPECT_EQ(CallVirtual<GuestAddress>(pool_.Address(), 0, 1u), pool_.Address());
    EXPECT_EQ(xapi::OpenHandleCount(), handlesBefore_);
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, blocksBefore_);
    pool_ = GuestPtr<WorkerPool>(Alloc(sizeof(WorkerPool)));  // the fixture's shutdown needs a pool
}

TEST_F(WorkerPoolTest, ProcessorThatCannotBeSetEndsTheWorker) {
    GuestPtr<WorkerThread> worker(OperatorNew(sizeof(WorkerThread)));
    InitGameThread(worker.Cast<GameThread>(), 6);  // no such hardware thread
    worker->classWord = PlaceVtable({GUEST_ADDRESS_OF(CountingEndNotification), GUEST_ADDRESS_OF(DeleteWorkerThread),
                                     GUEST_ADDRESS_OF(RunWorkerLoop)});
    EXPECT_EQ(CreateWorkerThread(worker), 0u);
    EXPECT_EQ(worker->threadHandle, 0u);
    EXPECT_EQ(g_endNotifications.load(), 1);
    EXPECT_EQ(WaitForGameThread(worker.Cast<GameThread>()), 1u);  // handle 0: at once
    DeleteWorkerThread(worker, 1);
}

TEST_F(WorkerPoolTest, SleepByAddress) { EXPECT_EQ(CallGuest<uint32_t>(0x822C8770, 1u), 1u); }

// The game thread's deleting destructor: the class word, the handle closed and
// cleared with the thread id, and the object freed only when bit 0 asks for it.
class GameThreadTest : public GuestTest {};

TEST_F(GameThreadTest, TheDeletingDestructorClosesTheHandleAndFreesOnRequest) {
    guest::testing::FakeRoutine<void(GuestAddress)> free(0x82300100);
    Store32(kFreeHook, 0x82300100);
    for (uint32_t flags : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(flags);
        const uint32_t handles = xapi::OpenHandleCount();
        GuestPtr<GameThread> thread(Alloc(sizeof(GameThread)));
        InitGameThread(thread, 3);
        thread->classWord = 0x82009990;  // a derived class's word
        thread->threadHandle = xapi::CreateEvent(0, true, false, 0);
        thread->threadId = 44;
        ASSERT_EQ(xapi::OpenHandleCount(), handles + 1);
        const size_t freed = free.callCount();
        EXPECT_EQ(CallGuest<GuestAddress>(GUEST_ADDRESS_OF(DeleteGameThread), thread, flags), thread.Address());
        EXPECT_EQ(thread->classWord, ClassTableAddress(PlatformClass::kGameThread));
        EXPECT_EQ(thread->threadHandle, 0u);
        EXPECT_EQ(thread->threadId, 0xFFFFFFFFu);
        EXPECT_EQ(thread->processor, 3);
        EXPECT_EQ(xapi::OpenHandleCount(), handles);
        ASSERT_EQ(free.callCount() - freed, flags & 1u);
        if (flags & 1u) EXPECT_EQ(std::get<0>(free.calls().back()), thread.Address());
    }
    // Without a handle there is nothing to close.
    GuestPtr<GameThread> idle(Alloc(sizeof(GameThread)));
    InitGameThread(idle, 1);
    const uint32_t handles = xapi::OpenHandleCount();
    CallGuest<GuestAddress>(GUEST_ADDRESS_OF(DeleteGameThread), idle, 0u);
    EXPECT_EQ(xapi::OpenHandleCount(), handles);
    EXPECT_EQ(idle->threadId, 0xFFFFFFFFu);
}
