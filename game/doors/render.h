// The render door: the routines of game/render/ that lower rooms call up. Each is
// declared here alone; the header of its source includes this door.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::render {

// ---- game/render/device/depth_params.h ----------------------------------------------------------

// Stores a clamped view distance and its projected depth. The task runner
// sets it, alternating with the floored parameter, after the first pass's
// tasks when the timing display is on. Also called DrawTimingBar.
void SetDepthParam(float distance);

// Stores the floored parameter: `value`, or the image's default when it is
// below 0.0.
void SetFloatParamWithFloor(float value);  // guest 0x821EC628

// ---- game/render/frame/timing_markers.h ---------------------------------------------------------

// The time base in ticks as a signed 32-bit value, through a single-precision
// number of seconds: it keeps 24 significant bits and stays at 2^31 - 1 once
// the time base has passed it. While the timer's freeze byte is set it gives
// the stamp taken last. Also called ReadTimeStamp (the task runner's stamps).
int32_t GetTimerTicks();

// ---- game/render/frame/render_startup.h ---------------------------------------------------------

// Points the fade's and the frame's screen-effect words at the record and
// sets it up. Also called InitFrameInputGlobals.
void InitScreenEffectState();

}  // namespace game::render
