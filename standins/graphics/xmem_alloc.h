// The platform's memory allocator for memory the GPU sees: page-aligned
// blocks from the guest heap, each allocation and free logged with its
// address, size and attributes (bits 16 to 23 of the attributes name the
// allocating library). A free of an address that is not a live block is
// reported and changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "guest/memory.h"

namespace xmem {

using guest::GuestAddress;

inline constexpr uint32_t kAllocAlignment = 4096;

// A block of at least `size` bytes, 4096-byte aligned; 0 when the heap cannot
// serve it (or the allocation was made to fail).
GuestAddress XMemAlloc(uint32_t size, uint32_t attributes);
void XMemFree(GuestAddress address, uint32_t attributes);

struct AllocEvent {
    bool free;
    GuestAddress address;
    uint32_t size;  // 0 for a free
    uint32_t attributes;
};

// The events since the last reset, oldest first: at most kAllocLogCapacity,
// the rest counted (DroppedAllocEvents).
inline constexpr size_t kAllocLogCapacity = 1u << 16;
const std::vector<AllocEvent>& AllocLog();
uint64_t DroppedAllocEvents();
uint32_t LiveAllocations();
// The blocks asked for since the process started (whether served or not;
// ResetAllocations leaves the count alone): a caller that notes it before
// and after some work sees whether the work made GPU memory, as a load
// does (textures, vertex and index buffers built from a file's data).
uint64_t AllocationsAsked();
uint32_t BadFrees();
// The next XMemAlloc answers 0 (tests).
void FailNextAlloc();
// Forgets the log and the live blocks (a test's fresh start).
void ResetAllocations();

}  // namespace xmem
