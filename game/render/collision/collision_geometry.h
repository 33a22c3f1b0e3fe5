// The geometry under the collision shapes: nearest points of boxes, segments
// and triangles, box, plane and triangle overlap tests, segment crossings.
#pragma once

#include "game/render/collision/collision_native.h"
#include "game/render/collision/collision_shape.h"
#include "guest/kit.h"

namespace game::render {

GuestPtr<Float4> ClampPointToBox(GuestPtr<Float4> out, GuestPtr<Float4> point, GuestPtr<Float4> size,
                                 GuestPtr<Float4> centre);  // 0x822BAB58
GuestPtr<Float4> ClosestPointOnSegment(GuestPtr<Float4> out, GuestPtr<Float4> point, GuestPtr<Float4> a,
                                       GuestPtr<Float4> b);  // 0x822BBEF0
// Also called ClosestPointOnOrientedBox.
GuestPtr<Float4> ClosestPointInOrientedBox(GuestPtr<Float4> out, GuestPtr<Float4> point, GuestPtr<Float4> centre,
                                           GuestPtr<be<float>> size, GuestPtr<Float4> axes);  // 0x822BC270
uint32_t OrientedBoxesOverlap(GuestPtr<Float4> centreA, GuestPtr<be<float>> sizeA, GuestPtr<Float4> axesA,
                              GuestPtr<Float4> centreB, GuestPtr<be<float>> sizeB,
                              GuestPtr<Float4> axesB);  // 0x822BC340
GuestPtr<Float4> ClosestPointOnTriangle(GuestPtr<Float4> out, GuestPtr<Float4> point, GuestPtr<Float4> v0,
                                        GuestPtr<Float4> v1, GuestPtr<Float4> v2);
// Also called ClosestPointsBetweenSegments; answers |C1 - C2|^2 (guest 0x822BBFD0).
float ClosestPointsOnSegments(GuestPtr<Float4> p1, GuestPtr<Float4> p2, GuestPtr<Float4> q1, GuestPtr<Float4> q2,
                              GuestPtr<Float4> c1, GuestPtr<Float4> c2);
uint32_t PlaneBoxOverlap(GuestPtr<Float4> size, GuestPtr<Float4> centre, GuestPtr<Float4> normal, float d);
uint32_t CoplanarTrianglesIntersect(GuestPtr<Float4> normal, GuestPtr<Float4> v, GuestPtr<Float4> u);
uint32_t TrianglesIntersect(GuestPtr<Float4> t1, GuestPtr<Float4> t2);
uint32_t TriangleBoxOverlap(GuestPtr<Float4> pa, GuestPtr<Float4> pb, GuestPtr<Float4> pc, GuestPtr<Float4> size,
                            GuestPtr<Float4> centre);
uint32_t IntersectSegmentPlane(GuestPtr<Float4> p0, GuestPtr<Float4> p1, GuestPtr<Float4> normal, float d,
                               GuestPtr<Float4> hit);  // 0x822BB888
// Also called SegmentCrossesTriangle (guest 0x822BB950).
uint32_t IntersectSegmentTriangle(GuestPtr<Float4> p0, GuestPtr<Float4> p1, GuestPtr<Float4> v0, GuestPtr<Float4> v1,
                                  GuestPtr<Float4> v2, GuestPtr<Float4> hit);

}  // namespace game::render

namespace game::render::collision {

Vec4 LoadVec(GuestAddress a);
void StoreVec(GuestAddress a, const Vec4& v);
void StoreVec3(GuestAddress a, const Vec4& v);
Mat44 LoadMat(GuestAddress a);
Mat44 Identity();
// (v.xyz, 1) x m (render::native::TransformVec4 is v x m, all four lanes).
Vec4 TransformPoint(const Vec4& v, const Mat44& m);
// (v.xyz, 0) x m: a direction.
Vec4 TransformDirection(const Vec4& v, const Mat44& m);
// x, y, z over their length, or 0 at or below the guard's threshold; w kept.
Vec4 NormalizeGuarded(const Vec4& v);

// The shape takes part: no node, or a node both active and shown.
bool Passes(GuestPtr<CollisionShape> shape);
// The given matrix, else the node's world matrix, else the default matrix.
Mat44 PlacingMatrix(GuestPtr<CollisionShape> shape, GuestPtr<Matrix44> given);
void SetPartners(GuestPtr<CollisionShape> a, GuestPtr<CollisionShape> b);

Vec4 ClosestOnTriangle(const Vec4& p, const Vec4& v0, const Vec4& v1, const Vec4& v2);
Vec4 ClosestOnSegment(const Vec4& p, const Vec4& a, const Vec4& b);
float ClosestBetweenSegments(const Vec4& p1, const Vec4& p2, const Vec4& q1, const Vec4& q2, Vec4& c1, Vec4& c2);
bool PlaneBox(const Vec4& half, const Vec4& centre, const Vec4& n, float d);
bool Coplanar(const Vec4& n, const Vec4 v[3], const Vec4 u[3]);
bool TrianglesMeet(const Vec4 v[3], const Vec4 u[3]);
bool TriangleBox(const Vec4& a, const Vec4& b, const Vec4& c, const Vec4& half, const Vec4& centre);
bool SegmentPlane(const Vec4& p0, const Vec4& p1, const Vec4& n, float d, Vec4& hit);
bool SegmentTriangle(const Vec4& p0, const Vec4& p1, const Vec4& v0, const Vec4& v1, const Vec4& v2, Vec4& hit);
bool OrientedBoxes(const Vec4& ca, const float sa[3], const Vec4 axesA[3], const Vec4& cb, const float sb[3],
                   const Vec4 axesB[3]);
Vec4 ClosestInOrientedBox(const Vec4& p, const Vec4& centre, const float size[3], const Vec4 axes[3]);
// The rotation part of w transposed (its inverse for a rigid matrix).
Mat44 TransposedRotation(const Mat44& w);
// A point into the frame of the rigid matrix w.
Vec4 ToFrame(const Vec4& p, const Mat44& w);
// The box ray test in the box's frame given by w: 1 with the entry point.
bool BoxRay(const Vec4& half, const Mat44& w, const Vec4& origin, const Vec4& direction, Vec4& hit);

}  // namespace game::render::collision
