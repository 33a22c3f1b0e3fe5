// Particle chains: the particles' routines, collider frames and the segment
// test, the chain step, chain roots and the list walks of the pose steps.
#include "game/fight/skeleton/particle_chain.h"

#include <cmath>
#include <cstring>

#include "game/doors/effects.h"
#include "game/records/effect_words.h"
#include "game/fight/ground/ground.h"
#include "game/fight/motion/motion.h"
#include "game/fight/skeleton/node_bones.h"
#include "game/fight/skeleton/pose_native.h"
#include "game/fight/skeleton/skeleton.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_quat.h"
#include "game/framework/math/math_vector.h"
#include "game/platform/memory.h"
#include "game/render/collision/collision_geometry.h"

namespace game::fight {

namespace native = framework::native;
using nodes::Bone;
using nodes::Identity;
using nodes::kIdentityQuat;
using nodes::StoreBone;
using nodes::Then;
using pose::Mat44;
using pose::Vec4;

namespace {

Vec4 Row(const Mat44& m, int r) { return native::MatRow(m, r); }
Vec4 Point(const Mat44& m) { return {m.m[3][0], m.m[3][1], m.m[3][2], 1.0f}; }
Vec4 Add3(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }
Vec4 Sub3(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w}; }
Vec4 Scale3(const Vec4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w}; }
Vec4 Mid(const Vec4& a, const Vec4& b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, 1.0f}; }
float DistSq(const Vec4& a, const Vec4& b) { return native::LengthSq3(Sub3(a, b)); }
float Eps() { return PoseWeightEpsilon(); }
float Atan2(float y, float x) { return native::AngleAtan2(y, x, framework::RadiansToAngle()); }
ControllerStepGlobals& Globals() { return *ControllerStep(); }

ChainParticle& P(GuestAddress a) { return *GuestPtr<ChainParticle>(a); }
int32_t ParentBone(const ChainParticle& p) { return static_cast<int16_t>(p.header.parentBone.get()); }
int32_t OwnBone(const ChainParticle& p) { return static_cast<int16_t>(p.header.bone.get()); }

// The particle's anchor frame: rest rotation at its offset, on the parent bone.
Mat44 AnchorFrame(const ChainParticle& p, GuestPtr<Matrix44> bones) {
    Mat44 f = native::QuatToRotation(native::Load(p.rest));
    native::SetMatRow(f, 3, native::Load(p.header.translation), 1.0f);
    if (p.header.parentBone != kNoBone) f = Then(f, Bone(bones, ParentBone(p)));
    return f;
}

// Where a particle without a parent in the work array hangs from.
Vec4 AnchorOf(const ChainParticle& p, GuestPtr<Matrix44> bones) {
    if (p.parentParticle != 0) return native::Load(P(p.parentParticle).position);
    const Vec4 offset = native::Load(p.header.translation);
    if (p.header.parentBone == kNoBone) return offset;
    return native::TransformPoint(Bone(bones, ParentBone(p)), offset);
}

// a + length along the direction of v; a direction too short to normalise
// takes `fallback` (a unit vector).
Vec4 AtLength(const Vec4& a, const Vec4& v, float length, const Vec4& fallback) {
    const Vec4 d = native::LengthSq3(v) < g_poseImageData.minAimLengthSq ? fallback : native::Normalize3(v);
    Vec4 r = Add3(a, Scale3(d, length));
    r.w = 1.0f;
    return r;
}

// A scratch record on the guest stack for the math routines that work on
// guest records.
Vec4 TwoVectorTurn(const Vec4& from, const Vec4& to) {
    GuestStackFrame frame(48);
    GuestPtr<Float4> a = frame.Alloc<Float4>();
    GuestPtr<Float4> b = frame.Alloc<Float4>();
    GuestPtr<Float4> q = frame.Alloc<Float4>();
    native::Store(*a, from);
    native::Store(*b, to);
    framework::QuatFromTwoVectors(q, a, b);
    return native::Load(*q);
}

}  // namespace

// ---- particle class routines ------------------------------------------------------------

GuestAddress DestroyParticle(GuestAddress record, uint32_t flags) {
    Store32(record, ControllerClassTable(ControllerClass::kChainParticle));
    if (flags & 1) platform::OperatorDelete(record);
    return record;
}
GUEST_ROUTINE(DestroyParticle);

void LinkParticle(GuestPtr<ChainParticle> particle, GuestPtr<BoneControllerEntry> map, int32_t group) {
    ChainParticle& p = *particle;
    const int16_t n = static_cast<int16_t>(group);
    for (int j = 0; j < p.linkCount && j < 4; ++j) {
        const uint32_t k = p.links[j].partner;
        if (k > 255) {
            p.links[j].partner = 0;
            continue;
        }
        p.links[j].partner = map[k].record;
        const int16_t h = map[k].chain;
        if (h >= 0 && h != n)
            for (int e = 0; e < 256; ++e)
                if (map[e].chain == h) map[e].chain = n;
        map[k].chain = n;
    }
    for (int j = 0; j < p.colliderCount && j < 4; ++j) {
        const uint32_t k = p.colliders[j].collider;
        p.colliders[j].collider = k > 255 ? 0u : static_cast<uint32_t>(map[k].record);
    }
}
GUEST_ROUTINE(LinkParticle);

void StartParticle(GuestPtr<ChainParticle> particle, GuestPtr<Matrix44> bones) {
    ChainParticle& p = *particle;
    const Mat44 f = AnchorFrame(p, bones);
    StoreBone(bones, OwnBone(p), f);
    const Vec4 at = native::TransformPoint(f, Vec4{p.restLength, 0.0f, 0.0f, 1.0f});
    native::Store(p.previous, at);
    native::Store(p.position, at);
    native::Store(p.velocity, Vec4{0.0f, 0.0f, 0.0f, 1.0f});
    p.start = p.weight < Eps() ? 2 : 1;
}
GUEST_ROUTINE(StartParticle);

