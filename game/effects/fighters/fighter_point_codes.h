// The world position of a fighter's point code, for the objects the motion commands place at a
// fighter.
#pragma once

#include "game/doors/effects.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/spawned/spawned_records.h"
#include "guest/kit.h"

namespace game::effects {

// GetFighterPointCodePosition: in the effects door (game/doors/effects.h), which lower rooms call it through.

// The special point record of row `row` (five rows per colour number: the
// row is 5 x colour number + r) and point set `pointSet` (0..11); 0 when
// either falls outside its table or the index names no record.
GuestAddress SpecialPointRecordAt(int32_t row, int32_t pointSet);

}  // namespace game::effects
