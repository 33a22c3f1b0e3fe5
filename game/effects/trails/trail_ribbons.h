// The trail ribbons: the edge ribbon between a trail's two curves, and the band ribbon along its
// first curve, facing the viewer.
#pragma once

#include "game/effects/trails/trails.h"
#include "guest/kit.h"

namespace game::effects {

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

}  // namespace game::effects
