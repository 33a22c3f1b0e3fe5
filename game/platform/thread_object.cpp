#include "game/platform/thread_object.h"

#include <atomic>
#include <cstring>
#include <string_view>

#include "game/platform/platform_data.h"
#include "standins/xapi/kernel.h"
#include "zuk/log.h"

namespace game::platform {

namespace {

// The handle word, shared between the thread that closes it and the owner
// that waits: a whole-word atomic access, big-endian like every guest word.
std::atomic_ref<uint32_t> HandleWord(GuestPtr<ThreadObject> object) {
    return std::atomic_ref<uint32_t>(
        *reinterpret_cast<uint32_t*>(HostPtr(object.Address() + offsetof(ThreadObject, handle))));
}

}  // namespace

GuestAddress ConstructThreadObject(GuestPtr<ThreadObject> object) {
    object->classWord = ClassTableAddress(PlatformClass::kThreadObject);
    object->handle = 0;
    object->threadId = kNoThreadId;
    const char* name = reinterpret_cast<const char*>(HostPtr(kThreadObjectName));
    size_t i = 0;
    for (; i < kThreadNameLength && name[i] != 0; ++i) object->name[i] = name[i];
    if (i < kThreadNameLength) object->name[i] = 0;
    return object.Address();
}
GUEST_ROUTINE(ConstructThreadObject);

void CloseThreadObject(GuestAddress object) {
    GuestPtr<ThreadObject> self(object);
    // Departure: the handle word is cleared after the id
    // (the console cleared it first), so an owner seeing 0 may free the object.
    uint32_t handle = self->handle;
    if (handle == 0) return;
    self->threadId = kNoThreadId;
    HandleWord(self).store(0, std::memory_order_release);
    xapi::CloseHandle(handle);
}
GUEST_ROUTINE(CloseThreadObject);

void SetThreadObjectDebugName(GuestPtr<ThreadObject> object, GuestAddress name) {
    if (object->handle == 0) return;
    const uint32_t arguments[4] = {0x1000, name, object->threadId, 0};
    // Nothing but a debugger acts on it; execution goes on after the raise.
    xapi::RaiseException(xapi::kThreadNameException, 0, 4, arguments);
}
GUEST_ROUTINE(SetThreadObjectDebugName);

uint32_t WaitForThreadObject(GuestPtr<ThreadObject> object) {
    uint32_t handle = ByteSwap(HandleWord(object).load(std::memory_order_acquire));
    if (handle != 0) xapi::WaitForSingleObject(handle, xapi::kInfinite);
    return 1;
}
GUEST_ROUTINE(WaitForThreadObject);

bool HasThreadHandle(GuestPtr<ThreadObject> object) { return HandleWord(object).load(std::memory_order_acquire) != 0; }

uint32_t StartThreadObject(GuestPtr<ThreadObject> object) {
    uint32_t handle = xapi::BeginThreadEx(0, 0, GUEST_ADDRESS_OF(ThreadObjectEntry), object.Address(),
                                          xapi::kCreateSuspended, object.Address() + offsetof(ThreadObject, threadId));
    HandleWord(object).store(ByteSwap(handle), std::memory_order_release);
    if (handle == 0) return 0;
    SetThreadObjectDebugName(object, object.Address() + offsetof(ThreadObject, name));
    xapi::SetThreadPriority(handle, -2);
    if (xapi::SetThreadProcessor(handle, 5) == 0xFFFFFFFF) {
        // Departure: the console left such a thread suspended, and its owner's shutdown
        // then waited for ever; it is resumed all the same here (a deliberate
        // difference). The result still reports the failed placement.
        ZUK_LOG_WARN("core", "Thread \"{}\" could not be placed on its hardware thread; it runs anywhere",
                     std::string_view(object->name, strnlen(object->name, kThreadNameLength)));
        xapi::ResumeThread(handle);
        return 0;
    }
    xapi::ResumeThread(handle);
    return 1;
}
GUEST_ROUTINE(StartThreadObject);

uint32_t ThreadObjectEntry(GuestPtr<ThreadObject> object) {
    CallVirtual<void>(object.Address(), 1);
    CloseThreadObject(object.Address());
    return 0;
}
GUEST_ROUTINE(ThreadObjectEntry);

int32_t ThreadNameExceptionFilter(uint32_t code) {
    return code == xapi::kThreadNameException ? kExceptionContinueExecution : kExceptionExecuteHandler;
}
GUEST_ROUTINE(ThreadNameExceptionFilter);

}  // namespace game::platform
