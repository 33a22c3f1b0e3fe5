// The fighter trails: per fighter and slot a trail-history task that samples
// two points of a bone every frame, the trail objects under it and their
// ribbons. The records are in trail_records.h.
#pragma once

#include <cstdint>

#include "game/framework/math_routines.h"
#include "guest/kit.h"

namespace game::fight {
struct FighterRecord;
}
namespace game::framework {
struct TaskNode;
}

namespace game::effects {

struct TrailObject;

// The history task of a fighter's slot (0..14), under the fighter's pool
// root, its sampler set up and its first sample taken when it first runs;
// null for a slot outside 0..14 or when no task or ring block can be had.
GuestPtr<framework::TaskNode> CreateTrailHistory(GuestPtr<fight::FighterRecord> fighter, int32_t slot);
// The ring index of the newest sample.
int32_t GetTrailHistoryIndex(GuestPtr<framework::TaskNode> historyNode);
void StartTrailHistory(GuestPtr<framework::TaskNode> node);
void UpdateTrailHistory(GuestPtr<framework::TaskNode> node);
void EndTrailHistory(GuestPtr<framework::TaskNode> node);

// The trail's style and colours: from the start arguments when armed (init
// 1), or, with flag 0x2 while alive, from the fighter's trail state whenever
// it changed (some states add held objects).
void RefreshTrailStyle(GuestPtr<TrailObject> trail, GuestPtr<fight::FighterRecord> fighter, uint32_t flags,
                       int32_t init, int32_t style, int32_t hueCode);
void ComputeTrailColours(GuestPtr<TrailObject> trail, GuestPtr<fight::FighterRecord> fighter, int32_t styleNumber,
                         int32_t hueCode, float saturationFactor, float alphaFactor);
// The slot's timed object code (TrailTimedTypeTable); 0 without a table.
int32_t TrailTimedType(GuestPtr<fight::FighterRecord> fighter, int32_t slot);

// The trail curves. Gathers n samples of ring `ring` (0, 1, anything else 2)
// from `start` on (modulo 64), newest first; without flag 0x1 the first and
// last are doubled (n + 2 points).
void GatherTrailPoints(GuestPtr<framework::Float4> out, GuestPtr<framework::TaskNode> historyNode, int32_t start,
                       int32_t n, int32_t ring, uint32_t flags);
// The same between rings 0 and 1, from point B of the newest sample to point
// A of the oldest (n points, n + 2 without flag 0x1).
void GatherTaperedTrailPoints(GuestPtr<framework::Float4> out, GuestPtr<framework::TaskNode> historyNode,
                              int32_t start, int32_t n, uint32_t flags);
// The natural cubic spline through n points (2..16) with k points inserted
// per span; answers the points written, (n - 1) (k + 1) + 1 (0 for an n past
// the scratch, which writes nothing; 1 for a single point).
int32_t EvaluateNaturalSpline(GuestPtr<framework::Float4> out, GuestPtr<framework::Float4> points, int32_t n,
                              int32_t k);
void SolveNaturalSpline(GuestPtr<framework::Float4> scratch, GuestPtr<framework::Float4> points, int32_t n);
int32_t SampleNaturalSpline(GuestPtr<framework::Float4> out, GuestPtr<framework::Float4> scratch,
                            GuestPtr<framework::Float4> points, int32_t n, int32_t k);

}  // namespace game::effects
