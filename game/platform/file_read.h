// The file-read system's request queue and its per-frame pump. Game code
// queues reads, writes, seeks, size queries and closes on file records, with a
// priority, a tie mode and an optional completion record, and gets a 64-bit
// handle it can cancel with. The pump serves the first queued request one
// step per call on the main thread, through the eight file slots.
#pragma once

#include <cstdint>

#include "game/platform/node_pool.h"
#include "guest/kit.h"

namespace game::platform {

struct FileRecord {
    GuestPtr<PoolNode> prev;
    GuestPtr<PoolNode> next;
    be<int32_t> priority;      // always 0
    be<uint32_t> index;        // written by the pool
    be<uint32_t> part1;        // first path part, or 0
    be<uint32_t> part2;        // second path part, or 0
    be<uint32_t> name;         // the file name
    be<int32_t> slot;          // the file slot holding the file open, -1 when not open
    be<uint32_t> recordFlags;  // bit 31: temporary
};
static_assert(sizeof(FileRecord) == 36);
static_assert(offsetof(FileRecord, part1) == 16);
static_assert(offsetof(FileRecord, slot) == 28);

struct ReadRequest {
    GuestPtr<PoolNode> prev;
    GuestPtr<PoolNode> next;
    be<int32_t> priority;
    be<uint32_t> fileRecord;
    be<uint32_t> flags;     // kind in bits 0-15, kRequest* bits
    be<int32_t> offset;     // file position of the next transfer
    be<int32_t> remaining;  // bytes still to move; a size query's answer
    be<uint32_t> buffer;
    be<uint32_t> completion;  // the caller's ReadCompletion, or 0
    be<int32_t> chunk;        // size of the transfer in flight; kNoChunkLimit when none
    be<int32_t> done;         // bytes moved so far
    uint8_t pad_2C[4];
    be<uint64_t> handle;  // high word a stamp, low word the node; 0 once released
    be<uint32_t> serial;
    be<uint16_t> tag0;
    be<uint16_t> tag1;
    be<uint16_t> tag2;
    uint8_t pad_42[6];
};
static_assert(sizeof(ReadRequest) == 72);
static_assert(offsetof(ReadRequest, fileRecord) == 12);
static_assert(offsetof(ReadRequest, chunk) == 36);
static_assert(offsetof(ReadRequest, handle) == 48);
static_assert(offsetof(ReadRequest, serial) == 56);
static_assert(offsetof(ReadRequest, tag0) == 60);

struct ReadCompletion {
    be<uint32_t> word0;     // 0 when queued
    be<uint16_t> half4;     // 0 when queued
    be<uint16_t> phase;     // ReadPhase
    be<uint32_t> finished;  // +1 when the request ends
    be<int32_t> size;
};
static_assert(sizeof(ReadCompletion) == 16);
static_assert(offsetof(ReadCompletion, finished) == 8);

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

}  // namespace game::platform
