// Screen-scale adjustments of horizontal screen positions and widths while
// the renderer's screen-scale flag is set.
#pragma once

#include "game/framework/math/math_routines.h"
#include "guest/kit.h"

namespace game::framework {

// Other names callers know these by: IsFadeActive, where it names the
// routine at 0x82204DA8 (the flag byte at +76 of the screen-effect record),
// is IsScreenScaleOn; the fade's own IsFadeActive (fade.h) is another
// routine. ApplyAspectScale is ScaleScreenWidth; ScreenRectForLayout and EaseFloat are
// ScaleScreenPosition; AdjustBoxForWideDisplay and EaseFloatClamped are
// ScaleScreenPositionXyz.
// Also called IsFadeActive.
uint32_t IsScreenScaleOn();
// Also called ApplyAspectScale.
float ScaleScreenWidth(float value);
GuestPtr<Float4> ScaleScreenPosition(uint32_t flags, GuestPtr<Float4> out, GuestPtr<Float4> in, FloatPtr width);
// Also called AdjustBoxForWideDisplay.
GuestPtr<Float4> ScaleScreenPositionXyz(uint32_t flags, GuestPtr<Float4> out, float x, float y, float z,
                                        FloatPtr width);

}  // namespace game::framework
