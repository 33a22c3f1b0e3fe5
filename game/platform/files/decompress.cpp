#include "game/platform/files/decompress.h"

#include <cstring>
#include <thread>

#include "game/platform/files/file_read_data.h"
#include "game/platform/memory.h"
#include "standins/lzx/xmem.h"
#include "standins/xapi/kernel.h"
#include "zuk/log.h"

namespace game::platform {

namespace {

constexpr char kWorkerName[] = "Decompression Worker";

GuestAddress LockOf(GuestPtr<DecompressWorker> worker) { return worker.Address() + offsetof(DecompressWorker, lock); }
GuestAddress LockOf(GuestPtr<DecompressJob> job) { return job.Address() + offsetof(DecompressJob, lock); }

// One flag byte read or written under its object's lock.
uint32_t ReadLocked(GuestAddress lock, const uint8_t& flag) {
    CriticalSectionEnter(lock);
    uint32_t value = flag;
    CriticalSectionLeave(lock);
    return value;
}
void WriteLocked(GuestAddress lock, uint8_t& flag, uint32_t value) {
    CriticalSectionEnter(lock);
    flag = static_cast<uint8_t>(value);
    CriticalSectionLeave(lock);
}

}  // namespace

// ---- the worker -------------------------------------------------------------------

uint32_t IsWorkerBusy(GuestPtr<DecompressWorker> worker) { return ReadLocked(LockOf(worker), worker->busy); }
GUEST_ROUTINE(IsWorkerBusy);

void SetWorkerBusy(GuestPtr<DecompressWorker> worker, uint32_t value) {
    WriteLocked(LockOf(worker), worker->busy, value);
}
GUEST_ROUTINE(SetWorkerBusy);

uint32_t IsWorkerAwake(GuestPtr<DecompressWorker> worker) { return ReadLocked(LockOf(worker), worker->awake); }
GUEST_ROUTINE(IsWorkerAwake);

void SetWorkerAwake(GuestPtr<DecompressWorker> worker, uint32_t value) {
    WriteLocked(LockOf(worker), worker->awake, value);
}
GUEST_ROUTINE(SetWorkerAwake);

GuestAddress ConstructDecompressWorker(GuestPtr<DecompressWorker> worker) {
    worker->busy = 0;
    worker->working = 0;
    worker->awake = 0;
    worker->stop = 0;
    worker->thread = 0;
    worker->threadId = 0xFFFFFFFF;
    worker->processor = 2;
    worker->priority = 0;
    CriticalSectionInit(LockOf(worker));
    worker->wakeEvent = xapi::CreateEvent(0, true, true, 0);
    std::memset(&worker->posted, 0, sizeof(WorkerJobWords));
    std::memset(&worker->running, 0, sizeof(WorkerJobWords));
    return worker.Address();
}
GUEST_ROUTINE(ConstructDecompressWorker);

void SetThreadName(GuestPtr<DecompressWorker> worker, uint32_t threadId, GuestAddress name) {
    if (worker->thread == 0u) return;
    const uint32_t arguments[4] = {0x1000, name, threadId, 0};
    xapi::RaiseException(xapi::kThreadNameException, 0, 4, arguments);
}
GUEST_ROUTINE(SetThreadName);

void CloseWorkerHandles(GuestPtr<DecompressWorker> worker) {
    uint32_t thread = worker->thread;
    if (thread == 0) return;
    xapi::CloseHandle(worker->wakeEvent);
    worker->wakeEvent = 0;
    worker->threadId = 0xFFFFFFFF;
    std::memset(&worker->posted, 0, sizeof(WorkerJobWords));
    std::memset(&worker->running, 0, sizeof(WorkerJobWords));
    // A thread asked to stop leaves its handle to the one who waits for it.
    if (worker->stop != 1) xapi::CloseHandle(thread);
    worker->thread = 0;
}
GUEST_ROUTINE(CloseWorkerHandles);

uint32_t StartDecompressThread(GuestPtr<DecompressWorker> worker) {
    if (worker->thread != 0u) return 0;
    uint32_t thread =
        xapi::BeginThreadEx(0, 0, GUEST_ADDRESS_OF(DecompressThreadEntry), worker.Address(), xapi::kCreateSuspended,
                            worker.Address() + offsetof(DecompressWorker, threadId));
    if (thread == 0) return 0;
    worker->thread = thread;
    std::memcpy(HostPtr(kDecompressThreadName), kWorkerName, sizeof(kWorkerName));
    SetThreadName(worker, worker->threadId, kDecompressThreadName);
    xapi::SetThreadPriority(thread, worker->priority);
    if (xapi::SetThreadProcessor(thread, worker->processor) == 0xFFFFFFFF) {
        CloseWorkerHandles(worker);
        return 0;
    }
    xapi::ResumeThread(thread);
    return 1;
}
GUEST_ROUTINE(StartDecompressThread);

GuestPtr<DecompressWorker> CurrentDecompressWorker() {
    return GuestPtr<DecompressWorker>(Load32(kDecompressWorkerWord));
}

uint32_t StartDecompressWorker() {
    if (Load32(kDecompressWorkerWord) != 0) return 0;
    GuestPtr<DecompressWorker> worker(OperatorNew(sizeof(DecompressWorker)));
    ConstructDecompressWorker(worker);
    Store32(kDecompressWorkerWord, worker.Address());
    StartDecompressThread(worker);
    return 1;
}
GUEST_ROUTINE(StartDecompressWorker);

uint32_t PostWorkerJob(GuestPtr<DecompressWorker> worker, GuestAddress destination, GuestAddress header,
                       GuestAddress source, uint32_t context, GuestAddress job) {
    // Departure: unlike the console, busy and awake are decided under one hold of the lock, against the
    // worker's own decision to sleep: a post either finds the worker awake
    // (it will see the job) or wakes it.
    CriticalSectionEnter(LockOf(worker));
    if (worker->busy) {
        CriticalSectionLeave(LockOf(worker));
        return 0;
    }
    worker->posted.header = header;
    worker->posted.destination = destination;
    worker->posted.source = source;
    worker->posted.context = context;
    worker->posted.job = job;
    worker->busy = 1;
    // The worker's lock is held throughout; the accessor enters it again.
    if (!IsWorkerAwake(worker) && xapi::SetEvent(worker->wakeEvent)) worker->awake = 1;
    CriticalSectionLeave(LockOf(worker));
    return 1;
}
GUEST_ROUTINE(PostWorkerJob);

uint32_t DecompressAllBlocks(GuestAddress destination, GuestAddress header, GuestAddress source, uint32_t context,
                             GuestPtr<DecompressJob> job) {
    const uint64_t total64 = CompressedOutputSize(source);
    if (total64 == 0) return 1;
    const uint32_t dataSize = job->dataSize;
    const uint32_t blockSize = Load32(source + 40);
    // Departure:
    // the console trusted the header: output past the buffer, a block size of 0 or blocks past the data fail here.
    if (total64 > job->capacity || blockSize == 0 || dataSize < kCompressedHeaderSize) return 0;
    uint32_t total = static_cast<uint32_t>(total64);
    uint32_t offset = kCompressedHeaderSize;  // the first block's compressed size
    while (total != 0) {
        if (dataSize - offset < 4) return 0;
        uint32_t compressed = Load32(header + offset);
        offset += 4;
        if (compressed > dataSize - offset) return 0;
        uint32_t chunk = total < blockSize ? total : blockSize;
        int32_t result =
            xmem::DecompressHost(context, HostPtr(destination), &chunk, HostPtr(header + offset), compressed);
        // Departure: a block that yields nothing fails too: the console's loop would never end on it.
        if (result < 0 || chunk == 0) return 0;
        destination += chunk;
        total -= chunk;
        offset += compressed;
    }
    return 1;
}
GUEST_ROUTINE(DecompressAllBlocks);

void RunDecompressLoop(GuestPtr<DecompressWorker> worker) {
    SetWorkerAwake(worker, 1);
    // Departure: the stop byte is read under the lock under which StopDecompressWorker
    // writes it (on the console only the worker itself wrote it).
    while (ReadLocked(LockOf(worker), worker->stop) != 1) {
        if (worker->working == 0 && IsWorkerBusy(worker)) {
            worker->running = worker->posted;
            GuestPtr<DecompressJob> job(static_cast<uint32_t>(worker->running.job));
            uint32_t ok = DecompressAllBlocks(worker->running.destination, worker->running.header,
                                              worker->running.source, worker->running.context, job);
            worker->working = 1;
            // Departure: a failed job is reported to its owner and the worker carries on (the console's worker ended).
            CriticalSectionEnter(LockOf(job));
            job->failed = ok ? 0 : 1;
            CriticalSectionLeave(LockOf(job));
            ClearJobBusy(job);
            // Cleared before the job is given up: once busy is 0 the worker
            // writes nothing outside its lock (DecompressWorkerHold).
            worker->working = 0;
            SetWorkerBusy(worker, 0);
            continue;
        }
        // Departure: unlike the console, the worker sleeps only after seeing no job under the lock, so no post is lost.
        CriticalSectionEnter(LockOf(worker));
        if (worker->busy || worker->stop == 1) {
            CriticalSectionLeave(LockOf(worker));
            continue;
        }
        worker->awake = 0;
        if (!xapi::ResetEvent(worker->wakeEvent)) worker->awake = 1;
        // Asleep, the worker reads nothing of guest memory (the event is taken under the lock).
        const uint32_t wakeEvent = worker->wakeEvent;
        CriticalSectionLeave(LockOf(worker));
        xapi::WaitForSingleObject(wakeEvent, xapi::kInfinite);
    }
}
GUEST_ROUTINE(RunDecompressLoop);

uint32_t DecompressThreadEntry(GuestPtr<DecompressWorker> worker) {
    RunDecompressLoop(worker);
    CloseWorkerHandles(worker);
    return 0;
}
GUEST_ROUTINE(DecompressThreadEntry);

void StopDecompressWorker() {
    GuestPtr<DecompressWorker> worker = CurrentDecompressWorker();
    if (!worker) return;
    CriticalSectionEnter(LockOf(worker));
    uint32_t thread = worker->thread;
    if (thread != 0) {
        worker->stop = 1;
        xapi::SetEvent(worker->wakeEvent);
    }
    CriticalSectionLeave(LockOf(worker));
    if (thread == 0) return;
    xapi::WaitForSingleObject(thread, xapi::kInfinite);
    xapi::CloseHandle(thread);
}

DecompressWorkerHold::DecompressWorkerHold() {
    GuestPtr<DecompressWorker> worker = CurrentDecompressWorker();
    if (!worker) return;
    const GuestAddress lock = LockOf(worker);
    for (;;) {
        CriticalSectionEnter(lock);
        // No thread (never started, or stopped and waited for): nothing runs.
        if (worker->thread == 0u) break;
        // A worker with a job finishes it; one that is awake without a job
        // goes to sleep at its next hold of the lock. Both take a moment.
        if (!worker->busy && !worker->awake) break;
        CriticalSectionLeave(lock);
        std::this_thread::yield();
    }
    lock_ = lock;
}

DecompressWorkerHold::~DecompressWorkerHold() {
    if (lock_ != 0) CriticalSectionLeave(lock_);
}

// ---- the job --------------------------------------------------------------------

GuestAddress InitDecompressJob(GuestPtr<DecompressJob> job) {
    std::memset(job.Get(), 0, sizeof(DecompressJob));
    job->ownsContext = 1;
    CriticalSectionInit(LockOf(job));
    return job.Address();
}
GUEST_ROUTINE(InitDecompressJob);

uint32_t IsCompressedData(GuestAddress data, uint32_t size) {
    if (data == 0 || size < kCompressedHeaderSize) return 0;
    uint8_t header[kCompressedHeaderSize];
    std::memcpy(header, HostPtr(data), sizeof(header));
    uint32_t magic = (uint32_t{header[0]} << 24) | (uint32_t{header[1]} << 16) | (uint32_t{header[2]} << 8) | header[3];
    return magic == kCompressedMagic && header[4] == 1 && header[5] == 3 ? 1 : 0;
}
GUEST_ROUTINE(IsCompressedData);

uint64_t CompressedOutputSize(GuestAddress data) { return (uint64_t{Load32(data + 24)} << 32) | Load32(data + 28); }

void ResetDecompressJob(GuestPtr<DecompressJob> job) {
    if (!job->open) return;
    if (IsDecompressJobBusy(job)) ClearJobBusy(job);
    if (job->ownsContext) {
        xmem::XMemDestroyDecompressionContext(job->context);
        job->ownsContext = 0;
    }
    // Departure: the console left the destroyed context in the word; it is cleared so that it is never used again.
    job->context = 0;
    job->open = 0;
}
GUEST_ROUTINE(ResetDecompressJob);

uint32_t BeginDecompressJob(GuestPtr<DecompressJob> job, GuestAddress data, uint32_t size) {
    if (!IsCompressedData(data, size)) return 0;
    ResetDecompressJob(job);
    job->data = data;
    job->source = data;
    job->dataSize = size;
    if (Load32(data + 24) != 0 || Load32(data + 32) != 0) return 0;
    job->outputSize = Load32(data + 40);
    GuestStackFrame frame(8);
    GuestPtr<be<uint32_t>> context = frame.Alloc<be<uint32_t>>();
    if (xmem::XMemCreateDecompressionContext(xmem::kCodecLzx, data + 12, Load32(data + 8), context.Address()) < 0)
        return 0;
    job->context = static_cast<uint32_t>(*context);
    job->ownsContext = 1;
    job->open = 1;
    return 1;
}
GUEST_ROUTINE(BeginDecompressJob);

uint32_t IsDecompressJobBusy(GuestPtr<DecompressJob> job) { return ReadLocked(LockOf(job), job->busy); }
GUEST_ROUTINE(IsDecompressJobBusy);

void SetJobBusy(GuestPtr<DecompressJob> job) { WriteLocked(LockOf(job), job->busy, 1); }
GUEST_ROUTINE(SetJobBusy);

void ClearJobBusy(GuestPtr<DecompressJob> job) { WriteLocked(LockOf(job), job->busy, 0); }
GUEST_ROUTINE(ClearJobBusy);

uint32_t DecompressJobFailed(GuestPtr<DecompressJob> job) { return ReadLocked(LockOf(job), job->failed); }

uint32_t SubmitDecompressJob(GuestPtr<DecompressJob> job, GuestAddress destination, uint32_t capacity) {
    if (IsDecompressJobBusy(job)) return 0;
    // Departure: unlike the console, a job without a context never reaches the worker.
    if (!job->open) return 0;
    GuestPtr<DecompressWorker> worker = CurrentDecompressWorker();
    if (!worker || IsWorkerBusy(worker)) return 0;
    // Departure: the console's worker never knew the buffer's size; the job carries it, and larger output fails.
    job->capacity = capacity;
    CriticalSectionEnter(LockOf(job));
    SetJobBusy(job);  // enters the held lock again
    job->failed = 0;
    CriticalSectionLeave(LockOf(job));
    if (PostWorkerJob(worker, destination, job->data, job->source, job->context, job.Address())) return 1;
    ClearJobBusy(job);
    return 0;
}
GUEST_ROUTINE(SubmitDecompressJob);

}  // namespace game::platform
