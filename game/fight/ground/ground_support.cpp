// Ground support points and foot clearance.
#include "game/fight/ground/ground_support.h"

#include <cmath>
#include <cstring>

#include "game/fight/ground/ground.h"
#include "game/framework/math/math_native.h"

namespace game::fight {

using framework::native::Mat44;
using framework::native::Vec4;

namespace {

constexpr int32_t kMarkerFoot = 0x01000000;

float GroundAt(float x, float z) { return GetGroundPlane(x, z, GuestPtr<Float4>(GuestAddress{0}), 0, 0); }

Mat44 Bone(GuestPtr<Matrix44> bones, int b) { return framework::native::Load(bones[b]); }

// The point a bone number names, or -1.
int PointOf(int32_t bone) {
    switch (bone) {
        case 17:
            return 1;
        case 21:
            return 2;
        case 1:
            return 3;
        case 5:
            return 4;
        case 16:
            return 5;
        case 20:
            return 6;
        default:
            return -1;
    }
}

struct Point {
    float height, ground;
    bool contact;
    int32_t marker;
};

}  // namespace

void UpdateGroundSupport(GuestPtr<GroundSupportRecord> record, GuestPtr<FighterPoseState> state,
                         GuestPtr<Matrix44> bones, int32_t flags, float unused) {
    (void)state;
    (void)unused;
    const PoseImageData& c = g_poseImageData;
    GroundSupportRecord& r = *record;
    const int32_t mode = flags & ~4;
    const float off = r.groundOffset;
    r.mode = mode;
    r.supportHeight = 0.0f;
    const float rootY = bones[0].m[3][1];
    Point p[kSupportPointCount];
    for (int k = 0; k < kSupportPointCount; ++k) {
        const int b = c.supportBoneTable[k];
        const Mat44 m = Bone(bones, b);
        Point& pt = p[k];
        switch (k) {
            case 0:
                pt.height = m.m[3][1];
                pt.ground = GroundAt(m.m[3][0], m.m[3][2]) + off;
                pt.marker = 0;
                break;
            case 1:
            case 2: {
                const Mat44 f = Bone(bones, k == 1 ? 17 : 21);
                const Mat44 e = Bone(bones, k == 1 ? 18 : 22);
                const float gE = GroundAt(e.m[3][0], e.m[3][2]) + off;
                const float gF = GroundAt(f.m[3][0], f.m[3][2]) + off;
                const float cE = e.m[3][1] - gE;
                const float cF = f.m[3][1] - gF;
                const bool useE = (cE < 0.0f && cF < 0.0f && cF < cE) ||
                                  (cE >= 0.0f && cF >= 0.0f && std::fabs(gF - gE) >= c.footLevelTolerance && gE > gF);
                pt.height = useE ? e.m[3][1] : f.m[3][1];
                pt.ground = useE ? gE : gF;
                pt.marker = kMarkerFoot;
                break;
            }
            case 3: {
                Vec4 d{m.m[0][0], 0.0f, m.m[0][2], 0.0f};
                d = framework::native::Normalize3(d);
                d = {d.x * c.tripodRadius, d.y * c.tripodRadius, d.z * c.tripodRadius, d.w};
                const float x = m.m[3][0], z = m.m[3][2];
                const float g1 = GroundAt(x + d.x, z + d.z) + off;
                const float g2 =
                    GroundAt(x + c.tripodSine * d.z - 0.5f * d.x, z + c.tripodCosine * d.z - c.tripodSine * d.x) + off;
                const float g3 =
                    GroundAt(x + c.tripodCosine * d.x - c.tripodSine * d.z, z + c.tripodSine * d.x - 0.5f * d.z) + off;
                float g = g2 > g1 ? g2 : g1;
                if (g3 > g) g = g3;
                pt.height = m.m[3][1];
                pt.ground = g;
                pt.marker = 0;
                break;
            }
            case 4: {
                const Vec4 q = framework::native::TransformPoint(m, {0.0f, 0.0f, c.forwardProbeDistance, 1.0f});
                pt.height = q.y;
                pt.ground = GroundAt(q.x, q.z) + off;
                pt.marker = kMarkerFoot;
                break;
            }
            default:
                pt.height = m.m[3][1];
                pt.ground = (mode != 1 && p[3].contact) ? GroundAt(m.m[3][0], m.m[3][2]) + off : p[3].ground;
                pt.marker = -1;
                break;
        }
        if (mode != 0) pt.contact = pt.ground > pt.height - c.contactTolerance;
        else pt.contact = pt.height - c.contactTolerance <= p[0].height;
        SupportPoint& out = r.points[k];
        out.height = pt.height;
        out.groundLevel = pt.ground;
        out.contact = static_cast<uint32_t>(pt.contact ? 1 : 0) << 24;
        out.kind = pt.marker;
        if (k >= 1) out.heightAboveRoot = m.m[3][1] - rootY;
    }

    // Foot levelling.
    const float g0 = p[0].ground, g1 = p[1].ground, g2 = p[2].ground, g3 = p[3].ground;
    if (std::fabs(g1 - g2) > c.footLevelTolerance) {
        if (g1 > g2 && g0 - g1 < c.footLevelTolerance) p[2].ground = g1;
        else if (g1 <= g2 && g0 - g2 < c.footLevelTolerance) p[1].ground = g2;
    } else if (!p[3].contact && g3 - g1 > c.footLevelTolerance) {
        p[1].ground = g3;
        p[2].ground = g3;
    }
    r.points[1].groundLevel = p[1].ground;
    r.points[2].groundLevel = p[2].ground;

    float result;
    if ((flags & 4) != 0) {
        result = p[0].ground - p[0].height;
    } else if (mode == 1) {
        int best = -1;
        for (int k = 1; k < kSupportPointCount; ++k) {
            if (p[k].height > p[3].height) continue;
            if (best < 0 || p[k].height - p[k].ground < p[best].height - p[best].ground) best = k;
        }
        if (best < 0) best = 0;
        result = p[best].ground - p[best].height;
    } else {
        int primary = p[2].height < p[1].height ? 2 : 1;
        int secondary = primary == 1 ? 2 : 1;
        for (int k = 3; k < kSupportPointCount; ++k) {
            const Point& h = p[k];
            if (!h.contact || h.marker < 0) continue;
            if (h.marker > 0) {
                if (h.height < p[primary].height && p[primary].marker > 0) {
                    secondary = primary;
                    primary = k;
                } else if (h.height < p[secondary].height && p[secondary].marker > 0) {
                    secondary = k;
                }
            } else {
                if (p[primary].marker > 0 || h.height < p[primary].height) {
                    secondary = primary;
                    primary = k;
                } else if (p[secondary].marker > 0 || h.height < p[secondary].height) {
                    secondary = k;
                }
            }
        }
        if (secondary == 3) {
            secondary = primary;
            primary = 3;
        } else if (primary != 3 && p[3].contact) {
            secondary = primary;
            primary = 3;
        }
        const float j1 = p[primary].ground - p[0].height;
        const float j2 = p[secondary].ground - p[0].height;
        float j;
        if (!(p[secondary].marker > 0)) j = j2;
        else if (!(p[primary].marker > 0)) j = j1;
        else j = j2 < j1 ? j2 : j1;
        result = j * c.supportHeightScale;
    }
    r.supportHeight = result;
    r.updated = 1;
}
GUEST_ROUTINE_AT(0x82164b28, UpdateGroundSupport);

int32_t IsSupportPointInContact(GuestPtr<GroundSupportRecord> record, int32_t bone) {
    const int k = PointOf(bone);
    if (k < 0) return 0;
    return record->points[k].contact != 0u ? 1 : 0;
}
GUEST_ROUTINE_AT(0x82161ff8, IsSupportPointInContact);

float GetSupportPointGround(GuestPtr<GroundSupportRecord> record, int32_t bone) {
    const int k = PointOf(bone);
    if (k < 0) return 0.0f;
    return record->points[k].groundLevel;
}
GUEST_ROUTINE(GetSupportPointGround);

float GetSupportPointDepth(GuestPtr<GroundSupportRecord> record, int32_t bone) {
    const int k = PointOf(bone);
    if (k < 0) return 0.0f;
    return record->points[k].groundLevel - record->points[k].height;
}
GUEST_ROUTINE(GetSupportPointDepth);

void ClearSupportPoints(GuestPtr<GroundSupportRecord> record) {
    std::memset(record.Get(), 0, sizeof(SupportPoint) * kSupportPointCount);
}
GUEST_ROUTINE_AT(0x82161fb8, ClearSupportPoints);

void ResetValueBlock(GuestPtr<GroundSupportRecord> record) {
    GroundSupportRecord& r = *record;
    r.updated = 0;
    r.mode = 0;
    r.supportHeight = 0.0f;
    for (int i = 0; i < 4; ++i) r.angleMemories[i] = 0.0f;
    r.groundOffset = 0.0f;
}
GUEST_ROUTINE_AT(0x82161fc8, ResetValueBlock);

float MeasureFootClearance(GuestPtr<FighterPoseState> poseState, GuestPtr<Matrix44> bones, int32_t selector,
                           GuestPtr<be<float>> outHeight) {
    const PoseImageData& c = g_poseImageData;
    const float s = poseState->lowerBodyScale;
    const Mat44 m = Bone(bones, selector == 18 ? 17 : 21);
    const Vec4 p1 = framework::native::TransformPoint(m, {s * c.footProbeOffsetX, s * c.footProbeOffsetY1, 0.0f, 1.0f});
    const Vec4 p2 = framework::native::TransformPoint(m, {s * c.footProbeOffsetX, s * c.footProbeOffsetY2, 0.0f, 1.0f});
    const float off = poseState->support.groundOffset;
    const float g1 = GroundAt(p1.x, p1.z) + off;
    const float g2 = GroundAt(p2.x, p2.z) + off;
    const bool second = p1.y - g1 > p2.y - g2;
    const float y = second ? p2.y : p1.y;
    const float g = second ? g2 : g1;
    if (outHeight) *outHeight = y - static_cast<float>(bones[0].m[3][1]);
    return y - g;
}
GUEST_ROUTINE_AT(0x82161de0, MeasureFootClearance);

}  // namespace game::fight