void IntegrateParticle(GuestPtr<ChainParticle> particle, GuestPtr<Matrix44> bones) {
    ControllerStepGlobals& g = Globals();
    if (g.simulationHold != 0) return;
    ChainParticle& p = *particle;
    const PoseImageData& c = g_poseImageData;
    const Vec4 previous = native::Load(p.previous);
    Vec4 v = pose::Scale4(native::Load(p.velocity), p.damping);
    const PendingRootRotation& root = g.rootRotation;
    if (root.active != 0 && ParentBone(p) <= 20) {
        const Vec4 axis = native::Load(root.axis);
        const Vec4 r = Sub3(previous, native::Load(root.pivot));
        const Vec4 away = native::Cross3(native::Cross3(axis, r), axis);
        // Departure: a point on the rotation
        // axis is not pushed (the console normalises a zero vector).
        if (!(native::LengthSq3(away) < c.minAimLengthSq)) {
            const Vec4 u = native::Normalize3(away);
            v = Add3(v, Scale3(u, root.angle * native::Dot3(u, r)));
        }
    }
    if (p.forceFlag != 0) {
        Vec4 w = Sub3(native::Load(p.position), previous);
        w = native::LengthSq3(w) > c.minAimLengthSq ? native::Normalize3(w) : Vec4{0.0f, 0.0f, 0.0f, 1.0f};
        const Vec4 direction = native::Load(*GuestPtr<Float4>(effects::kEffectDirectionUnitAddress));
        float k = std::fabs(native::Dot3(direction, w));
        if (k > 1.0f) k = 1.0f;
        v = Add3(v, Scale3(native::Load(*GuestPtr<Float4>(effects::kEffectDirectionRawAddress)), 1.0f - k));
    }
    const float weight = p.weight;
    Vec4 gravity{0.0f, 0.0f, 0.0f, 0.0f};
    switch (p.gravityMode) {
        case 0:
            gravity = {0.0f, -weight, 0.0f, 0.0f};
            break;
        case 1:
            gravity = {0.0f, weight, 0.0f, 0.0f};
            break;
        case 2:
        case 3:
            gravity = Scale3(Row(Bone(bones, ParentBone(p)), 0), weight);
            break;
        case 4: {
            const Mat44 rest = Then(native::QuatToRotation(native::Load(p.rest)), Bone(bones, ParentBone(p)));
            gravity = Scale3(Row(rest, 0), weight);
            break;
        }
        case 5: {
            const Mat44 f = AnchorFrame(p, bones);
            const Vec4 d = Sub3(Add3(Point(f), Scale3(Row(f, 0), p.restLength)), previous);
            const float l = std::sqrt(native::LengthSq3(d));
            gravity = l <= weight ? d : Scale3(d, weight / l);
            break;
        }
        default:
            break;
    }
    v = Add3(v, gravity);
    Vec4 position = Add3(previous, v);
    position.w = 1.0f;
    native::Store(p.position, position);
    if (p.parentParticle != 0) {
        ChainParticle& q = P(p.parentParticle);
        const Vec4 e = Sub3(previous, native::Load(q.previous));
        const float lsq = native::LengthSq3(e);
        if (lsq > Eps()) {
            const float step = std::sqrt(native::LengthSq3(v)) / std::sqrt(lsq);
            native::Store(q.position, Add3(native::Load(q.position), Scale3(e, step)));
        }
    }
}
GUEST_ROUTINE(IntegrateParticle);

void PlaceFollowerParticle(GuestPtr<ChainParticle> particle, GuestPtr<Matrix44> bones) {
    if (Globals().simulationHold != 0) return;
    ChainParticle& p = *particle;
    // A follower without a leader stays where it is.
    if (p.linkCount <= 0 || p.links[0].partner == 0) return;
    const ChainParticle& leader = P(p.links[0].partner);
    const Vec4 a = AnchorOf(leader, bones);
    const Vec4 o = AnchorOf(p, bones);
    // Departure: a leader on its anchor gives
    // the follower its rest direction instead of a normalised zero vector.
    const Vec4 rest = Row(AnchorFrame(p, bones), 0);
    native::Store(p.position, AtLength(o, Sub3(native::Load(leader.position), a), p.restLength, rest));
}
GUEST_ROUTINE(PlaceFollowerParticle);

void PrepareParticle(GuestPtr<ChainParticle> particle, GuestPtr<Matrix44> bones) {
    switch (particle->start) {
        case 1:
            IntegrateParticle(particle, bones);
            break;
        case 2:
            PlaceFollowerParticle(particle, bones);
            break;
        default:
            StartParticle(particle, bones);
            break;
    }
}
GUEST_ROUTINE(PrepareParticle);

void IntegrateAttachmentParticle(GuestPtr<ChainParticle> particle, GuestPtr<Matrix44>) {
    ControllerStepGlobals& g = Globals();
    if (g.simulationHold != 0) return;
    ChainParticle& p = *particle;
    const Vec4 previous = native::Load(p.previous);
    Vec4 v = pose::Scale4(native::Load(p.velocity), p.damping);
    if (p.forceFlag != 0) {
        const Vec4 moved = Sub3(native::Load(p.position), previous);
        // Departure: an unmoved particle takes
        // the whole force instead of normalising a zero vector.
        const Vec4 w = native::LengthSq3(moved) < g_poseImageData.minAimLengthSq ? Vec4{0.0f, 0.0f, 0.0f, 1.0f}
                                                                                 : native::Normalize3(moved);
        const Vec4 direction = native::Load(*GuestPtr<Float4>(effects::kEffectDirectionUnitAddress));
        float k = std::fabs(native::Dot3(direction, w));
        if (k > 1.0f) k = 1.0f;
        v = pose::Add4(v, pose::Scale4(native::Load(*GuestPtr<Float4>(effects::kEffectDirectionRawAddress)), 1.0f - k));
    }
    v.y -= p.weight;
    Vec4 position = Add3(previous, v);
    position.w = 1.0f;
    native::Store(p.position, position);
}
GUEST_ROUTINE(IntegrateAttachmentParticle);

void ResetChainRoot(GuestPtr<ChainRootNode> root) {
    native::Store(root->stored, Identity());
    GuestAddress p = root->firstParticle;
    for (int i = 0; i < root->count && p != 0; ++i) {
        P(p).ready = 0;
        P(p).start = 0;
        p = P(p).header.next;
    }
}
GUEST_ROUTINE_AT(0x82169b60, ResetChainRoot);

// ---- after the chain step -------------------------------------------------------------------

void ReadyParticle(GuestPtr<ChainParticle> particle, GuestPtr<Matrix44>) {
    ChainParticle& p = *particle;
    const Vec4 previous = native::Load(p.previous);
    for (int j = 0; j < p.linkCount && j < 4; ++j) {
        if (p.links[j].partner == 0) continue;
        p.links[j].rest = std::sqrt(DistSq(previous, native::Load(P(p.links[j].partner).previous)));
    }
    for (int j = 0; j < p.colliderCount && j < 4; ++j) {
        const GuestAddress c = p.colliders[j].collider;
        if (c == 0) continue;
        const Mat44 toCollider = native::Load(GuestPtr<ChainCollider>(c)->toCollider);
        native::Store(p.colliders[j].restPoint, native::TransformPoint(toCollider, previous));
    }
    p.ready = p.weight < Eps() ? 2 : 1;
}
GUEST_ROUTINE(ReadyParticle);

