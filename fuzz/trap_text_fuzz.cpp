// libFuzzer options: -max_len=65546
// The trap service's debug-print path reads a guest text whose address and
// length come from registers: any values must be read safely.
#include <cstring>

#include "fuzz/guest_world.h"

namespace {

struct World : fuzz::GuestWorld {
    World() {
        fuzz::SilenceLogCategory("cpu");
        zuk::SetLogLevel("cpu", spdlog::level::debug);  // so the text is read
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size < 10 || size > 10 + 0xFFFF) return 0;  // the service reads at most 0xFFFF bytes
    // Input: address (4), length (4), trap code (2), then text bytes placed
    // at the address (clipped to the end of the address space).
    uint32_t address = fuzz::InputWord(data);
    uint32_t length = fuzz::InputWord(data + 4);
    uint16_t code = static_cast<uint16_t>(data[8] << 8 | data[9]);
    size_t textSize = size - 10;
    uint64_t placed = 0;
    if (address >= 0x1000) {
        uint64_t room = (1ull << 32) - address;
        if (address < 0xE0000000u) room = std::min<uint64_t>(room, 0xE0000000u - address);
        placed = std::min<uint64_t>(textSize, room);
        std::memcpy(guest::HostPtr(address), data + 10, placed);
    }
    world.context.r3 = address;
    world.context.r(4) = length;
    ppc_trap(world.context, guest::g_memoryBase, code);
    // The text's pages go back to the host: every input lands somewhere else
    // in the 4 GiB, and pages kept from each one add up to gigabytes.
    if (placed) {
        uint64_t begin = address & ~uint64_t{4095};
        uint64_t end = std::min<uint64_t>((address + placed + 4095) & ~uint64_t{4095},
                                          address < 0xE0000000u ? 0xE0000000u : 1ull << 32);
        world.memory.Decommit(static_cast<uint32_t>(begin), static_cast<uint32_t>(end - begin));
    }
    return 0;
}
