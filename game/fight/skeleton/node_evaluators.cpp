// Node-controller evaluators: each writes its own bone's matrix into the bone
// array (from matrix 2 on) once per pose step, in list order.
#include "game/fight/skeleton/node_evaluators.h"

#include <cmath>
#include <cstdint>

#include "game/fight/skeleton/node_bones.h"
#include "game/fight/skeleton/node_controllers.h"
#include "game/fight/skeleton/pose_data.h"
#include "game/fight/skeleton/pose_native.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_quat.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/collision/collision_geometry.h"
#include "game/render/view_records.h"

namespace game::fight {

namespace native = framework::native;
using pose::Mat44;
using pose::Vec4;

using nodes::Bone;
using nodes::Identity;
using nodes::kIdentityQuat;
using nodes::StoreBone;
using nodes::Then;

namespace {

// The rotation part alone: translation row (0, 0, 0, 1), column 3 zero.
Mat44 Rot(const Mat44& m) {
    Mat44 r = m;
    for (int i = 0; i < 3; ++i) r.m[i][3] = 0.0f;
    r.m[3][0] = r.m[3][1] = r.m[3][2] = 0.0f;
    r.m[3][3] = 1.0f;
    return r;
}

Mat44 QuatMat(const Float4& q) { return native::QuatToRotation(native::Load(q)); }

void SetRow3(Mat44& m, const Float4& t) {
    m.m[3][0] = t.x;
    m.m[3][1] = t.y;
    m.m[3][2] = t.z;
    m.m[3][3] = 1.0f;
}

void ScaleRows(Mat44& m, float sx, float sy, float sz) {
    const float s[3] = {sx, sy, sz};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) m.m[i][j] *= s[i];
}

Mat44 Euler(float ax, float ay, float az) {
    Mat44 m = Identity();
    native::SetEulerXYZRotation(m, ax, ay, az);
    return m;
}

float Atan2(float y, float x) { return native::AngleAtan2(y, x, framework::RadiansToAngle()); }

// The squared length of v's x, y and z by Vec3LengthSq, on a guest temporary.
float LengthSqThrough(const Vec4& v) {
    GuestStackFrame frame(sizeof(Float4));
    GuestPtr<Float4> at = frame.Alloc<Float4>();
    native::Store(*at, v);
    return framework::Vec3LengthSq(at);
}
float Eps() { return PoseWeightEpsilon(); }

void ToEuler(const Mat44& m, float& ax, float& ay, float& az) {
    native::ToEulerXYZ(m, framework::MathEpsilon(), framework::RadiansToAngle(), ax, ay, az);
}

// Rotation of a followed bone relative to its rest orientation in its reference frame.
Mat44 RelativeRotation(GuestPtr<Matrix44> bones, int32_t target, const Float4& rest, int32_t reference) {
    const Mat44 restFrame = Then(QuatMat(rest), Rot(Bone(bones, reference)));
    return Then(Rot(Bone(bones, target)), native::TransposeRotation(restFrame));
}

float RelativeAngleXOf(const Mat44& a, const Mat44& b) {
    const Mat44 r = Then(Rot(a), native::TransposeRotation(Rot(b)));
    const float eps = Eps();
    if (std::fabs(r.m[0][0]) < eps && std::fabs(r.m[0][1]) < eps) return Atan2(-r.m[2][1], r.m[1][1]);
    return Atan2(r.m[1][2], r.m[2][2]);
}

// RelativeAngleX of two matrices the caller holds, through guest temporaries.
float RelativeAngleXThrough(const Mat44& a, const Mat44& b) {
    GuestStackFrame frame(2 * sizeof(Matrix44));
    GuestPtr<Matrix44> ga = frame.Alloc<Matrix44>();
    GuestPtr<Matrix44> gb = frame.Alloc<Matrix44>();
    native::Store(*ga, a);
    native::Store(*gb, b);
    return RelativeAngleX(ga, gb);
}

// The tail of the following types: the new rotation first, then the rest
// rotation, at the translation, then the parent.
void FollowTail(GuestPtr<Matrix44> bones, const NodeController& h, const Float4& rest, Mat44 m) {
    m = Rot(Then(m, QuatMat(rest)));
    SetRow3(m, h.translation);
    StoreBone(bones, h.bone, Then(m, Bone(bones, static_cast<int16_t>(h.parentBone.get()))));
}

Vec4 Slerp(const Vec4& a, const Vec4& b, float t) { return pose::Slerp(a, b, t); }

int32_t Parent(const NodeController& h) { return static_cast<int16_t>(h.parentBone.get()); }
int32_t Own(const NodeController& h) { return static_cast<int16_t>(h.bone.get()); }

}  // namespace

