// libFuzzer options: -max_len=4096
// The multibyte conversion is handed names from the network: it must never
// write past the destination's units and must always terminate.
#include <cstring>

#include "fuzz/guest_world.h"
#include "guest/kit.h"
#include "standins/xapi/multibyte.h"

namespace {

constexpr guest::GuestAddress kSource = 0x20000000;
constexpr guest::GuestAddress kDestination = 0x20100000;
constexpr uint8_t kGuard = 0xA5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    if (size < 2 || size > 4096) return 0;
    // Input: destination units (1 byte), code page choice (1 byte), text.
    int32_t units = data[0] % 40;
    static constexpr uint32_t kPages[] = {0, 1252, 65001, 20127, 437};
    uint32_t page = kPages[data[1] % 5];
    uint32_t length = static_cast<uint32_t>(size - 2);
    std::memcpy(guest::HostPtr(kSource), data + 2, length);
    guest::Store8(kSource + length, 0);
    std::memset(guest::HostPtr(kDestination), kGuard, 2 * 64);
    int32_t written = xapi::MultiByteToWideChar(page, 0, kSource, -1, kDestination, units);
    if (written < 0 || written > units) __builtin_trap();
    if (written > 0 && guest::Load16(kDestination + 2 * static_cast<uint32_t>(written - 1)) != 0) __builtin_trap();
    for (uint32_t i = 2 * static_cast<uint32_t>(units); i < 2 * 64; ++i)
        if (guest::Load8(kDestination + i) != kGuard) __builtin_trap();
    // A counted source reads only its count.
    xapi::MultiByteToWideChar(page, 0, kSource, static_cast<int32_t>(length / 2), kDestination, units);
    std::memset(guest::HostPtr(kSource), 0, length + 1);
    return 0;
}
