// The game's global allocation operators: 16-byte default alignment over the
// console runtime's aligned heap, with two replaceable hook words that can
// redirect allocation and release to another allocator. A failed allocation
// never returns 0: it throws the runtime's bad-allocation exception.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::platform {

// Guest words of the game's data, both 0 at load: the guest address of a
// replacement allocation routine (size, alignment) -> block, and of a
// replacement release routine (block). Nothing in the game writes them.
inline constexpr GuestAddress kAllocationHook = 0x825D7C1C;
inline constexpr GuestAddress kFreeHook = 0x825D7C20;

// The allocation core: the hook when one is installed, else the runtime's
// aligned heap. Throws crt::BadAllocation instead of returning 0.
GuestAddress AllocateAligned(uint32_t size, uint32_t alignment);

// Whether `bytes` in all (one block or several) may be had: false when the
// runtime heap holds fewer free bytes. A reader asks this before allocating
// for a size or count its data gives, and refuses the data instead of having
// the allocation throw. With an allocation hook installed the hook's
// allocator is not asked: true.
bool CanAllocate(uint64_t bytes);

// A 16-byte aligned block (guest 0x822C80D0).
GuestAddress OperatorNew(uint32_t size);
// A block aligned to `alignment`, a power of two (guest 0x822C80C8).
GuestAddress OperatorNewAligned(uint32_t size, uint32_t alignment);
// Releases a block (0 allowed) through the free hook or the runtime heap
// (guest 0x822C80A8).
void OperatorDelete(GuestAddress block);

}  // namespace game::platform