void OrientParticleBone(GuestPtr<ChainParticle> particle, GuestPtr<Matrix44> bones) {
    ChainParticle& p = *particle;
    ControllerStepGlobals& g = Globals();
    const Mat44 f = AnchorFrame(p, bones);
    const Vec4 a = Point(f);
    Vec4 at = native::Load(p.position);
    if (DistSq(at, a) > Eps()) at = AtLength(a, Sub3(at, a), p.restLength, Row(f, 0));
    else at = native::TransformPoint(f, Vec4{1.0f, 0.0f, 0.0f, 1.0f});
    const bool hold = g.simulationHold != 0;
    if (!hold) {
        const float ground = g.groundHeight;
        if (at.y < ground) at.y = ground;
        const Vec4 l = native::TransformPoint(native::InverseRigid(f), at);
        float elevation = Atan2(-l.z, std::sqrt(l.x * l.x + l.y * l.y));
        float heading = Atan2(l.y, l.x);
        bool clamped = false;
        if (elevation < p.elevationMin) elevation = p.elevationMin, clamped = true;
        else if (elevation > p.elevationMax) elevation = p.elevationMax, clamped = true;
        if (heading < p.headingMin) heading = p.headingMin, clamped = true;
        else if (heading > p.headingMax) heading = p.headingMax, clamped = true;
        if (clamped) {
            // A point at distance 1 from the anchor in the clamped direction.
            GuestStackFrame frame(sizeof(Float4));
            const GuestPtr<Float4> direction(frame.Take(sizeof(Float4), 16));
            framework::DirectionFromAnglesYZ(direction, elevation, heading);
            at = native::TransformPoint(f, native::Load(*direction));
        }
    }
    native::Store(p.position, at);
    const Vec4 q = TwoVectorTurn(Row(f, 0), Sub3(at, a));
    Mat44 bone = Then(f, native::QuatToRotation(q));
    native::SetMatRow(bone, 3, a, 1.0f);
    StoreBone(bones, OwnBone(p), bone);
    if (hold) return;
    at = Add3(a, Scale3(Row(bone, 0), p.restLength));
    at.w = 1.0f;
    native::Store(p.position, at);
    native::Store(p.velocity, pose::Sub4(at, native::Load(p.previous)));
    native::Store(p.previous, at);
    for (int j = 0; j < p.colliderCount && j < 4; ++j) {
        const GuestAddress c = p.colliders[j].collider;
        if (c == 0) continue;
        native::Store(p.colliders[j].restPoint,
                      native::TransformPoint(native::Load(GuestPtr<ChainCollider>(c)->toCollider), at));
    }
}
GUEST_ROUTINE(OrientParticleBone);

void FinishFollowerParticle(GuestPtr<ChainParticle> particle, GuestPtr<Matrix44> bones) {
    PlaceFollowerParticle(particle, bones);
    OrientParticleBone(particle, bones);
    std::memcpy(&particle->previous, &particle->position, sizeof(Float4));
}
GUEST_ROUTINE(FinishFollowerParticle);

void FinishParticle(GuestPtr<ChainParticle> particle, GuestPtr<Matrix44> bones) {
    switch (particle->ready) {
        case 1:
            OrientParticleBone(particle, bones);
            break;
        case 2:
            FinishFollowerParticle(particle, bones);
            break;
        default:
            ReadyParticle(particle, bones);
            break;
    }
}
GUEST_ROUTINE(FinishParticle);

void FinishAttachmentParticle(GuestPtr<ChainParticle> particle, GuestPtr<Matrix44> bones) {
    ChainParticle& p = *particle;
    const auto& owner = *GuestPtr<AttachmentParticle>(particle.Address());
    const GuestAddress switchAt = owner.switchWord;
    const GuestAddress weightAt = owner.blendWeight;
    const uint32_t on = switchAt != 0 ? Load32(switchAt) : 0;
    const float w = weightAt != 0 ? LoadFloat(weightAt) : 0.0f;
    Mat44 m = Bone(bones, OwnBone(p));
    if (on != 0 && w > Eps()) {
        const Vec4 before = native::Load(p.previous);
        if (p.parentParticle == 0) {
            const Vec4 o = Point(m);
            native::Store(p.position, AtLength(o, Sub3(native::Load(p.position), o), p.restLength, Row(m, 0)));
        } else {
            const Mat44 animated = m;
            const Mat44 inverse = native::InverseRigid(Bone(bones, ParentBone(p)));
            native::Store(p.header.translation,
                          native::TransformPoint(inverse, native::Load(P(p.parentParticle).position)));
            p.header.translation.w = 1.0f;
            OrientParticleBone(particle, bones);
            m = native::Blend(animated, Bone(bones, OwnBone(p)), w, framework::LengthSqEpsilon());
            StoreBone(bones, OwnBone(p), m);
            Vec4 at = Add3(Point(m), Scale3(Row(m, 0), p.restLength));
            at.w = 1.0f;
            native::Store(p.position, at);
        }
        native::Store(p.velocity, pose::Sub4(native::Load(p.position), before));
        std::memcpy(&p.previous, &p.position, sizeof(Float4));
        return;
    }
    if (OwnBone(p) != 21 && p.parentParticle != 0) {
        ChainParticle& q = P(p.parentParticle);
        native::Store(q.position, Point(m));
        std::memcpy(&q.previous, &q.position, sizeof(Float4));
    }
    const Vec4 at = native::TransformPoint(m, Vec4{p.restLength, 0.0f, 0.0f, 1.0f});
    native::Store(p.position, at);
    native::Store(p.velocity, pose::Sub4(at, native::Load(p.previous)));
    native::Store(p.previous, at);
}
GUEST_ROUTINE(FinishAttachmentParticle);

void UpdateColliderFrame(GuestPtr<ChainCollider> collider, GuestPtr<Matrix44> bones) {
    ChainCollider& c = *collider;
    Mat44 m = native::QuatToRotation(native::Load(c.rotation));
    native::SetMatRow(m, 3, native::Load(c.header.translation), 1.0f);
    if (c.header.parentBone != kNoBone) m = Then(m, Bone(bones, static_cast<int16_t>(c.header.parentBone.get())));
    native::Store(c.toWorld, m);
    native::Store(c.toCollider, native::InverseRigid(m));
}
GUEST_ROUTINE(UpdateColliderFrame);

// ---- the segment test --------------------------------------------------------------------------

