#include <atomic>
#include <chrono>
#include <thread>

#include "game/platform/critical_section.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/platform/platform_data.h"
#include "standins/crt/heap.h"
#include "standins/xapi/kernel.h"
#include "support/guest_fixture.h"

using guest::testing::GuestTest;
using namespace guest;
using namespace game::platform;

namespace critical_section_test {

std::atomic<bool> g_stopEntering{false};
std::atomic<int> g_rounds{0};

// Enters and leaves the lock through its class until told to stop.
uint32_t EnterAndLeaveUntilStopped(GuestAddress lock) {
    while (!g_stopEntering.load()) {
        EnterLock(lock);
        LeaveLock(lock);
        g_rounds++;
    }
    return 0;
}
GUEST_ROUTINE(EnterAndLeaveUntilStopped);

}  // namespace critical_section_test

using namespace critical_section_test;

class CriticalSectionTest : public GuestTest {
protected:
    GuestPtr<CriticalSection> MakeLock() {
        GuestPtr<CriticalSection> lock(Alloc(sizeof(CriticalSection)));
        EXPECT_EQ(CallGuest<GuestAddress>(0x822C88C0, lock), lock.Address());
        return lock;
    }
};

TEST_F(CriticalSectionTest, ConstructionSetsClassAndDepth) {
    GuestPtr<CriticalSection> lock(Alloc(sizeof(CriticalSection)));
    lock->depth = 77;
    CriticalSectionInit(lock);
    EXPECT_EQ(lock->classWord, ::game::image::kCriticalSectionClass);
    EXPECT_EQ(lock->depth, 0u);
    EXPECT_EQ(Load32(::game::image::kCriticalSectionClass + 4), GUEST_ADDRESS_OF(CriticalSectionEnter));
}

TEST_F(CriticalSectionTest, RecursiveEnterCountsDepth) {
    GuestPtr<CriticalSection> lock = MakeLock();
    EnterLock(lock.Address());
    EXPECT_EQ(lock->depth, 1u);
    EnterLock(lock.Address());
    EXPECT_EQ(lock->depth, 2u);
    LeaveLock(lock.Address());
    LeaveLock(lock.Address());
    EXPECT_EQ(lock->depth, 0u);
    // Free again: another thread can take it at once.
    bool taken = false;
    std::thread other([&] {
        taken = xapi::RtlTryEnterCriticalSection(lock.Address() + 4);
        if (taken) xapi::RtlLeaveCriticalSection(lock.Address() + 4);
    });
    other.join();
    EXPECT_TRUE(taken);
}

TEST_F(CriticalSectionTest, SecondThreadWaitsForTheLastLeave) {
    GuestPtr<CriticalSection> lock = MakeLock();
    EnterLock(lock.Address());
    EnterLock(lock.Address());
    std::atomic<bool> entered{false};
    std::thread other([&] {
        CriticalSectionEnter(lock);
        entered = true;
        CriticalSectionLeave(lock);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered.load());
    LeaveLock(lock.Address());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered.load());
    LeaveLock(lock.Address());
    other.join();
    EXPECT_TRUE(entered.load());
    EXPECT_EQ(lock->depth, 0u);
}

// Locks are constructed while other threads enter and leave theirs through
// the class: once the class table is in place, constructing a lock only reads
// it (a rewrite, even with the same values, races with those threads).
TEST_F(CriticalSectionTest, ConstructingALockLeavesTheClassOthersUseAlone) {
    GuestPtr<CriticalSection> busy = MakeLock();
    g_stopEntering = false;
    g_rounds = 0;
    uint32_t user = xapi::BeginThreadEx(0, 0, GUEST_ADDRESS_OF(EnterAndLeaveUntilStopped), busy.Address(), 0, 0);
    ASSERT_NE(user, 0u);
    while (g_rounds.load() == 0) std::this_thread::yield();  // the other thread is in its loop
    for (int i = 0; i < 200; ++i) MakeLock();
    g_stopEntering = true;
    EXPECT_EQ(xapi::WaitForSingleObject(user, xapi::kInfinite), xapi::kWaitObject0);
    xapi::CloseHandle(user);
    EXPECT_EQ(Load32(::game::image::kCriticalSectionClass + 4 * kCriticalSectionEnterSlot),
              GUEST_ADDRESS_OF(CriticalSectionEnter));
    EXPECT_EQ(busy->depth, 0u);
}

// A table that something else overwrote is put back by the next construction.
TEST_F(CriticalSectionTest, ConstructionRestoresAForeignClassTable) {
    MakeLock();
    Store32(::game::image::kCriticalSectionClass + 4 * kCriticalSectionLeaveSlot, 0x82001234);
    GuestPtr<CriticalSection> lock = MakeLock();
    EXPECT_EQ(Load32(::game::image::kCriticalSectionClass + 4 * kCriticalSectionLeaveSlot),
              GUEST_ADDRESS_OF(CriticalSectionLeave));
    EnterLock(lock.Address());
    LeaveLock(lock.Address());
    EXPECT_EQ(lock->depth, 0u);
}

TEST_F(CriticalSectionTest, ReleaseAndDelete) {
    GuestPtr<CriticalSection> onStack = MakeLock();
    EXPECT_EQ(CriticalSectionRelease(onStack), onStack.Address());
    EXPECT_EQ(onStack->classWord, ClassTableAddress(PlatformClass::kLockBase));

    GuestPtr<CriticalSection> kept(OperatorNew(sizeof(CriticalSection)));
    CriticalSectionInit(kept);
    uint32_t blocks = crt::GetHeapStats().blocksInUse;
    EXPECT_EQ(CallVirtual<GuestAddress>(kept.Address(), kCriticalSectionDeleteSlot, 0u), kept.Address());
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, blocks);

    CriticalSectionInit(kept);
    EXPECT_EQ(CallVirtual<GuestAddress>(kept.Address(), kCriticalSectionDeleteSlot, 1u), kept.Address());
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, blocks - 1);
}
