// The eight file slots of the file-read system: each pairs a game file with a
// decompression job and carries the one read that may be in progress on it.
// Compressed data read into a slot is expanded on the decompression worker
// into the read's own buffer, but only when the expanded data fits the bytes
// the read asked for.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::platform {

enum FileSlotState : uint8_t {
    kSlotIdle = 0,
    kSlotReading = 1,
    kSlotSubmitting = 2,
    kSlotDecompressing = 3,
};

struct FileSlot {
    be<uint32_t> file;            // +0x00  GameFile, 0 when its allocation failed
    be<uint32_t> job;             // +0x04  DecompressJob, 0 when its allocation failed
    uint8_t inUse;                // +0x08
    uint8_t pad_09[3];            // +0x09
    be<int32_t> position;         // +0x0C  file position of the next read
    be<uint32_t> buffer;          // +0x10  destination of the read in progress
    be<uint32_t> compressedCopy;  // +0x14  16-byte aligned copy while expanding, else 0
    uint8_t state;                // +0x18  FileSlotState
    uint8_t pad_19[3];            // +0x19
    be<int32_t> result;           // +0x1C  bytes delivered (the block size for compressed data)
    be<uint32_t> capacity;        // +0x20  bytes the read's buffer holds
};
static_assert(offsetof(FileSlot, position) == 0x0C);
static_assert(offsetof(FileSlot, state) == 0x18);
static_assert(offsetof(FileSlot, result) == 0x1C);
static_assert(sizeof(FileSlot) == 0x24);

inline constexpr int32_t kNoSlot = -1;
// File positions are signed 32-bit words: no transfer may end past this one.
inline constexpr int64_t kLastFilePosition = 0x7FFFFFFF;

GuestPtr<FileSlot> FileSlotAt(int32_t slot);

// Opens `path` in the first free slot: its index, or -1.
int32_t OpenFileSlot(GuestAddress path, uint32_t mode);
// True when a slot is free and has its file object, so that an open can only
// fail because of the file itself.
bool HasFreeFileSlot();
void CloseFileSlot(int32_t slot);
// Starts an overlapped read of `size` bytes at `position` into `buffer`:
// `size`, or -1 when it did not start (a read that would end past
// kLastFilePosition never starts).
int32_t ReadFileSlot(int32_t slot, int32_t position, GuestAddress buffer, int32_t size);
// One step of the slot: 1 while busy, 0 when idle.
uint32_t PollFileSlot(int32_t slot);

}  // namespace game::platform
