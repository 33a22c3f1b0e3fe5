// Small shared routines: clamping, wrapping into a range, the arc tangent as
// a positive angle in turns, 16-byte aligned blocks and a byte fill.
#pragma once

#include "game/doors/framework.h"
#include "game/framework/math/math_routines.h"
#include "guest/kit.h"

namespace game::framework {

float ClampFloat(float x, float lo, float hi);
float WrapFloat(float x, float range);  // also known as ApproachFloat
float WrapFloatRange(float x, float lo, float hi);
GameAngle AngleAtan2Positive(float y, float x);  // also known as MathDispatch2
// AlignedAlloc16, AlignedFree16: in the framework's door (game/doors/framework.h).
// x less x truncated toward zero (the truncation saturates).
float FracF(float x);

GuestAddress MemoryFill(GuestAddress destination, int32_t value, uint32_t count);  // also FillMemory

}  // namespace game::framework
