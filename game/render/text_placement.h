// Text placement and the recorded state entries.
#pragma once

#include "guest/kit.h"

namespace game::render {

// Reads a number at the text cursor of a parser record (word +32 holds the
// address of the cursor word) and advances the cursor. Also called
// ParseTextFloat.
float ParseTextNumber(GuestAddress parser);

}  // namespace game::render