GuestAddress DestroyNodeController(GuestAddress record, uint32_t flags) {
    Store32(record, ControllerClassTable(ControllerClass::kNodeController));
    if (flags & 1) platform::OperatorDelete(record);
    return record;
}
GUEST_ROUTINE(DestroyNodeController);

GuestPtr<Float4> GetAttachmentScaleVector(int32_t parentBone) {
    ControllerStepGlobals& g = *ControllerStep();
    const int32_t base = g.workBoneBase;
    if (base <= parentBone && parentBone < base + kAttachmentSlotCount)
        return GuestPtr<Float4>(kControllerStepGlobalsAddress + 16u * static_cast<uint32_t>(parentBone - base));
    const float* d = g_poseImageData.defaultScaleVector;
    native::Store(g.defaultScale, Vec4{d[0], d[1], d[2], d[3]});
    return GuestPtr<Float4>(kControllerStepGlobalsAddress + offsetof(ControllerStepGlobals, defaultScale));
}
GUEST_ROUTINE(GetAttachmentScaleVector);

// ---- fixed transforms ------------------------------------------------------------------------

void EvaluateLocalTransform(GuestAddress record, GuestPtr<Matrix44> bones) {
    const auto& r = *GuestPtr<TransformController>(record);
    Mat44 m = QuatMat(r.rest);
    SetRow3(m, r.header.translation);
    ScaleRows(m, r.a, r.b, r.c);
    StoreBone(bones, Own(r.header), m);
}
GUEST_ROUTINE(EvaluateLocalTransform);

void EvaluateFixedTransform(GuestAddress record, GuestPtr<Matrix44> bones) {
    const auto& r = *GuestPtr<TransformController>(record);
    Mat44 m = QuatMat(r.rest);
    SetRow3(m, r.header.translation);
    m = Then(m, Bone(bones, Parent(r.header)));
    ScaleRows(m, r.a, r.b, r.c);
    StoreBone(bones, Own(r.header), m);
}
GUEST_ROUTINE(EvaluateFixedTransform);

namespace {
// The parent's attachment scale applied to the local transform, then the parent.
void ScaledByParent(GuestPtr<Matrix44> bones, const NodeController& h, Mat44 m) {
    const Vec4 s = native::Load(*GetAttachmentScaleVector(Parent(h)));
    for (int i = 0; i < 4; ++i) {
        m.m[i][0] *= s.x;
        m.m[i][1] *= s.y;
        m.m[i][2] *= s.z;
    }
    StoreBone(bones, Own(h), Then(m, Bone(bones, Parent(h))));
}
}  // namespace

void EvaluateAttachmentScaledTransform(GuestAddress record, GuestPtr<Matrix44> bones) {
    const auto& r = *GuestPtr<TransformController>(record);
    Mat44 m = QuatMat(r.rest);
    SetRow3(m, r.header.translation);
    ScaledByParent(bones, r.header, m);
}
GUEST_ROUTINE(EvaluateAttachmentScaledTransform);

void EvaluatePeriodicSwing(GuestAddress record, GuestPtr<Matrix44> bones) {
    const auto& r = *GuestPtr<TransformController>(record);
    const GuestAddress counterAt = record + offsetof(TransformController, b);
    const int32_t counter = static_cast<int32_t>(Load32(counterAt)) + 1;
    Store32(counterAt, static_cast<uint32_t>(counter));
    const float a = r.a;
    Mat44 swing = Identity();
    native::SetAxisRotation(swing, native::Axis::Y, a);
    if (counter <= 16) {
        const int32_t u = counter & 15;
        const float dip = 1.0f + native::AngleCos(static_cast<float>(u) * g_poseImageData.swingStep);
        native::SetAxisRotation(swing, native::Axis::Y, a * 0.5f * dip);
    } else if (counter >= 300) {
        Store32(counterAt, 0xFFFFFFFFu);
    }
    Mat44 m = native::MultiplyRotation(QuatMat(r.rest), swing);
    SetRow3(m, r.header.translation);
    ScaledByParent(bones, r.header, m);
}
GUEST_ROUTINE(EvaluatePeriodicSwing);

// ---- rotation followers ---------------------------------------------------------------------------

