// The front-end screens' item list as the menus set its items' state
// words, the class flag of the controlling fighter's character field, and
// the width of a printed number.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

// The item list is the front end's second screen list (frontend::SecondScreens()):
// its first item, its count, and its pad and closing words.
// The class flag ClassifyRecordKind writes.
inline constexpr GuestAddress kRecordKindClassWord = 0x824F5854;

// Every item's state word 0x100; then list word B = 8 and A = 0. Also called
// CloseSecondListScreens.
void ClearObjectListFlags();  // guest 0x8210DDB8
// Every item's state word 0x20. Also called SetObjectListState32.
void SetObjectListFlags20();  // guest 0x8210DE80
// Every item's state word: bit 0x2 cleared, bit 0x10 set. Also called
// SuspendObjectList.
void MarkObjectListFlags10();  // guest 0x8210DE18
// Stores the class flag of the record's character field (+90): 0 for the
// plain classes, 1 for the rest.
void ClassifyRecordKind(GuestAddress record);  // guest 0x82108BC8
// The width of `n` printed in decimal in the debug font.
float GetNumberTextWidth(int32_t n);  // guest 0x8210DD78

}  // namespace game::frontend
