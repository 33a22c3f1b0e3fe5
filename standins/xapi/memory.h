// The XAPI memory copy over guest memory.
#pragma once

#include <cstdint>

#include "guest/memory.h"

namespace xapi {

// Copies `size` bytes from `source` to `destination` in guest memory and
// returns `destination`. Overlapping ranges copy as if through a buffer; a
// range that would run past the top of the address space copies nothing.
guest::GuestAddress XMemCpy(guest::GuestAddress destination, guest::GuestAddress source, uint32_t size);

}  // namespace xapi
