// Text placement and the recorded state entries.
#pragma once

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::render {

// The scale of each fraction digit the number parser reads (0.1 in the image).
inline constexpr GuestAddress kTextFractionDigitScaleAddress = image::kAt82000950;
// Fraction digits the number parser reads; further digits stay in the text.
inline constexpr uint32_t kTextFractionDigits = 7;

// Reads a number at the text cursor of a parser record (word +32 holds the
// address of the cursor word) and advances the cursor: an integer part, up to
// seven fraction digits behind a '.', and a '/' stepped over. Also called
// ParseTextFloat.
float ParseTextNumber(GuestAddress parser);

}  // namespace game::render
