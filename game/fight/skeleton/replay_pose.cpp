// Packed replay poses.
#include "game/fight/skeleton/replay_pose.h"

#include <cmath>

#include "game/fight/skeleton/pose_data.h"
#include "game/fight/skeleton/pose_native.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "guest/machine.h"

namespace game::fight {

using framework::native::Fmadd;
using framework::native::Mat44;
using framework::native::Vec4;

namespace {

// Truncated toward zero into 32 bits (saturating; NaN the lowest value),
// then the low 16 bits.
int16_t Quantise(float v) { return static_cast<int16_t>(ConvertToS32Saturating(v)); }

float RowLength(const Mat44& m, int r) {
    return std::sqrt(framework::native::LengthSq3(framework::native::MatRow(m, r)));
}

struct Axes {
    Vec4 d[3];
};

Vec4 Direction(const be<int16_t>* xy, bool negative, float k) {
    const float x = k * static_cast<float>(static_cast<int16_t>(xy[0]));
    const float y = k * static_cast<float>(static_cast<int16_t>(xy[1]));
    float z = std::sqrt(std::fabs(1.0f - Fmadd(y, y, x * x)));
    if (negative) z = -z;
    return {x, y, z, 0.0f};
}

Axes AxesOf(const PackedBoneRecord& r, float k) {
    Axes a;
    if (r.degenerate != 0) {
        a.d[0] = a.d[1] = a.d[2] = {0.0f, 0.0f, 0.0f, 0.0f};
        return a;
    }
    a.d[0] = Direction(r.direction1, (r.signs & 1) != 0, k);
    a.d[1] = Direction(r.direction2, (r.signs & 2) != 0, k);
    a.d[2] = framework::native::Cross3(a.d[0], a.d[1]);
    a.d[2].w = 0.0f;
    return a;
}

Vec4 ScaleOf(const PackedBoneRecord& r) {
    return {static_cast<float>(static_cast<int16_t>(r.scale[0])), static_cast<float>(static_cast<int16_t>(r.scale[1])),
            static_cast<float>(static_cast<int16_t>(r.scale[2])), 0.0f};
}

void SetRow(Mat44& m, int r, const Vec4& v) { framework::native::SetMatRow(m, r, v, 0.0f); }

}  // namespace

GuestAddress EncodeReplayPose(GuestPtr<PackedBoneRecord> out, GuestPtr<Matrix44> bones) {
    const PoseImageData& c = g_poseImageData;
    const float eps = PoseWeightEpsilon();
    const float scale = c.packedPoseScale;
    for (int n = 1; n <= kPackedPoseBoneCount; ++n) {
        const Mat44 m = framework::native::Load(bones[n]);
        PackedBoneRecord& r = out[n - 1];
        const float s[3] = {RowLength(m, 0), RowLength(m, 1), RowLength(m, 2)};
        uint8_t degenerate = 0;
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(s[i]) < eps) degenerate |= static_cast<uint8_t>(1 << i);
            r.scale[i] = Quantise(scale * s[i]);
        }
        r.x = m.m[3][0];
        r.y = m.m[3][1];
        r.z = m.m[3][2];
        r.degenerate = degenerate;
        if (degenerate == 0) {
            const float a = scale / s[0];
            const float b = scale / s[1];
            r.direction1[0] = Quantise(a * m.m[0][0]);
            r.direction1[1] = Quantise(a * m.m[0][1]);
            r.direction2[0] = Quantise(b * m.m[1][0]);
            r.direction2[1] = Quantise(b * m.m[1][1]);
            r.signs = static_cast<uint8_t>((m.m[0][2] < 0.0f ? 1 : 0) | (m.m[1][2] < 0.0f ? 2 : 0));
        } else {
            // Not read back: written as zeros.
            r.direction1[0] = r.direction1[1] = r.direction2[0] = r.direction2[1] = static_cast<int16_t>(0);
            r.signs = 0;
        }
    }
    return out.Address() + kPackedPoseBytes;
}
GUEST_ROUTINE_AT(0x82165180, EncodeReplayPose);

void DecodeReplayPose(GuestPtr<Matrix44> target, GuestPtr<PackedBoneRecord> blockA, GuestPtr<PackedBoneRecord> blockB,
                      float t) {
    const float k = g_poseImageData.packedPoseInverseScale;
    float whole;
    const float f = std::modf(t, &whole);
    for (int n = 1; n <= kPackedPoseBoneCount; ++n) {
        const PackedBoneRecord& a = blockA[n - 1];
        Mat44 m{};
        const Vec4 ta{a.x, a.y, a.z, 1.0f};
        const Axes axesA = AxesOf(a, k);
        const Vec4 sa = ScaleOf(a);
        if (!(f > 0.0f)) {
            const float sc[3] = {k * sa.x, k * sa.y, k * sa.z};
            for (int i = 0; i < 3; ++i) {
                const Vec4& d = axesA.d[i];
                SetRow(m, i, {d.x * sc[i], d.y * sc[i], d.z * sc[i], 0.0f});
            }
            framework::native::SetMatRow(m, 3, ta, 1.0f);
            framework::native::Store(target[n], m);
            continue;
        }
        const PackedBoneRecord& b = blockB[n - 1];
        const Axes axesB = AxesOf(b, k);
        for (int i = 0; i < 3; ++i) SetRow(m, i, axesA.d[i]);
        if (a.degenerate == 0 && b.degenerate == 0) {
            Mat44 other{};
            for (int i = 0; i < 3; ++i) SetRow(other, i, axesB.d[i]);
            const Vec4 q =
                pose::Slerp(framework::native::QuatFromRotation(m), framework::native::QuatFromRotation(other), f);
            const Mat44 r = framework::native::QuatToRotation(q);
            for (int i = 0; i < 3; ++i) SetRow(m, i, framework::native::MatRow(r, i));
        } else {
            for (int i = 0; i < 3; ++i) SetRow(m, i, framework::native::Lerp4(axesA.d[i], axesB.d[i], f));
        }
        const Vec4 tb{b.x, b.y, b.z, 1.0f};
        framework::native::SetMatRow(m, 3, framework::native::Lerp4(ta, tb, f), 1.0f);
        const Vec4 sb = ScaleOf(b);
        const float u = 1.0f - f;
        const float sc[3] = {k * framework::native::LerpLane(sa.x, sb.x, u, f),
                             k * framework::native::LerpLane(sa.y, sb.y, u, f),
                             k * framework::native::LerpLane(sa.z, sb.z, u, f)};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m.m[i][j] *= sc[i];
        framework::native::Store(target[n], m);
    }
}
GUEST_ROUTINE_AT(0x82165448, DecodeReplayPose);

}  // namespace game::fight
