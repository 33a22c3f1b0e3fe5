// Geometry helpers of the computer opponent that other code shares: which
// side of the line between the fighters the view looks from.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::opponent {

// 1 when fighter `a` is left of the line to fighter `b` as seen from the
// current view, else 0.
int32_t IsLeftOfLineFromView(GuestAddress a, GuestAddress b);  // guest 0x820FEF70
// The fighter's lowest (highest) bone height of bones 1 to 22 less (plus) the
// body margin, stored as its bodyBottom (bodyTop) and returned.
float MeasureFighterBodyBottom(GuestAddress fighter);  // also called UpdateFighterBodyBottom
float MeasureFighterBodyTop(GuestAddress fighter);     // also called UpdateFighterBodyTop
// x less x truncated toward zero (the truncation saturates).
float FracF(float x);
// The fighter's camera point (its position) from bone 1 of its current bank, the height
// raised to a floor. Also called UpdateFighterCameraPoint.
void StoreFighterRootPosition(GuestAddress fighter);
uint32_t ViewSideOfFighterLine();  // also known as TestFighterSideFromView, GetLeftFighterIndex

}  // namespace game::opponent
