// The frame timing markers: a log of time-stamped, coloured markers that the
// frame step and the profiling calls append to, the time stamps the task
// runner takes, and the task-run timing display.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::render {

// The word that holds the address of the timing-marker log.
inline constexpr GuestAddress kTimingMarkerLogPointerAddress = 0x825A82D4;

// Appends {stamp, colour, kind} to the 64 entries of the marker log at `log`,
// reusing the last entry when the log is full.
void AppendTimingMarker(GuestAddress log, uint64_t stamp, uint32_t colour, uint8_t kind);  // guest 0x821F0998
// The performance counter scaled to a 32-bit time value.
uint32_t ReadTimeStamp();
// Draws one element of the task-run timing display.
void DrawTimingBar(float value);

}  // namespace game::render
