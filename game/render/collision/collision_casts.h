// Casts and nearest points: where a ray or segment first meets a shape, and
// the point of a shape nearest a given point.
#pragma once

#include "game/render/collision/collision_shape.h"
#include "guest/kit.h"

namespace game::render {

// Also called ShapeBoxClosestPoint (guest 0x822BB448).
void ClosestPointOnShapeBox(GuestPtr<Float4> out, GuestPtr<CollisionShape> shape, GuestPtr<Float4> point);
void ClosestPointOnShapeSphere(GuestPtr<Float4> out, GuestPtr<CollisionShape> shape, GuestPtr<Float4> point);
void ClosestPointOnShapeCapsule(GuestPtr<Float4> out, GuestPtr<CollisionShape> shape, GuestPtr<Float4> point);
// The point in the mesh's own frame.
GuestPtr<Float4> ClosestPointOnMeshShape(GuestPtr<Float4> out, GuestPtr<MeshShape> mesh, GuestPtr<Float4> point);
uint32_t TestBoxRay(GuestPtr<CollisionShape> box, GuestPtr<Float4> origin, GuestPtr<Float4> direction,
                    GuestPtr<Float4> hit, GuestPtr<Matrix44> m);
uint32_t CapsuleSegmentTest(GuestPtr<CollisionShape> shape, GuestPtr<Float4> start, GuestPtr<Float4> end,
                            GuestPtr<Float4> hit, GuestPtr<Matrix44> m);
uint32_t SegmentTestByRay(GuestPtr<CollisionShape> shape, GuestPtr<Float4> start, GuestPtr<Float4> end,
                          GuestPtr<Float4> hit, GuestPtr<Matrix44> m);
// Slot 5 of MeshShape: the first face in array order the segment crosses
// (guest 0x822BD910).
uint32_t MeshShapeSegmentTest(GuestPtr<MeshShape> shape, GuestPtr<Float4> p0, GuestPtr<Float4> p1, GuestPtr<Float4> out,
                              GuestPtr<Matrix44> m);
uint32_t CastRayOnSphere(GuestPtr<CollisionShape> shape, GuestPtr<Float4> origin, GuestPtr<Float4> direction,
                         GuestPtr<Float4> hit, GuestPtr<Matrix44> m);  // 0x822C0A38
uint32_t CastRayOnCollisionMesh(GuestPtr<CollisionShape> shape, GuestPtr<Float4> origin, GuestPtr<Float4> direction,
                                GuestPtr<Float4> hit,
                                GuestPtr<Matrix44> m);  // 0x822BD4E0
uint32_t CastSegmentOnCollisionMesh(GuestPtr<CollisionShape> shape, GuestPtr<Float4> p0, GuestPtr<Float4> p1,
                                    GuestPtr<Float4> hit, GuestPtr<Float4> normal,
                                    GuestPtr<Matrix44> m);  // 0x822BDC18
// Slot 5 with the segment from origin to origin + L x direction.
uint32_t TestShapeRay(GuestPtr<CollisionShape> shape, GuestPtr<Float4> origin, GuestPtr<Float4> direction,
                      GuestPtr<Float4> hit, GuestPtr<Matrix44> m);
uint32_t TestNodeMotion(GuestPtr<CollisionShape> shape, uint32_t word);
uint32_t SweepShapeAgainst(GuestPtr<CollisionShape> shape, GuestPtr<CollisionShape> other, GuestPtr<Float4> a,
                           GuestPtr<Float4> b, GuestPtr<Float4> out, GuestPtr<Matrix44> otherMatrix);

}  // namespace game::render
