// The spawned effect objects: the two object factories, the preset object
// sets, the fighter trails and the small services the object control and the
// motion commands reach.
#pragma once

#include <cstdint>

#include "game/framework/math_routines.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {
struct FighterRecord;
}
namespace game::framework {
struct TaskNode;
}

namespace game::effects {

// What was called SampleShapePoints is SweepPoints (spawned_records.h).
// The world position of a fighter's point code (bits 0..11 the point number,
// 12..15 flags that choose the special point record for points 21..29) into
// `out` (null: nothing is computed). Answers 0, except for point 35, which
// writes nothing and answers the current anchor (0 without one). Also called
// ComputeFighterPointPosition.
GuestAddress GetFighterPointCodePosition(GuestPtr<framework::Float4> out, int32_t code,
                                         GuestPtr<fight::FighterRecord> fighter);
// What was called SpawnGlowCompanion is SpawnTrackedObjectSprite
// (companion_effects.h).

}  // namespace game::effects
