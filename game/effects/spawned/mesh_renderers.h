// The mesh renderers of the spawned objects: the shared geometry routines and the per-frame
// updates of the motion-streak, disc, ring, ray-burst and streak-quad kinds.
#pragma once

#include "game/doors/effects.h"
#include "game/effects/spawned/spawned_records.h"
#include "guest/kit.h"

namespace game::effects {

// The mesh renderers' shared geometry.
// The texture frame of a particle (the first frame and count of style
// element `variant`, the frame table of element 0); 0 when the style has no frames.
GuestAddress PickTextureFrame(GuestPtr<Particle> particle, GuestPtr<ParticleChannelBlock> block, GuestAddress style,
                              uint32_t variant);
// SweepPoints: in the effects door (game/doors/effects.h), which lower rooms call it through.
void BuildSphereBand(GuestPtr<framework::Float4> out, GuestPtr<framework::Float4> scratch, int32_t segments,
                     int32_t axis, int32_t rows, float latitude0, float latitude1);
void BuildSphereBandZ(GuestPtr<framework::Float4> out, GuestPtr<framework::Float4> scratch, int32_t segments,
                      int32_t rows, float latitude0, float latitude1);
void DirectionToAngles(GuestPtr<framework::Float4> out, float x, float y, float z);
void ComposeObjectTransform(GuestPtr<framework::Matrix44> out, GuestPtr<framework::Float4> angles,
                            GuestPtr<framework::Float4> offset, GuestPtr<framework::Float4> scale,
                            GuestPtr<framework::Float4> angles2, GuestPtr<framework::Float4> position,
                            GuestPtr<framework::Float4> scale2);
void TransformPointsKeepW(GuestPtr<framework::Float4> out, GuestPtr<framework::Float4> in, int32_t count,
                          GuestPtr<framework::Matrix44> matrix);
// The updates of the mesh kinds and their own routines.
void UpdateRendererType4(GuestPtr<MatrixRenderer> renderer);
void UpdateRendererType10(GuestPtr<PlainRenderer> renderer);
void InitRingDrawHeader(GuestPtr<PlainRenderer> renderer);
void InitRingStrips(GuestPtr<PlainRenderer> renderer);
GuestAddress InitStripPairs(GuestAddress out, GuestPtr<framework::Float4> colour, int32_t segments, int32_t rows);
GuestAddress WriteRingStrip(GuestAddress out, GuestPtr<framework::Float4> points, GuestAddress frame, int32_t segments,
                            int32_t rows, float alpha, float radius0, float radius1);
void UpdateRendererType36(GuestPtr<PlainRenderer> renderer);
GuestAddress BuildRayFan(GuestAddress out, GuestPtr<framework::Float4> centre, GuestPtr<framework::Float4> in,
                         GuestPtr<framework::Float4> outPoints, GuestAddress frame, int32_t rayCount, float alpha,
                         float widthScale);
void UpdateRendererType37(GuestPtr<MatrixRenderer> renderer);
// 0 when the quad was written, -1 when its ends or width are too short.
int32_t BuildStreakQuad(GuestAddress quad, GuestPtr<framework::Float4> pointA, GuestPtr<framework::Float4> pointB,
                        float halfWidth);
void UpdateRendererType17(GuestPtr<MatrixRenderer> renderer);
// The ribbon renderer (types 12 and 13): every live particle's eight recent
// positions smoothed into a view-facing strip that fades toward its oldest end.
void UpdateRendererType12(GuestPtr<MatrixRenderer> renderer);
// Writes count + 2 entries: ring[start], the count entries from start on
// (modulo ringSize, a power of two), and the last of them again.
void UnrollPositionRing(GuestPtr<framework::Float4> out, GuestPtr<framework::Float4> ring, int32_t start, int32_t count,
                        int32_t ringSize);
void BuildRibbonEdges(GuestPtr<framework::Float4> edgeA, GuestPtr<framework::Float4> edgeB,
                      GuestPtr<framework::Float4> viewPoints, GuestPtr<framework::Float4> points, int32_t count,
                      float halfWidth);
// Answers the address after the last vertex pair written.
GuestAddress WriteRibbonVertices(GuestAddress out, GuestPtr<framework::Float4> edgeB, GuestPtr<framework::Float4> edgeA,
                                 GuestAddress frame, int32_t count, float alpha);

void RunRendererType4(GuestPtr<framework::TaskNode> node);
void RunRendererType10(GuestPtr<framework::TaskNode> node);
void IdleRendererType10(GuestPtr<framework::TaskNode> node);
void RunRendererType12(GuestPtr<framework::TaskNode> node);
void IdleRendererType12(GuestPtr<framework::TaskNode> node);
void RunRendererType17(GuestPtr<framework::TaskNode> node);
void IdleRendererType17(GuestPtr<framework::TaskNode> node);
void StartRendererType36(GuestPtr<framework::TaskNode> node);
void RunRendererType36(GuestPtr<framework::TaskNode> node);
void IdleRendererType36(GuestPtr<framework::TaskNode> node);
void RunRendererType37(GuestPtr<framework::TaskNode> node);
void IdleRendererType37(GuestPtr<framework::TaskNode> node);

}  // namespace game::effects