void EvaluateEulerFollow(GuestAddress record, GuestPtr<Matrix44> bones) {
    const auto& r = *GuestPtr<EulerFollowController>(record);
    const Mat44 rel = RelativeRotation(bones, r.target, r.targetRest, r.reference);
    float ax, ay, az;
    ToEuler(rel, ax, ay, az);
    FollowTail(bones, r.header, r.rest, Euler(ax * r.weights[0], ay * r.weights[1], az * r.weights[2]));
}
GUEST_ROUTINE(EvaluateEulerFollow);

void EvaluateSlerpFollow(GuestAddress record, GuestPtr<Matrix44> bones) {
    const auto& r = *GuestPtr<SlerpFollowController>(record);
    const Mat44 rel = RelativeRotation(bones, static_cast<int32_t>(r.target.get()), r.targetRest,
                                       static_cast<int32_t>(r.reference.get()));
    const Vec4 s = Slerp(kIdentityQuat, native::QuatFromRotation(rel), r.weight);
    FollowTail(bones, r.header, r.rest, native::QuatToRotation(s));
}
GUEST_ROUTINE(EvaluateSlerpFollow);

void EvaluateSwingTwistFollow(GuestAddress record, GuestPtr<Matrix44> bones) {
    const auto& r = *GuestPtr<SwingTwistFollowController>(record);
    const Mat44 relA = RelativeRotation(bones, static_cast<int16_t>(r.targetA.get()), r.restA,
                                        static_cast<int16_t>(r.referenceA.get()));
    const Vec4 s = Slerp(kIdentityQuat, native::QuatFromRotation(relA), r.weightA);
    float ax, ay, az;
    ToEuler(native::QuatToRotation(s), ax, ay, az);
    const Mat44 frameB = Then(QuatMat(r.restB), Rot(Bone(bones, static_cast<int16_t>(r.referenceB.get()))));
    const float twist = RelativeAngleXThrough(Bone(bones, static_cast<int16_t>(r.targetB.get())), frameB);
    FollowTail(bones, r.header, r.rest, Euler(-(r.weightB * twist), ay, az));
}
GUEST_ROUTINE(EvaluateSwingTwistFollow);

void EvaluateTwistFollow(GuestAddress record, GuestPtr<Matrix44> bones) {
    const auto& r = *GuestPtr<TwistFollowController>(record);
    const PoseImageData& c = g_poseImageData;
    const Mat44 parent = Bone(bones, Parent(r.header));
    const Mat44 restFrame = Then(QuatMat(r.parentRest), Rot(Bone(bones, static_cast<int32_t>(r.grandparent.get()))));
    const Mat44 rel = Then(Rot(parent), native::TransposeRotation(restFrame));
    const float m00 = rel.m[0][0], m01 = rel.m[0][1], m02 = rel.m[0][2];
    const float eps = Eps();
    Vec4 q;
    if (std::fabs(m01) < eps && std::fabs(m02) < eps) {
        q = m00 > 0.0f ? kIdentityQuat : Vec4{0.0f, 0.0f, c.swingFlipZ, 0.0f};
    } else {
        float h = 0.5f * m00;
        if (std::fabs(h) > 0.5f) h = h > 0.0f ? 0.5f : c.swingHalfCosLow;
        const float s = std::sqrt(0.5f - h);
        q = {0.0f, s * m02, -(s * m01), std::sqrt(0.5f + h)};
    }
    const Mat44 tw = Rot(Then(rel, native::QuatToRotation(q)));
    const float twist = Atan2(tw.m[1][2], tw.m[2][2]);
    Mat44 m = Identity();
    native::SetAxisRotation(m, native::Axis::X, -(1.0f - r.weight) * twist);
    SetRow3(m, r.header.translation);
    Mat44 w = QuatMat(r.rest);
    w = Then(w, parent);
    StoreBone(bones, Own(r.header), Then(m, w));
}
GUEST_ROUTINE(EvaluateTwistFollow);

float RelativeAngleX(GuestPtr<Matrix44> a, GuestPtr<Matrix44> b) {
    return RelativeAngleXOf(native::Load(*a), native::Load(*b));
}
GUEST_ROUTINE(RelativeAngleX);

// ---- aiming ---------------------------------------------------------------------------------------

float WrapToHalfUnit(float x) {
    const float r = x > 0.0f ? x + 0.5f : x - 0.5f;
    // The whole number is formed as a signed 32-bit integer, saturating.
    float n;
    if (std::isnan(r)) n = 0.0f;
    else if (r >= 2147483648.0f) n = 2147483647.0f;
    else if (r <= -2147483648.0f) n = -2147483648.0f;
    else n = static_cast<float>(static_cast<int32_t>(r));
    return x - n;
}
GUEST_ROUTINE(WrapToHalfUnit);

