// The console runtime library's heap, kept in guest memory: malloc/free and
// the aligned allocation pair that the game's operator new and delete sit on.
//
// Blocks live between kHeapBase and kHeapEnd. The heap's own bookkeeping is in
// guest memory too (a control record at kHeapBase and a header before every
// block), so a fresh guest memory is a fresh heap. The page after the control
// record is left to the game platform layer's own data; blocks start after it.
// Every call is thread-safe.
#pragma once

#include <cstdint>

#include "guest/memory.h"

namespace crt {

inline constexpr guest::GuestAddress kHeapBase = 0x00100000;
inline constexpr guest::GuestAddress kHeapEnd = 0x08000000;

// malloc: a block of at least `size` bytes, 8-byte aligned; 0 when the heap
// cannot serve it.
guest::GuestAddress HeapAlloc(uint32_t size);
// free: 0 is ignored; an address that is not a live block is reported and
// left alone.
void HeapFree(guest::GuestAddress block);
// A library object of `size` bytes (at least 4) on the heap: its class word
// `table` first, the rest zero; 0 when the heap is exhausted.
guest::GuestAddress HeapAllocObject(guest::GuestAddress table, uint32_t size);
// A block of at least `size` bytes cut from the top of the heap only, never
// from a chunk given back before (a runner that must leave the top where it
// chooses); 0 when the top has no room for it.
guest::GuestAddress HeapAllocFromTop(uint32_t size);
// Usable bytes of a live block (0 for anything else).
uint32_t HeapBlockSize(guest::GuestAddress block);

// _aligned_malloc: the alignment must be a power of two (0 counts as 1) and
// is raised to at least 4; returns 0 for any other alignment, when
// size + alignment + 3 does not fit in 32 bits, or when the heap is exhausted.
// The word just before the returned address holds the underlying block.
guest::GuestAddress AlignedMalloc(uint32_t size, uint32_t alignment);
// _aligned_free: 0 is ignored; otherwise frees the block recorded before it.
void AlignedFree(guest::GuestAddress block);

struct HeapStats {
    uint32_t blocksInUse;
    uint32_t bytesInUse;    // chunk bytes, headers included
    uint32_t top;           // first address never handed out yet
    uint32_t invalidFrees;  // frees of addresses that were not live blocks
};
HeapStats GetHeapStats();
// The blocks handed out since the program started (every block HeapAlloc
// served, the aligned and object allocations' among them), over every guest
// memory the program made: the difference of two readings is what was
// allocated between them, whoever asked.
uint64_t HeapAllocationCount();
// The bytes the heap holds free (chunk bytes, headers included): no request,
// or set of requests, larger than this can be served. Readers hold sizes that
// come from their data to it before asking.
uint32_t HeapBytesFree();

// Fills every block handed out from now on with `value` (0..255) before the
// caller sees it, so that a read of bytes nobody wrote shows (the headless
// match runner's fill-pattern flag); -1, the default, leaves blocks as the
// chunk held them. Objects of HeapAllocObject are still zeroed after the fill.
void SetHeapFillByte(int value);
// Calls `visit(block, usableBytes)` for every live block in address order,
// under the heap's lock (`visit` must not allocate or free on this heap).
template <class Visit>
void ForEachLiveBlock(Visit&& visit);
// The walk's building block: the first live block at or after `from` (0 when
// none); its usable size in `size`. Not locked: for ForEachLiveBlock.
guest::GuestAddress NextLiveBlockUnlocked(guest::GuestAddress from, uint32_t& size);
void LockHeap();
void UnlockHeap();

template <class Visit>
void ForEachLiveBlock(Visit&& visit) {
    LockHeap();
    uint32_t size = 0;
    for (guest::GuestAddress b = NextLiveBlockUnlocked(0, size); b != 0; b = NextLiveBlockUnlocked(b + size, size))
        visit(b, size);
    UnlockHeap();
}

// Lowers the heap's end (tests use it to reach exhaustion quickly); 0 or any
// value outside the heap restores kHeapEnd. Takes effect immediately for the
// part of the heap not yet handed out.
void SetHeapLimitForTesting(guest::GuestAddress end);

}  // namespace crt
