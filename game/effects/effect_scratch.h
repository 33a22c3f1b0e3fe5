// The effects' shared scratch arrays: guest arrays of the effects data page,
// each used by one routine at a time (the renderer or trail that is being
// processed), never kept from one object to the next.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "guest/kit.h"

namespace game::effects {

inline constexpr uint32_t kRibbonScratchLength = 24;
inline constexpr uint32_t kTrailControlPointCount = 19;
inline constexpr uint32_t kTrailCurveLength = 138;
inline constexpr int32_t kSplineMaxPoints = 16;

struct EffectScratchPage {
    // The ribbon renderer (types 12 and 13): the unrolled path (then the
    // curve points in view space), the curve in world space, the two edges.
    framework::Float4 ribbonPath[kRibbonScratchLength];   // +0x000
    framework::Float4 ribbonCurve[kRibbonScratchLength];  // +0x180
    framework::Float4 ribbonEdgeA[kRibbonScratchLength];  // +0x300
    framework::Float4 ribbonEdgeB[kRibbonScratchLength];  // +0x480
    // The trail curves: the control points gathered from a history, the two
    // curves of an edge ribbon, and the natural spline's work (16 difference
    // entries, their w the diagonal, then 16 coefficient entries).
    framework::Float4 trailControlPoints[kTrailControlPointCount];  // +0x600
    framework::Float4 trailCurveA[kTrailCurveLength];               // +0x730
    framework::Float4 trailCurveB[kTrailCurveLength];               // +0xFD0
    framework::Float4 splineScratch[2 * kSplineMaxPoints];          // +0x1870
    // The band ribbon: its two edges and the centre curve in view space.
    framework::Float4 bandEdgeA[kTrailCurveLength];       // +0x1A70
    framework::Float4 bandEdgeB[kTrailCurveLength];       // +0x2310
    framework::Float4 bandViewPoints[kTrailCurveLength];  // +0x2BB0
};
static_assert(offsetof(EffectScratchPage, ribbonCurve) == 0x180 && offsetof(EffectScratchPage, ribbonEdgeB) == 0x480);
static_assert(offsetof(EffectScratchPage, trailControlPoints) == 0x600);
static_assert(offsetof(EffectScratchPage, trailCurveA) == 0x730 && offsetof(EffectScratchPage, trailCurveB) == 0xFD0);
static_assert(offsetof(EffectScratchPage, splineScratch) == 0x1870 && offsetof(EffectScratchPage, bandEdgeB) == 0x2310);
static_assert(offsetof(EffectScratchPage, bandViewPoints) == 0x2BB0 && sizeof(EffectScratchPage) == 0x3450);

inline constexpr GuestAddress kEffectScratchPageAddress = 0x1BF10000;
inline GuestPtr<EffectScratchPage> EffectScratch() { return GuestPtr<EffectScratchPage>(kEffectScratchPageAddress); }

}  // namespace game::effects
