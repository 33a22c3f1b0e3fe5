// Geometry helpers of the computer opponent that other code shares: which
// side of the line between the fighters the view looks from.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::opponent {

// 1 when fighter `a` is left of the line to fighter `b` as seen from the
// current view, else 0.
int32_t IsLeftOfLineFromView(GuestAddress a, GuestAddress b);  // guest 0x820FEF70

}  // namespace game::opponent
