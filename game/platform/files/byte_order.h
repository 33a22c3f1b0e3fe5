// In-place byte-order conversion of fields in guest memory, used field by
// field by the loaders of the game's data files. Each routine reverses a fixed
// number of consecutive values at one address and touches nothing else.
#pragma once

#include "guest/kit.h"

namespace game::platform {

void ByteSwap16InPlace(GuestAddress address);  // one 16-bit value (guest 0x822C9148)
void ByteSwap32InPlace(GuestAddress address);  // one 32-bit value (guest 0x822C9160)
void ByteSwap64InPlace(GuestAddress address);  // one 64-bit value, all eight bytes (guest 0x822C9170)
void ByteSwap4WordsInPlace(
    GuestAddress address);  // four words, each on its own (guest 0x822C9188); also called ByteSwapWords4InPlace
void ByteSwap3WordsInPlace(GuestAddress address);  // three words (guest 0x822C91B8); also called ByteSwapWords3InPlace
void ByteSwap2WordsInPlace(GuestAddress address);  // two words (guest 0x822C91E8); also called ByteSwapWords2InPlace
void ByteSwap16WordsInPlace(
    GuestAddress address);  // sixteen words, 64 bytes (guest 0x822C9218); also called ByteSwapWords16InPlace

}  // namespace game::platform
