// Bone runs, the two-bone limb solver, the pose fade and the skeleton update.
#include "game/fight/skeleton/skeleton.h"

#include <cmath>

#include "game/fight/ground/ground.h"
#include "game/fight/skeleton/pose_native.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_quat.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"

namespace game::fight {

using framework::native::Cross3;
using framework::native::Fmadd;
using framework::native::Fmsub;
using framework::native::LengthSq3;
using framework::native::Multiply;
using framework::native::MultiplyRotation;
using framework::native::Normalize3;
using framework::native::TransformNormal;
using framework::native::TransformPoint;
using framework::native::TransposeRotation;
using pose::Mat44;
using pose::Vec4;

// ---- host forms ---------------------------------------------------------------------

namespace pose {

void LoadBones(GuestAddress bones, Mat44* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = LoadMatrix(bones + 64 * i);
}

void StoreBones(GuestAddress bones, const Mat44* in, int count) {
    for (int i = 0; i < count; ++i) StoreMatrix(bones + 64 * i, in[i]);
}

void LoadParents(GuestPtr<FighterPoseState> state, int32_t* parents) {
    for (int i = 0; i < kSkeletonBoneCount; ++i) parents[i] = state->parents[i];
}

void Concatenate(Mat44* m, const int32_t* parents, int start, int end, int count, Mat44& scratch) {
    int cached = -1;
    for (int i = start; i < end; ++i) {
        if (i < 0 || i >= count) continue;
        const int p = parents[i];
        // A parent outside the array is taken as none (the set-up refuses
        // such tables; host arrays hold only the skeleton).
        if (p < 0 || p >= count) continue;
        if (p != cached) scratch = m[p];
        scratch = Multiply(scratch, m[i]);
        m[i] = scratch;
        cached = i;
    }
}

void Decompose(Mat44* m, const int32_t* parents, int lo, int hi, int count) {
    for (int i = hi; i >= lo; --i) {
        if (i < 0 || i >= count) continue;
        const int p = parents[i];
        if (p < 0 || p >= count) continue;
        m[i] = Multiply(framework::native::InverseRigid(m[p]), m[i]);
    }
}

namespace {

Vec4 Scale3(float s, const Vec4& v) { return {v.x * s, v.y * s, v.z * s, v.w}; }

bool ValidBone(int b) { return b >= 0 && b < kSkeletonBoneCount; }

}  // namespace

void SolveIk(GuestPtr<FighterPoseState> state, Mat44* bones) {
    const PoseImageData& c = g_poseImageData;
    const float eps = PoseWeightEpsilon();
    const Mat44 rootInverse = framework::native::InverseRigid(bones[0]);
    for (int k = 0; k < kIkTargetCount; ++k) {
        const IkTargetRecord& rec = state->ik[k];
        const float weight = rec.weight;
        if (!(weight > eps)) continue;
        const int e = rec.endBone, mid = rec.middleBone, b = rec.baseBone;
        // Departure: the records come from the game's own tables; a bone outside the
        // skeleton is passed over rather than read from beyond it.
        if (!ValidBone(e) || !ValidBone(mid) || !ValidBone(b)) continue;
        const bool hinge = rec.hinge != 0;
        const float lower = rec.lowerLength;
        const float upper = rec.upperLength;
        const Mat44 relative = MultiplyRotation(TransposeRotation(bones[mid]), bones[e]);
        Vec4 target = TransformPoint(rootInverse, framework::native::Load(rec.target));
        Vec4 endPos = pose::Translation(bones[e]);
        target.w = 1.0f;
        Vec4 goal = framework::native::Lerp4(endPos, target, weight);
        Vec4 axis = framework::native::MatRow(bones[mid], 2);
        if (hinge) axis = Scale3(c.hingeAxisFactor, axis);
        const Vec4 basePos = pose::Translation(bones[b]);
        const Vec4 d = pose::Sub4(goal, basePos);
        float dist2 = LengthSq3(d);
        if (dist2 < c.poseLengthEpsilon) continue;
        const Vec4 n = Cross3(axis, d);
        if (LengthSq3(n) < c.poseLengthEpsilon) continue;
        float dist = std::sqrt(dist2);
        const float inv = 1.0f / dist;
        const Vec4 dn{d.x * inv, d.y * inv, d.z * inv, d.w};
        const Vec4 nn = Normalize3(n);
        const Vec4 u = Cross3(dn, nn);
        Mat44 frame;
        pose::SetAxisRows(frame, dn, nn, u);
        frame.m[3][0] = basePos.x;
        frame.m[3][1] = basePos.y;
        frame.m[3][2] = basePos.z;
        frame.m[3][3] = 1.0f;
        const float reach = lower + upper;
        if (reach < dist) {
            goal = TransformPoint(frame, {reach, 0.0f, 0.0f, 1.0f});
            dist = reach;
            dist2 = reach * reach;
        }
        const float x = (Fmadd(upper, upper, dist2) - lower * lower) / (c.cosineLawFactor * dist);
        const float y = std::sqrt(std::fabs(Fmsub(x, x, upper * upper)));
        const Vec4 joint = TransformPoint(frame, {x, y, 0.0f, 1.0f});
        const Vec4 bend = hinge ? Scale3(c.hingeAxisFactor, u) : u;
        const Vec4 s1 = Normalize3(pose::Sub4(joint, basePos));
        pose::SetAxisRows(bones[b], s1, Cross3(bend, s1), bend);
        const Vec4 s2 = Normalize3(pose::Sub4(goal, joint));
        pose::SetAxisRows(bones[mid], s2, Cross3(bend, s2), bend);
        pose::SetTranslation(bones[mid], joint);
        bones[mid].m[3][3] = 1.0f;
        if (hinge) bones[e] = MultiplyRotation(bones[mid], relative);
        pose::SetTranslation(bones[e], TransformPoint(bones[mid], {lower, 0.0f, 0.0f, 1.0f}));
        bones[e].m[3][3] = 1.0f;
    }
}

void BlendPose(GuestPtr<FighterPoseState> state, Mat44* bones, GuestAddress second, GuestPtr<be<float>> weights,
               int32_t keepScale) {
    const PoseImageData& c = g_poseImageData;
    uint64_t mask = state->blendMask;
    if (second != 0 && mask != 0) {
        int32_t parents[kSkeletonBoneCount];
        LoadParents(state, parents);
        const float keepX = bones[1].m[3][0];
        const float keepZ = bones[1].m[3][2];
        Mat44 other[kSkeletonBoneCount];
        LoadBones(second, other, kSkeletonBoneCount);
        const float lengthEps = framework::LengthSqEpsilon();
        for (int k = kFirstSlotBone; k < kSkeletonBoneCount; ++k) {
            bones[k] = framework::native::NormalizeAxes(bones[k], lengthEps);
            other[k] = framework::native::NormalizeAxes(other[k], lengthEps);
        }
        Decompose(bones, parents, 2, 31, kSkeletonBoneCount);
        Decompose(other, parents, 2, 31, kSkeletonBoneCount);
        for (Mat44* set : {bones, other}) {
            for (int child : {2, 14}) {
                const Vec4 t = Translation(set[child]);
                set[child] = MultiplyRotation(set[1], set[child]);
                SetTranslation(set[child], t);
                set[child].m[3][3] = 1.0f;
            }
            framework::native::SetIdentityRotation(set[1]);
        }
        float w[kSkeletonBoneCount];
        for (int k = 0; k < kSkeletonBoneCount; ++k) w[k] = weights[k];
        if ((mask & 1) != 0) {
            const Vec4 r0 = framework::native::Lerp4(framework::native::MatRow(bones[0], 0),
                                                     framework::native::MatRow(other[0], 0), w[0]);
            bool rows = LengthSq3(r0) >= c.blendRowEpsilon;
            if (rows) {
                const Vec4 r1 = framework::native::Lerp4(framework::native::MatRow(bones[0], 1),
                                                         framework::native::MatRow(other[0], 1), w[0]);
                rows = LengthSq3(r1) >= c.blendRowEpsilon;
            }
            if (rows) {
                bones[0] = framework::native::Blend(bones[0], other[0], w[0], lengthEps);
            } else {
                // Nearly opposite rotations: blend through quaternions.
                const Vec4 q = pose::Slerp(framework::native::QuatFromRotation(bones[0]),
                                           framework::native::QuatFromRotation(other[0]), w[0]);
                const Vec4 t = framework::native::Lerp4(Translation(bones[0]), Translation(other[0]), w[0]);
                Mat44 r = framework::native::QuatToRotation(q);
                SetTranslation(r, t);
                r.m[3][3] = 1.0f;
                bones[0] = r;
            }
        }
        for (int k = 1; k < kSkeletonBoneCount; ++k) {
            mask >>= 1;
            if (mask == 0) break;
            if ((mask & 1) != 0) bones[k] = framework::native::Blend(bones[k], other[k], w[k], lengthEps);
        }
        bones[1].m[3][0] = keepX;
        bones[1].m[3][2] = keepZ;
        Mat44 scratch;
        Concatenate(bones, parents, 2, 32, kSkeletonBoneCount, scratch);
    } else if (keepScale != 0) {
        return;
    }
    const float s = state->lowerBodyScale;
    for (int k = kFirstSlotBone; k < kSkeletonBoneCount; ++k)
        for (int r = 0; r < 3; ++r)
            for (int j = 0; j < 3; ++j) bones[k].m[r][j] *= s;
}

Mat44 FromEulerZYX(float ax, float ay, float az) {
    Mat44 m{};
    Mat44 ry{};
    Mat44 rz{};
    framework::native::SetAxisRotation(rz, framework::native::Axis::Z, az);
    framework::native::SetAxisRotation(ry, framework::native::Axis::Y, ay);
    framework::native::SetAxisRotation(m, framework::native::Axis::X, ax);
    m = MultiplyRotation(m, ry);
    m = MultiplyRotation(m, rz);
    return m;
}

}  // namespace pose

// ---- guest routines ------------------------------------------------------------------------

void ConcatenateBoneHierarchy(GuestPtr<Matrix44> mats, GuestPtr<be<int32_t>> parents, int32_t start, int32_t end) {
    int32_t cached = -1;
    bool any = false;
    Mat44 scratch;
    for (int32_t i = start; i < end; ++i) {
        const int32_t p = parents[i];
        if (p < 0) continue;
        if (p != cached) scratch = framework::native::Load(mats[p]);
        scratch = Multiply(scratch, framework::native::Load(mats[i]));
        framework::native::Store(mats[i], scratch);
        cached = i;
        any = true;
    }
    if (any) framework::native::Store(Pose()->boneScratch, scratch);
}
GUEST_ROUTINE(ConcatenateBoneHierarchy);

void DecomposeBoneHierarchy(GuestPtr<Matrix44> mats, GuestPtr<be<int32_t>> parents, int32_t lo, int32_t hi) {
    for (int32_t i = hi; i >= lo; --i) {
        const int32_t p = parents[i];
        if (p < 0) continue;
        const Mat44 inverse = framework::native::InverseRigid(framework::native::Load(mats[p]));
        framework::native::Store(mats[i], Multiply(inverse, framework::native::Load(mats[i])));
    }
}
GUEST_ROUTINE(DecomposeBoneHierarchy);

void SolveTwoBoneIK(GuestPtr<FighterPoseState> state, GuestPtr<Matrix44> bones) {
    Mat44 m[kSkeletonBoneCount];
    pose::LoadBones(bones.Address(), m, kSkeletonBoneCount);
    pose::SolveIk(state, m);
    pose::StoreBones(bones.Address(), m, kSkeletonBoneCount);
}
GUEST_ROUTINE(SolveTwoBoneIK);

void BlendSkeletonPose(GuestPtr<FighterPoseState> state, GuestPtr<Matrix44> bones, GuestAddress second,
                       GuestPtr<be<float>> weights, int32_t keepScale) {
    const PoseImageData& c = g_poseImageData;
    uint64_t mask = state->blendMask;
    Mat44 m[kSkeletonBoneCount];
    if (second != 0 && mask != 0) {
        GuestPtr<be<int32_t>> parents(state.Address() + offsetof(FighterPoseState, parents));
        const float keepX = bones[1].m[3][0];
        const float keepZ = bones[1].m[3][2];
        // The second pose is copied into the frame (T), the current set (M) is
        // worked on in place: the slot bones stripped of their scale, then
        // both sets made local below bone 1.
        GuestStackFrame frame(sizeof(Matrix44) * kSkeletonBoneCount + 2 * sizeof(Quaternion));
        GuestPtr<Matrix44> other(frame.TakeCopy(HostPtr(second), sizeof(Matrix44) * kSkeletonBoneCount, 16));
        for (int k = kFirstSlotBone; k < kSkeletonBoneCount; ++k) {
            framework::Mat44NormalizeAxes(bones + k, bones + k);
            framework::Mat44NormalizeAxes(other + k, other + k);
        }
        DecomposeBoneHierarchy(bones, parents, 2, 31);
        DecomposeBoneHierarchy(other, parents, 2, 31);
        // Bone 1's rotation handed to its children 2 and 14.
        for (GuestPtr<Matrix44> set : {bones, other}) {
            const Mat44 root = framework::native::Load(set[1]);
            for (int child : {2, 14}) {
                Mat44 x = framework::native::Load(set[child]);
                const Vec4 t = pose::Translation(x);
                x = MultiplyRotation(root, x);
                pose::SetTranslation(x, t);
                x.m[3][3] = 1.0f;
                framework::native::Store(set[child], x);
            }
            framework::Mat44ResetRotation(set + 1);
        }
        if ((mask & 1) != 0) {
            const float w0 = weights[0];
            const Mat44 a = framework::native::Load(bones[0]);
            const Mat44 b = framework::native::Load(other[0]);
            const Vec4 r0 =
                framework::native::Lerp4(framework::native::MatRow(a, 0), framework::native::MatRow(b, 0), w0);
            bool rows = LengthSq3(r0) >= c.blendRowEpsilon;
            if (rows) {
                const Vec4 r1 =
                    framework::native::Lerp4(framework::native::MatRow(a, 1), framework::native::MatRow(b, 1), w0);
                rows = LengthSq3(r1) >= c.blendRowEpsilon;
            }
            if (rows) {
                framework::Mat44Blend(bones, bones, other, w0);
            } else {
                // Nearly opposite rotations: blend through quaternions.
                GuestPtr<Quaternion> qa = frame.Alloc<Quaternion>();
                GuestPtr<Quaternion> qb = frame.Alloc<Quaternion>();
                framework::Mat44ToQuat(qa, bones);
                framework::Mat44ToQuat(qb, other);
                const Vec4 q = pose::Slerp(framework::native::Load(*qa), framework::native::Load(*qb), w0);
                const Vec4 t = framework::native::Lerp4(pose::Translation(a), pose::Translation(b), w0);
                Mat44 r = framework::native::QuatToRotation(q);
                pose::SetTranslation(r, t);
                r.m[3][3] = 1.0f;
                framework::native::Store(bones[0], r);
            }
        }
        for (int k = 1; k < kSkeletonBoneCount; ++k) {
            mask >>= 1;
            if (mask == 0) break;
            if ((mask & 1) != 0) framework::Mat44Blend(bones + k, bones + k, other + k, weights[k]);
        }
        pose::LoadBones(bones.Address(), m, kSkeletonBoneCount);
        m[1].m[3][0] = keepX;
        m[1].m[3][2] = keepZ;
        int32_t table[kSkeletonBoneCount];
        pose::LoadParents(state, table);
        Mat44 scratch;
        pose::Concatenate(m, table, 2, 32, kSkeletonBoneCount, scratch);
    } else if (keepScale != 0) {
        return;
    } else {
        pose::LoadBones(bones.Address(), m, kSkeletonBoneCount);
    }
    const float s = state->lowerBodyScale;
    for (int k = kFirstSlotBone; k < kSkeletonBoneCount; ++k)
        for (int r = 0; r < 3; ++r)
            for (int j = 0; j < 3; ++j) m[k].m[r][j] *= s;
    pose::StoreBones(bones.Address(), m, kSkeletonBoneCount);
}
GUEST_ROUTINE(BlendSkeletonPose);

void Mat44FromEulerZYX(GuestPtr<Matrix44> m, float ax, float ay, float az) {
    const Mat44 r = pose::FromEulerZYX(ax, ay, az);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) m->m[i][j] = r.m[i][j];
    m->m[3][3] = 1.0f;
}
GUEST_ROUTINE(Mat44FromEulerZYX);

