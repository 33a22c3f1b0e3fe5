// File-load tasks: a child of the running task that owns one archive member
// read, keeps the caller informed (a 16-byte status record, or a counter of
// finished loads) and ends itself when the read has finished. The caller gets
// a 64-bit handle with which it can ask for the load to be abandoned.
#pragma once

#include <cstdint>

#include "game/framework/task.h"
#include "game/platform/files/file_read.h"
#include "game/records/read_completion.h"
#include "guest/kit.h"

namespace game::framework {

inline constexpr uint32_t kFileLoadTaskFlags = 0x8092;

struct FileLoadWork {
    platform::ReadCompletion status;                  // +0x00  the read's completion record
    be<uint64_t> requestHandle;                       // +0x10  the request queue's handle
    be<uint64_t> handle;                              // +0x18  this task's own handle; 0 once the read has finished
    GuestPtr<platform::ReadCompletion> statusRecord;  // +0x20  the record kept up to date (the caller's, or `status`)
    be<uint32_t> counter;                             // +0x24  the caller's counter of finished loads, or 0
    be<uint32_t> cancel;                              // +0x28  1 asks the task to end
    uint8_t pad_2C[4];                                // +0x2C
};
static_assert(offsetof(FileLoadWork, requestHandle) == 0x10);
static_assert(offsetof(FileLoadWork, handle) == 0x18);
static_assert(offsetof(FileLoadWork, statusRecord) == 0x20);
static_assert(offsetof(FileLoadWork, counter) == 0x24);
static_assert(offsetof(FileLoadWork, cancel) == 0x28);
static_assert(sizeof(FileLoadWork) == 0x30);

// Starts a load of member `entry` of archive `archive` (-1: the whole data)
// into `buffer` (0: a block of the queue's own), from `offset`, `size` bytes
// (0: the rest of the member in whole sectors). `label` only names the task;
// `tieMode` orders it among reads of equal priority; `unused` is not read.
void SpawnFileLoadTask(int32_t label, int32_t archive, int32_t entry, GuestAddress buffer, GuestAddress status,
                       GuestAddress handleOut, int32_t priority, uint32_t tieMode, int32_t offset, int32_t size,
                       uint32_t unused);  // guest 0x821F7AA0
// The same, counting finished loads in the 32-bit word at `counter` (guest 0x821F7970, also called
// SpawnChildTaskByName).
void SpawnCountedFileLoadTask(int32_t label, int32_t archive, int32_t entry, GuestAddress buffer, GuestAddress counter,
                              GuestAddress handleOut, int32_t priority, uint32_t tieMode, int32_t offset, int32_t size,
                              uint32_t unused);
// 0 and the task ends on its next visit, or -1 for a handle that is no longer valid.
int32_t RequestFileLoadEnd(uint64_t handle);  // guest 0x821F7908; also called RequestTaskEnd
// Takes a pending read back from the queue: 0, or -1 for an invalid handle or a finished read.
int32_t CancelFileLoadByHandle(uint64_t handle);
void UpdateFileLoadTask(GuestPtr<TaskNode> node);
void EndFileLoadTask(GuestPtr<TaskNode> node);
uint32_t GetLoadEntrySize(int32_t archive, int32_t entry);

}  // namespace game::framework
