// The array form of the sound engine's records: one 32-bit element count,
// then the elements; the address kept is that of the first element.
#pragma once

#include <cstdint>

#include "game/platform/memory.h"
#include "guest/kit.h"

namespace game::platform {

// The first element's address. A byte size past 32 bits asks for 0xFFFFFFFF
// bytes, which the allocator refuses.
inline GuestAddress NewCountedArray(uint32_t count, uint32_t elementSize) {
    uint64_t bytes = uint64_t{count} * elementSize + 4;
    GuestAddress block = OperatorNew(bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes));
    if (block == 0) return 0;
    Store32(block, count);
    return block + 4;
}

// The deleting destructor of such an array: with flags bit 1 every element
// from the last to the first (else the one at `address`) goes through
// `destroy`; with bit 0 the block is freed. Returns the block's address.
template <class T, class Destroy>
GuestAddress DeleteCountedArray(GuestAddress address, uint32_t flags, Destroy destroy) {
    uint32_t count = (flags & 2) ? Load32(address - 4) : 1;
    for (uint32_t i = count; i-- > 0;) destroy(GuestPtr<T>(address) + i);
    GuestAddress block = (flags & 2) ? address - 4 : address;
    if (flags & 1) OperatorDelete(block);
    return block;
}

}  // namespace game::platform
