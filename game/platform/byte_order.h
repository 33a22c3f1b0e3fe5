// In-place byte-order conversion of fields in guest memory, used field by
// field by the loaders of the game's data files. Each routine reverses a fixed
// number of consecutive values at one address and touches nothing else.
#pragma once

#include "guest/kit.h"

namespace game::platform {

void ByteSwap16InPlace(GuestAddress address);       // one 16-bit value (guest 0x822C9148)
void ByteSwap32InPlace(GuestAddress address);       // one 32-bit value (guest 0x822C9160)
void ByteSwap64InPlace(GuestAddress address);       // one 64-bit value, all eight bytes (guest 0x822C9170)
void ByteSwap4WordsInPlace(GuestAddress address);   // four words, each on its own (guest 0x822C9188)
void ByteSwap3WordsInPlace(GuestAddress address);   // three words (guest 0x822C91B8)
void ByteSwap2WordsInPlace(GuestAddress address);   // two words (guest 0x822C91E8)
void ByteSwap16WordsInPlace(GuestAddress address);  // sixteen words, 64 bytes (guest 0x822C9218)

// Names the model-data code uses for the same routines.
inline constexpr auto& ByteSwapWords2InPlace = ByteSwap2WordsInPlace;
inline constexpr auto& ByteSwapWords3InPlace = ByteSwap3WordsInPlace;
inline constexpr auto& ByteSwapWords4InPlace = ByteSwap4WordsInPlace;
inline constexpr auto& ByteSwapWords16InPlace = ByteSwap16WordsInPlace;

}  // namespace game::platform
