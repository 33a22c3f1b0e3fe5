#include "game/platform/files/file_slots.h"

#include <cstring>
#include <new>

#include "game/platform/files/decompress.h"
#include "game/platform/files/file_read_data.h"
#include "game/platform/files/game_file.h"
#include "game/platform/memory.h"
#include "zuk/log.h"

namespace game::platform {

namespace {

// Departure: the console indexed the table with any slot number; one outside 0..7 is refused here.
bool ValidSlot(int32_t slot) { return slot >= 0 && slot < static_cast<int32_t>(kFileSlotCount); }

// Ends a compressed read that cannot be expanded: nothing is delivered.
uint32_t FailExpansion(GuestPtr<FileSlot> s, const char* why) {
    ZUK_LOG_WARN("io", "Compressed data at {:08X} not expanded: {}", static_cast<uint32_t>(s->buffer), why);
    if (s->compressedCopy != 0u) {
        OperatorDelete(s->compressedCopy);
        s->compressedCopy = 0;
    }
    s->result = 0;
    s->state = kSlotIdle;
    return 0;
}

}  // namespace

GuestPtr<FileSlot> FileSlotAt(int32_t slot) {
    return GuestPtr<FileSlot>(kFileSlotTable + static_cast<uint32_t>(slot) * kFileSlotSize);
}

int32_t OpenFileSlot(GuestAddress path, uint32_t mode) {
    for (int32_t i = 0; i < static_cast<int32_t>(kFileSlotCount); ++i) {
        GuestPtr<FileSlot> s = FileSlotAt(i);
        if (s->inUse) continue;
        // Departure: the console opened through a file object whose allocation had failed; the open fails here instead.
        if (s->file == 0u) return kNoSlot;
        if (!OpenGameFile(GuestPtr<GameFile>(s->file), path, mode)) return kNoSlot;
        s->inUse = 1;
        return i;
    }
    return kNoSlot;
}
GUEST_ROUTINE(OpenFileSlot);

bool HasFreeFileSlot() {
    for (int32_t i = 0; i < static_cast<int32_t>(kFileSlotCount); ++i) {
        GuestPtr<FileSlot> s = FileSlotAt(i);
        if (!s->inUse) return s->file != 0u;
    }
    return false;
}

void CloseFileSlot(int32_t slot) {
    if (!ValidSlot(slot)) return;
    GuestPtr<FileSlot> s = FileSlotAt(slot);
    if (s->file != 0u) CloseGameFile(GuestPtr<GameFile>(s->file));
    s->inUse = 0;
    s->position = 0;
    s->buffer = 0;
}
GUEST_ROUTINE(CloseFileSlot);

int32_t ReadFileSlot(int32_t slot, int32_t position, GuestAddress buffer, int32_t size) {
    if (!ValidSlot(slot)) return -1;
    GuestPtr<FileSlot> s = FileSlotAt(slot);
    if (position != s->position) s->position = position;
    // A negative position is refused even when the slot already holds it.
    if (s->position < 0) return -1;
    if (s->file == 0u || size < 0) return -1;
    // Departure: unlike the console, which adds the size to the
    // position in 32-bit signed arithmetic: a read that would end past the
    // last file position does not start, so the position never overflows.
    if (int64_t{s->position} + size > kLastFilePosition) return -1;
    if (!ReadGameFileAsync(GuestPtr<GameFile>(s->file), buffer, static_cast<uint32_t>(size),
                           static_cast<uint32_t>(static_cast<int32_t>(s->position))))
        return -1;
    s->buffer = buffer;
    s->capacity = static_cast<uint32_t>(size);
    s->position = s->position + size;
    s->result = 0;
    s->state = kSlotReading;
    return size;
}
GUEST_ROUTINE(ReadFileSlot);

uint32_t PollFileSlot(int32_t slot) {
    if (!ValidSlot(slot)) return 0;
    GuestPtr<FileSlot> s = FileSlotAt(slot);
    GuestPtr<DecompressJob> job(s->job);
    switch (s->state) {
        case kSlotIdle:
            return 0;
        case kSlotReading: {
            GuestPtr<GameFile> file(s->file);
            if (PollGameFileRead(file)) return 1;
            uint32_t n = file->lastCount;
            GuestAddress buffer = s->buffer;
            if (!IsCompressedData(buffer, n)) {
                s->result = static_cast<int32_t>(n);
                s->state = kSlotIdle;
                return 0;
            }
            // The expanded data goes back into the read's own buffer;
            // Departure: unlike the console, only when it fits.
            if (!job) return FailExpansion(s, "no decompression job");
            if (CompressedOutputSize(buffer) > s->capacity) return FailExpansion(s, "output larger than the buffer");
            s->state = kSlotSubmitting;
            // Departure: the console let a failed allocation throw out of the poll; the read fails instead.
            try {
                s->compressedCopy = OperatorNewAligned(n, 16);
            } catch (const std::bad_alloc&) {
                return FailExpansion(s, "no memory for the compressed bytes");
            }
            std::memcpy(HostPtr(s->compressedCopy), HostPtr(buffer), n);
            // Departure: the console went on to submit a job that did not begin; such data is reported as not expanded.
            if (!BeginDecompressJob(job, s->compressedCopy, n)) return FailExpansion(s, "bad header or no context");
            return 1;
        }
        case kSlotSubmitting:
            // Departure: the console submitted a job without a context; it never reaches the worker here.
            if (!job || !job->open) return FailExpansion(s, "no decompression context");
            if (SubmitDecompressJob(job, s->buffer, s->capacity)) s->state = kSlotDecompressing;
            return 1;
        case kSlotDecompressing:
            if (IsDecompressJobBusy(job)) return 1;
            // Departure: the console's slot stayed busy for ever after a failed expansion; it ends with nothing
            // delivered.
            if (DecompressJobFailed(job)) return FailExpansion(s, "corrupt data");
            s->result = static_cast<int32_t>(static_cast<uint32_t>(job->outputSize));
            OperatorDelete(s->compressedCopy);
            s->compressedCopy = 0;
            s->state = kSlotIdle;
            return 0;
        default:
            s->state = kSlotIdle;
            return 0;
    }
}
GUEST_ROUTINE(PollFileSlot);

}  // namespace game::platform
