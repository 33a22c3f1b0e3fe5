// The front end's character tables.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

// Fills an appearance block from the character tables; a variant below 2
// takes bit 0 of the selector instead.
void FillCharacterAppearance(int32_t character, int32_t selector, int32_t variant,
                             GuestAddress block);  // 0x82135978

}  // namespace game::frontend
