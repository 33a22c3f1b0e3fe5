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

uint32_t Word(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size < 10) return 0;
    // Input: address (4), length (4), trap code (2), then text bytes placed
    // at the address (clipped to the end of the address space).
    uint32_t address = Word(data);
    uint32_t length = Word(data + 4);
    uint16_t code = static_cast<uint16_t>(data[8] << 8 | data[9]);
    size_t textSize = size - 10;
    if (address >= 0x1000) {
        uint64_t room = (1ull << 32) - address;
        if (address < 0xE0000000u) room = std::min<uint64_t>(room, 0xE0000000u - address);
        std::memcpy(guest::HostPtr(address), data + 10, std::min<uint64_t>(textSize, room));
    }
    world.context.r3 = address;
    world.context.r(4) = length;
    ppc_trap(world.context, guest::g_memoryBase, code);
    return 0;
}
