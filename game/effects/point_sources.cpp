// The point sources. Every member reads a point-source descriptor (node A, node
// B, the addresses of two offset points in the node's own space) and a bone
// matrix array (64 bytes per node), and writes only the outputs it is given.
// Origins carry w = 1.0; a one-node axis writes x, y, z only; a mean axis is
// the half-way blend of the two nodes' second rows (its w means nothing). A
// random member computes both ends every call and draws one random value, and
// only when its position output is wanted.
#include "game/effects/point_sources.h"

#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/framework/random.h"
#include "game/records/vectors.h"

namespace game::effects {

namespace {

using framework::Float4;
using framework::Matrix44;

GuestPtr<Matrix44> Node(GuestAddress bones, uint32_t index) {
    return GuestPtr<Matrix44>(bones + index * static_cast<uint32_t>(sizeof(Matrix44)));
}

GuestPtr<Matrix44> NodeA(GuestAddress source, GuestAddress bones) {
    return Node(bones, GuestPtr<PointSourceDescriptor>(source)->nodeA);
}

GuestPtr<Matrix44> NodeB(GuestAddress source, GuestAddress bones) {
    return Node(bones, GuestPtr<PointSourceDescriptor>(source)->nodeB);
}

// The node's translation row with w = 1.0.
void Origin(GuestPtr<Float4> out, GuestPtr<Matrix44> node) {
    out->x = static_cast<float>(node->m[3][0]);
    out->y = static_cast<float>(node->m[3][1]);
    out->z = static_cast<float>(node->m[3][2]);
    out->w = 1.0f;
}

// Offset point 1 (+8) or 2 (+12) carried by the node's matrix.
void Offset(GuestPtr<Float4> out, GuestPtr<Matrix44> node, GuestAddress source, int which) {
    const PointSourceDescriptor& d = *GuestPtr<PointSourceDescriptor>(source);
    framework::TransformPoint(out, node, GuestPtr<Float4>(which == 1 ? d.offset1 : d.offset2));
}

// The node's second row, x, y, z only.
void Axis(GuestPtr<Float4> out, GuestPtr<Matrix44> node) {
    out->x = static_cast<float>(node->m[1][0]);
    out->y = static_cast<float>(node->m[1][1]);
    out->z = static_cast<float>(node->m[1][2]);
}

// A scratch vector on the guest stack.
struct Scratch {
    GuestStackFrame frame{2 * sizeof(Float4) + 16};
    GuestAddress at = frame.Take(2 * sizeof(Float4), 16);
    GuestPtr<Float4> first() const { return GuestPtr<Float4>(at); }
    GuestPtr<Float4> second() const { return GuestPtr<Float4>(at + sizeof(Float4)); }
};

void MeanAxis(GuestPtr<Float4> out, GuestAddress source, GuestAddress bones) {
    Scratch s;
    Axis(s.first(), NodeA(source, bones));
    Axis(s.second(), NodeB(source, bones));
    framework::Vec3Lerp(out, s.first(), s.second(), 0.5f);
}

// One random value, drawn only when the point is wanted.
void RandomBetween(PointOut out, GuestPtr<Float4> p, GuestPtr<Float4> q) {
    if (!out) return;
    const float t = framework::RandomFloatTaus();
    framework::Vec3Lerp(out, p, q, t);
}

void CopyXyz(PointOut out, GuestAddress from) {
    out->x = LoadFloat(from);
    out->y = LoadFloat(from + 4);
    out->z = LoadFloat(from + 8);
}

}  // namespace

// Departure: the fixed members are called with their outputs always given; a null one is
// still skipped rather than written at guest address 0.
void PointSourceFixed(GuestAddress source, PointOut outA, PointOut, PointOut, GuestAddress) {
    if (outA) CopyXyz(outA, source);
}
GUEST_ROUTINE(PointSourceFixed);

void PointSourceFixedPair(GuestAddress source, PointOut outA, PointOut outB, PointOut, GuestAddress) {
    if (outA) CopyXyz(outA, source);
    if (outB) CopyXyz(outB, source + sizeof(Float4));
}
GUEST_ROUTINE(PointSourceFixedPair);

void PositionSourceRandomOnSegment(GuestAddress source, PointOut outA, PointOut, PointOut, GuestAddress) {
    if (!outA) return;
    const float t = framework::RandomFloatTaus();
    framework::Vec3Lerp(outA, GuestPtr<Float4>(source), GuestPtr<Float4>(source + sizeof(Float4)), t);
}
GUEST_ROUTINE_AT(0x8219B3D8, PositionSourceRandomOnSegment);

void PointSourceOrigin(GuestAddress source, PointOut outA, PointOut, PointOut axis, GuestAddress bones) {
    if (outA) Origin(outA, NodeA(source, bones));
    if (axis) Axis(axis, NodeA(source, bones));
}
GUEST_ROUTINE(PointSourceOrigin);

void PointSourceOffset(GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones) {
    const GuestPtr<Matrix44> a = NodeA(source, bones);
    if (outA) Offset(outA, a, source, 1);
    if (outB) Origin(outB, a);
    if (axis) Axis(axis, a);
}
GUEST_ROUTINE(PointSourceOffset);

void PositionSourceOneNode(GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones) {
    const GuestPtr<Matrix44> a = NodeA(source, bones);
    if (outA) Origin(outA, a);
    if (outB) Offset(outB, a, source, 2);
    if (axis) Axis(axis, a);
}
GUEST_ROUTINE_AT(0x8219B5B0, PositionSourceOneNode);

void PointSourceOffsetPair(GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones) {
    const GuestPtr<Matrix44> a = NodeA(source, bones);
    if (outA) Offset(outA, a, source, 1);
    if (outB) Offset(outB, a, source, 2);
    if (axis) Axis(axis, a);
}
GUEST_ROUTINE(PointSourceOffsetPair);

void PointSourceOffsetToOrigin(GuestAddress source, PointOut outA, PointOut, PointOut axis, GuestAddress bones) {
    const GuestPtr<Matrix44> a = NodeA(source, bones);
    if (axis) Axis(axis, a);
    Scratch s;
    Offset(s.first(), a, source, 1);
    Origin(s.second(), a);
    RandomBetween(outA, s.first(), s.second());
}
GUEST_ROUTINE(PointSourceOffsetToOrigin);

void PointSourceOriginToOffset(GuestAddress source, PointOut outA, PointOut, PointOut axis, GuestAddress bones) {
    const GuestPtr<Matrix44> a = NodeA(source, bones);
    if (axis) Axis(axis, a);
    Scratch s;
    Origin(s.first(), a);
    Offset(s.second(), a, source, 2);
    RandomBetween(outA, s.first(), s.second());
}
GUEST_ROUTINE(PointSourceOriginToOffset);

void PointSourceBetweenOffsets(GuestAddress source, PointOut outA, PointOut, PointOut axis, GuestAddress bones) {
    const GuestPtr<Matrix44> a = NodeA(source, bones);
    if (axis) Axis(axis, a);
    Scratch s;
    Offset(s.first(), a, source, 1);
    Offset(s.second(), a, source, 2);
    RandomBetween(outA, s.first(), s.second());
}
GUEST_ROUTINE(PointSourceBetweenOffsets);

void PointSourceSecondOrigin(GuestAddress source, PointOut outA, PointOut, PointOut axis, GuestAddress bones) {
    if (axis) MeanAxis(axis, source, bones);
    if (outA) Origin(outA, NodeB(source, bones));
}
GUEST_ROUTINE(PointSourceSecondOrigin);

void PositionSourceTwoNodes(GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones) {
    if (axis) MeanAxis(axis, source, bones);
    if (outA) Offset(outA, NodeA(source, bones), source, 1);
    if (outB) Origin(outB, NodeB(source, bones));
}
GUEST_ROUTINE_AT(0x8219B8C8, PositionSourceTwoNodes);

void PointSourceOffsetToSecondOrigin(GuestAddress source, PointOut outA, PointOut, PointOut axis, GuestAddress bones) {
    if (axis) MeanAxis(axis, source, bones);
    Scratch s;
    Offset(s.first(), NodeA(source, bones), source, 1);
    Origin(s.second(), NodeB(source, bones));
    RandomBetween(outA, s.first(), s.second());
}
GUEST_ROUTINE(PointSourceOffsetToSecondOrigin);

void PointSourceOriginAndOffset(GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones) {
    if (axis) MeanAxis(axis, source, bones);
    if (outA) Origin(outA, NodeA(source, bones));
    if (outB) Offset(outB, NodeB(source, bones), source, 2);
}
GUEST_ROUTINE(PointSourceOriginAndOffset);

void PositionSourceRandomTwoNodes(GuestAddress source, PointOut outA, PointOut, PointOut axis, GuestAddress bones) {
    if (axis) MeanAxis(axis, source, bones);
    Scratch s;
    Origin(s.first(), NodeA(source, bones));
    Offset(s.second(), NodeB(source, bones), source, 2);
    RandomBetween(outA, s.first(), s.second());
}
GUEST_ROUTINE_AT(0x8219BB40, PositionSourceRandomTwoNodes);

void PointSourceTwoNodeOffsets(GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones) {
    if (axis) MeanAxis(axis, source, bones);
    if (outA) Offset(outA, NodeA(source, bones), source, 1);
    if (outB) Offset(outB, NodeB(source, bones), source, 2);
}
GUEST_ROUTINE(PointSourceTwoNodeOffsets);

void PointSourceBetweenNodeOffsets(GuestAddress source, PointOut outA, PointOut, PointOut axis, GuestAddress bones) {
    if (axis) MeanAxis(axis, source, bones);
    Scratch s;
    Offset(s.first(), NodeA(source, bones), source, 1);
    Offset(s.second(), NodeB(source, bones), source, 2);
    RandomBetween(outA, s.first(), s.second());
}
GUEST_ROUTINE(PointSourceBetweenNodeOffsets);

}  // namespace game::effects