uint32_t IntersectSegmentEllipsoidNative(const Vec4& a, const Vec4& b, const Vec4& scale, float& t1, float& t2,
                                         Vec4* push) {
    const float eps = Eps();
    const Vec4 as{a.x * scale.x, a.y * scale.y, a.z * scale.z, 0.0f};
    const Vec4 bs{b.x * scale.x, b.y * scale.y, b.z * scale.z, 0.0f};
    const float aa = native::LengthSq3(as);
    uint32_t flags = (aa < 1.0f ? 1u : 0u) | (native::LengthSq3(bs) < 1.0f ? 2u : 0u);
    const Vec4 d = Sub3(bs, as);
    const float h = native::LengthSq3(d);
    if (h < eps) return 0;
    const float k = native::Dot3(d, as);
    const float disc = k * k - (aa - 1.0f) * h;
    if (disc < 0.0f) return 0;
    const float s = std::sqrt(disc);
    t1 = (-k - s) / h;
    t2 = (s - k) / h;
    flags |= 4;
    if (push == nullptr) return flags;
    const Vec4 ps{push->x * scale.x, push->y * scale.y, push->z * scale.z, 0.0f};
    Vec4 n = native::Cross3(d, Sub3(ps, as));
    if (native::LengthSq3(n) < eps) n = native::Cross3(bs, d);
    if (native::LengthSq3(n) < eps) {
        // The segment's line runs through the centre: any side will do.
        n = native::Cross3(d, std::fabs(d.x) < std::fabs(d.y) ? Vec4{1, 0, 0, 0} : Vec4{0, 1, 0, 0});
    }
    n = native::Normalize3(n);
    const Vec4 u = native::Normalize3(native::Cross3(d, n));
    const Vec4 v = native::Cross3(n, u);
    const float bV = native::Dot3(bs, v), bN = native::Dot3(bs, n), bU = native::Dot3(bs, u);
    const float pU = native::Dot3(u, ps);
    const bool crossed = (bU > 0.0f && pU < 0.0f) || (bU < 0.0f && pU > 0.0f);
    const float tU = crossed ? 0.0f : bU;
    const float radial = tU * tU + bN * bN;
    // An end on the axis through the centre has no way out across the axis.
    if (!(bV > -1.0f) || radial < eps) {
        *push = {0.0f, 0.0f, 0.0f, 1.0f};
        return flags;
    }
    const float f = bV < 0.0f ? std::sqrt((1.0f - bV * bV) / radial) : 1.0f / std::sqrt(radial);
    const float pn = f * bN - bN;
    const float pu = f * tU - bU;
    const Vec4 scaled = Add3(Scale3(n, pn), Scale3(u, pu));
    *push = {scaled.x / scale.x, scaled.y / scale.y, scaled.z / scale.z, 0.0f};
    return flags;
}

namespace {

// The test on host values: the collider (an ellipsoid's scale is read in
// place at `shapeAt`), its type and shape and its two matrices.
uint32_t SegmentTest(GuestAddress shapeAt, uint16_t type, const Vec4& shape, const Mat44& toWorld,
                     const Mat44& toCollider, const Vec4& a, const Vec4& b, float& t1, float& t2, Vec4* push) {
    if (type == 12) {
        // The ellipsoid test itself runs on the segment and the reference point
        // carried into the collider's space, in guest temporaries.
        GuestStackFrame frame(3 * sizeof(Float4) + 2 * sizeof(float));
        const GuestPtr<Float4> v = frame.Alloc<Float4>(3);
        const GuestPtr<be<float>> t = frame.Alloc<be<float>>(2);
        native::Store(v[0], native::TransformPoint(toCollider, a));
        native::Store(v[1], native::TransformPoint(toCollider, b));
        if (push != nullptr) native::Store(v[2], native::TransformPoint(toCollider, *push));
        t[0] = t1;
        t[1] = t2;
        const uint32_t r = IntersectSegmentEllipsoid(v + 0, v + 1, GuestPtr<Float4>(shapeAt), t + 0, t + 1,
                                                     push != nullptr ? v + 2 : GuestPtr<Float4>(GuestAddress{0}));
        if (r == 0) return 0;
        t1 = t[0];
        t2 = t[1];
        if (push != nullptr) *push = native::TransformNormal(toWorld, native::Load(v[2]));
        return r;
    }
    const Vec4 bc = native::TransformPoint(toCollider, b);
    const float d = native::Dot3(bc, shape);
    if (d >= 0.0f) return 0;
    if (push != nullptr) {
        Vec4 q = Sub3(bc, Scale3(shape, d));
        const Vec4 ac = native::TransformPoint(toCollider, a);
        const Vec4 along = native::Cross3(shape, native::Cross3(Sub3(q, ac), shape));
        if (!(native::LengthSq3(along) < Eps())) {
            GuestStackFrame frame(48);
            GuestPtr<Float4> gq = frame.Alloc<Float4>();
            GuestPtr<Float4> gc = frame.Alloc<Float4>();
            GuestPtr<Float4> gu = frame.Alloc<Float4>();
            native::Store(*gq, q);
            native::Store(*gc, ac);
            native::Store(*gu, native::Normalize3(along));
            MovePointToSphereAlongRay(gq, gc, gu, DistSq(ac, bc));
            q = native::Load(*gq);
        }
        Vec4 moved = native::TransformNormal(toWorld, Sub3(q, bc));
        moved.w = 0.0f;
        *push = moved;
    }
    t1 = 0.5f;
    t2 = 0.5f;
    return 7;
}

}  // namespace

uint32_t IntersectSegmentEllipsoid(GuestPtr<Float4> a, GuestPtr<Float4> b, GuestPtr<Float4> scale,
                                   GuestPtr<be<float>> t1, GuestPtr<be<float>> t2, GuestPtr<Float4> push) {
    float s1 = *t1, s2 = *t2;
    Vec4 p;
    if (push.Address() != 0) p = native::Load(*push);
    const uint32_t r = IntersectSegmentEllipsoidNative(native::Load(*a), native::Load(*b), native::Load(*scale), s1, s2,
                                                       push.Address() != 0 ? &p : nullptr);
    if (r != 0) {
        *t1 = s1;
        *t2 = s2;
        if (push.Address() != 0) native::Store(*push, p);
    }
    return r;
}
GUEST_ROUTINE(IntersectSegmentEllipsoid);

