// Pair tests: whether two shapes touch and the push that separates them.
#pragma once

#include "game/render/collision/collision_shape.h"
#include "guest/kit.h"

namespace game::render {

// Slot 1 of spheres and capsules: the entry of A's pair table for B's kind.
uint32_t DispatchPairTest(GuestPtr<CollisionShape> a, GuestPtr<CollisionShape> b, GuestPtr<Float4> push,
                          GuestPtr<Matrix44> ma, GuestPtr<Matrix44> mb);                            // 0x822BAA50
uint32_t SpherePushVector(GuestAddress unused, GuestPtr<Float4> d, GuestPtr<Float4> out, float r);  // 0x822BE1A0
uint32_t TestSphereSphere(GuestPtr<CollisionShape> a, GuestPtr<CollisionShape> b, GuestPtr<Matrix44> ma,
                          GuestPtr<Matrix44> mb, GuestPtr<Float4> push);  // 0x822BEF48
uint32_t TestSphereCapsule(GuestPtr<CollisionShape> a, GuestPtr<CollisionShape> b, GuestPtr<Matrix44> ma,
                           GuestPtr<Matrix44> mb, GuestPtr<Float4> push);  // 0x822C0828
uint32_t TestCapsuleCapsule(GuestPtr<CollisionShape> a, GuestPtr<CollisionShape> b, GuestPtr<Matrix44> ma,
                            GuestPtr<Matrix44> mb, GuestPtr<Float4> push);  // 0x822BF510
// B's Collide with the roles exchanged, the push turned to A's side (also
// called TestSwappedPair; guest 0x822BB4B8).
uint32_t CollideSwapped(GuestPtr<CollisionShape> a, GuestPtr<CollisionShape> b, GuestPtr<Matrix44> ma,
                        GuestPtr<Matrix44> mb, GuestPtr<Float4> push);
// Also called TestSphereBox (guest 0x822BF050).
uint32_t CollideSphereBox(GuestPtr<CollisionShape> sphere, GuestPtr<CollisionShape> box, GuestPtr<Matrix44> ms,
                          GuestPtr<Matrix44> mb, GuestPtr<Float4> push);
// Also called TestSphereMesh (guest 0x822BC970).
uint32_t CollideSphereMesh(GuestPtr<CollisionShape> sphere, GuestPtr<MeshShape> mesh, GuestPtr<Matrix44> ms,
                           GuestPtr<Matrix44> mm, GuestPtr<Float4> push);
// Also called TestCapsuleMesh (guest 0x822BF790).
uint32_t CollideCapsuleMesh(GuestPtr<CollisionShape> capsule, GuestPtr<MeshShape> mesh, GuestPtr<Matrix44> mc,
                            GuestPtr<Matrix44> mm, GuestPtr<Float4> push);
// Slot 1 of MeshShape.
uint32_t CollideMeshShape(GuestPtr<MeshShape> a, GuestPtr<CollisionShape> b, GuestPtr<Float4> push,
                          GuestPtr<Matrix44> ma, GuestPtr<Matrix44> mb);
// Slot 1 of BoxShape (guest 0x822C0CC8).
uint32_t CollideBoxShape(GuestPtr<CollisionShape> box, GuestPtr<CollisionShape> other, GuestPtr<Float4> push,
                         GuestPtr<Matrix44> mbox, GuestPtr<Matrix44> mother);

}  // namespace game::render
