// The file-read system's request queue and its per-frame pump. Game code
// queues reads, writes, seeks, size queries and closes on file records, with a
// priority, a tie mode and an optional completion record, and gets a 64-bit
// handle it can cancel with. The pump serves the first queued request one
// step per call on the main thread, through the eight file slots.
#pragma once

#include <cstdint>
#include <string>

#include "game/platform/files/node_pool.h"
#include "guest/kit.h"

namespace game::platform {

struct FileRecord {
    GuestPtr<PoolNode> prev;   // +0x00
    GuestPtr<PoolNode> next;   // +0x04
    be<int32_t> priority;      // +0x08  always 0
    be<uint32_t> index;        // +0x0C  written by the pool
    be<uint32_t> part1;        // +0x10  first path part, or 0
    be<uint32_t> part2;        // +0x14  second path part, or 0
    be<uint32_t> name;         // +0x18  the file name
    be<int32_t> slot;          // +0x1C  the file slot holding the file open, -1 when not open
    be<uint32_t> recordFlags;  // +0x20  bit 31: temporary
};
static_assert(offsetof(FileRecord, part1) == 0x10);
static_assert(offsetof(FileRecord, slot) == 0x1C);
static_assert(sizeof(FileRecord) == 0x24);

struct ReadRequest {
    GuestPtr<PoolNode> prev;  // +0x00
    GuestPtr<PoolNode> next;  // +0x04
    be<int32_t> priority;     // +0x08
    be<uint32_t> fileRecord;  // +0x0C
    be<uint32_t> flags;       // +0x10  kind in bits 0-15, kRequest* bits
    be<int32_t> offset;       // +0x14  file position of the next transfer
    be<int32_t> remaining;    // +0x18  bytes still to move; a size query's answer
    be<uint32_t> buffer;      // +0x1C
    be<uint32_t> completion;  // +0x20  the caller's ReadCompletion, or 0
    be<int32_t> chunk;        // +0x24  size of the transfer in flight; kNoChunkLimit when none
    be<int32_t> done;         // +0x28  bytes moved so far
    uint8_t pad_2C[4];        // +0x2C
    be<uint64_t> handle;      // +0x30  high word a stamp, low word the node; 0 once released
    be<uint32_t> serial;      // +0x38
    be<uint16_t> tag0;        // +0x3C
    be<uint16_t> tag1;        // +0x3E
    be<uint16_t> tag2;        // +0x40
    uint8_t pad_42[6];        // +0x42
};
static_assert(offsetof(ReadRequest, fileRecord) == 0x0C);
static_assert(offsetof(ReadRequest, chunk) == 0x24);
static_assert(offsetof(ReadRequest, handle) == 0x30);
static_assert(offsetof(ReadRequest, serial) == 0x38);
static_assert(offsetof(ReadRequest, tag0) == 0x3C);
static_assert(sizeof(ReadRequest) == 0x48);

enum RequestKind : uint32_t {
    kRequestOpen = 0,
    kRequestRead = 1,
    kRequestWrite = 2,
    kRequestSeek = 3,
    kRequestSize = 4,
    kRequestClose = 5,
};
inline constexpr uint32_t kRequestKindMask = 0xFFFF;
inline constexpr uint32_t kRequestClosing = 1u << 29;     // the pump closes the file before a size query
inline constexpr uint32_t kRequestSeekStep = 1u << 30;    // a seek step is still to run
inline constexpr uint32_t kRequestCloseAfter = 1u << 31;  // close the file when done
inline constexpr uint32_t kTemporaryRecord = 1u << 31;
inline constexpr int32_t kNoChunkLimit = 0x70000000;

enum ReadPhase : uint16_t {
    kPhaseOpening = 1,
    kPhaseSeeking = 2,
    kPhaseReading = 3,
    kPhaseWriting = 4,
    kPhaseClosing = 5,
    kPhaseCancelled = 6,
};

enum PumpState : uint32_t { kPumpIdle = 0, kPumpInFlight = 1, kPumpStopped = 2 };

GuestPtr<OrderedPool> RequestPool();
GuestPtr<OrderedPool> FileRecordPool();

GuestAddress MakeFileRecord(GuestAddress part1, GuestAddress part2, GuestAddress name, uint32_t recordFlags);
// The record's path in the 256-byte path buffer; 0 when it does not fit.
GuestAddress BuildFilePath(GuestPtr<FileRecord> record);
// The record's path as BuildFilePath joins it, for messages ("the file" when
// it has none or it does not fit); the path buffer is left as it is.
std::string FilePathForMessage(GuestPtr<FileRecord> record);
// The size, in whole sectors, of the file the record holds open; -1 when it
// is not open.
int64_t OpenFileSectorBytes(GuestPtr<FileRecord> record);
// Queues a request; returns its buffer (a read without a buffer gets one of
// `size` bytes), a synchronous size query's answer, or 0 when nothing was
// queued. Without a completion record the call pumps until the request ends.
uint32_t QueueFileRequest(GuestPtr<FileRecord> record, uint32_t kindFlags, int32_t offset, int32_t size,
                          GuestAddress buffer, GuestAddress completion, int32_t priority, uint32_t tieMode,
                          GuestAddress handleOut, int32_t tag0, int32_t tag1, int32_t tag2);
void CancelFileRequest(uint64_t handle);  // also called ArchiveReadStatus
void CancelAllFileRequests();
// 1 when any request is queued or in flight (guest 0x82205050).
uint32_t IsArchiveReadBusy();  // also called IsArchiveReadPending, IsArchiveReadIdle

int32_t QueueFileSizeQuery(GuestAddress part1, GuestAddress part2, GuestAddress name, GuestAddress completion,
                           int32_t priority, uint32_t tieMode, GuestAddress handleOut);
uint32_t QueueFileRead(GuestAddress part1, GuestAddress part2, GuestAddress name, int32_t offset, int32_t size,
                       GuestAddress buffer, GuestAddress completion, int32_t priority, uint32_t tieMode,
                       GuestAddress handleOut, int32_t tag0, int32_t tag1, int32_t tag2);

// Start-up of the file-read system (slots' objects, the worker, the pools).
void InitArchiveSystem();
// One step of the request queue; called once per frame.
void PumpArchiveRequests();

// Why the latest failed request that reported to `completion` failed, in words
// (a file that cannot be opened names the file and its cause); empty when no
// failure of it is known. The failures of the latest eight requests are kept.
std::string RequestFailureCause(GuestAddress completion);

}  // namespace game::platform
