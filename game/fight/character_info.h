// Per-character lookups of the character info records.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::fight {

// Also called GetModeCharacterRecord.
int16_t GetCharacterModeValue(int32_t id, int32_t index);  // guest 0x821C5010
// Fills the fighter's appearance block; answers its address.
GuestAddress UpdateFighterStateFlags(GuestAddress fighter, int32_t character, int32_t variant);  // guest 0x821C5168

}  // namespace game::fight
