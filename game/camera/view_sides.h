// The two fighters as the view sees them: which side of the line between them
// the view looks from, each fighter's vertical extent and its camera point.
// The cameras, the fight's pad input and the computer opponent share them.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::camera {

// The fighter extent's image values (host memory, filled by the image loader
// or tests): the margin below the lowest and above the highest bone, and the
// floor under the stored root height.
struct ViewSidesImageData {
    float bodyMargin = 0.0f;
    float rootHeightFloor = 0.0f;
};
inline ViewSidesImageData g_viewSidesImageData;

// 1 when fighter `a` is left of the line to fighter `b` as seen from the
// current view, else 0.
int32_t IsLeftOfLineFromView(GuestAddress a, GuestAddress b);  // guest 0x820FEF70
// The fighter's lowest (highest) bone height of bones 1 to 22 less (plus) the
// body margin, stored as its bodyBottom (bodyTop) and returned.
float MeasureFighterBodyBottom(GuestAddress fighter);  // also called UpdateFighterBodyBottom
float MeasureFighterBodyTop(GuestAddress fighter);     // also called UpdateFighterBodyTop
// The fighter's camera point (its position) from bone 1 of its current bank, the height
// raised to a floor. Also called UpdateFighterCameraPoint.
void StoreFighterRootPosition(GuestAddress fighter);
uint32_t ViewSideOfFighterLine();  // also known as TestFighterSideFromView, GetLeftFighterIndex

}  // namespace game::camera
