#include "game/platform/files/byte_order.h"

#include <algorithm>

namespace game::platform {

namespace {

// Reverses `count` consecutive 32-bit words, each on its own, in ascending order.
void SwapWords(GuestAddress address, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* p = HostPtr(address + 4 * i);
        std::reverse(p, p + 4);
    }
}

}  // namespace

void ByteSwap16InPlace(GuestAddress address) {
    uint8_t* p = HostPtr(address);
    std::swap(p[0], p[1]);
}
GUEST_ROUTINE_AT(0x822C9148, ByteSwap16InPlace);

void ByteSwap32InPlace(GuestAddress address) { SwapWords(address, 1); }
GUEST_ROUTINE_AT(0x822C9160, ByteSwap32InPlace);

void ByteSwap64InPlace(GuestAddress address) {
    uint8_t* p = HostPtr(address);
    std::reverse(p, p + 8);
}
GUEST_ROUTINE_AT(0x822C9170, ByteSwap64InPlace);

void ByteSwap4WordsInPlace(GuestAddress address) { SwapWords(address, 4); }
GUEST_ROUTINE_AT(0x822C9188, ByteSwap4WordsInPlace);

void ByteSwap3WordsInPlace(GuestAddress address) { SwapWords(address, 3); }
GUEST_ROUTINE_AT(0x822C91B8, ByteSwap3WordsInPlace);

void ByteSwap2WordsInPlace(GuestAddress address) { SwapWords(address, 2); }
GUEST_ROUTINE_AT(0x822C91E8, ByteSwap2WordsInPlace);

void ByteSwap16WordsInPlace(GuestAddress address) { SwapWords(address, 16); }
GUEST_ROUTINE_AT(0x822C9218, ByteSwap16WordsInPlace);

}  // namespace game::platform
