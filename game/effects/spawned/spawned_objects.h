// The spawned effect objects' services that the object control and the motion
// commands reach are declared beside their sources (spawned_factories.h,
// spray_recipes.h, trail_objects.h, ...); this header keeps earlier names.
#pragma once

#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {
struct FighterRecord;
}
namespace game::framework {
struct TaskNode;
}

namespace game::effects {

// What was called SampleShapePoints is SweepPoints (mesh_renderers.h).
// What was called SpawnGlowCompanion is SpawnTrackedObjectSprite
// (companion_effects.h).

}  // namespace game::effects
