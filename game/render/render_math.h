// The graphics layer's own vector and matrix routines, apart from the game's
// general math: the matrix product of the render passes, the camera and
// projection builders of the transform state, the shadow passes' small
// routines, the render quaternion and the sphere-against-box test, the
// matrix copy and the guarded normalisation. Matrices are row-major Matrix44
// records used with row vectors (p' = p x M, translation in row 3); vectors
// are three consecutive floats unless a fourth is named.
#pragma once

#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "guest/kit.h"

namespace game::render {

using framework::Float4;
using framework::Matrix44;
using Vec3Ptr = GuestPtr<be<float>>;

struct ShadowMapSetup;
struct RenderDeviceWrapper;

// ---- copies and normalisation ----------------------------------------------------------

void Mat44Copy(GuestPtr<Matrix44> destination, GuestPtr<Matrix44> source);  // 0x821F3F40
// destination.xyz = source.xyz / length, or (0, 0, 0) when the length is not
// above the image's threshold (its own, not the B form's); w not written;
// destination may be source.
void Vec3NormalizeGuarded(GuestPtr<Float4> destination, GuestPtr<Float4> source);  // 0x821F4C50
// destination = source / length, or (0, 0, 0) when the length is not above
// the image's threshold; destination may be source.
void Vec3NormalizeGuardedB(Vec3Ptr destination, Vec3Ptr source);  // 0x821F6BF0
Vec3Ptr CopyNormalizeVec3(Vec3Ptr out, Vec3Ptr in);

// ---- products --------------------------------------------------------------------------

// out = a x b (a applied first); out may be a or b.
void Mat44MultiplyVector(GuestPtr<Matrix44> out, GuestPtr<Matrix44> a, GuestPtr<Matrix44> b);  // 0x8229F270
// v = v x M, all four components, in place.
void MatrixTransformVec4(GuestPtr<Float4> v, GuestPtr<Matrix44> m);  // 0x822A5AC8
// v.xyz = (v.x, v.y, v.z, 1) x M; v's fourth float untouched.
void TransformPointInPlace(Vec3Ptr v, GuestPtr<Matrix44> m);

// ---- builders --------------------------------------------------------------------------

void BuildLookAtRH(GuestPtr<Matrix44> out, Vec3Ptr eye, Vec3Ptr target, Vec3Ptr up);
void BuildLookAtLH(GuestPtr<Matrix44> out, Vec3Ptr eye, Vec3Ptr target, Vec3Ptr up);
void BuildPerspectiveFovRH(GuestPtr<Matrix44> out, float fov, float aspect, float nearZ, float farZ);
void BuildOrthoOffCenter(GuestPtr<Matrix44> out, float left, float right, float bottom, float top, float nearZ,
                         float farZ);
void BuildOrthoOffCenter2D(GuestPtr<Matrix44> out, float left, float right, float bottom, float top);
// out = inverse of in (no determinant test); out may be in.
// Also called TransformVerticesBatch.
void Mat44Inverse(GuestPtr<Matrix44> out, GuestPtr<Matrix44> in);
// Upper 3 x 3 transposed, translation negated; out's fourth column kept. out
// must not be in.
// Also called MatrixRoutineA.
void Mat44TransposeRotationNegateTranslation(GuestPtr<Matrix44> out, GuestPtr<Matrix44> in);  // 0x822CA188
// out = in x Translation(v); out may be in.
void Mat44PostTranslate(GuestPtr<Matrix44> out, GuestPtr<Matrix44> in, Vec3Ptr v);  // 0x822A9900
// Also called ComputeViewAngle.
float AngleFromRatio(float a, float b);  // 0x822AA020

// ---- the shadow passes' small routines -------------------------------------------------

void Vec3Max(Vec3Ptr out, Vec3Ptr a, Vec3Ptr b);
void Vec3Min(Vec3Ptr out, Vec3Ptr a, Vec3Ptr b);
void Mat44Transpose(GuestPtr<Matrix44> out, GuestPtr<Matrix44> in);
void Mat44SetRotationX(GuestPtr<Matrix44> out, float angle);
void Mat44SetRotationY(GuestPtr<Matrix44> out, float angle);
// 1 when the point and its mirror through the origin both lie within the
// projection's x and y bounds (a transformed w <= 0 passes), else 0.
uint32_t IsPointWithinViewXY(GuestAddress unused, GuestPtr<Matrix44> m, Vec3Ptr point);
void BuildSceneBoxShadowMatrices(GuestPtr<ShadowMapSetup> setup, GuestPtr<Matrix44> projection,
                                 GuestPtr<Matrix44> view);
// record +16, +20, +24 = the vector; +28 kept.
void CopyVec3ToOffset16(GuestAddress record, Vec3Ptr vector);

// ---- render quaternion and sphere ------------------------------------------------------

void RenderQuatRotateVec3(Vec3Ptr out, Vec3Ptr v, GuestPtr<Float4> q);
void RenderQuatFromAxisAngle(GuestPtr<Float4> out, Vec3Ptr axis, float angle);
// 1 when the sphere (centre +0..+8, radius +16) reaches the box of `holder`
// (minimum at +64, maximum at +80), else 0.
uint32_t SphereTouchesBox(GuestAddress holder, GuestAddress sphere);

}  // namespace game::render
