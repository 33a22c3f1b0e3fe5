// The console runtime library's formatted output, bounded: sprintf and
// vsprintf into a guest buffer of a given size.
//
// How game code calls it:
//
//   #include "standins/crt/format.h"
//   uint32_t stored = crt::sprintf(node + 140, 276, formatAddress, value, name);
//
// `format` is the guest address of the format string (or a host string for
// texts the game code spells itself); the arguments are taken as the console
// passes them to a variadic routine: one 8-byte slot each, integers (and guest
// addresses, GuestPtr) widened to 64 bits, floats and doubles as doubles.
// A routine that received a guest argument list (the address of its first
// variadic slot) passes it on with crt::vsprintf.
//
// Conversions: flags - + space # 0, width and precision (digits or *), the
// lengths h, l (32 bits, as on the console) and ll, and d i u x X o c s p e E
// f g G and %. %n and anything unknown are copied as text; %s of a null
// address prints "(null)". The output is cut to size - 1 bytes and always
// terminated when size is not 0; the result is the count of characters
// stored, the terminator not counted. A null buffer stores nothing.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "guest/memory.h"

namespace crt {

// Where a conversion takes its argument slots from: a guest argument list
// (8-byte big-endian slots from `guestSlots`), or the host array a call of
// crt::sprintf builds. Host slots past `hostCount` read as 0.
struct FormatArgs {
    guest::GuestAddress guestSlots = 0;
    const uint64_t* hostSlots = nullptr;
    uint32_t hostCount = 0;
};

// The longest format string read from guest memory; the rest is ignored.
inline constexpr uint32_t kMaxGuestFormatLength = 0x10000;

uint32_t FormatToGuest(guest::GuestAddress buffer, uint32_t size, std::string_view format, const FormatArgs& args);

// vsprintf: `argList` is the guest address of the first argument slot.
uint32_t vsprintf(guest::GuestAddress buffer, uint32_t size, guest::GuestAddress format, guest::GuestAddress argList);

namespace detail {
template <class T>
uint64_t ToSlot(T value) {
    if constexpr (std::is_floating_point_v<T>) {
        double widened = static_cast<double>(value);
        uint64_t bits;
        __builtin_memcpy(&bits, &widened, sizeof bits);
        return bits;
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        return static_cast<uint64_t>(static_cast<int64_t>(value));
    } else {
        return static_cast<uint64_t>(value.Address());  // GuestPtr<...>
    }
}
// The format string at a guest address, up to its terminator (empty for 0).
std::string_view GuestFormatText(guest::GuestAddress format);
}  // namespace detail

template <class... Args>
uint32_t sprintf(guest::GuestAddress buffer, uint32_t size, std::string_view format, Args... args) {
    const uint64_t slots[sizeof...(Args) + 1] = {detail::ToSlot(args)..., 0};
    return FormatToGuest(buffer, size, format, FormatArgs{0, slots, sizeof...(Args)});
}

template <class... Args>
uint32_t sprintf(guest::GuestAddress buffer, uint32_t size, guest::GuestAddress format, Args... args) {
    return sprintf(buffer, size, detail::GuestFormatText(format), args...);
}

}  // namespace crt