uint32_t TestColliderSegment(GuestPtr<ChainCollider> collider, GuestPtr<Float4> a, GuestPtr<Float4> b,
                             GuestPtr<be<float>> t1, GuestPtr<be<float>> t2, GuestPtr<Float4> push,
                             GuestPtr<Matrix44> toWorld, GuestPtr<Matrix44> toCollider) {
    const ChainCollider& c = *collider;
    const Mat44 w = native::Load(toWorld.Address() != 0 ? *toWorld : c.toWorld);
    const Mat44 m = native::Load(toCollider.Address() != 0 ? *toCollider : c.toCollider);
    float s1 = 0.0f, s2 = 0.0f;
    Vec4 p;
    if (push.Address() != 0) p = native::Load(*push);
    const uint32_t r =
        SegmentTest(collider.Address() + offsetof(ChainCollider, shape), c.type, native::Load(c.shape), w, m,
                    native::Load(*a), native::Load(*b), s1, s2, push.Address() != 0 ? &p : nullptr);
    if (r != 0) {
        *t1 = s1;
        *t2 = s2;
        if (push.Address() != 0) native::Store(*push, p);
    }
    return r;
}
GUEST_ROUTINE(TestColliderSegment);

// ---- the chain step --------------------------------------------------------------------------------

namespace {

// A particle of the work array on host values.
struct WorkParticle {
    Vec4 position;
    Vec4 fixedAnchor;  // the anchor of a particle without a parent in the array
    float rest;
    GuestAddress particle;
    int parent;
    int colliders, links, loaded;
    GuestAddress collider[4];
    float linkRest[4];
    int partner[4];
    int cache[4];
    bool follower;
};

struct ColliderCache {
    Mat44 toWorld, toCollider;
    uint16_t type;
    Vec4 shape;
};

struct ChainStep {
    GuestPtr<Matrix44> bones;
    WorkParticle* w;
    int n;
    ColliderCache cache[kColliderCacheSize];
    uint64_t filled = 0;

    // The parent's work position once it is loaded (it may follow in the
    // chain), else the parent's stored position or the bone anchor.
    Vec4 Anchor(int i) const {
        const int p = w[i].parent;
        return p >= 0 && p < n && p != i ? w[p].position : w[i].fixedAnchor;
    }

    void Constrain(int i) {
        WorkParticle& r = w[i];
        const Vec4 a = Anchor(i);
        const Vec4 d = Sub3(r.position, a);
        // Departure: a particle on its anchor
        // takes its rest direction instead of a normalised zero vector.
        if (native::LengthSq3(d) < g_poseImageData.minAimLengthSq) {
            r.position = AtLength(a, Row(AnchorFrame(P(r.particle), bones), 0), r.rest, Vec4{1, 0, 0, 0});
            return;
        }
        r.position = AtLength(a, d, r.rest, Vec4{1, 0, 0, 0});
    }

    // One segment test through TestColliderSegment, with the cached matrices,
    // on guest temporaries: t1 and push are written only on a contact.
    uint32_t Test(GuestAddress collider, const ColliderCache& c, const Vec4& a, const Vec4& b, float& t1,
                  Vec4& push) const {
        GuestStackFrame frame(2 * sizeof(Matrix44) + 3 * sizeof(Float4) + 2 * sizeof(float));
        const GuestPtr<Matrix44> m = frame.Alloc<Matrix44>(2);
        const GuestPtr<Float4> v = frame.Alloc<Float4>(3);
        const GuestPtr<be<float>> t = frame.Alloc<be<float>>(2);
        native::Store(m[0], c.toWorld);
        native::Store(m[1], c.toCollider);
        native::Store(v[0], a);
        native::Store(v[1], b);
        native::Store(v[2], push);
        const uint32_t r =
            TestColliderSegment(GuestPtr<ChainCollider>(collider), v + 0, v + 1, t + 0, t + 1, v + 2, m + 0, m + 1);
        if (r != 0) {
            t1 = t[0];
            push = native::Load(v[2]);
        }
        return r;
    }

    const ColliderCache& Cached(int s, GuestAddress collider) {
        if (((filled >> s) & 1) == 0) {
            const ChainCollider& c = *GuestPtr<ChainCollider>(collider);
            cache[s].toWorld = native::Load(c.toWorld);
            cache[s].toCollider = native::Load(c.toCollider);
            cache[s].type = c.type;
            cache[s].shape = native::Load(c.shape);
            filled |= 1ull << s;
        }
        return cache[s];
    }

    void Links() {
        for (int i = 0; i < n; ++i)
            for (int m = 0; m < w[i].links; ++m) {
                const int j = w[i].partner[m];
                if (j < 0) continue;
                const float r = w[i].linkRest[m];
                const float dsq = DistSq(w[i].position, w[j].position);
                if (!(dsq > r * r)) continue;
                const float d = std::sqrt(dsq);
                const Vec4 e = Scale3(Sub3(w[i].position, w[j].position), 0.5f * (d - r) / d);
                w[i].position = Sub3(w[i].position, e);
                w[j].position = Add3(w[j].position, e);
                Constrain(i);
                Constrain(j);
            }
    }

    // Hands collider k of particle i up to its parent.
    void HandUp(int i, int k) {
        if (w[i].parent >= n) return;
        WorkParticle& parent = w[w[i].parent];
        const GuestAddress c = w[i].collider[k];
        for (int e = 0; e < parent.colliders; ++e)
            if (parent.collider[e] == c) return;
        if (parent.colliders >= 4) return;
        const int at = parent.colliders++;
        parent.collider[at] = c;
        parent.cache[at] = w[i].cache[k];
        ChainParticle& record = P(parent.particle);
        record.colliderCount = static_cast<int16_t>(parent.colliders);
        record.colliders[at].collider = c;
    }

    void Collide() {
        const float eps = Eps();
        const float upper = g_poseImageData.upperHitBound;
        for (int i = 0; i < n; ++i) {
            WorkParticle& r = w[i];
            const Vec4 a = Anchor(i);
            if (r.follower) {
                if (r.links > 0 && r.partner[0] >= 0)
                    r.position = Add3(a, Sub3(w[r.partner[0]].position, Anchor(r.partner[0])));
                continue;
            }
            Constrain(i);
            const ChainParticle& record = P(r.particle);
            for (int k = 0; k < r.colliders; ++k) {
                const int s = r.cache[k];
                if (s < 0 || r.collider[k] == 0) continue;
                const ColliderCache& c = Cached(s, r.collider[k]);
                const Vec4 point = native::TransformPoint(c.toWorld, native::Load(record.colliders[k].restPoint));
                const Vec4 toward = Sub3(Mid(point, r.position), a);
                // The rest direction is needed only when the point lies on the anchor.
                const Vec4 t = native::LengthSq3(toward) < g_poseImageData.minAimLengthSq
                                   ? AtLength(a, Row(AnchorFrame(record, bones), 0), r.rest, Vec4{1, 0, 0, 0})
                                   : AtLength(a, toward, r.rest, Vec4{1, 0, 0, 0});
                float t1 = 0.0f;
                Vec4 push = point;
                const uint32_t first = Test(r.collider[k], c, a, t, t1, push);
                if ((first & 1) != 0 && r.parent >= 0) HandUp(i, k);
                if (first != 0 && eps < t1 && t1 < upper) {
                    r.position = Add3(t, push);
                    Constrain(i);
                    continue;
                }
                push = point;
                const uint32_t second = Test(r.collider[k], c, a, r.position, t1, push);
                if (second != 0 && eps < t1 && t1 < upper) {
                    r.position = Add3(r.position, push);
                    Constrain(i);
                }
            }
        }
    }

