// The trails' curve routines.
#include <cmath>

#include "game/effects/spawned_records.h"
#include "game/framework/math_routines.h"

namespace game::effects {

using framework::Float4;

void NormalizeArcLength(GuestPtr<Float4> points, int32_t count) {
    points->w = 0.0f;
    float sum = 0.0f;
    for (int32_t i = 1; i < count; ++i) {
        sum = sum + framework::Vec3Distance(points + i, points + (i - 1));
        (points + i)->w = sum;
    }
    // Points that all coincide have no length to share out: every w is 0
    // (the console divided by the zero total).
    const float s = sum > 0.0f ? 1.0f / sum : 0.0f;
    for (int32_t i = 1; i < count; ++i) (points + i)->w = (points + i)->w * s;
}
GUEST_ROUTINE(NormalizeArcLength);

}  // namespace game::effects
