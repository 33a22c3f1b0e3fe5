// Physical memory for the game's sound and streaming buffers. On the PC it is
// ordinary memory of the game heap, aligned as asked.
#pragma once

#include <cstdint>

#include "guest/memory.h"

namespace xapi {

// (size, highest address (-1: any), alignment (a power of two), protection) -> block or 0.
guest::GuestAddress AllocPhysicalMemory(uint32_t size, uint32_t highestAddress, uint32_t alignment,
                                        uint32_t protection);
// Frees a block of AllocPhysicalMemory; 0 is ignored.
void FreePhysicalMemory(guest::GuestAddress block);

}  // namespace xapi
