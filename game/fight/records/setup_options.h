// The per-player set-up options that act on a fighter every frame: two
// drain one of its floats, one feeds it, two feed it by the ground blend;
// three of them spawn small objects every few frames.
#pragma once

#include <cstdint>

#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

// The object-type tables the options draw from (signed 16-bit entries).
inline constexpr GuestAddress kOptionTypes11Address = 0x8252CE88;  // 11 entries
inline constexpr GuestAddress kOptionTypes8Address = 0x8252CEA0;   // 8 entries
inline constexpr GuestAddress kOptionParams3Address = 0x8252CEB0;  // 3 entries

// This frame's change of the fighter's float +5468 (0.0 with no option on).
// Also called GetOptionLifeGain.
float GetSetupOptionDelta(GuestPtr<FighterRecord> fighter);  // 0x821C2870

}  // namespace game::fight