    void CollideLinks() {
        const float eps = Eps();
        for (int i = 0; i < n; ++i) {
            const ChainParticle& record = P(w[i].particle);
            for (int k = 0; k < w[i].loaded; ++k) {
                const int s = w[i].cache[k];
                if (s < 0 || w[i].collider[k] == 0) continue;
                const ColliderCache& c = Cached(s, w[i].collider[k]);
                for (int m = 0; m < w[i].links; ++m) {
                    const int j = w[i].partner[m];
                    if (j < 0) continue;
                    const Vec4 a = Mid(Anchor(i), Anchor(j));
                    const Vec4 mid = Mid(w[i].position, w[j].position);
                    const Vec4 point =
                        native::TransformPoint(c.toWorld, native::Load(record.colliders[k].midpoints[m]));
                    const Vec4 t = Mid(point, mid);
                    float t1 = 0.0f;
                    Vec4 push = point;
                    Vec4 d;
                    bool applied = false;
                    const GuestAddress collider = w[i].collider[k];
                    if (Test(collider, c, a, t, t1, push) != 0 && eps < t1 && t1 < 1.0f) {
                        d = Sub3(Add3(t, push), mid);
                        applied = true;
                    } else {
                        push = point;
                        if (Test(collider, c, a, mid, t1, push) != 0 && eps < t1 && t1 < 1.0f) {
                            d = push;
                            applied = true;
                        }
                    }
                    if (!applied) continue;
                    w[i].position = Add3(w[i].position, d);
                    Constrain(i);
                    w[j].position = Add3(w[j].position, d);
                    Constrain(j);
                }
            }
        }
    }
};

// Fills a work particle; indices that do not name a particle loaded before
// (or a cache number past the cache) are marked -1 and skipped by the step.
void Load(WorkParticle& r, GuestAddress address, int loadedSoFar, GuestPtr<Matrix44> bones) {
    const ChainParticle& e = P(address);
    r.position = native::Load(e.position);
    r.rest = e.restLength;
    r.particle = address;
    r.parent = -1;
    if (e.parentParticle != 0) {
        const int index = P(e.parentParticle).index & 0xFF;
        if (index < loadedSoFar) r.parent = index;  // within the chain's count
    }
    r.fixedAnchor = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
    if (bones.Address() != 0) {
        GuestStackFrame frame(sizeof(Float4));
        GuestPtr<Float4> anchor = frame.Alloc<Float4>();
        GetParticleAnchor(GuestPtr<ChainParticle>(address), bones, anchor);
        r.fixedAnchor = native::Load(*anchor);
    }
    r.colliders = r.loaded = static_cast<uint8_t>(e.colliderCount & 0xFF) > 4 ? 4 : e.colliderCount & 0xFF;
    r.links = (e.linkCount & 0xFF) > 4 ? 4 : e.linkCount & 0xFF;
    for (int k = 0; k < r.colliders; ++k) {
        r.collider[k] = e.colliders[k].collider;
        const int s = r.collider[k] != 0 ? static_cast<int>(Load32(r.collider[k] + 196) & 0xFF) : -1;
        // Departure: a cache number past the
        // 64-entry cache is skipped rather than written past the cache.
        r.cache[k] = s < kColliderCacheSize ? s : -1;
    }
    for (int m = 0; m < r.links; ++m) {
        r.partner[m] = e.links[m].partner != 0 ? (P(e.links[m].partner).index & 0xFF) : -1;
        r.linkRest[m] = e.links[m].rest;
    }
    r.follower = e.weight < Eps();
}

}  // namespace

int32_t GetParticleAnchor(GuestPtr<ChainParticle> particle, GuestPtr<Matrix44> bones, GuestPtr<Float4> out) {
    native::Store(*out, AnchorOf(*particle, bones));
    return particle->parentParticle != 0 ? 1 : 0;
}
GUEST_ROUTINE(GetParticleAnchor);

void SimulateParticleChain(GuestPtr<ChainRootNode> root, GuestPtr<Matrix44> bones) {
    if (Globals().simulationHold != 0) return;
    const int count = root->count;
    // Departure: a chain longer than the work
    // array is not stepped (the console writes past it).
    if (count <= 0 || count > kMaxChainParticles) return;
    WorkParticle work[kMaxChainParticles];
    ChainStep step;
    step.bones = bones;
    step.w = work;
    step.n = 0;
    bool ready = true;
    GuestAddress p = root->firstParticle;
    for (int i = 0; i < count && p != 0; ++i) {
        Load(work[i], p, count, bones);
        step.n = i + 1;
        if (ready && P(p).ready == 0) ready = false;
        if (ready) step.Constrain(i);
        p = P(p).header.next;
    }
    const int n = step.n;
    // Partners past the loaded particles are left out.
    for (int i = 0; i < n; ++i)
        for (int m = 0; m < work[i].links; ++m)
            if (work[i].partner[m] >= n) work[i].partner[m] = -1;
    if (ready) {
        step.Links();
        step.Collide();
        step.Links();
        step.CollideLinks();
    }
    for (int i = 0; i < n; ++i) {
        ChainParticle& e = P(work[i].particle);
        native::Store(e.position, work[i].position);
        CallVirtual(work[i].particle, 3, bones.Address());
        work[i].position = native::Load(e.position);
    }
    for (int i = 0; i < n; ++i) {
        if (work[i].links == 0) continue;
        ChainParticle& e = P(work[i].particle);
        for (int k = 0; k < work[i].colliders; ++k) {
            if (work[i].collider[k] == 0) continue;
            const Mat44 toCollider = native::Load(GuestPtr<ChainCollider>(work[i].collider[k])->toCollider);
            for (int m = 0; m < work[i].links; ++m) {
                const int j = work[i].partner[m];
                if (j < 0) continue;
                native::Store(e.colliders[k].midpoints[m],
                              native::TransformPoint(toCollider, Mid(work[i].position, work[j].position)));
            }
        }
    }
}
GUEST_ROUTINE(SimulateParticleChain);

