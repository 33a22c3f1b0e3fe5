#include "game/framework/file_load_task.h"

#include "game/platform/files/archive.h"
#include "game/platform/files/file_read.h"

namespace game::framework {

namespace {

GuestPtr<FileLoadWork> WorkOf(GuestPtr<TaskNode> node) {
    return GuestPtr<FileLoadWork>(node.Address() + kTaskWorkOffset);
}

// The node a handle names while it is valid, else 0.
GuestPtr<TaskNode> NodeOfHandle(uint64_t handle) {
    GuestPtr<TaskNode> node(static_cast<uint32_t>(handle));
    if (!node || (node.Address() & 15) != 0) return nullptr;
    // Departure: the console read any aligned address a handle named; only a node of the task pool is read here.
    GuestPtr<TaskManager> manager = Scheduler()->manager;
    if (!manager) return nullptr;
    GuestAddress first = manager->nodes.Address();
    uint64_t end = uint64_t{first} + uint64_t{manager->nodeCount} * sizeof(TaskNode);
    if (node.Address() < first || node.Address() >= end || (node.Address() - first) % sizeof(TaskNode) != 0)
        return nullptr;
    if (node->flags != kFileLoadTaskFlags || WorkOf(node)->handle != handle) return nullptr;
    return node;
}

void StartLoad(int32_t label, int32_t archive, int32_t entry, GuestAddress buffer, GuestAddress status,
               GuestAddress counter, GuestAddress handleOut, int32_t priority, uint32_t tieMode, int32_t offset,
               int32_t size, uint32_t unused) {
    GuestPtr<TaskNode> parent = Scheduler()->current;
    GuestPtr<TaskNode> node = SpawnTaskUnderCurrent(
        kFileLoadTaskFlags, priority, 0, 0, GUEST_ADDRESS_OF(UpdateFileLoadTask), GUEST_ADDRESS_OF(EndFileLoadTask));
    if (!node) return;
    // The stamp mixes the call with the node's serial, so a reused node never
    // repeats an earlier handle.
    uint32_t stamp = static_cast<uint32_t>(label) + static_cast<uint32_t>(archive) * 31u +
                     static_cast<uint32_t>(entry) * 131u + buffer - static_cast<uint32_t>(offset) +
                     static_cast<uint32_t>(size) + parent.Address() - node.Address() + (node->serial << 2);
    uint64_t handle = (uint64_t{stamp} << 32) | node.Address();
    GuestPtr<FileLoadWork> work = WorkOf(node);
    work->handle = handle;
    if (handleOut != 0) Store64(handleOut, handle);
    if (counter == 0) {
        work->statusRecord = status;
        work->statusRecord->finished = 0;
        work->counter = 0;
    } else {
        work->statusRecord = ToGuest(&work->status);
        work->counter = counter;
    }
    work->status.finished = 0;
    platform::QueueArchiveMemberRead(archive, entry, offset, size, buffer, GuestAddressOf(&work->status), priority,
                                     tieMode, unused, GuestAddressOf(&work->requestHandle));
    if (work->requestHandle == 0u) {
        // Departure: nothing was queued (no such member, a range past its end, or a
        // full queue): the load ends at once with no data, where the
        // console's task waited for ever.
        work->status.finished = 1;
        work->status.size = -1;
    }
}

}  // namespace

int32_t RequestFileLoadEnd(uint64_t handle) {
    GuestPtr<TaskNode> node = NodeOfHandle(handle);
    if (!node) return -1;
    WorkOf(node)->cancel = 1;
    return 0;
}
GUEST_ROUTINE_AT(0x821F7908, RequestFileLoadEnd);

void SpawnCountedFileLoadTask(int32_t label, int32_t archive, int32_t entry, GuestAddress buffer, GuestAddress counter,
                              GuestAddress handleOut, int32_t priority, uint32_t tieMode, int32_t offset, int32_t size,
                              uint32_t unused) {
    // Departure: unlike the console, which started an uncounted load, a counter of 0 starts nothing.
    if (counter == 0) return;
    StartLoad(label, archive, entry, buffer, 0, counter, handleOut, priority, tieMode, offset, size, unused);
}
GUEST_ROUTINE_AT(0x821F7970, SpawnCountedFileLoadTask);

void SpawnFileLoadTask(int32_t label, int32_t archive, int32_t entry, GuestAddress buffer, GuestAddress status,
                       GuestAddress handleOut, int32_t priority, uint32_t tieMode, int32_t offset, int32_t size,
                       uint32_t unused) {
    StartLoad(label, archive, entry, buffer, status, 0, handleOut, priority, tieMode, offset, size, unused);
}
GUEST_ROUTINE_AT(0x821F7AA0, SpawnFileLoadTask);

int32_t CancelFileLoadByHandle(uint64_t handle) {
    GuestPtr<TaskNode> node = NodeOfHandle(handle);
    if (!node) return -1;
    GuestPtr<FileLoadWork> work = WorkOf(node);
    if (work->statusRecord->finished != 0u) return -1;
    platform::CancelFileRequest(work->requestHandle);
    return 0;
}
GUEST_ROUTINE(CancelFileLoadByHandle);

void UpdateFileLoadTask(GuestPtr<TaskNode> node) {
    GuestPtr<FileLoadWork> work = WorkOf(node);
    if (work->cancel == 1u) node->command = kTaskCommandEnd;
    if (work->counter == 0u && work->statusRecord != ToGuest(&work->status)) *work->statusRecord = work->status;
    if (work->status.finished == 0u) return;
    if (work->counter != 0u) Store32(work->counter, Load32(work->counter) + 1);
    work->handle = 0;
    node->wordC = 0;
    node->command = kTaskCommandEnd;
}
GUEST_ROUTINE(UpdateFileLoadTask);

void EndFileLoadTask(GuestPtr<TaskNode> node) { CancelFileLoadByHandle(WorkOf(node)->handle); }
GUEST_ROUTINE(EndFileLoadTask);

uint32_t GetLoadEntrySize(int32_t archive, int32_t entry) { return platform::GetArchiveMemberSize(archive, entry); }
GUEST_ROUTINE(GetLoadEntrySize);

}  // namespace game::framework
