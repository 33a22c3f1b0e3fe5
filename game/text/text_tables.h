// The text tables: texts by id and language.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::text {

void ResetTextGlobals();  // guest 0x820E2460
// Initialises the text tables for the language in the game state's +0x158.
void InitTextTables();  // guest 0x820E6B70
// Splits `text` in place at its newlines, storing the line addresses at
// `lines` (or not, when 0); answers the line count.
int32_t SplitTextLines(GuestAddress text, GuestAddress lines);  // guest 0x820E6998

}  // namespace game::text