namespace {
void ToRecord(ParticleWorkRecord& g, const WorkParticle& r) {
    native::Store(g.position, r.position);
    g.restLength = r.rest;
    g.particle = r.particle;
    g.parentIndex = static_cast<int8_t>(r.parent);
    g.colliderCount = static_cast<uint8_t>(r.colliders);
    g.linkCount = static_cast<uint8_t>(r.links);
    g.loadedColliders = static_cast<uint8_t>(r.loaded);
    g.colliderEntries = r.particle + offsetof(ChainParticle, colliders);
    for (int k = 0; k < 4; ++k) {
        g.colliders[k] = k < r.colliders ? r.collider[k] : 0u;
        g.cache[k] = k < r.colliders ? static_cast<uint8_t>(r.cache[k]) : 0;
        g.linkRest[k] = k < r.links ? r.linkRest[k] : 0.0f;
        g.partner[k] = k < r.links ? static_cast<uint8_t>(r.partner[k]) : 0;
    }
    g.follower = r.follower ? 1 : 0;
}
}  // namespace

void LoadChainParticle(GuestPtr<ParticleWorkRecord> record, GuestPtr<ChainParticle> particle) {
    WorkParticle r{};
    Load(r, particle.Address(), kMaxChainParticles, GuestPtr<Matrix44>(GuestAddress{0}));
    ToRecord(*record, r);
}
GUEST_ROUTINE(LoadChainParticle);

void ConstrainToAnchor(GuestPtr<ParticleWorkRecord> record, GuestPtr<ParticleWorkRecord> work,
                       GuestPtr<Matrix44> bones) {
    ParticleWorkRecord& g = *record;
    const ChainParticle& e = P(g.particle);
    const Vec4 a = g.parentIndex >= 0 ? native::Load(work[g.parentIndex].position) : AnchorOf(e, bones);
    native::Store(g.position,
                  AtLength(a, Sub3(native::Load(g.position), a), g.restLength, Row(AnchorFrame(e, bones), 0)));
}
GUEST_ROUTINE(ConstrainToAnchor);

// ---- chain roots and the walks -------------------------------------------------------------------

void SetRootRotation(GuestPtr<Float4> pivot, GuestPtr<Float4> axis, float angle) {
    PendingRootRotation& r = Globals().rootRotation;
    r.pivot = *pivot;
    r.axis = *axis;
    r.angle = angle;
    const float eps = Eps();
    r.active = std::fabs(angle) >= eps && native::LengthSq3(native::Load(*axis)) >= eps ? 1 : 0;
}
GUEST_ROUTINE(SetRootRotation);

namespace {
// Hands the rotation to SetRootRotation through guest temporaries.
void PublishRootRotation(const Vec4& pivot, const Vec4& axis, float angle) {
    GuestStackFrame frame(32);
    GuestPtr<Float4> p = frame.Alloc<Float4>();
    GuestPtr<Float4> a = frame.Alloc<Float4>();
    native::Store(*p, pivot);
    native::Store(*a, axis);
    SetRootRotation(p, a, angle);
}
}  // namespace

void TrackChainRootRotation(GuestPtr<ChainRootNode> root, GuestPtr<Matrix44> bones, uint8_t measure) {
    ChainRootNode& r = *root;
    const GuestAddress first = r.firstParticle;
    if (measure != 0 && first != 0) {
        const Mat44 m = Bone(bones, OwnBone(P(first)));
        const Mat44 back = native::TransposeRotation(native::Load(r.stored));
        const Mat44 turn = native::MultiplyRotation(m, back);
        const Vec4 q = native::QuatFromRotation(turn);
        const float s = std::sqrt(std::fabs(q.w * q.w - 1.0f));
        const float angle = std::fabs(Atan2(s, q.w) * g_poseImageData.rootAngleFactor);
        PublishRootRotation(Point(m), Vec4{q.x, q.y, q.z, 0.0f}, angle);
        native::Store(r.stored, m);
    }
    GuestAddress p = first;
    for (int i = 0; i < r.count && p != 0; ++i) {
        const GuestAddress next = P(p).header.next;
        CallVirtual(p, 2, bones.Address());
        p = next;
    }
}
GUEST_ROUTINE(TrackChainRootRotation);

namespace {
void RunSlotList(GuestAddress c, GuestPtr<Matrix44> bones) {
    while (c != 0) {
        const GuestAddress next = Load32(c + 24);
        CallVirtual(c, 1, bones.Address());
        c = next;
    }
}
void RunChainList(GuestAddress root, GuestPtr<Matrix44> bones, uint8_t measure) {
    while (root != 0) {
        const GuestAddress next = Load32(root + 64);
        TrackChainRootRotation(GuestPtr<ChainRootNode>(root), bones, measure);
        SimulateParticleChain(GuestPtr<ChainRootNode>(root), bones);
        root = next;
    }
}
}  // namespace

void RunNodeControllerLists(GuestAddress lists, GuestPtr<Matrix44> bones) {
    PublishRootRotation(kIdentityQuat, kIdentityQuat, 0.0f);
    RunSlotList(Load32(lists), bones);
    RunChainList(Load32(lists + 4), bones, 0);
}
GUEST_ROUTINE_AT(0x8216be10, RunNodeControllerLists);

void RunModelNodeControllers(GuestPtr<ModelControllerBlock> block, GuestPtr<Matrix44> bones, int32_t hold) {
    ControllerStepGlobals& g = Globals();
    g.groundHeight = g_poseImageData.modelGroundHeight;
    effects::EffectEmitterHelperA(GuestPtr<Float4>(block.Address() + offsetof(ModelControllerBlock, force)));
    g.simulationHold = hold;
    for (Float4& s : g.attachmentScales) native::Store(s, Vec4{1.0f, 1.0f, 1.0f, 1.0f});
    g.workBoneBase = 256;
    RunSlotList(block->mainList, bones);
    RunNodeControllerLists(block.Address() + 4, bones);
}
GUEST_ROUTINE_AT(0x8214b060, RunModelNodeControllers);

// ---- the secondary pose step ----------------------------------------------------------------------

namespace {

// Row lengths of m; rows of m divided by theirs when any is above the
// threshold (a zero row stays zero).
Vec4 StripScale(Mat44& m, bool threshold) {
    const float eps = Eps();
    Vec4 s{1.0f, 1.0f, 1.0f, 1.0f};
    for (int i = 0; i < 3; ++i) s[i] = std::sqrt(native::LengthSq3(Row(m, i)));
    if (threshold && !(s.x > eps || s.y > eps || s.z > eps)) return s;
    for (int i = 0; i < 3; ++i)
        if (s[i] != 0.0f)
            for (int j = 0; j < 3; ++j) m.m[i][j] /= s[i];
    return s;
}

void ScaleRows(Mat44& m, const Vec4& s) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) m.m[i][j] *= s[i];
}

