// Expanding compressed file data off the main thread: the decompression job
// of a file slot (the compressed bytes, their header and a platform
// decompression context) and the one decompression worker thread that runs
// posted jobs block by block into their destination.
//
// Compressed data starts with a 52-byte big-endian header: magic 0x0FF512EE,
// version 1.3, context flags (+8), 12 bytes of codec parameters (+12), the
// 64-bit total output size (+24), the 64-bit compressed size (+32), the block
// size (+40: the most one decompress call produces) and, at +48, the
// compressed size of the first block, whose bytes start at +52. Each further
// block follows the previous one the same way: its compressed size, then its
// bytes.
#pragma once

#include <cstdint>

#include "game/platform/critical_section.h"
#include "guest/kit.h"

namespace game::platform {

inline constexpr uint32_t kCompressedMagic = 0x0FF512EE;
inline constexpr uint32_t kCompressedHeaderSize = 48;  // what must be there to be compressed data
inline constexpr uint32_t kCompressedDataStart = 52;

struct WorkerJobWords {
    be<uint32_t> header;       // +0x00  the compressed data (it starts with its header)
    be<uint32_t> destination;  // +0x04
    be<uint32_t> source;       // +0x08  the compressed data again
    be<uint32_t> context;      // +0x0C  the decompression context
    be<uint32_t> job;          // +0x10  the DecompressJob
};
static_assert(sizeof(WorkerJobWords) == 0x14);

struct DecompressWorker {
    be<uint32_t> thread;     // +0x00  0 when no thread runs
    be<uint32_t> threadId;   // +0x04  -1 when no thread runs
    be<uint32_t> processor;  // +0x08  2
    be<int32_t> priority;    // +0x0C  0
    WorkerJobWords posted;   // +0x10  written by the main thread while not busy
    WorkerJobWords running;  // +0x24  the worker's own copy
    be<uint32_t> wakeEvent;  // +0x38  manual reset
    uint8_t busy;            // +0x3C  a job is posted and not yet finished (under lock)
    uint8_t working;         // +0x3D  the worker is finishing a job's bookkeeping
    uint8_t awake;           // +0x3E  the worker is not waiting (under lock)
    uint8_t stop;            // +0x3F  ends the loop (under lock)
    CriticalSection lock;    // +0x40
};
static_assert(offsetof(DecompressWorker, posted) == 0x10);
static_assert(offsetof(DecompressWorker, running) == 0x24);
static_assert(offsetof(DecompressWorker, wakeEvent) == 0x38);
static_assert(offsetof(DecompressWorker, busy) == 0x3C);
static_assert(offsetof(DecompressWorker, lock) == 0x40);
static_assert(sizeof(DecompressWorker) == 0x64);

struct DecompressJob {
    be<uint32_t> data;        // +0x00  the compressed data (it starts with its header)
    be<uint32_t> dataSize;    // +0x04  bytes of compressed data
    be<uint32_t> outputSize;  // +0x08  the header's block size: what the read reports
    uint8_t open;             // +0x0C  a context is set up
    uint8_t busy;             // +0x0D  submitted and not yet finished (under lock)
    uint8_t pad_0E[2];        // +0x0E
    be<uint32_t> source;      // +0x10  the compressed data again, for the worker
    uint8_t ownsContext;      // +0x14
    uint8_t pad_15[3];        // +0x15
    be<uint32_t> context;     // +0x18
    CriticalSection lock;     // +0x1C
    be<uint32_t> capacity;    // +0x40  bytes the destination of the submitted job holds
    uint8_t failed;           // +0x44  the last run of the job failed (under lock)
    uint8_t pad_45[3];        // +0x45
};
static_assert(offsetof(DecompressJob, open) == 0x0C);
static_assert(offsetof(DecompressJob, source) == 0x10);
static_assert(offsetof(DecompressJob, context) == 0x18);
static_assert(offsetof(DecompressJob, lock) == 0x1C);
static_assert(sizeof(DecompressJob) == 0x48);

// ---- the worker ---------------------------------------------------------------

uint32_t IsWorkerBusy(GuestPtr<DecompressWorker> worker);
void SetWorkerBusy(GuestPtr<DecompressWorker> worker, uint32_t value);
uint32_t IsWorkerAwake(GuestPtr<DecompressWorker> worker);
void SetWorkerAwake(GuestPtr<DecompressWorker> worker, uint32_t value);

GuestAddress ConstructDecompressWorker(GuestPtr<DecompressWorker> worker);
uint32_t StartDecompressThread(GuestPtr<DecompressWorker> worker);
// Creates the one worker and starts its thread: 1, or 0 when it existed.
uint32_t StartDecompressWorker();
// The worker, 0 before StartDecompressWorker.
GuestPtr<DecompressWorker> CurrentDecompressWorker();
// Hands a job to the worker: 0 while it is busy, else 1 (and it is woken).
uint32_t PostWorkerJob(GuestPtr<DecompressWorker> worker, GuestAddress destination, GuestAddress header,
                       GuestAddress source, uint32_t context, GuestAddress job);
uint32_t DecompressThreadEntry(GuestPtr<DecompressWorker> worker);
void RunDecompressLoop(GuestPtr<DecompressWorker> worker);
void CloseWorkerHandles(GuestPtr<DecompressWorker> worker);
// Names the thread for an attached debugger.
void SetThreadName(GuestPtr<DecompressWorker> worker, uint32_t threadId, GuestAddress name);
// Expands every block of the job into `destination`: 1, or 0 when the data
// is corrupt, its blocks run past the compressed bytes, or the output would
// not fit the job's destination.
uint32_t DecompressAllBlocks(GuestAddress destination, GuestAddress header, GuestAddress source, uint32_t context,
                             GuestPtr<DecompressJob> job);
// Ends the worker thread and waits for it (shutdown and tests); the worker
// object stays, with no thread.
void StopDecompressWorker();

// While it lives, the worker writes no guest memory: it waits until the
// worker has no job and has gone to sleep, then holds the worker's lock, at
// which the worker stops if it wakes. For the tools that read or write all
// of guest memory at once (the determinism tools' hash, snapshot and
// restore), on the thread that posts the jobs. Without a running worker it
// holds nothing.
class DecompressWorkerHold {
public:
    DecompressWorkerHold();
    ~DecompressWorkerHold();
    DecompressWorkerHold(const DecompressWorkerHold&) = delete;
    DecompressWorkerHold& operator=(const DecompressWorkerHold&) = delete;

private:
    GuestAddress lock_ = 0;
};

// ---- the job -------------------------------------------------------------------

GuestAddress InitDecompressJob(GuestPtr<DecompressJob> job);
// 1 when `size` is at least 48 and the data carries the magic and version 1.3.
uint32_t IsCompressedData(GuestAddress data, uint32_t size);
// Total output the header announces (its high word must be 0 to be usable).
uint64_t CompressedOutputSize(GuestAddress data);
// Sets the job up for `data` and creates its context: 1 ready, 0 not.
uint32_t BeginDecompressJob(GuestPtr<DecompressJob> job, GuestAddress data, uint32_t size);
// Hands an open job to the worker, to expand into `destination` of
// `capacity` bytes: 1 accepted, 0 not now (or never, for a closed job).
uint32_t SubmitDecompressJob(GuestPtr<DecompressJob> job, GuestAddress destination, uint32_t capacity);
uint32_t IsDecompressJobBusy(GuestPtr<DecompressJob> job);
void SetJobBusy(GuestPtr<DecompressJob> job);
void ClearJobBusy(GuestPtr<DecompressJob> job);
// 1 when the job's last run failed.
uint32_t DecompressJobFailed(GuestPtr<DecompressJob> job);
void ResetDecompressJob(GuestPtr<DecompressJob> job);

}  // namespace game::platform
