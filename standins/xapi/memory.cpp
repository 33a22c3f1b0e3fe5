#include "standins/xapi/memory.h"

#include <cstring>

#include "zuk/log.h"

namespace xapi {

namespace {

// Guest addresses from here map 4096 bytes further into the host view.
constexpr uint64_t kShiftedRange = 0xE0000000;

bool Contiguous(uint64_t begin, uint64_t end) { return end <= kShiftedRange || begin >= kShiftedRange; }

}  // namespace

guest::GuestAddress XMemCpy(guest::GuestAddress destination, guest::GuestAddress source, uint32_t size) {
    if (size == 0) return destination;
    uint64_t destinationEnd = uint64_t{destination} + size, sourceEnd = uint64_t{source} + size;
    if (destinationEnd > 0x100000000ull || sourceEnd > 0x100000000ull) {
        ZUK_LOG_WARN("cpu", "XMemCpy of {} bytes from {:08X} to {:08X} runs past the address space; not copied", size,
                     source, destination);
        return destination;
    }
    if (Contiguous(destination, destinationEnd) && Contiguous(source, sourceEnd)) {
        std::memmove(guest::HostPtr(destination), guest::HostPtr(source), size);
    } else if (destination <= source) {
        for (uint32_t i = 0; i < size; ++i) guest::Store8(destination + i, guest::Load8(source + i));
    } else {
        for (uint32_t i = size; i-- > 0;) guest::Store8(destination + i, guest::Load8(source + i));
    }
    return destination;
}

}  // namespace xapi
