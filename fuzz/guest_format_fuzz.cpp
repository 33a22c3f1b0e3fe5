// libFuzzer options: -max_len=4096
// The bounded formatter takes format strings and argument slots that may say
// anything: it must never write outside its buffer, and must always end the
// text inside it.
#include <cstring>

#include "fuzz/guest_world.h"
#include "guest/kit.h"
#include "standins/crt/format.h"

namespace {

constexpr guest::GuestAddress kStrings = 0x20000000;  // text that %s arguments point into
constexpr uint32_t kStringBytes = 256;
constexpr guest::GuestAddress kSlots = 0x20001000;
constexpr guest::GuestAddress kBuffer = 0x20010000;
constexpr uint32_t kMaxBuffer = 0x1000;
constexpr uint32_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xA5;
constexpr uint32_t kSlotCount = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    // Input: the buffer size (2 bytes), eight argument slots (64 bytes), then the format.
    if (size < 2 + 8 * kSlotCount || size > 4096) return 0;
    uint32_t bufferSize = (uint32_t(data[0]) << 8 | data[1]) % (kMaxBuffer + 1);
    // The slots go to guest memory as given, except that an address-sized
    // value is folded into the string area so %s reads the input's own bytes.
    std::memset(guest::HostPtr(kStrings), 'x', kStringBytes);
    guest::Store8(kStrings + kStringBytes - 1, 0);
    uint64_t hostSlots[kSlotCount];
    for (uint32_t i = 0; i < kSlotCount; ++i) {
        uint64_t word = uint64_t(fuzz::InputWord(data + 2 + 8 * i)) << 32 | fuzz::InputWord(data + 6 + 8 * i);
        if ((word & 0x3) == 0x3) word = kStrings + (word >> 2) % kStringBytes;
        hostSlots[i] = word;
        guest::Store64(kSlots + 8 * i, word);
    }
    std::string_view format(reinterpret_cast<const char*>(data + 2 + 8 * kSlotCount), size - 2 - 8 * kSlotCount);
    // Format text placed in guest memory for the guest-list form.
    guest::GuestAddress guestFormat = kStrings + kStringBytes;
    std::memcpy(guest::HostPtr(guestFormat), format.data(), format.size());
    guest::Store8(guestFormat + format.size(), 0);

    // A %s or a * past the eighth slot reads the zeroes after the slots.
    std::memset(guest::HostPtr(kSlots + 8 * kSlotCount), 0, 8 * 4096);
    for (int form = 0; form < 2; ++form) {
        std::memset(guest::HostPtr(kBuffer - kGuard), kGuardByte, kMaxBuffer + 2 * kGuard);
        uint32_t stored =
            form == 0 ? crt::FormatToGuest(kBuffer, bufferSize, format, crt::FormatArgs{0, hostSlots, kSlotCount})
                      : crt::vsprintf(kBuffer, bufferSize, guestFormat, kSlots);
        if (bufferSize == 0) {
            if (stored != 0) __builtin_trap();
        } else if (stored >= bufferSize || guest::Load8(kBuffer + stored) != 0) {
            __builtin_trap();
        }
        for (uint32_t i = 0; i < kGuard; ++i)
            if (guest::Load8(kBuffer - 1 - i) != kGuardByte) __builtin_trap();
        for (uint32_t i = bufferSize; i < kMaxBuffer + kGuard; ++i)
            if (guest::Load8(kBuffer + i) != kGuardByte) __builtin_trap();
    }
    return 0;
}
