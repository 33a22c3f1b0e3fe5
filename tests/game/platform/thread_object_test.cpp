// The thread object: its construction, its waits, its names and the
// naming exception's filter.
#include <atomic>
#include <cstring>
#include <string>

#include "game/platform/thread_object.h"
#include "game/platform/threads.h"
#include "standins/xapi/kernel.h"
#include "support/guest_fixture.h"

using guest::testing::GuestTest;
using namespace guest;
using namespace game::platform;

namespace thread_object_test {

// Thread bodies that sleep before they end, so that a wait that returned
// early would find them still running.
std::atomic<int> g_bodiesEnded{0};

uint32_t SleepThenEnd(GuestPtr<ThreadObject>) {
    xapi::Sleep(50);
    g_bodiesEnded++;
    return 0;
}
GUEST_ROUTINE(SleepThenEnd);

// Ends by closing its own object's handle, as the engine thread's entry
// routine does.
uint32_t SleepThenCloseItself(GuestPtr<ThreadObject> object) {
    xapi::Sleep(50);
    g_bodiesEnded++;
    CloseThreadObject(object.Address());
    return 0;
}
GUEST_ROUTINE(SleepThenCloseItself);

}  // namespace thread_object_test

using namespace thread_object_test;

class ThreadObjectTest : public GuestTest {};

TEST_F(ThreadObjectTest, ConstructionCopiesTheNameWithItsBound) {
    struct Case {
        const char* name;
        size_t copied;
    };
    const Case cases[] = {{"", 0}, {"Sound", 5}, {"SixteenCharName!", 16}, {"LongerThanSixteenChars", 16}};
    for (const Case& c : cases) {
        std::memset(HostPtr(kThreadObjectName), 0, 32);
        std::memcpy(HostPtr(kThreadObjectName), c.name, std::strlen(c.name));
        GuestPtr<ThreadObject> object(Alloc(sizeof(ThreadObject) + 4));
        std::memset(object->name, 'x', kThreadNameLength);
        Store32(object.Address() + sizeof(ThreadObject), 0xEEEEEEEE);
        ConstructThreadObject(object);
        EXPECT_EQ(object->handle, 0u);
        EXPECT_EQ(object->threadId, kNoThreadId);
        EXPECT_EQ(std::string(object->name, strnlen(object->name, kThreadNameLength)),
                  std::string(c.name).substr(0, c.copied));
        EXPECT_EQ(Load32(object.Address() + sizeof(ThreadObject)), 0xEEEEEEEEu);
    }
}

TEST_F(ThreadObjectTest, NeverStartedObjectsReturnAtOnce) {
    GuestPtr<ThreadObject> object(Alloc(sizeof(ThreadObject)));
    ConstructThreadObject(object);
    CloseThreadObject(object.Address());
    EXPECT_EQ(WaitForThreadObject(object), 1u);
    SetThreadObjectDebugName(object, PlaceString("Nobody"));
    EXPECT_FALSE(xapi::QueryThreadById(kNoThreadId));
    // Another test may have named this thread before; this call must not have.
    auto caller = xapi::QueryThreadById(xapi::GetCurrentThreadId());
    EXPECT_TRUE(!caller || caller->name != "Nobody");
}

// The owner's wait ends only when the thread has ended (or, for a thread
// that closes its own handle, has made its last access to the object), with
// no polling by the owner.
TEST_F(ThreadObjectTest, WaitReturnsOnlyAfterTheThreadEnded) {
    struct Case {
        GuestAddress entry;
        bool closesItself;
    };
    const Case cases[] = {{GUEST_ADDRESS_OF(SleepThenEnd), false}, {GUEST_ADDRESS_OF(SleepThenCloseItself), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closesItself ? "closes itself" : "closed by the owner");
        g_bodiesEnded = 0;
        uint32_t handlesBefore = xapi::OpenHandleCount();
        GuestPtr<ThreadObject> object(Alloc(sizeof(ThreadObject)));
        ConstructThreadObject(object);
        uint32_t handle = xapi::BeginThreadEx(0, 0, c.entry, object.Address(), xapi::kCreateSuspended,
                                              object.Address() + offsetof(ThreadObject, threadId));
        ASSERT_NE(handle, 0u);
        object->handle = handle;
        xapi::ResumeThread(handle);
        EXPECT_EQ(WaitForThreadObject(object), 1u);
        EXPECT_EQ(g_bodiesEnded.load(), 1);
        if (c.closesItself) {
            EXPECT_EQ(object->handle, 0u);
            EXPECT_EQ(object->threadId, kNoThreadId);
        } else {
            auto record = xapi::QueryThread(handle);
            ASSERT_TRUE(record);
            EXPECT_TRUE(record->finished);
            EXPECT_EQ(object->handle, handle);  // the wait neither closes nor clears it
            CloseThreadObject(object.Address());
            EXPECT_EQ(object->handle, 0u);
        }
        EXPECT_EQ(xapi::OpenHandleCount(), handlesBefore);
    }
}

TEST_F(ThreadObjectTest, NamingAThreadByIdOrAsTheCaller) {
    GuestPtr<ThreadObject> object(Alloc(sizeof(ThreadObject)));
    ConstructThreadObject(object);
    uint32_t handle =
        xapi::BeginThreadEx(0, 0, GUEST_ADDRESS_OF(SleepThenCloseItself), object.Address(), xapi::kCreateSuspended, 0);
    ASSERT_NE(handle, 0u);
    object->handle = handle;
    SetThreadObjectDebugName(object, PlaceString("EngineThread"));  // id still unknown: names the caller
    auto record = xapi::QueryThreadById(xapi::GetCurrentThreadId());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->name, "EngineThread");
    object->threadId = xapi::QueryThread(handle)->id;
    SetThreadObjectDebugName(object, PlaceString("SoundThread"));
    EXPECT_EQ(xapi::QueryThread(handle)->name, "SoundThread");
    xapi::ResumeThread(handle);
    EXPECT_EQ(WaitForThreadObject(object), 1u);
}

TEST_F(ThreadObjectTest, ExceptionFilter) {
    EXPECT_EQ(ThreadNameExceptionFilter(0x406D1388), kExceptionContinueExecution);
    EXPECT_EQ(ThreadNameExceptionFilter(0xC0000005), kExceptionExecuteHandler);
}
