// The screen probe: how much of one world point is visible on screen. The
// owner sets the point, raises the request, updates the probe and reads the
// intensity; the visibility test of the frame renderer is placed at the
// point's screen position and its sample count becomes the intensity one
// request later.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"
#include "game/framework/math/math_routines.h"

namespace game::effects {

struct ScreenProbeRecord {
    uint8_t ownerBlock[256];  // +0x000  filled with 0xFF at every update (the owner's)
    be<uint32_t> count;       // +0x100  sample count read back, 0 when none
    be<float> point[4];       // +0x104  x, y, z, 1.0
    uint8_t pad_114[4];       // +0x114
    be<uint32_t> request;     // +0x118  1: update at the next call; cleared by it
    be<uint32_t> visible;     // +0x11C  1 while the point was on screen at the last update
    be<float> intensity;      // +0x120
    be<float> depth;          // +0x124  the projected z
    be<float> level;          // +0x128  the light level its owner sets
    be<float> screenX;        // +0x12C  projected x less the screen offset
    be<float> screenY;        // +0x130
    be<float> extent[2];      // +0x134
    uint8_t pad_13C[8];       // +0x13C
    be<float> projectedX;     // +0x144
    be<float> projectedY;     // +0x148
};
static_assert(offsetof(ScreenProbeRecord, count) == 256 && offsetof(ScreenProbeRecord, point) == 260);
static_assert(offsetof(ScreenProbeRecord, request) == 280 && offsetof(ScreenProbeRecord, visible) == 284);
static_assert(offsetof(ScreenProbeRecord, intensity) == 288 && offsetof(ScreenProbeRecord, depth) == 292);
static_assert(offsetof(ScreenProbeRecord, level) == 296);
static_assert(offsetof(ScreenProbeRecord, screenX) == 300 && offsetof(ScreenProbeRecord, extent) == 308);
static_assert(offsetof(ScreenProbeRecord, projectedX) == 324 && sizeof(ScreenProbeRecord) == 332);
inline constexpr GuestAddress kScreenProbeRecordAddress = 0x825664B0;
inline GuestPtr<ScreenProbeRecord> ScreenProbe() { return GuestPtr<ScreenProbeRecord>(kScreenProbeRecordAddress); }

// The point through the current view: 1 (out as transformed) when it lies
// behind or too near the camera, else 0 with out divided by its w.
int32_t ProjectPointByView(GuestPtr<framework::Float4> out, GuestPtr<framework::Float4> in);  // 0x82119200
// Intensity 0, probe area 8 x 8.
void ResetScreenProbe(GuestPtr<ScreenProbeRecord> record);                                        // 0x82119280
void SetScreenProbePoint(GuestPtr<ScreenProbeRecord> record, GuestPtr<framework::Float4> point);  // 0x821192A0
void UpdateScreenProbeIntensity(GuestPtr<ScreenProbeRecord> record);                              // 0x821192D8
void UpdateScreenProbe(GuestPtr<ScreenProbeRecord> record);                                       // 0x82119318

}  // namespace game::effects
