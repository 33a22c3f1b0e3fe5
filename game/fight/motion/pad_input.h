// The fighter's pad input: the raw pad words of its source, the stick fields
// and fighter-relative directions, and the game's button words by control
// mode.
#pragma once

#include <cstdint>

#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

// Game-image tables of the pad input (16-bit entries).
inline constexpr GuestAddress kStickDirectionTableAddress = 0x8252CEB8;  // stick field 0..15 to direction code
inline constexpr GuestAddress kDirectionStepTableAddress = 0x8252CED8;   // one step of turning
inline constexpr GuestAddress kDirectionValueTableAddress = 0x8252CEEC;  // direction code to its value
// The player pad object whose entry refreshes a fighter's button words.
inline constexpr GuestAddress kPlayerPadObjectAddress = 0x8251D8C4;

// Fills the fighter's input words from its pad; `force` reads the pad
// whatever the control mode.
void ApplyPadAssignments(GuestPtr<FighterRecord> f, int32_t force);  // guest 0x821C9410

}  // namespace game::fight
