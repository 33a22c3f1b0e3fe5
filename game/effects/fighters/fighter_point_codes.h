// The world position of a fighter's point code, for the objects the motion commands place at a
// fighter.
#pragma once

#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/spawned/spawned_records.h"
#include "guest/kit.h"

namespace game::effects {

// The world position of a fighter's point code (bits 0..11 the point number,
// 12..15 flags that choose the special point record for points 21..29) into
// `out` (null: nothing is computed). Answers 0, except for point 35, which
// writes nothing and answers the current anchor (0 without one). Also called
// ComputeFighterPointPosition.
GuestAddress GetFighterPointCodePosition(GuestPtr<framework::Float4> out, int32_t code,
                                         GuestPtr<fight::FighterRecord> fighter);

// The special point record of row `row` (five rows per colour number: the
// row is 5 x colour number + r) and point set `pointSet` (0..11); 0 when
// either falls outside its table or the index names no record.
GuestAddress SpecialPointRecordAt(int32_t row, int32_t pointSet);

}  // namespace game::effects
