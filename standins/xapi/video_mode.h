// The console's video-mode query. The record it fills (guest memory,
// big-endian words): +0 display width, +4 display height, +8 0, +12
// widescreen flag (1 or 0). The program answers 1280 x 720 widescreen;
// tests (and a configuration) set another display.
#pragma once

#include <cstdint>

#include "guest/memory.h"

namespace xapi {

inline constexpr uint32_t kVideoModeRecordSize = 16;

void XGetVideoMode(guest::GuestAddress record);

// The display the next queries report.
void SetVideoMode(uint32_t width, uint32_t height, bool widescreen);
// Back to 1280 x 720 widescreen.
void ResetVideoMode();

}  // namespace xapi
