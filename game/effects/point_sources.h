// The point sources: routines that turn a point-source descriptor (a bone or
// two, and up to two points in the bone's frame) into world points on the
// fighter's current bone matrices. Each takes (descriptor, out A, out B, out
// axis, bone-matrix array) and writes only the outputs that are not null.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"
#include "game/framework/math/math_routines.h"

namespace game::effects {

using PointOut = GuestPtr<framework::Float4>;

// What a point source reads: one or two nodes of the bone-matrix array and the
// addresses of two points in the node's own space (their w is not read). The
// first 16 bytes of a trail sampler.
struct PointSourceDescriptor {
    be<uint32_t> nodeA;        // +0x00
    be<uint32_t> nodeB;        // +0x04 two-node members only
    be<GuestAddress> offset1;  // +0x08
    be<GuestAddress> offset2;  // +0x0C
};
static_assert(offsetof(PointSourceDescriptor, offset2) == 0x0C && sizeof(PointSourceDescriptor) == 0x10);

// The fixed members read their descriptor as two points (x, y, z at +0 and at
// +16, a particle emitter's position source) and write x, y, z only.
// Also called CopyFirstPoint: point 1 to out A.
void PointSourceFixed(GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones);
// Also called CopyBothPoints: point 1 to out A, point 2 to out B.
void PointSourceFixedPair(GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones);
// Also called RandomPointOnSegment: a random point between the two (w of point
// 1) to out A.
void PositionSourceRandomOnSegment(GuestAddress source, PointOut outA, PointOut outB, PointOut axis,
                                   GuestAddress bones);  // 0x8219B3D8

// Also called SampleBoneOrigin.
void PointSourceOrigin(GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones);
// Also called SampleBonePointA.
void PointSourceOffset(GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones);
// Also called SampleBonePointB.
void PositionSourceOneNode(GuestAddress source, PointOut outA, PointOut outB, PointOut axis,
                           GuestAddress bones);  // 0x8219B5B0
// Also called SampleBonePoints.
void PointSourceOffsetPair(GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones);
// Also called SampleBonePointARandom.
void PointSourceOffsetToOrigin(GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones);
// Also called SampleBonePointBRandom.
void PointSourceOriginToOffset(GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones);
// Also called SampleBonePointsRandom.
void PointSourceBetweenOffsets(GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones);
// Also called SampleTwoBoneOrigins.
void PointSourceSecondOrigin(GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones);
// Also called SampleTwoBonePointA.
void PositionSourceTwoNodes(GuestAddress source, PointOut outA, PointOut outB, PointOut axis,
                            GuestAddress bones);  // 0x8219B8C8
// Also called SampleTwoBonePointARandom.
void PointSourceOffsetToSecondOrigin(GuestAddress source, PointOut outA, PointOut outB, PointOut axis,
                                     GuestAddress bones);
// Also called SampleTwoBonePointB.
void PointSourceOriginAndOffset(GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones);
// Also called SampleTwoBonePointBRandom.
void PositionSourceRandomTwoNodes(GuestAddress source, PointOut outA, PointOut outB, PointOut axis,
                                  GuestAddress bones);  // 0x8219BB40
// Also called SampleTwoBonePoints.
void PointSourceTwoNodeOffsets(GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones);
// Also called SampleTwoBonePointsRandom.
void PointSourceBetweenNodeOffsets(GuestAddress source, PointOut outA, PointOut outB, PointOut axis,
                                   GuestAddress bones);

}  // namespace game::effects
