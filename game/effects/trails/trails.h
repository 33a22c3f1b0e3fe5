// The fighter trails: per fighter and slot a trail-history task that samples
// two points of a bone every frame, the trail objects under it and their
// ribbons. The records are in trail_records.h; the routines are declared in the
// header of each source (trail_history.h, trail_objects.h, trail_ribbons.h, ...).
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

struct TrailObject;

}  // namespace game::effects
