// The fighter trails: per fighter and slot a trail-history task that samples
// two points of a bone every frame, the trail objects under it and their
// ribbons. The records are in trail_records.h.
#pragma once

#include <cstdint>

#include "game/framework/math_routines.h"
#include "game/records/fighter_record.h"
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

// The trail objects. A trail object is a child of its slot's history; its
// ribbon is its child.
GuestPtr<framework::TaskNode> StartEdgeRibbonTrail(GuestPtr<fight::FighterRecord> fighter, int32_t slot, int32_t life,
                                                   int32_t target, int32_t style, int32_t hueCode, int32_t flags,
                                                   float scale);
GuestPtr<framework::TaskNode> StartBandRibbonTrail(GuestPtr<fight::FighterRecord> fighter, int32_t slot, int32_t life,
                                                   int32_t target, int32_t style, int32_t hueCode, int32_t flags,
                                                   float scale, float width);
GuestPtr<framework::TaskNode> CreateTrailObject(GuestPtr<fight::FighterRecord> fighter, int32_t slot, int32_t life,
                                                int32_t target, int32_t style, int32_t hueCode, int32_t flags,
                                                float scale);
void ArmTrail(GuestPtr<framework::TaskNode> objectNode, int32_t life, int32_t target, int32_t style, int32_t hueCode,
              int32_t flags, float scale);
void UpdateTrailObject(GuestPtr<framework::TaskNode> node);
void EndTrailObject(GuestPtr<framework::TaskNode> node);

// The trail's style and colours: from the start arguments when armed (init
// 1), or, with flag 0x2 while alive, from the fighter's trail state whenever
// it changed (some states add held objects).
void RefreshTrailStyle(GuestPtr<TrailObject> trail, GuestPtr<fight::FighterRecord> fighter, uint32_t flags,
                       int32_t init, int32_t style, int32_t hueCode);
void ComputeTrailColours(GuestPtr<TrailObject> trail, GuestPtr<fight::FighterRecord> fighter, int32_t styleNumber,
                         int32_t hueCode, float saturationFactor, float alphaFactor);
// The slot's timed object code (TrailTimedTypeTable); 0 without a table.
int32_t TrailTimedType(GuestPtr<fight::FighterRecord> fighter, int32_t slot);

// The trail object's ribbon words.
GuestPtr<framework::TaskNode> GetEdgeRibbon(GuestPtr<framework::TaskNode> objectNode);
void SetEdgeRibbon(GuestPtr<framework::TaskNode> objectNode, GuestPtr<framework::TaskNode> ribbonNode);
GuestPtr<framework::TaskNode> GetBandRibbon(GuestPtr<framework::TaskNode> objectNode);
void SetBandRibbon(GuestPtr<framework::TaskNode> objectNode, GuestPtr<framework::TaskNode> ribbonNode);

// The trail ribbons, children of a trail object: created with their vertex
// block (null when no task or block can be had), the object's word naming
// the new ribbon and the other kind's word cleared.
GuestPtr<framework::TaskNode> CreateEdgeRibbon(GuestPtr<framework::TaskNode> objectNode);
GuestPtr<framework::TaskNode> CreateBandRibbon(GuestPtr<framework::TaskNode> objectNode, float width);
void FillEdgeRibbon(GuestPtr<framework::TaskNode> ribbonNode, GuestPtr<framework::Float4> polarEdge,
                    GuestPtr<framework::Float4> centreEdge, int32_t count, GuestPtr<framework::Float4> colours,
                    uint32_t slotByte, float alpha);
void SetBandRibbonInput(GuestPtr<framework::TaskNode> ribbonNode, int32_t count, GuestPtr<framework::Float4> colours,
                        uint32_t slotByte, float alpha);
// The band's centre-curve area (after its vertices).
GuestAddress GetBandCurve(GuestPtr<framework::TaskNode> ribbonNode);
void BuildBandEdges(GuestPtr<framework::Float4> edgeA, GuestPtr<framework::Float4> edgeB,
                    GuestPtr<framework::Float4> centre, GuestPtr<framework::Float4> viewPoints, int32_t count,
                    float width);
void WriteTrailRibbonVertices(GuestAddress out, GuestPtr<framework::Float4> polarEdge,
                              GuestPtr<framework::Float4> centreEdge, int32_t count,
                              GuestPtr<framework::Float4> colours, float alpha);
void RunEdgeRibbon(GuestPtr<framework::TaskNode> node);
void RunBandRibbon(GuestPtr<framework::TaskNode> node);
void EndEdgeRibbon(GuestPtr<framework::TaskNode> node);
void EndBandRibbon(GuestPtr<framework::TaskNode> node);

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