void EvaluateAimBetweenPoints(GuestAddress record, GuestPtr<Matrix44> bones) {
    const auto& r = *GuestPtr<AimBetweenPointsController>(record);
    const float minSq = g_poseImageData.minAimLengthSq;
    const Mat44 base = Bone(bones, Parent(r.header));
    Vec4 a = native::Load(r.header.translation);
    a.w = 1.0f;
    Vec4 b = native::Load(r.pointB);
    const Vec4 pA = native::Transform4(base, a);
    const Vec4 pB = native::Transform4(Bone(bones, static_cast<int32_t>(r.boneB.get())), b);
    const Mat44 reference = Then(QuatMat(r.up), Rot(base));
    Vec4 dir = pose::Sub4(pB, pA);
    // Departure: two coincident points (or an
    // aim along the up reference) keep the reference frame's axes instead of
    // normalising a zero vector into the bone.
    if (native::LengthSq3(dir) < minSq) dir = native::MatRow(reference, 0);
    else dir = native::Normalize3(dir);
    const Vec4 up0 = native::MatRow(reference, 1);
    Vec4 side = native::Cross3(dir, up0);
    if (native::LengthSq3(side) < minSq) side = native::MatRow(reference, 2);
    else side = native::Normalize3(side);
    const Vec4 up = native::Cross3(side, dir);
    Mat44 m;
    native::SetMatRow(m, 0, dir, 0.0f);
    native::SetMatRow(m, 1, up, 0.0f);
    native::SetMatRow(m, 2, side, 0.0f);
    native::SetMatRow(m, 3, pA, 1.0f);
    StoreBone(bones, Own(r.header), m);
}
GUEST_ROUTINE(EvaluateAimBetweenPoints);

void EvaluateAimWithTwist(GuestAddress record, GuestPtr<Matrix44> bones) {
    const auto& r = *GuestPtr<AimWithTwistController>(record);
    const Mat44 parent = Bone(bones, Parent(r.header));
    const Vec4 pA = native::TransformPoint(parent, native::Load(r.header.translation));
    const Vec4 pB = native::Transform4(Bone(bones, static_cast<int32_t>(r.boneB.get())), native::Load(r.pointB));
    Vec4 d = pose::Sub4(pB, pA);
    if (LengthSqThrough(d) < g_poseImageData.minAimLengthSq) d = {1.0f, 0.0f, 0.0f, 0.0f};
    else d = native::Normalize3(d);
    const Mat44 f = native::TransposeRotation(Rot(Then(QuatMat(r.rest), Rot(parent))));
    const Vec4 e = native::TransformNormal(f, d);
    const float heading = Atan2(e.y, e.x);
    const float len =
        std::fabs(e.x) >= std::fabs(e.y) ? e.x / native::AngleCos(heading) : e.y / native::AngleSin(heading);
    const float elevation = Atan2(-e.z, len);
    const Mat44 frame = Then(QuatMat(r.sourceRest), Rot(Bone(bones, static_cast<int32_t>(r.sourceReference.get()))));
    const float twist = RelativeAngleXThrough(Bone(bones, static_cast<int32_t>(r.source.get())), frame);
    Mat44 m = Euler(twist * r.twistWeight, elevation, heading);
    m = Rot(Then(m, QuatMat(r.rest)));
    m = Rot(Then(m, Rot(parent)));
    native::SetMatRow(m, 3, pA, 1.0f);
    StoreBone(bones, Own(r.header), m);
}
GUEST_ROUTINE(EvaluateAimWithTwist);

void EvaluateLookAtTarget(GuestAddress record, GuestPtr<Matrix44> bones) {
    const auto& r = *GuestPtr<LookAtTargetController>(record);
    const PoseImageData& c = g_poseImageData;
    Mat44 m = QuatMat(r.rest);
    SetRow3(m, r.header.translation);
    if (r.enabled != 0) {
        const Mat44 p = Bone(bones, Parent(r.header));
        m = Then(m, p);
        const Vec4 pos{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
        const Vec4 d = pose::Sub4(native::Load(r.target), pos);
        if (LengthSqThrough(d) > c.minAimLengthSq) {
            float heading = WrapToHalfUnit(Atan2(d.z, d.x) - Atan2(p.m[0][2], p.m[0][0]));
            if (heading < c.lookHeadingMin) heading = c.lookHeadingMin;
            else if (heading > c.lookHeadingMax) heading = c.lookHeadingMax;
            float elevation =
                WrapToHalfUnit(Atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) -
                               Atan2(p.m[0][1], std::sqrt(p.m[0][0] * p.m[0][0] + p.m[0][2] * p.m[0][2])));
            if (elevation < c.lookPitchMin) elevation = c.lookPitchMin;
            else if (elevation > c.lookPitchMax) elevation = c.lookPitchMax;
            m = native::MultiplyRotation(m, Euler(elevation, heading, 0.0f));
        }
        m = Then(m, native::InverseRigid(p));
    }
    ScaleRows(m, r.scale[0], r.scale[1], r.scale[2]);
    StoreBone(bones, Own(r.header), m);
}
GUEST_ROUTINE(EvaluateLookAtTarget);