namespace {

// Moves p to the far intersection of the line p + s d with the sphere.
bool MoveToSphere(Vec4& p, const Vec4& centre, const Vec4& d, float r2) {
    const Vec4 t{p.x - centre.x, p.y - centre.y, p.z - centre.z, 0.0f};
    const float u = framework::native::Dot3(d, t);
    const float a = Fmsub(u, u, LengthSq3(t)) + r2;
    if (a < 0.0f) return false;
    const float k = std::sqrt(a) - u;
    p.x = Fmadd(d.x, k, p.x);
    p.y = Fmadd(d.y, k, p.y);
    p.z = Fmadd(d.z, k, p.z);
    return true;
}

}  // namespace

int32_t MovePointToSphereAlongRay(GuestPtr<Float4> p, GuestPtr<Float4> centre, GuestPtr<Float4> d, float r2) {
    Vec4 point = framework::native::Load(*p);
    if (!MoveToSphere(point, framework::native::Load(*centre), framework::native::Load(*d), r2)) return 0;
    framework::native::Store(*p, point);
    return 1;
}
GUEST_ROUTINE(MovePointToSphereAlongRay);

// ---- the skeleton update -----------------------------------------------------------------------

namespace {

// m := input share x input + keep share x m.
float Smooth(float m, float input) {
    return Fmadd(framework::kQuarterTurn, input, g_poseImageData.groundSmoothingKeep * m);
}

struct Leg {
    int thigh, knee, foot, toe;
    int kneePoint;
    int ikRecord;
    int footMemory, toeMemory;  // indices into the support record's angle memories
};
constexpr Leg kLegs[2] = {{15, 16, 17, 18, 5, 6, 2, 0}, {19, 20, 21, 22, 6, 7, 3, 1}};

struct Ground {
    float height;
    Vec4 normal;
};

Ground QueryGround(float x, float z) {
    GuestStackFrame frame(16);
    GuestPtr<Float4> plane = frame.Alloc<Float4>();
    Ground g;
    g.height = GetGroundPlane(x, z, plane, 0, 0);
    g.normal = framework::native::Load(*plane);
    return g;
}

// The angles Mat44ToEulerZYX reads from rot(child) x transpose(rot(parent)),
// the child's rotation relative to its parent, through guest temporaries:
// the transpose is Mat44TransposeRotation's.
void ZyxAngles(const Mat44& parent, const Mat44& child, float& ax, float& ay, float& az) {
    GuestStackFrame frame(sizeof(Matrix44) + 16);
    GuestPtr<Matrix44> matrix = frame.Alloc<Matrix44>();
    GuestPtr<be<float>> angles = frame.Alloc<be<float>>(4);
    framework::native::Store(*matrix, parent);
    framework::Mat44TransposeRotation(matrix, matrix);
    framework::native::Store(*matrix, MultiplyRotation(framework::native::Load(*matrix), child));
    framework::Mat44ToEulerZYX(matrix, angles, angles + 1, angles + 2);
    ax = angles[0];
    ay = angles[1];
    az = angles[2];
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

void LiftAndTilt(GuestPtr<FighterPoseState> state, Mat44* bones) {
    const PoseImageData& c = g_poseImageData;
    GroundSupportRecord& r = state->support;
    SupportPoint* p = r.points;
    const float h = r.supportHeight;
    if (h >= 0.0f)
        for (int i = 0; i < kSkeletonBoneCount; ++i) bones[i].m[3][1] = bones[i].m[3][1] + h;

    const bool upright = bones[2].m[1][1] >= 0.0f;
    for (int k = 0; k < kSupportPointCount; ++k) {
        const int b = c.supportBoneTable[k];
        if (b != 17 && b != 21) continue;
        const Leg& leg = kLegs[b == 17 ? 0 : 1];
        SupportPoint& point = p[k];
        if (static_cast<int32_t>(r.mode) != 0 && point.groundLevel <= point.height) continue;
        float g = point.groundLevel;
        float t = Smooth(point.smoothedGround, g);
        const float g3 = p[3].groundLevel;
        if (t - g3 < c.footDropLimit) {
            if (p[leg.kneePoint].groundLevel - g3 >= c.footDropLimit) {
                g = g3;
            } else {
                const Vec4 a = pose::Translation(bones[leg.thigh]);
                const Vec4 f = pose::Translation(bones[leg.foot]);
                const Vec4 d = pose::Sub4(a, f);
                const float reach = upright ? c.legReachUpright : c.legReachInverted;
                g = Fmadd(reach, std::sqrt(LengthSq3(d)), g3);
            }
            t = Smooth(point.smoothedGround, g);
        }
        IkTargetRecord& rec = state->ik[leg.ikRecord];
        rec.target.y = point.heightAboveRoot + t;
        rec.weight = 1.0f;
        point.smoothedGround = t;
    }

    if (p[4].contact != 0 && p[3].contact != 0) {
        if (p[4].groundLevel - p[0].groundLevel < c.footDropLimit) {
            if (p[7].groundLevel - p[0].groundLevel >= c.footDropLimit) {
                p[4].groundLevel = static_cast<float>(p[7].groundLevel);
                p[4].smoothedGround = static_cast<float>(p[7].smoothedGround);
            } else {
                p[4].groundLevel = p[0].groundLevel - c.torsoDropOffset;
            }
        }
        const Vec4 q = TransformPoint(bones[5], {0.0f, 0.0f, c.torsoProbeDistance, 1.0f});
        const Vec4 hip = pose::Translation(bones[1]);
        const Vec4 dir = pose::Sub4(q, hip);
        const float t4 = Smooth(p[4].smoothedGround, p[4].groundLevel);
        p[4].smoothedGround = t4;
        const Vec4 adj{dir.x, p[4].heightAboveRoot + t4 - hip.y, dir.z, dir.w};
        Vec4 rot;
        {
            GuestStackFrame frame(48);
            GuestPtr<Float4> out = frame.Alloc<Float4>();
            GuestPtr<Float4> from = frame.Alloc<Float4>();
            GuestPtr<Float4> to = frame.Alloc<Float4>();
            framework::native::Store(*from, dir);
            framework::native::Store(*to, adj);
            framework::QuatFromTwoVectors(out, from, to);
            rot = framework::native::Load(*out);
        }
        const bool rising = adj.y >= dir.y;
        const float* limit = upright == rising ? c.torsoTiltLimitA : c.torsoTiltLimitB;
        if (rot.w < limit[0]) {
            const Vec4 axis = Normalize3(Cross3(dir, adj));
            rot = {axis.x * limit[1], axis.y * limit[1], axis.z * limit[1], limit[0]};
        }
        Mat44 m = framework::native::QuatToRotation(rot);
        const Vec4 turned = TransformNormal(m, hip);
        pose::SetTranslation(m, pose::Sub4(hip, turned));
        m.m[3][3] = 1.0f;
        for (int b = 2; b <= 13; ++b) bones[b] = Multiply(m, bones[b]);
        for (int j = 0; j < kAttachmentSlotCount; ++j) {
            const int holder = state->defaultHolders[j];
            if (holder >= 2 && holder <= 13) bones[kFirstSlotBone + j] = Multiply(m, bones[kFirstSlotBone + j]);
        }
    } else {
        p[4].smoothedGround = Smooth(p[4].smoothedGround, p[4].groundLevel);
        p[7].smoothedGround = Smooth(p[7].smoothedGround, p[7].groundLevel);
    }
}

void SolveAroundSlots(GuestPtr<FighterPoseState> state, GuestPtr<Matrix44> guestBones, Mat44* bones) {
    const float eps = PoseWeightEpsilon();
    for (int k = kFirstSlotBone; k < kSkeletonBoneCount; ++k) {
        const float l2 = LengthSq3(framework::native::MatRow(bones[k], 0));
        if (l2 >= eps) {
            const float s = 1.0f / std::sqrt(l2);
            for (int r = 0; r < 3; ++r)
                for (int j = 0; j < 3; ++j) bones[k].m[r][j] *= s;
        }
    }
    int8_t holders[kAttachmentSlotCount];
    for (int j = 0; j < kAttachmentSlotCount; ++j) {
        holders[j] = state->defaultHolders[j];
        // A holder outside the skeleton cannot carry a slot.
        if (holders[j] >= kSkeletonBoneCount) holders[j] = -1;
    }
    for (int j = kAttachmentSlotCount - 1; j >= 0; --j)
        if (holders[j] >= 0)
            bones[kFirstSlotBone + j] =
                Multiply(framework::native::InverseRigid(bones[holders[j]]), bones[kFirstSlotBone + j]);
    const Mat44 rootInverse = framework::native::InverseRigid(bones[0]);
    for (int b = 1; b <= 23; ++b) bones[b] = Multiply(rootInverse, bones[b]);
    for (int k = 0; k < 4; ++k) state->ik[k].weight = 0.0f;
    // The limb solver works on the bone set in guest memory.
    pose::StoreBones(guestBones.Address(), bones, kSkeletonBoneCount);
    SolveTwoBoneIK(state, guestBones);
    pose::LoadBones(guestBones.Address(), bones, kSkeletonBoneCount);
    const Mat44 root = bones[0];
    for (int b = 1; b <= 23; ++b) bones[b] = Multiply(root, bones[b]);
    framework::native::Store(Pose()->boneScratch, root);
    for (int j = 0; j < kAttachmentSlotCount; ++j)
        if (holders[j] >= 0) bones[kFirstSlotBone + j] = Multiply(bones[holders[j]], bones[kFirstSlotBone + j]);
}

// The rotation Mat44FromEulerZYX writes, built in a guest temporary whose
// translation row is zero.
Mat44 EulerZYX(float ax, float ay, float az) {
    GuestStackFrame frame(sizeof(Matrix44));
    GuestPtr<Matrix44> m = frame.Alloc<Matrix44>();
    framework::native::Store(*m, Mat44{});
    Mat44FromEulerZYX(m, ax, ay, az);
    return framework::native::Load(*m);
}

void PlantFeet(GuestPtr<FighterPoseState> state, Mat44* bones) {
    const PoseImageData& c = g_poseImageData;
    const float s = state->lowerBodyScale;
    GroundSupportRecord& r = state->support;
    for (const Leg& leg : kLegs) {
        Mat44& foot = bones[leg.foot];
        const Mat44& knee = bones[leg.knee];
        Vec4 e = TransformPoint(foot, {s * c.footProbeX, s * c.footProbeY, 0.0f, 1.0f});
        const Ground ground = QueryGround(e.x, e.z);
        const float gy = ground.height + r.groundOffset;
        float ax, ay, az, a;
        if (gy <= e.y || std::fabs(e.y - gy) <= c.footContactTolerance) {
            ZyxAngles(knee, foot, ax, ay, az);
            a = az - c.footRestAngle;
        } else {
            e.y = gy;
            const Vec4 o = pose::Translation(foot);
            const Vec4 zAxis = framework::native::MatRow(foot, 2);
            Vec4 u = Cross3(zAxis, ground.normal);
            if (LengthSq3(u) >= c.poseLengthEpsilon) {
                u = Normalize3(u);
            } else {
                const Vec4 y = framework::native::MatRow(foot, 1);
                u = {-y.x, -y.y, -y.z, -y.w};
            }
            const bool ok = MoveToSphere(e, o, u, s * s * c.footReachSquared);
            const Vec4 v = Normalize3(pose::Sub4(e, o));
            Mat44 planted = foot;
            pose::SetAxisRows(planted, v, Cross3(zAxis, v), zAxis);
            ZyxAngles(knee, planted, ax, ay, az);
            a = ok ? Clamp(az, c.footAngleMin, c.footAngleMax) : c.footAngleMax;
        }
        const float memory = Smooth(r.angleMemories[leg.footMemory], a);
        r.angleMemories[leg.footMemory] = memory;
        const Mat44 rel = EulerZYX(ax, ay, memory + c.footRestAngle);
        const Vec4 t = pose::Translation(foot);
        foot = Multiply(knee, rel);
        pose::SetTranslation(foot, t);
        foot.m[3][3] = 1.0f;
    }

    Mat44 toe{};
    framework::native::SetAxisRotation(toe, framework::native::Axis::Z, framework::kNegQuarterTurn);
    toe.m[3][0] = s * c.toeOffsetX;
    toe.m[3][1] = s * c.footProbeY;
    toe.m[3][2] = 0.0f;
    toe.m[3][3] = 1.0f;
    bones[18] = Multiply(bones[17], toe);
    bones[22] = Multiply(bones[21], toe);

    for (const Leg& leg : kLegs) {
        Mat44& tip = bones[leg.toe];
        const Mat44& foot = bones[leg.foot];
        Vec4 e = TransformPoint(tip, {s * c.toeLength, 0.0f, 0.0f, 1.0f});
        const Ground ground = QueryGround(e.x, e.z);
        float ax = 0.0f, ay = 0.0f, az, a;
        if (ground.height <= e.y) {
            a = framework::kNegQuarterTurn;
        } else {
            e.y = ground.height;
            const Vec4 o = pose::Translation(tip);
            const Vec4 zAxis = framework::native::MatRow(tip, 2);
            const Vec4 u = Cross3(zAxis, ground.normal);
            const float length = s * c.toeLength;
            MoveToSphere(e, o, u, length * length);
            const Vec4 v = Normalize3(pose::Sub4(e, o));
            Mat44 planted = tip;
            pose::SetAxisRows(planted, v, Cross3(zAxis, v), zAxis);
            ZyxAngles(foot, planted, ax, ay, az);
            a = Clamp(az, c.toeAngleMin, framework::kNegQuarterTurn);
        }
        const float memory = Smooth(r.angleMemories[leg.toeMemory], a);
        r.angleMemories[leg.toeMemory] = memory;
        const Mat44 rel = EulerZYX(ax, ay, memory);
        const Vec4 t = pose::Translation(tip);
        tip = MultiplyRotation(foot, rel);
        pose::SetTranslation(tip, t);
        tip.m[3][3] = 1.0f;
    }
}

}  // namespace

void UpdateFighterSkeleton(GuestPtr<FighterPoseState> state, GuestPtr<Matrix44> bones) {
    Mat44 m[kSkeletonBoneCount];
    pose::LoadBones(bones.Address(), m, kSkeletonBoneCount);
    if (state->support.updated != 0) LiftAndTilt(state, m);
    SolveAroundSlots(state, bones, m);
    PlantFeet(state, m);
    pose::StoreBones(bones.Address(), m, kSkeletonBoneCount);
    BlendSkeletonPose(state, bones, state->blendSource.Address(),
                      GuestPtr<be<float>>(state.Address() + offsetof(FighterPoseState, blendWeights)), 0);
}
GUEST_ROUTINE_AT(0x82163ec0, UpdateFighterSkeleton);

}  // namespace game::fight
