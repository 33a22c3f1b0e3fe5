#include "game/platform/files/file_read.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>

#include "game/doors/fight.h"
#include "game/doors/framework.h"
#include "game/platform/files/archive.h"
#include "game/platform/files/decompress.h"
#include "game/platform/files/file_read_data.h"
#include "game/platform/files/file_slots.h"
#include "game/platform/files/game_file.h"
#include "game/platform/memory.h"
#include "game/records/read_completion.h"
#include "standins/xapi/file.h"
#include "zuk/log.h"

namespace game::platform {

namespace {

GuestPtr<ReadRequest> CurrentRequest() { return GuestPtr<ReadRequest>(Load32(kCurrentRequest)); }
int32_t SlotInFlight() { return static_cast<int32_t>(Load32(kSlotInFlight)); }
uint32_t PumpStateWord() { return Load32(kPumpState); }
uint32_t Kind(uint32_t flags) { return flags & kRequestKindMask; }

GuestPtr<ReadCompletion> CompletionOf(GuestPtr<ReadRequest> r) {
    return GuestPtr<ReadCompletion>(static_cast<uint32_t>(r->completion));
}
GuestPtr<FileRecord> RecordOf(GuestPtr<ReadRequest> r) {
    return GuestPtr<FileRecord>(static_cast<uint32_t>(r->fileRecord));
}

void SetPhase(GuestPtr<ReadRequest> r, ReadPhase phase) {
    if (auto c = CompletionOf(r)) c->phase = phase;
}
void SetCompletionSize(GuestPtr<ReadRequest> r, int32_t size) {
    if (auto c = CompletionOf(r)) c->size = size;
}
void BumpFinished(GuestPtr<ReadRequest> r) {
    if (auto c = CompletionOf(r)) c->finished = c->finished + 1;
}

// Releases a node through the pools' release, which needs a word holding it.
void ReleaseNode(GuestPtr<OrderedPool> pool, GuestAddress node) {
    GuestStackFrame frame(8);
    GuestPtr<be<uint32_t>> word = frame.Alloc<be<uint32_t>>();
    *word = node;
    ReleasePoolNode(pool, word);
}

// Releases a temporary record; a file it still holds open is closed so that
// its slot is not lost.
void ReleaseRecordIfTemporary(GuestPtr<FileRecord> f) {
    if (!f || (f->recordFlags & kTemporaryRecord) == 0u) return;
    // Departure: the console released the record with its file still open, and the slot was lost.
    if (f->slot != kNoSlot) {
        CloseFileSlot(f->slot);
        f->slot = kNoSlot;
    }
    ReleaseNode(FileRecordPool(), f.Address());
}

// The request ends: its record (when temporary) and its node go back.
void ReleaseRequest(GuestPtr<ReadRequest> r) {
    ReleaseRecordIfTemporary(RecordOf(r));
    r->handle = 0;
    ReleaseNode(RequestPool(), r.Address());
}

void EndServedRequest(GuestPtr<ReadRequest> r) {
    BumpFinished(r);
    ReleaseRequest(r);
    Store32(kCurrentRequest, 0);
    Store32(kSlotInFlight, static_cast<uint32_t>(kNoSlot));
}

// The causes of the latest failed requests by their completion record, for
// the callers that report a failure in their own words (the archive mount).
struct FailedRequest {
    GuestAddress completion = 0;
    std::string why;
};
std::mutex g_failedMutex;
std::array<FailedRequest, 8> g_failed;
size_t g_nextFailed = 0;

void KeepFailure(GuestAddress completion, std::string_view why) {
    if (completion == 0) return;
    std::lock_guard lock(g_failedMutex);
    g_failed[g_nextFailed] = {completion, std::string(why)};
    g_nextFailed = (g_nextFailed + 1) % g_failed.size();
}

// Departure: unlike the console, which tries such a request again
// on every call while every request behind it waits for ever: a request the
// pump can never serve (a file that cannot be opened, a negative position, a
// read the file refuses) ends as failed, with -1 as its completion size, and
// leaves the queue. A file it was to close is closed.
void FailServedRequest(GuestPtr<ReadRequest> r, GuestPtr<FileRecord> f, std::string_view why) {
    ZUK_LOG_WARN("io", "Request of kind {} at {:08X} ({} bytes) failed: {}", Kind(r->flags),
                 static_cast<uint32_t>(static_cast<int32_t>(r->offset)), static_cast<int32_t>(r->remaining), why);
    KeepFailure(static_cast<uint32_t>(r->completion), why);
    SetCompletionSize(r, -1);
    if ((r->flags & kRequestCloseAfter) && f->slot != kNoSlot) {
        CloseFileSlot(f->slot);
        f->slot = kNoSlot;
    }
    EndServedRequest(r);
}

bool InFlight(GuestPtr<ReadRequest> r) { return PumpStateWord() == kPumpInFlight && CurrentRequest() == r; }

// Cuts short the operation in flight of `r` so that it is the request's last
// step; never enlarges a transfer.
void CutShort(GuestPtr<ReadRequest> r) {
    uint32_t flags = r->flags;
    if (flags & kRequestClosing) {
        // Departure: unlike the console, the closing mark stays, so the finished close still marks the record not open.
        r->flags = kRequestOpen | kRequestClosing | (flags & kRequestCloseAfter);
    } else if (flags & kRequestSeekStep) {
        r->flags = kRequestSeek | (flags & kRequestCloseAfter);
    } else if (Kind(flags) == kRequestRead || Kind(flags) == kRequestWrite) {
        // Departure: the console copied the no-limit chunk too when no transfer was in flight, enlarging the read.
        if (r->chunk != kNoChunkLimit) r->remaining = r->chunk;
    }
}

uint32_t AppendPart(char* out, uint32_t at, GuestAddress part, bool separator) {
    if (at == UINT32_MAX) return at;
    if (separator && at > 0 && out[at - 1] != '\\' && out[at - 1] != '/') {
        if (at + 1 >= kPathBufferSize) return UINT32_MAX;
        out[at++] = '\\';
    }
    size_t n = GuestStrLen(part, kPathBufferSize);
    if (at + n >= kPathBufferSize) return UINT32_MAX;
    std::memcpy(out + at, HostPtr(part), n);
    return at + static_cast<uint32_t>(n);
}

}  // namespace

GuestPtr<OrderedPool> RequestPool() { return GuestPtr<OrderedPool>(kRequestPool); }
GuestPtr<OrderedPool> FileRecordPool() { return GuestPtr<OrderedPool>(kFileRecordPool); }

GuestAddress MakeFileRecord(GuestAddress part1, GuestAddress part2, GuestAddress name, uint32_t recordFlags) {
    GuestStackFrame frame(8);
    GuestPtr<be<uint32_t>> out = frame.Alloc<be<uint32_t>>();
    AllocOrderedNode(FileRecordPool(), out, 0, kTieAfterEquals);
    GuestPtr<FileRecord> record(static_cast<uint32_t>(*out));
    if (!record) return 0;
    record->part1 = part1;
    record->part2 = part2;
    record->name = name;
    record->slot = kNoSlot;
    record->recordFlags = recordFlags;
    return record.Address();
}
GUEST_ROUTINE(MakeFileRecord);

namespace {

// The record's path joined into `path` (kPathBufferSize bytes): its length,
// or UINT32_MAX when it does not fit.
uint32_t JoinFilePath(GuestPtr<FileRecord> record, char* path) {
    uint32_t length = 0;
    if (record->part1 != 0u) {
        // The parts are joined with one separator between them.
        length = AppendPart(path, length, record->part1, false);
        if (record->part2 != 0u) length = AppendPart(path, length, record->part2, true);
        length = AppendPart(path, length, record->name, true);
    } else {
        length = AppendPart(path, 0, record->name, false);
        if (length != UINT32_MAX)
            for (uint32_t i = 0; i < length; ++i)
                if (path[i] >= 'a' && path[i] <= 'z') path[i] = static_cast<char>(path[i] - 'a' + 'A');
    }
    if (length != UINT32_MAX) path[length] = '\0';
    return length;
}

}  // namespace

std::string FilePathForMessage(GuestPtr<FileRecord> record) {
    char path[kPathBufferSize];
    if (!record || record->name == 0u || JoinFilePath(record, path) == UINT32_MAX) return "the file";
    return path;
}

int64_t OpenFileSectorBytes(GuestPtr<FileRecord> record) {
    if (!record || record->slot == kNoSlot || record->slot < 0 || record->slot >= int32_t(kFileSlotCount)) return -1;
    GuestPtr<GameFile> file(FileSlotAt(record->slot)->file);
    if (!file || file->mode != kGameFileRead) return -1;
    return file->roundedSize;
}

GuestAddress BuildFilePath(GuestPtr<FileRecord> record) {
    // Departure: a record without a name (a mount table the image does not fill) names
    // no file: refused, where the console read the null page.
    if (record->name == 0u) {
        ZUK_LOG_WARN("io", "File record without a name refused");
        return 0;
    }
    char path[kPathBufferSize];
    const uint32_t length = JoinFilePath(record, path);
    // Departure: the console wrote the 256-byte path buffer without a length check; a longer path is refused here.
    if (length == UINT32_MAX) {
        ZUK_LOG_WARN("io", "File path longer than {} bytes refused", kPathBufferSize - 1);
        return 0;
    }
    std::memcpy(HostPtr(kPathBuffer), path, length + 1);
    return kPathBuffer;
}
GUEST_ROUTINE(BuildFilePath);

namespace {

// What a pump call may change of the first queued request; equal before and
// after a call means the call did nothing for it.
struct RequestProgress {
    uint32_t node = 0, flags = 0;
    int32_t offset = 0, remaining = 0, chunk = 0, done = 0, slot = 0;
    bool operator==(const RequestProgress&) const = default;
};

RequestProgress FirstRequestProgress() {
    GuestPtr<ReadRequest> r(RequestPool()->firstActive.Address());
    if (!r) return {};
    return {r.Address(), r->flags, r->offset, r->remaining, r->chunk, r->done, RecordOf(r)->slot};
}

// Queues a request; `queued` tells whether a node was taken.
uint32_t QueueRequest(GuestPtr<FileRecord> record, uint32_t kindFlags, int32_t offset, int32_t size,
                      GuestAddress buffer, GuestAddress completion, int32_t priority, uint32_t tieMode,
                      GuestAddress handleOut, int32_t tag0, int32_t tag1, int32_t tag2, bool* queued) {
    *queued = false;
    if (!record) return 0;
    const uint32_t kind = Kind(kindFlags);
    // Departure: the console queued a negative size; such a transfer is refused here.
    if ((kind == kRequestRead || kind == kRequestWrite) && size < 0) return 0;
    bool ownBuffer = false;
    if (kind == kRequestRead && buffer == 0) {
        // Departure: the console allocated this size unchecked (0 or less for "the whole file").
        // A block must have a size: a read of "the whole file" needs the
        // caller's buffer, sized by a size query first.
        if (size <= 0) {
            ZUK_LOG_WARN("io", "Read of {} bytes without a buffer refused", size);
            return 0;
        }
        try {
            buffer = framework::AlignedAlloc16(static_cast<uint32_t>(size));
        } catch (const std::bad_alloc&) {
            buffer = 0;
        }
        if (buffer == 0) return 0;
        ownBuffer = true;
    }
    GuestStackFrame frame(32);
    GuestPtr<be<uint32_t>> out = frame.Alloc<be<uint32_t>>();
    AllocOrderedNode(RequestPool(), out, priority, tieMode);
    GuestPtr<ReadRequest> r(static_cast<uint32_t>(*out));
    if (!r) {
        if (ownBuffer) {
            framework::AlignedFree16(buffer);
            buffer = 0;
        }
        if (handleOut != 0) Store64(handleOut, 0);
        return buffer;
    }
    *queued = true;
    r->fileRecord = record.Address();
    r->flags = kindFlags | (kind == kRequestRead || kind == kRequestWrite ? kRequestSeekStep : 0);
    r->offset = offset;
    r->remaining = size;
    r->buffer = buffer;
    r->chunk = kNoChunkLimit;
    r->done = 0;
    uint32_t serial = Load32(kRequestSerial);
    r->serial = serial;
    Store32(kRequestSerial, serial + 1);
    r->tag0 = static_cast<uint16_t>(tag0);
    r->tag1 = static_cast<uint16_t>(tag1);
    r->tag2 = static_cast<uint16_t>(tag2);
    uint32_t stamp = record.Address() + kindFlags + buffer + completion + static_cast<uint32_t>(priority) + tieMode +
                     r.Address() - (static_cast<uint32_t>(offset) << 16) - (static_cast<uint32_t>(size) << 8);
    uint64_t handle = (uint64_t{stamp} << 32) | r.Address();
    r->handle = handle;
    if (handleOut != 0) Store64(handleOut, handle);

    if (completion != 0) {
        r->completion = completion;
        GuestPtr<ReadCompletion> c(completion);
        c->word0 = 0;
        c->half4 = 0;
        c->phase = 0;
        c->size = size;
        return buffer;
    }
    // Departure: synchronous: the pump runs here until the request ends, but never for ever as on the console (below).
    GuestPtr<ReadCompletion> local = frame.Alloc<ReadCompletion>();
    local->size = size;
    r->completion = local.Address();
    while (local->finished == 0u) {
        if (r->handle != handle) break;  // ended
        // Departure: a caller that waits here must not wait for ever: a pump that does
        // not run, or a first request that a call leaves exactly as it was
        // with nothing in flight (an open waiting for a free slot), can never
        // finish this request, as nothing else runs while the caller waits.
        // The request is then taken back, so the queue never keeps the
        // address of this call's record.
        bool stuck = Load32(kPumpSuspended) != 0 || PumpStateWord() == kPumpStopped;
        if (!stuck) {
            const RequestProgress before = FirstRequestProgress();
            PumpArchiveRequests();
            stuck = local->finished == 0u && r->handle == handle && PumpStateWord() == kPumpIdle &&
                    FirstRequestProgress() == before;
        }
        if (stuck) {
            ZUK_LOG_WARN("io", "Waiting request that the queue cannot serve given up");
            const bool inFlight = InFlight(r);
            CancelFileRequest(handle);
            if (ownBuffer && !inFlight) framework::AlignedFree16(buffer);
            return kind == kRequestSize ? static_cast<uint32_t>(-1) : 0;
        }
    }
    if (kind == kRequestSize) return static_cast<uint32_t>(static_cast<int32_t>(local->size));
    if ((kind == kRequestRead || kind == kRequestWrite) && local->size == -1) {
        // The pump failed the request: nothing was transferred.
        if (ownBuffer) framework::AlignedFree16(buffer);
        return 0;
    }
    return buffer;
}

}  // namespace

uint32_t QueueFileRequest(GuestPtr<FileRecord> record, uint32_t kindFlags, int32_t offset, int32_t size,
                          GuestAddress buffer, GuestAddress completion, int32_t priority, uint32_t tieMode,
                          GuestAddress handleOut, int32_t tag0, int32_t tag1, int32_t tag2) {
    bool queued;
    return QueueRequest(record, kindFlags, offset, size, buffer, completion, priority, tieMode, handleOut, tag0, tag1,
                        tag2, &queued);
}
GUEST_ROUTINE(QueueFileRequest);

void CancelFileRequest(uint64_t handle) {
    GuestAddress node = static_cast<uint32_t>(handle);
    if (node == 0 || (node & 7) != 0) return;
    GuestAddress first = kRequestPool + kOrderedPoolHeaderSize;
    // Departure: the console read whatever address the handle named; a node outside the request pool is ignored.
    if (node < first || node >= first + kRequestPoolNodes * kReadRequestSize || (node - first) % kReadRequestSize)
        return;
    GuestPtr<ReadRequest> r(node);
    if (r->handle != handle) return;
    // Departure: in flight only with an operation outstanding (the console's slot test could name a settled step).
    if (!InFlight(r)) {
        ReleaseRequest(r);
        return;
    }
    CutShort(r);
    r->completion = 0;
}
GUEST_ROUTINE(CancelFileRequest);

void CancelAllFileRequests() {
    GuestStackFrame frame(8);
    GuestPtr<be<uint32_t>> it = frame.Alloc<be<uint32_t>>();
    *it = RequestPool()->firstActive.Address();
    while (*it != 0u) {
        GuestPtr<ReadRequest> r(static_cast<uint32_t>(*it));
        if (InFlight(r)) {
            CutShort(r);
            *it = r->next.Address();
            continue;
        }
        if (auto c = CompletionOf(r)) {
            c->phase = kPhaseCancelled;
            c->finished = c->finished + 1;
        }
        ReleaseRecordIfTemporary(RecordOf(r));
        r->handle = 0;
        ReleasePoolNode(RequestPool(), it);
    }
}
GUEST_ROUTINE(CancelAllFileRequests);

uint32_t IsArchiveReadBusy() { return Load32(kPendingReadWord) != 0 ? 1 : 0; }
GUEST_ROUTINE_AT(0x82205050, IsArchiveReadBusy);

int32_t QueueFileSizeQuery(GuestAddress part1, GuestAddress part2, GuestAddress name, GuestAddress completion,
                           int32_t priority, uint32_t tieMode, GuestAddress handleOut) {
    GuestPtr<FileRecord> record(MakeFileRecord(part1, part2, name, kTemporaryRecord));
    if (!record) return 0;
    bool queued;
    uint32_t result =
        QueueRequest(record, kRequestSize, 0, 0, 0, completion, priority, tieMode, handleOut, -1, -1, -1, &queued);
    if (!queued) ReleaseNode(FileRecordPool(), record.Address());
    return static_cast<int32_t>(result);
}
GUEST_ROUTINE(QueueFileSizeQuery);

uint32_t QueueFileRead(GuestAddress part1, GuestAddress part2, GuestAddress name, int32_t offset, int32_t size,
                       GuestAddress buffer, GuestAddress completion, int32_t priority, uint32_t tieMode,
                       GuestAddress handleOut, int32_t tag0, int32_t tag1, int32_t tag2) {
    GuestPtr<FileRecord> record(MakeFileRecord(part1, part2, name, kTemporaryRecord));
    if (!record) return 0;
    bool queued;
    uint32_t result = QueueRequest(record, kRequestRead | kRequestCloseAfter, offset, size, buffer, completion,
                                   priority, tieMode, handleOut, tag0, tag1, tag2, &queued);
    if (!queued) ReleaseNode(FileRecordPool(), record.Address());
    return result;
}
GUEST_ROUTINE(QueueFileRead);

void InitArchiveSystem() {
    for (uint32_t i = 0; i < kFileSlotCount; ++i) {
        GuestPtr<FileSlot> s = FileSlotAt(static_cast<int32_t>(i));
        try {
            if (s->file == 0u) {
                GuestAddress file = OperatorNew(sizeof(GameFile));
                InitGameFile(GuestPtr<GameFile>(file));
                s->file = file;
            }
            // Departure: unlike the console, which set the system up once, a second set-up
            // keeps the slot's job (closed) as it keeps its file, instead of
            // making another and losing the first with its lock.
            if (s->job == 0u) {
                GuestAddress job = OperatorNew(sizeof(DecompressJob));
                InitDecompressJob(GuestPtr<DecompressJob>(job));
                s->job = job;
            } else {
                ResetDecompressJob(GuestPtr<DecompressJob>(s->job));
            }
        } catch (const std::bad_alloc&) {
            ZUK_LOG_ERROR("io", "No memory for file slot {}", i);
        }
    }
    StartDecompressWorker();
    Store32(kSlotInFlight, static_cast<uint32_t>(kNoSlot));
    Store32(kPumpSuspended, 0);
    Store32(kCurrentRequest, 0);
    Store32(kPumpState, kPumpIdle);
    Store32(kRootPathTableWord, kRootPathTable);
    InitOrderedPool(RequestPool(), kRequestPoolNodes, kReadRequestSize);
    InitOrderedPool(FileRecordPool(), kFileRecordPoolNodes, kFileRecordSize);
    CancelAllFileRequests();
    fight::BuildSplineBasisTables();
    fight::ResetCycleCountersA();
    fight::ResetCycleCountersB();
}
GUEST_ROUTINE(InitArchiveSystem);

namespace {

// Why the read just finished on the slot in flight cannot be used, when it
// read a member of a mounted archive and the file ended inside the member's
// bytes (a file cut short); empty otherwise. The member's sector padding may
// lie past the file's end.
std::string CutShortMemberCause(GuestPtr<ReadRequest> r, GuestPtr<FileRecord> f) {
    if (SlotInFlight() == kNoSlot) return {};
    GuestPtr<GameFile> file(FileSlotAt(SlotInFlight())->file);
    const int32_t archive = static_cast<int16_t>(static_cast<uint16_t>(r->tag1));
    const int32_t member = static_cast<int16_t>(static_cast<uint16_t>(r->tag2));
    GuestPtr<ArchiveSet> set = TheArchiveSet();
    if (!file || archive < 0 || static_cast<uint32_t>(archive) >= set->count ||
        static_cast<uint32_t>(archive) >= kMaxArchives || set->entries[archive].fileRecord != f.Address())
        return {};
    const ArchiveMemberSpan span = ArchiveMemberBytes(archive, member);
    const int64_t start = r->offset, asked = r->chunk;
    if (span.end == 0 || asked <= 0 || start < 0) return {};
    const int64_t needed = std::min<int64_t>(start + asked, int64_t(span.end)) - start;
    const int64_t delivered = file->lastCount;
    if (delivered >= needed) return {};
    return fmt::format(
        "{} is cut short: a read at byte {} gave {} of the {} bytes it needs of member {} of archive {} (bytes {} to "
        "{})",
        FilePathForMessage(f), start, std::max<int64_t>(delivered, 0), needed, member, archive, span.start, span.end);
}

// Settles the step that just finished on the slot in flight. True when the
// request stays queued.
void SettleFinishedStep() {
    GuestPtr<ReadRequest> r = CurrentRequest();
    GuestPtr<FileRecord> f = RecordOf(r);
    uint32_t flags = r->flags;
    bool endOfTransfer = false;
    if (flags & kRequestClosing) {
        r->flags = flags & ~(kRequestClosing | kRequestSeekStep);
        f->slot = kNoSlot;
        // A cancelled request that was to close its file ends here.
        if (Kind(flags) == kRequestOpen && (flags & kRequestCloseAfter)) {
            EndServedRequest(r);
            return;
        }
        return;
    }
    if (flags & kRequestSeekStep) {
        r->flags = flags & ~kRequestSeekStep;
        return;
    }
    uint32_t kind = Kind(flags);
    if (kind == kRequestSeek) {
        endOfTransfer = true;
    } else if (kind == kRequestRead || kind == kRequestWrite) {
        if (kind == kRequestRead) {
            // A member's bytes that the file does not hold are never delivered
            // as if they were the member.
            if (const std::string cut = CutShortMemberCause(r, f); !cut.empty()) {
                FailServedRequest(r, f, cut);
                return;
            }
        }
        // Positions are added in 64 bits: a transfer never ends past the last
        // file position (the slot refuses one that would), and a write, which
        // does not use the offset, leaves it at that limit.
        const int64_t chunk = r->chunk;
        r->offset = static_cast<int32_t>(std::min(int64_t{r->offset} + chunk, kLastFilePosition));
        r->done = static_cast<int32_t>(std::min(int64_t{r->done} + chunk, kLastFilePosition));
        r->remaining = static_cast<int32_t>(int64_t{r->remaining} - chunk);
        if (r->remaining > 0) {
            r->chunk = kNoChunkLimit;
            return;
        }
        r->chunk = 0;
        r->remaining = 0;
        endOfTransfer = true;
    }
    if (endOfTransfer && (flags & kRequestCloseAfter)) {
        // The request ends as a close, which keeps the size reported so far;
        // only a transfer that delivered nothing (a failed read, data that
        // could not be expanded) says so.
        // Departure: the console kept the requested size even then, reporting a failed read as complete.
        if (SlotInFlight() != kNoSlot && FileSlotAt(SlotInFlight())->result == 0) SetCompletionSize(r, 0);
        r->flags = kRequestClose;
        return;
    }
    if (SlotInFlight() != kNoSlot) SetCompletionSize(r, FileSlotAt(SlotInFlight())->result);
    EndServedRequest(r);
}

enum class SizeStep { kWaitForClose, kOpenFailed, kSized };

// Determines a file's size for a size query or a read of "the rest of the
// file" (from a fresh open).
SizeStep DetermineSize(GuestPtr<ReadRequest> r, GuestPtr<FileRecord> f) {
    if (f->slot != kNoSlot) {
        int32_t slot = f->slot;
        CloseFileSlot(slot);
        r->flags = r->flags | kRequestClosing;
        Store32(kSlotInFlight, static_cast<uint32_t>(slot));
        Store32(kPumpState, kPumpInFlight);
        return SizeStep::kWaitForClose;
    }
    GuestAddress path = BuildFilePath(f);
    int32_t s = path ? OpenFileSlot(path, kGameFileRead) : kNoSlot;
    SizeStep step = s == kNoSlot ? SizeStep::kOpenFailed : SizeStep::kSized;
    if (s == kNoSlot) {
        if (Kind(r->flags) == kRequestSize) r->remaining = -1;
    } else {
        int32_t size =
            static_cast<int32_t>(static_cast<uint32_t>(GuestPtr<GameFile>(FileSlotAt(s)->file)->roundedSize));
        if (size >= 0) {
            // A start beyond the end of the file leaves nothing to read.
            // Departure: the difference is taken in 64 bits (the console's
            // 32-bit one overflows for a start far below 0; such a read then
            // fails at its seek step).
            const int64_t rest = int64_t{size} - r->offset;
            r->remaining = static_cast<int32_t>(std::clamp<int64_t>(rest, 0, kLastFilePosition));
        }
        CloseFileSlot(s);
    }
    f->slot = kNoSlot;
    SetCompletionSize(r, r->remaining);
    return step;
}

}  // namespace

std::string RequestFailureCause(GuestAddress completion) {
    if (completion == 0) return {};
    std::lock_guard lock(g_failedMutex);
    for (size_t k = 1; k <= g_failed.size(); ++k) {
        const FailedRequest& e = g_failed[(g_nextFailed + g_failed.size() - k) % g_failed.size()];
        if (e.completion == completion) return e.why;
    }
    return {};
}

void PumpArchiveRequests() {
    if (Load32(kPumpSuspended) != 0 || PumpStateWord() == kPumpStopped) return;
    if (PumpStateWord() == kPumpInFlight) {
        if (PollFileSlot(SlotInFlight())) return;
        Store32(kPumpState, kPumpIdle);
        SettleFinishedStep();
        Store32(kCurrentRequest, 0);
    }
    for (;;) {
        GuestPtr<ReadRequest> r(RequestPool()->firstActive.Address());
        Store32(kCurrentRequest, r.Address());
        if (!r) return;
        GuestPtr<FileRecord> f = RecordOf(r);
        uint32_t kind = Kind(r->flags);

        if (kind == kRequestSize || (kind == kRequestRead && r->remaining == 0)) {
            SizeStep step = DetermineSize(r, f);
            if (step == SizeStep::kWaitForClose) return;
            if (kind == kRequestSize || (step == SizeStep::kSized && r->remaining == 0)) {
                // A size query ends here, and so does a read with nothing to
                // read (an empty file, or a start at or past its end).
                EndServedRequest(r);
                continue;
            }
        }

        if (f->slot == kNoSlot) {
            SetPhase(r, kPhaseOpening);
            GuestAddress path = BuildFilePath(f);
            if (path == 0) {
                FailServedRequest(r, f, "its path cannot be built");
                continue;
            }
            // Without a free slot the open waits for one; with one, a failed
            // open is the file's own and does not get better.
            const bool slotFree = HasFreeFileSlot();
            int32_t s = OpenFileSlot(path, kind == kRequestWrite ? kGameFileWriteCreate : kGameFileRead);
            if (s == kNoSlot && slotFree) {
                // The file stand-in says why the open failed, naming the file (a
                // file missing, a folder, a pipe or a link at its name); an open it
                // let through failed on the file's size or times.
                const std::string& cause = xapi::LastOpenFailure();
                FailServedRequest(
                    r, f,
                    cause.empty() ? std::string("the file cannot be opened") : "the file cannot be opened: " + cause);
                continue;
            }
            if (s == kNoSlot) return;
            f->slot = s;
            if (kind == kRequestOpen) {
                EndServedRequest(r);
                continue;
            }
        }

        int32_t s = f->slot;
        GuestPtr<FileSlot> slot = FileSlotAt(s);
        uint32_t flags = r->flags;
        if ((flags & kRequestSeekStep) || kind == kRequestSeek) {
            SetPhase(r, kPhaseSeeking);
            slot->position = r->offset;
            if (r->offset < 0) {
                FailServedRequest(r, f, "negative file position");
                continue;
            }
        } else if (kind == kRequestRead) {
            SetPhase(r, kPhaseReading);
            if (r->remaining <= 0) {
                // Nothing (left) to read: the request ends without a transfer.
                slot->result = 0;
                r->chunk = 0;
            } else {
                int32_t n = r->remaining < r->chunk ? r->remaining : r->chunk;
                if (ReadFileSlot(s, r->offset, r->buffer + static_cast<uint32_t>(r->done), n) == -1) {
                    // Only a read still outstanding on the file goes away by
                    // itself; any other refusal (position, size, buffer, a
                    // file open for writing) is the same on every call.
                    if (GuestPtr<GameFile>(slot->file) && GuestPtr<GameFile>(slot->file)->pending) return;
                    FailServedRequest(r, f, "the file refuses the read");
                    continue;
                }
                r->chunk = n;
            }
        } else if (kind == kRequestWrite) {
            SetPhase(r, kPhaseWriting);
            if (static_cast<uint32_t>(static_cast<int32_t>(r->remaining)) <
                static_cast<uint32_t>(static_cast<int32_t>(r->chunk)))
                r->chunk = r->remaining;
            int32_t n = r->chunk;
            uint32_t written = WriteGameFile(GuestPtr<GameFile>(slot->file), r->buffer + static_cast<uint32_t>(r->done),
                                             static_cast<uint32_t>(n));
            slot->result = static_cast<int32_t>(written);
            r->chunk = n;
        } else if (kind == kRequestClose) {
            SetPhase(r, kPhaseClosing);
            // Departure: the console left a file named without a first path part open here; every file is closed.
            CloseFileSlot(s);
            f->slot = kNoSlot;
            EndServedRequest(r);
            return;
        } else {
            // Departure: the console returned here and tried the same request again on every call.
            // An open of a file that is already open, or a request of no
            // known kind: nothing to do, and waiting would hold every request
            // behind it for ever.
            EndServedRequest(r);
            continue;
        }
        Store32(kSlotInFlight, static_cast<uint32_t>(s));
        Store32(kPumpState, kPumpInFlight);
        return;
    }
}
GUEST_ROUTINE(PumpArchiveRequests);

}  // namespace game::platform
