// The base of the engine's own thread objects: a class word, the platform
// thread handle and id, and a fixed name. Construction, closing the handle,
// naming the thread for a debugger and waiting for it to end.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::platform {

inline constexpr uint32_t kNoThreadId = 0xFFFFFFFF;
inline constexpr uint32_t kThreadNameLength = 16;

struct ThreadObject {
    be<uint32_t> classWord;        // +0x00  slots: deleting destructor, run
    be<uint32_t> handle;           // +0x04  0 when no thread
    be<uint32_t> threadId;         // +0x08  kNoThreadId when none
    char name[kThreadNameLength];  // +0x0C  not terminated when the name fills it
};
static_assert(offsetof(ThreadObject, handle) == 4);
static_assert(offsetof(ThreadObject, threadId) == 8);
static_assert(offsetof(ThreadObject, name) == 0x0C);
static_assert(sizeof(ThreadObject) == 0x1C);

GuestAddress ConstructThreadObject(GuestPtr<ThreadObject> object);
// Closes the handle when there is one: handle 0, id kNoThreadId. The handle
// word is the last thing written, so an owner that sees it 0 may free the
// object even while the thread is still on its way out.
void CloseThreadObject(GuestAddress object);
void SetThreadObjectDebugName(GuestPtr<ThreadObject> object, GuestAddress name);
uint32_t WaitForThreadObject(GuestPtr<ThreadObject> object);
// Whether the object holds a thread handle (read as the thread itself clears it).
bool HasThreadHandle(GuestPtr<ThreadObject> object);
// Creates the object's thread suspended, names it, gives it the lowest
// priority and hardware thread 5, and resumes it. 1 when all of it worked.
uint32_t StartThreadObject(GuestPtr<ThreadObject> object);
// The thread's entry: the object's run operation, then the handle is closed. Returns 0.
uint32_t ThreadObjectEntry(GuestPtr<ThreadObject> object);

// The guarded region's filter around the naming exception: resume execution
// for the thread-name code, hand anything else to the (empty) handler.
inline constexpr int32_t kExceptionContinueExecution = -1;
inline constexpr int32_t kExceptionExecuteHandler = 1;
int32_t ThreadNameExceptionFilter(uint32_t code);

}  // namespace game::platform
