// The shape classes' tables as the game image holds them, placed at their
// class words for tests and fuzz harnesses: slot 1 the pair test, slot 4 the
// ray test, slot 5 the segment test, slots 11 to 13 the mesh shape's lock
// queries; every other slot answers 0.
#pragma once

#include <initializer_list>

#include "game/platform/empty_routines.h"
#include "game/records/image_constants.h"
#include "game/render/collision/collision_casts.h"
#include "game/render/collision/collision_pairs.h"
#include "game/render/collision/collision_shape.h"
#include "guest/kit.h"

namespace guest::testing {

inline void PlaceCollisionClassTables() {
    using namespace game::render;
    auto table = [](GuestAddress at, std::initializer_list<GuestAddress> slots) {
        for (GuestAddress slot : slots) Store32(at, slot), at += 4;
    };
    const GuestAddress zero = GUEST_ADDRESS_OF(game::platform::ReturnZero);
    const GuestAddress dispatch = GUEST_ADDRESS_OF(DispatchPairTest);
    table(kSphereShapeClass, {zero, dispatch, zero, zero, GUEST_ADDRESS_OF(CastRayOnSphere),
                              GUEST_ADDRESS_OF(SegmentTestByRay), zero, zero});
    table(::game::image::kCapsuleShapeClass,
          {zero, dispatch, zero, zero, zero, GUEST_ADDRESS_OF(CapsuleSegmentTest), zero, zero});
    table(::game::image::kBoxShapeClass,
          {zero, GUEST_ADDRESS_OF(CollideBoxShape), zero, zero, GUEST_ADDRESS_OF(TestBoxRay),
           GUEST_ADDRESS_OF(SegmentTestByRay), zero, zero});
    table(::game::image::kMeshShapeClass,
          {zero, GUEST_ADDRESS_OF(CollideMeshShape), zero, zero, zero, GUEST_ADDRESS_OF(MeshShapeSegmentTest), zero,
           zero, zero, zero, zero, GUEST_ADDRESS_OF(IsMeshGeometryLocked), GUEST_ADDRESS_OF(GetLockedVertexData),
           GUEST_ADDRESS_OF(GetMeshShapeLockedIndices)});
    table(::game::image::kPlainShapeClass, {zero, zero, zero, zero, zero, zero, zero, zero});
}

}  // namespace guest::testing
