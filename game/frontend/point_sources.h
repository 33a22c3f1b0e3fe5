// The point sources: routines that turn a point-source descriptor (a bone or
// two, and up to two points in the bone's frame) into world points on the
// fighter's current bone matrices. Each takes (descriptor, out A, out B, out
// axis, bone-matrix array) and writes only the outputs that are not null.
#pragma once

#include <cstdint>

#include "game/framework/math_routines.h"
#include "guest/kit.h"

namespace game::frontend {

using PointOut = GuestPtr<framework::Float4>;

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

}  // namespace game::frontend