Mat44 MatrixAt(GuestAddress set, int32_t k) {
    if (k < 0 || k >= kBoneSetSlotCount) return Identity();
    return pose::LoadMatrix(set + 64u * static_cast<uint32_t>(k));
}

}  // namespace

void BlendTransform(GuestPtr<SecondaryBlendSet> set, GuestPtr<Matrix44> bones) {
    SecondaryBlendSet& s = *set;
    const float eps = Eps();
    Xform a[kSecondaryBoneCount];
    Xform b[kSampleNodeCount];
    for (Xform& x : b) x = {kIdentityQuat, {0, 0, 0, 1}, {1, 1, 1, 1}};
    for (int n = 0; n < kSecondaryBoneCount; ++n) {
        Mat44 m = native::Load(bones[62 + n]);
        a[n].t = Point(m);
        a[n].s = StripScale(m, true);
        a[n].s.w = 1.0f;
        a[n].q = native::QuatFromRotation(m);
        b[n] = a[n];
    }
    for (int k = 0; k < 5; ++k) {
        const BlendLayer& layer = s.layers[k];
        const uint64_t mask = layer.mask;
        if (mask == 0 || layer.reference.motionBank == 0) continue;
        SampleMotionNative(set.Address() + offsetof(SecondaryBlendSet, layers) + 128u * static_cast<uint32_t>(k), b,
                           set.Address(), g_poseImageData.secondaryChannels, 0, ~0ull, 0.0f, 0.0f);
        for (int n = 0; n < kSecondaryBoneCount; ++n) {
            if (((mask >> n) & 1) == 0) continue;
            const float w = layer.weights[n];
            a[n].q = pose::Slerp(a[n].q, b[n].q, w);
            a[n].t = native::Lerp4(a[n].t, b[n].t, w);
            a[n].s = native::Lerp4(a[n].s, b[n].s, w);
        }
    }
    const GuestAddress reference = s.referenceBones;
    if (reference != 0) {
        for (int n = 0; n < kSecondaryBoneCount; ++n) {
            const float w = s.holdWeights[n];
            if (!(w > eps)) continue;
            const Mat44 p = MatrixAt(reference, s.parents[n]);
            Mat44 inverse = Identity();
            for (int i = 0; i < 3; ++i) {
                const float lsq = native::LengthSq3(Row(p, i));
                for (int j = 0; j < 3; ++j) inverse.m[j][i] = lsq != 0.0f ? p.m[i][j] / lsq : 0.0f;
            }
            const Vec4 t = native::TransformNormal(inverse, Point(p));
            native::SetMatRow(inverse, 3, Vec4{-t.x, -t.y, -t.z, 1.0f}, 1.0f);
            Mat44 l = Then(MatrixAt(reference, 62 + n), inverse);
            Xform held;
            held.s = StripScale(l, false);
            held.s.w = 1.0f;
            held.q = native::QuatFromRotation(l);
            held.t = Point(l);
            a[n].q = pose::Slerp(a[n].q, held.q, w);
            a[n].t = native::Lerp4(a[n].t, held.t, w);
            a[n].s = native::Lerp4(a[n].s, held.s, w);
        }
    }
    for (int n = 0; n < kSecondaryBoneCount; ++n) {
        Mat44 m = native::QuatToRotation(a[n].q);
        native::SetMatRow(m, 3, a[n].t, 1.0f);
        ScaleRows(m, a[n].s);
        native::Store(bones[62 + n], Then(m, MatrixAt(bones.Address(), s.parents[n])));
    }
}
GUEST_ROUTINE(BlendTransform);

void BlendNodePoses(GuestPtr<FighterPoseBlock> block, GuestPtr<Matrix44> bones, int32_t hold, int32_t mode) {
    FighterPoseBlock& b = *block;
    ControllerStepGlobals& g = Globals();
    effects::EffectEmitterHelperA(GuestPtr<Float4>(block.Address() + offsetof(FighterPoseBlock, force)));
    g.simulationHold = hold;
    const Matrix44& root = bones[1];
    g.groundHeight = GetGroundPlane(root.m[3][0], root.m[3][2], GuestPtr<Float4>(GuestAddress{0}), 0, 0);
    const int32_t base = b.workBoneBase;
    g.workBoneBase = base;
    // Departure: at most the nine slots the
    // scale table holds, and work bones only inside the set.
    auto slots = [&] {
        const int32_t count = b.attachmentCount;
        return count < 0 ? 0 : count > kAttachmentSlotCount ? kAttachmentSlotCount : count;
    };
    auto workBone = [&](int i) { return base + i >= 0 && base + i < kBoneSetSlotCount; };
    const int count = slots();
    for (int i = 0; i < count; ++i) {
        Mat44 m = native::Load(bones[kFirstSlotBone + i]);
        Vec4 s = StripScale(m, true);
        s.w = native::Load(g.attachmentScales[i]).w;
        native::Store(g.attachmentScales[i], s);
        native::Store(bones[kFirstSlotBone + i], m);
        if (workBone(i)) native::Store(bones[base + i], m);
    }
    const bool keep = mode != 0;
    Matrix44 saved[kSecondaryBoneCount];
    if (keep) std::memcpy(saved, &bones[62], sizeof(saved));
    const GuestPtr<Matrix44> from2 = bones + 2;
    RunSlotList(b.slotListA, from2);
    RunSlotList(b.slotListB, from2);
    if (keep) std::memcpy(&bones[62], saved, sizeof(saved));
    RunChainList(b.chainList1, from2, 1);
    RunChainList(b.chainList2, from2, 1);
    const int restore = slots();
    for (int j = 0; j < restore; ++j) {
        const Vec4 s = native::Load(g.attachmentScales[j]);
        if (keep) {
            if (!workBone(j)) continue;
            Mat44 m = native::Load(bones[base + j]);
            ScaleRows(m, s);
            native::Store(bones[base + j], m);
            native::Store(bones[kFirstSlotBone + j], m);
        } else {
            Mat44 m = native::Load(bones[kFirstSlotBone + j]);
            ScaleRows(m, s);
            native::Store(bones[kFirstSlotBone + j], m);
            if (workBone(j)) native::Store(bones[base + j], m);
        }
    }
    if (!keep) BlendTransform(GuestPtr<SecondaryBlendSet>(block.Address() + offsetof(FighterPoseBlock, blend)), bones);
}
GUEST_ROUTINE_AT(0x8214c448, BlendNodePoses);

}  // namespace game::fight