void EvaluateConeLookAt(GuestAddress record, GuestPtr<Matrix44> bones) {
    const auto& r = *GuestPtr<TransformController>(record);
    const float minSq = g_poseImageData.minAimLengthSq;
    Mat44 m = QuatMat(r.rest);
    SetRow3(m, r.header.translation);
    m = Then(m, Bone(bones, Parent(r.header)));
    const flow::GameState& state = *flow::GetGameState();
    auto finish = [&] { StoreBone(bones, Own(r.header), m); };
    if (state.matchPhase != 1) return finish();
    const Vec4 pos{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
    Vec4 d;
    const int32_t scene = state.sceneState;
    // Departure: an aim point on the bone (or a
    // missing fighter or view record) leaves the bone unturned instead of
    // normalising a zero vector.
    auto toward = [&](GuestAddress at) {
        const Vec4 target{LoadFloat(at), LoadFloat(at + 4), LoadFloat(at + 8), 1.0f};
        const Vec4 v = pose::Sub4(target, pos);
        if (native::LengthSq3(v) < minSq) return false;
        d = native::Normalize3(v);
        return true;
    };
    if (scene == flow::kSceneStateRoundStart || scene == flow::kSceneStateFight ||
        scene == flow::kSceneStateRoundResult || scene == flow::kSceneStateReplay ||
        scene == flow::kSceneStateOpponentWait || scene == flow::kSceneStateOpponentSetup) {
        const GuestAddress f0 = kFighterRecord0Address;
        const GuestAddress own =
            bones.Address() == Load32(f0 + kFighterCurrentBoneSetOffset) + 128 ? f0 : kFighterRecord1Address;
        const GuestAddress opponent = Load32(own + 8);
        const GuestAddress set = opponent != 0 ? Load32(opponent + kFighterCurrentBoneSetOffset) : 0;
        if (set == 0 || !toward(set + 176)) return finish();
    } else if (state.gameMode == flow::kGameModeViewer) {
        const GuestAddress view = Load32(render::kCurrentViewAddress);
        if (view == 0 || !toward(view + 1712)) return finish();
    } else {
        d = native::MatRow(Bone(bones, 3), 0);
    }
    const Vec4 x = native::MatRow(m, 0);
    float k = native::Dot3(x, d);
    const float limit = r.b;
    if (k < limit) k = limit;
    const Vec4 axis = native::Cross3(x, d);
    Vec4 q = kIdentityQuat;
    if (!(LengthSqThrough(axis) < minSq)) {
        const float angle = Atan2(std::sqrt(std::fabs(k * k - 1.0f)), k);
        q = pose::AxisAngle(native::Normalize3(axis), angle);
    }
    // q (x) the bone's own rotation, by Mat44ToQuat and QuatMultiply on guest
    // temporaries.
    Vec4 turned;
    {
        GuestStackFrame frame(sizeof(Matrix44) + 3 * sizeof(framework::Quaternion));
        GuestPtr<Matrix44> own = frame.Alloc<Matrix44>();
        GuestPtr<framework::Quaternion> ownQ = frame.Alloc<framework::Quaternion>();
        GuestPtr<framework::Quaternion> turn = frame.Alloc<framework::Quaternion>();
        GuestPtr<framework::Quaternion> product = frame.Alloc<framework::Quaternion>();
        native::Store(*own, m);
        framework::Mat44ToQuat(ownQ, own);
        native::Store(*turn, q);
        framework::QuatMultiply(product, turn, ownQ);
        turned = native::Load(*product);
    }
    const Mat44 rot = native::QuatToRotation(turned);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) m.m[i][j] = rot.m[i][j];
    finish();
}
GUEST_ROUTINE(EvaluateConeLookAt);

}  // namespace game::fight
