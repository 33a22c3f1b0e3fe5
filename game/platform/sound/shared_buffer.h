// A reference-counted byte block that sound data travels in: the reference is
// four words {begin, data, end, storage}; the storage object carries the
// class word (slot 0 releases the data, slot 1 is the deleting destructor),
// the element size, the reference count and the element count. The sound
// engine reads the data address from word +4.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::platform {

struct SharedBufferStorage {
    be<uint32_t> classWord;     // +0x00  slot 0: release the data; slot 1: destroy (flags)
    be<uint32_t> elementSize;   // +0x04
    be<int32_t> refCount;       // +0x08
    be<uint32_t> elementCount;  // +0x0C
};
static_assert(offsetof(SharedBufferStorage, elementSize) == 4);
static_assert(offsetof(SharedBufferStorage, refCount) == 8);
static_assert(offsetof(SharedBufferStorage, elementCount) == 0x0C);
static_assert(sizeof(SharedBufferStorage) == 0x10);

inline constexpr uint32_t kSharedStorageReleaseDataSlot = 0;
inline constexpr uint32_t kSharedStorageDestroySlot = 1;

struct SharedBuffer {
    be<uint32_t> begin;                     // +0x00
    be<uint32_t> data;                      // +0x04  the data address the sound engine reads
    be<uint32_t> end;                       // +0x08  data + element count x element size
    GuestPtr<SharedBufferStorage> storage;  // +0x0C  0 = empty reference
};
static_assert(offsetof(SharedBuffer, data) == 4);
static_assert(offsetof(SharedBuffer, end) == 8);
static_assert(offsetof(SharedBuffer, storage) == 0x0C);
static_assert(sizeof(SharedBuffer) == 0x10);

// Makes `destination` a second reference to the source's data: copies the
// words, recomputes end and adds one reference. The destination's old
// contents are overwritten without a release.
void CopyArrayHeader(GuestPtr<SharedBuffer> destination, GuestPtr<SharedBuffer> source);
// Drops one reference; at zero releases the data and destroys the storage.
// The reference is cleared in every case.
void ReleaseRefCountedA(GuestPtr<SharedBuffer> handle);

}  // namespace game::platform
