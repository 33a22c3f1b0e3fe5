// The trails' curve routines: control points gathered from a history's rings, the natural cubic
// spline through them, and the arc-length coordinate.
#pragma once

#include "game/effects/spawned/spawned_records.h"
#include "game/effects/trails/trails.h"
#include "guest/kit.h"

namespace game::effects {

// The w of each point becomes its arc length from the first, divided by the
// total (0 everywhere when the points coincide).
void NormalizeArcLength(GuestPtr<framework::Float4> points, int32_t count);

// The trail curves. Gathers n samples of ring `ring` (0, 1, anything else 2)
// from `start` on (modulo 64), newest first; without flag 0x1 the first and
// last are doubled (n + 2 points).
void GatherTrailPoints(GuestPtr<framework::Float4> out, GuestPtr<framework::TaskNode> historyNode, int32_t start,
                       int32_t n, int32_t ring, uint32_t flags);
// The same between rings 0 and 1, from point B of the newest sample to point
// A of the oldest (n points, n + 2 without flag 0x1).
void GatherTaperedTrailPoints(GuestPtr<framework::Float4> out, GuestPtr<framework::TaskNode> historyNode, int32_t start,
                              int32_t n, uint32_t flags);
// The natural cubic spline through n points (2..16) with k points inserted
// per span; answers the points written, (n - 1) (k + 1) + 1 (0 for an n past
// the scratch, which writes nothing; 1 for a single point).
int32_t EvaluateNaturalSpline(GuestPtr<framework::Float4> out, GuestPtr<framework::Float4> points, int32_t n,
                              int32_t k);
void SolveNaturalSpline(GuestPtr<framework::Float4> scratch, GuestPtr<framework::Float4> points, int32_t n);
int32_t SampleNaturalSpline(GuestPtr<framework::Float4> out, GuestPtr<framework::Float4> scratch,
                            GuestPtr<framework::Float4> points, int32_t n, int32_t k);

}  // namespace game::effects
