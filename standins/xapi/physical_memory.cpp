#include "standins/xapi/physical_memory.h"

#include "guest/kit.h"
#include "standins/crt/heap.h"

namespace xapi {

guest::GuestAddress AllocPhysicalMemory(uint32_t size, uint32_t highestAddress, uint32_t alignment,
                                        uint32_t protection) {
    if (size == 0) return 0;
    guest::GuestAddress block = crt::AlignedMalloc(size, alignment);
    if (block != 0 && highestAddress != 0xFFFFFFFF && uint64_t{block} + size - 1 > highestAddress) {
        crt::AlignedFree(block);
        return 0;
    }
    return block;
}
GUEST_ROUTINE(AllocPhysicalMemory);

void FreePhysicalMemory(guest::GuestAddress block) { crt::AlignedFree(block); }
GUEST_ROUTINE(FreePhysicalMemory);

}  // namespace xapi
