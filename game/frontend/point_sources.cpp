// The point sources are reached through the function table until they are written.
#include "game/frontend/point_sources.h"

namespace game::frontend {

GUEST_PENDING(PointSourceOrigin, (GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones), source, outA, outB, axis, bones);
GUEST_PENDING(PointSourceOffset, (GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones), source, outA, outB, axis, bones);
GUEST_PENDING_AT(0x8219B5B0, PositionSourceOneNode, (GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones), source, outA, outB, axis, bones);
GUEST_PENDING(PointSourceOffsetPair, (GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones), source, outA, outB, axis, bones);
GUEST_PENDING(PointSourceOffsetToOrigin, (GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones), source, outA, outB, axis, bones);
GUEST_PENDING(PointSourceOriginToOffset, (GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones), source, outA, outB, axis, bones);
GUEST_PENDING(PointSourceBetweenOffsets, (GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones), source, outA, outB, axis, bones);
GUEST_PENDING(PointSourceSecondOrigin, (GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones), source, outA, outB, axis, bones);
GUEST_PENDING_AT(0x8219B8C8, PositionSourceTwoNodes, (GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones), source, outA, outB, axis, bones);
GUEST_PENDING(PointSourceOffsetToSecondOrigin, (GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones), source, outA, outB, axis, bones);
GUEST_PENDING(PointSourceOriginAndOffset, (GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones), source, outA, outB, axis, bones);
GUEST_PENDING_AT(0x8219BB40, PositionSourceRandomTwoNodes, (GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones), source, outA, outB, axis, bones);
GUEST_PENDING(PointSourceTwoNodeOffsets, (GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones), source, outA, outB, axis, bones);
GUEST_PENDING(PointSourceBetweenNodeOffsets, (GuestAddress source, PointOut outA, PointOut outB, PointOut axis, GuestAddress bones), source, outA, outB, axis, bones);

}  // namespace game::frontend
