#include "game/records/image_constants.h"
#include "game/render/collision/collision_geometry.h"
#include "game/render/shadow/shadow_matrices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/framework/math/math_native.h"
#include "game/records/fighter_record.h"
#include "game/render/device/device_constants.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/device/textures.h"
#include "game/render/device/transform_state.h"
#include "game/render/shadow/shadow_matrices_native.h"

namespace game::render {

using framework::native::Cross3;
using framework::native::Dot3;
using framework::native::Fmadd;
using framework::native::Load;
using framework::native::Mat44;
using framework::native::Store;
using framework::native::Vec4;

namespace native {

namespace {

Mat44 Identity() {
    float zero = LoadFloat(kZeroAddress), one = LoadFloat(kOneAddress);
    Mat44 m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m.m[i][j] = i == j ? one : zero;
    return m;
}

Mat44 Zero() {
    float zero = LoadFloat(kZeroAddress);
    Mat44 m;
    for (auto& row : m.m)
        for (float& e : row) e = zero;
    return m;
}

Vec4 Point(const Vec4& p) { return {p.x, p.y, p.z, LoadFloat(kOneAddress)}; }

// (p.x, p.y, p.z, 1) x m, all four lanes.
Vec4 TransformPoint4(const Vec4& p, const Mat44& m) { return TransformVec4(Point(p), m); }

Vec4 Add3(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 0.0f}; }
Vec4 Sub3(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }

struct Box {
    Vec4 lo, hi;
    Box() {
        float a = LoadFloat(kBoxMinSeedAddress), b = LoadFloat(kBoxMaxSeedAddress);
        lo = {a, a, a, 0.0f};
        hi = {b, b, b, 0.0f};
    }
    // min = Vec3Min(p, min), then max = Vec3Max(p, max), on guest temporaries.
    void Add(const Vec4& p) {
        GuestStackFrame frame(3 * sizeof(Float4));
        const Vec3Ptr point(frame.Take(sizeof(Float4), 16));
        const Vec3Ptr min(frame.Take(sizeof(Float4), 16));
        const Vec3Ptr max(frame.Take(sizeof(Float4), 16));
        Store3(point.Address(), p);
        Store3(min.Address(), lo);
        Store3(max.Address(), hi);
        Vec3Min(min, point, min);
        Vec3Max(max, point, max);
        lo = Load3(min.Address());
        hi = Load3(max.Address());
    }
};

Box BoxUnder(PointView points, const Mat44& m) {
    Box box;
    for (uint32_t i = 0; i < points.count; ++i) box.Add(TransformPoint3(points[i], m));
    return box;
}

bool Finite(const Mat44& m) {
    for (const auto& row : m.m)
        for (float e : row)
            if (!std::isfinite(e)) return false;
    return true;
}

}  // namespace

// ---- the light volume ------------------------------------------------------------------

void BoxPlanes(const float boxMin[3], const float boxMax[3], Vec4 planes[6]) {
    float zero = LoadFloat(kZeroAddress), one = LoadFloat(kOneAddress), neg = LoadFloat(image::kMinusOne);
    planes[0] = {zero, neg, zero, std::fabs(boxMin[1])};
    planes[1] = {zero, one, zero, std::fabs(boxMax[1])};
    planes[2] = {neg, zero, zero, std::fabs(boxMin[0])};
    planes[3] = {one, zero, zero, std::fabs(boxMax[0])};
    planes[4] = {zero, zero, neg, std::fabs(boxMin[2])};
    planes[5] = {zero, zero, one, std::fabs(boxMax[2])};
}

void ClipPolygon(Vec4* points, uint32_t& count, uint32_t capacity, const Vec4 planes[6]) {
    Vec4 ring[kShadowFacePoints + 1];
    for (int i = 0; i < 6; ++i) {
        uint32_t m = count;
        if (m == 0) return;
        if (m > kShadowFacePoints) return;  // more than the local copy holds
        for (uint32_t j = 0; j < m; ++j) ring[j] = points[j];
        ring[m] = points[0];
        const Vec4& n = planes[i];
        uint32_t out = 0;
        auto put = [&](const Vec4& p) {
            if (out < capacity) points[out++] = p;
        };
        for (uint32_t j = 0; j < m; ++j) {
            const Vec4& a = ring[j];
            const Vec4& b = ring[j + 1];
            float da = a.x * n.x + a.y * n.y + a.z * n.z - n.w;
            float db = b.x * n.x + b.y * n.y + b.z * n.z - n.w;
            auto cut = [&] {
                float t = da / (da - db);
                put({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), 0.0f});
            };
            if (da > 0.0f) {
                if (!(db > 0.0f)) cut();
            } else {
                put(a);
                if (db > 0.0f) cut();
            }
        }
        count = out;
    }
}

uint32_t ExtendTowardLight(Vec4* points, uint32_t count, uint32_t capacity, const Vec4 planes[6],
                           const Vec4& direction) {
    const float initial = LoadFloat(kBoxMinSeedAddress);
    const float one = LoadFloat(kOneAddress);
    uint32_t total = count;
    for (uint32_t i = 0; i < count; ++i) {
        Vec4 p = points[i];
        float best = initial;
        Vec4 hit{};
        for (int k = 0; k < 6; ++k) {
            const Vec4& n = planes[k];
            float q = direction.x * n.x + direction.y * n.y + direction.z * n.z;
            if (q <= 0.0f) continue;
            float s = p.x * n.x + p.y * n.y + p.z * n.z - n.w;
            if (!(s < 0.0f)) {
                best = initial;
                break;
            }
            float side = s * std::sqrt(one - q * q) * (-one / q);
            float r = std::sqrt(s * s + side * side);
            if (r < best) {
                best = r;
                hit = {p.x + direction.x * r, p.y + direction.y * r, p.z + direction.z * r, 0.0f};
            }
        }
        if (best < initial && total < capacity) points[total++] = hit;
    }
    return total;
}

void LightVolumeCorners(const LightVolumeInputs& in, LightVolume& out) {
    const Mat44 inverse = Inverse(MultiplyFused(in.view, in.projection));
    // Before the first view is set up its transforms are still zero, and the
    // product has no inverse: there is no frustum to fit, and the corners stay
    // at the origin instead of taking the inverse's NaNs.
    bool finite = true;
    for (int k = 0; k < 16; ++k) finite = finite && std::isfinite((&inverse.m[0][0])[k]);
    if (!finite) {
        for (Vec4& corner : out.corners) corner = Vec4{};
        out.fitted = false;
        out.count = 0;
        out.unextended = 0;
        return;
    }
    const float one = LoadFloat(kOneAddress);
    const float p32 = in.projection.m[3][2], p22 = in.projection.m[2][2];
    const float n = p32 / (p22 - one);
    float f = p32 / (p22 + one);
    const bool fixedLight = in.mode == 2 || in.mode == 3;
    if (fixedLight) f = in.shadowDistance * LoadFloat(image::kTwo);
    const Vec4 clip[8] = {{-n, -n, -n, n}, {n, -n, -n, n}, {n, n, -n, n}, {-n, n, -n, n},
                          {-f, -f, f, f},  {f, -f, f, f},  {f, f, f, f},  {-f, f, f, f}};
    for (int i = 0; i < 8; ++i) out.corners[i] = TransformVec4(clip[i], inverse);
    out.fitted = !fixedLight;
    out.count = 0;
    out.unextended = 0;
}

void LightVolumeFaces(const LightVolumeInputs& in, LightVolume& out) {
    for (uint32_t k = 0; k < kShadowFaces; ++k) {
        uint32_t c = 0;
        for (uint32_t j = 0; j < 4; ++j) {
            uint8_t corner = in.faceTable[4 * k + j];
            if (corner < 8) out.faces[k][c++] = out.corners[corner];
        }
        out.faceCount[k] = c;
    }
}

bool MergeLightVolumeFaces(const LightVolumeInputs& in, LightVolume& out) {
    const float merge = LoadFloat(kPointMergeDistanceAddress);
    out.count = 0;
    for (uint32_t k = 0; k < kShadowFaces; ++k) {
        for (uint32_t j = 0; j < out.faceCount[k]; ++j) {
            const Vec4& p = out.faces[k][j];
            bool near = false;
            for (uint32_t i = 0; i < out.count && !near; ++i) {
                Vec4 d = Sub3(out.points[i], p);
                near = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < merge;
            }
            if (!near && out.count < kLightVolumeCapacity) out.points[out.count++] = p;
        }
    }
    const bool extend = out.count != 0;
    if (!extend) {
        // The frustum misses the box: its corners as stored, not extended.
        for (uint32_t c = 0; c < 8; ++c)
            out.points[out.count++] = {(c & 1) ? in.boxMax[0] : in.boxMin[0], (c & 2) ? in.boxMax[1] : in.boxMin[1],
                                       (c & 4) ? in.boxMax[2] : in.boxMin[2], 0.0f};
    }
    out.unextended = out.count;
    return extend;
}

void BuildLightVolume(const LightVolumeInputs& in, LightVolume& out) {
    LightVolumeCorners(in, out);
    if (!out.fitted) return;
    Vec4 planes[6];
    BoxPlanes(in.boxMin, in.boxMax, planes);
    LightVolumeFaces(in, out);
    for (uint32_t k = 0; k < kShadowFaces; ++k) ClipPolygon(out.faces[k], out.faceCount[k], kShadowFacePoints, planes);
    if (!MergeLightVolumeFaces(in, out)) return;
    Vec4 away{-in.light.x, -in.light.y, -in.light.z, 0.0f};
    out.count = ExtendTowardLight(out.points, out.count, kLightVolumeCapacity, planes, away);
}

// ---- projections -----------------------------------------------------------------------

Vec4 AverageDirection(const Vec4& eye, PointView points) {
    float zero = LoadFloat(kZeroAddress);
    Vec4 sum{zero, zero, zero, 0.0f};
    for (uint32_t i = 0; i < points.count; ++i) sum = Add3(sum, Sub3(points[i], eye));
    return NormalizeGuarded(sum);
}

namespace {

// The left-handed view from `from` looking along `direction`, built by
// BuildLookAtLH on guest temporaries.
Mat44 LookAlong(const Vec4& from, const Vec4& direction, const Vec4& up) {
    GuestStackFrame frame(sizeof(Matrix44) + 3 * sizeof(Float4));
    const GuestPtr<Matrix44> out(frame.Take(sizeof(Matrix44), 16));
    const Vec3Ptr eye(frame.Take(sizeof(Float4), 16));
    const Vec3Ptr target(frame.Take(sizeof(Float4), 16));
    const Vec3Ptr upward(frame.Take(sizeof(Float4), 16));
    Store3(eye.Address(), from);
    Store3(target.Address(), Add3(from, direction));
    Store3(upward.Address(), up);
    BuildLookAtLH(out, eye, target, upward);
    return Load(*out);
}

}  // namespace

void UniformMatrices(const ProjectionInputs& in, PointView points, Mat44& projection, Mat44& view) {
    Vec4 up = in.averageDirection ? AverageDirection(in.eye, points) : in.viewDirection;
    view = LookAlong(in.eye, in.light, up);
    Box b = BoxUnder(points, view);
    float two = LoadFloat(image::kTwo), neg = LoadFloat(image::kMinusOne);
    Mat44 p = Zero();
    for (int k = 0; k < 3; ++k) {
        float width = b.hi[k] - b.lo[k];
        p.m[k][k] = two / width;
        p.m[3][k] = neg * (b.hi[k] + b.lo[k]) / width;
    }
    p.m[3][3] = LoadFloat(kOneAddress);
    projection = p;
}

namespace {

// The body point with the largest view-space z above 0, else the first.
Vec4 LargestViewZ(PointView body, const Mat44& view) {
    uint32_t best = 0;
    float zmax = LoadFloat(kZeroAddress);
    for (uint32_t i = 0; i < body.count; ++i) {
        float z = TransformPoint3(body[i], view).z;
        if (z > zmax) {
            zmax = z;
            best = i;
        }
    }
    return body[best];
}

Vec4 DirectionInLightPlane(const ProjectionInputs& in, PointView body, const Mat44& m) {
    Vec4 p = LargestViewZ(body, in.cameraView);
    Vec4 a = TransformPoint4(p, m);
    Vec4 b = TransformPoint4(Add3(p, in.viewDirection), m);
    return {b.x - a.x, LoadFloat(kZeroAddress), b.z - a.z, 0.0f};
}

}  // namespace

Mat44 PerspectiveLightSpace(const ProjectionInputs& in, Mat44& lightView) {
    const float one = LoadFloat(kOneAddress);
    const Vec4& E = in.eye;
    lightView = LookAt(E, Add3(E, in.light), in.viewDirection, true);
    Mat44 swap = Zero();
    swap.m[0][0] = one;
    swap.m[1][2] = one;
    swap.m[2][1] = LoadFloat(image::kMinusOne);
    swap.m[3][3] = one;
    return MultiplyFused(lightView, swap);
}

float PerspectiveDistanceFrom(const ProjectionInputs& in, PointView body, float previous, const Mat44& lightView,
                              const Vec4& v, const Vec4& p) {
    if (body.count == 0) return previous;
    const float zero = LoadFloat(kZeroAddress), one = LoadFloat(kOneAddress);
    const Vec4& U = in.viewDirection;
    Mat44 swap = Zero();
    swap.m[0][0] = one;
    swap.m[1][2] = one;
    swap.m[2][1] = LoadFloat(image::kMinusOne);
    swap.m[3][3] = one;
    Mat44 w = LookAt(Vec4{zero, zero, zero, 0.0f}, v, Vec4{zero, one, zero, 0.0f}, true);
    Mat44 m2 = MultiplyFused(lightView, MultiplyFused(swap, w));
    Box box = BoxUnder(body, m2);
    float zlo = box.lo.z, zhi = box.hi.z;
    Mat44 mi = Inverse(m2);
    Mat44 it = Transpose(mi);
    Vec4 plane{U.x, U.y, U.z, -Dot3(U, p)};
    Vec4 pl = TransformVec4(plane, it);
    float len2 = pl.x * pl.x + pl.y * pl.y + pl.z * pl.z;
    if (len2 != one) {
        float len = std::sqrt(len2);
        pl = {pl.x / len, pl.y / len, pl.z / len, pl.w / len};
    }
    Vec4 q = TransformPoint4(p, m2);
    float ys = -(pl.x * q.x + pl.z * zhi + pl.w) / pl.y;
    Vec4 a = TransformVec4(Vec4{q.x, ys, zhi, one}, mi);
    Vec4 b = TransformVec4(Vec4{q.x, ys, zlo, one}, mi);
    Vec4 av = TransformPoint3(a, in.cameraView);
    Vec4 bv = TransformPoint3(b, in.cameraView);
    float n = std::fabs(zhi - zlo) / (std::sqrt(std::fabs(bv.z / av.z)) - one);
    return std::isfinite(n) ? n : previous;
}

float PerspectiveDistance(const ProjectionInputs& in, PointView body, float previous) {
    if (body.count == 0) return previous;
    Mat44 lightView;
    const Mat44 m1 = PerspectiveLightSpace(in, lightView);
    const Vec4 v = DirectionInLightPlane(in, body, m1);
    return PerspectiveDistanceFrom(in, body, previous, lightView, v, LargestViewZ(body, in.cameraView));
}

bool PerspectiveFallsBackToUniform(const ProjectionInputs& in) {
    float cg = Dot3(in.viewDirection, in.light);
    return cg > LoadFloat(kPerspectiveCosUpperAddress) || cg < LoadFloat(image::kPerspectiveCosLower);
}

void PerspectiveMatrices(const ProjectionInputs& in, PointView points, PointView body, Mat44& projection, Mat44& view,
                         float& perspectiveNear) {
    const Vec4& v = in.viewDirection;
    const Vec4& L = in.light;
    float cg = Dot3(v, L);
    if (PerspectiveFallsBackToUniform(in)) {
        UniformMatrices(in, points, projection, view);
        return;
    }
    const float one = LoadFloat(kOneAddress), two = LoadFloat(image::kTwo), zero = LoadFloat(kZeroAddress);
    Vec4 d = in.averageDirection ? AverageDirection(in.eye, points) : v;
    Vec4 u = NormalizeGuarded(Cross3(Cross3(L, d), L));
    Mat44 first = LookAlong(in.eye, L, u);
    Box a = BoxUnder(points, first);
    float dy = std::fabs(a.hi.y - a.lo.y);
    float nd = in.nearDistance;
    if (in.computedNear) {
        perspectiveNear = PerspectiveDistance(in, body, perspectiveNear);
        nd = perspectiveNear;
    }
    float s = std::sqrt(one - cg * cg);
    float g = one / s;
    float zn = g * nd;
    float zf = Fmadd(dy, s, zn);
    float n = g * (zn + std::sqrt(zf * zn));
    float f = n + dy;
    float back = a.lo.y - n;
    Vec4 centre{in.eye.x + u.x * back, in.eye.y + u.y * back, in.eye.z + u.z * back, 0.0f};
    view = LookAlong(centre, L, u);
    Mat44 warp = Identity();
    warp.m[1][1] = (f + n) / (f - n);
    warp.m[1][3] = one;
    warp.m[3][1] = LoadFloat(kPerspectiveWarpFactorAddress) * f * n / (f - n);
    warp.m[3][3] = zero;
    Mat44 vw = MultiplyFused(view, warp);
    Box b;
    for (uint32_t i = 0; i < points.count; ++i) {
        Vec4 t = TransformPoint4(points[i], vw);
        b.Add(Vec4{t.x / t.w, t.y / t.w, t.z / t.w, 0.0f});
    }
    Mat44 fit = Zero();
    float wx = b.hi.x - b.lo.x, wy = b.hi.y - b.lo.y, wz = b.hi.z - b.lo.z;
    fit.m[0][0] = two / wx;
    fit.m[1][1] = two / wy;
    fit.m[2][2] = one / wz;
    fit.m[3][0] = -(b.hi.x + b.lo.x) / wx;
    fit.m[3][1] = -(b.hi.y + b.lo.y) / wy;
    fit.m[3][2] = -b.lo.z / wz;
    fit.m[3][3] = one;
    projection = MultiplyFused(warp, fit);
}

Mat44 ShadowTextureMatrix(const Mat44& viewProjection) {
    float half = LoadFloat(kHalfAddress);
    Mat44 bias = Identity();
    bias.m[0][0] = half;
    bias.m[1][1] = LoadFloat(kShadowTextureYScaleAddress);
    bias.m[3][0] = half;
    bias.m[3][1] = half;
    return MultiplyFused(viewProjection, bias);
}

// ---- the fixed-light fits --------------------------------------------------------------

namespace {

// The turn about the depth axis that takes the direction (n.x, n.y) to +y.
Mat44 TurnAboutDepth(const Vec4& n) {
    Mat44 r = Identity();
    r.m[0][0] = n.y;
    r.m[0][1] = n.x;
    r.m[1][0] = -n.x;
    r.m[1][1] = n.y;
    return r;
}

void LightSpaceCorners(const Vec4* corners, const Mat44& view, Vec4* points) {
    for (int i = 0; i < 8; ++i) points[i] = TransformVec4(corners[i], view);
}

Vec4 CornerAverage(const Vec4* p, int first) {
    float k = LoadFloat(kCornerAverageFactorAddress);
    Vec4 sum = Add3(Add3(p[first], p[first + 1]), Add3(p[first + 2], p[first + 3]));
    return {k * sum.x, k * sum.y, k * sum.z, 0.0f};
}

void TransformAll(Vec4* points, const Mat44& m) {
    for (int i = 0; i < 8; ++i) points[i] = TransformPoint3(points[i], m);
}

}  // namespace

void FitOrtho(const Vec4* corners, Mat44& projection, Mat44& view) {
    Vec4 p[8];
    LightSpaceCorners(corners, view, p);
    Vec4 far = CornerAverage(p, 4);
    float half = LoadFloat(kHalfAddress);
    Vec4 edge{half * (p[6].x + p[7].x), half * (p[6].y + p[7].y), 0.0f, 0.0f};
    view.m[3][0] = view.m[3][0] - far.x;
    view.m[3][1] = view.m[3][1] - far.y;
    for (auto& q : p) q = Sub3(q, far);
    Vec4 d{edge.x - far.x, edge.y - far.y, 0.0f, 0.0f};
    float len2 = d.x * d.x + d.y * d.y;
    // A far edge whose middle is the far centre gives no direction: the view
    // keeps its orientation.
    if (len2 > 0.0f && std::isfinite(len2)) {
        float s = LoadFloat(kOneAddress) / std::sqrt(len2);
        Mat44 rz = TurnAboutDepth(Vec4{d.x * s, d.y * s, 0.0f, 0.0f});
        view = MultiplyFused(view, rz);
        TransformAll(p, rz);
    }
    Box box;
    for (const auto& q : p) box.Add(q);
    projection =
        OrthoOffCenter(box.lo.x, box.hi.x, box.lo.y, box.hi.y, LoadFloat(image::kMinusOne), LoadFloat(kOneAddress));
}

bool TrapezoidWarp(const Vec4* corners, float shadowDistance, float focusFraction, const Mat44& cameraView,
                   float cameraNear, Mat44& view, Vec4* endA) {
    const float one = LoadFloat(kOneAddress), zero = LoadFloat(kZeroAddress);
    const float half = LoadFloat(kHalfAddress), two = LoadFloat(image::kTwo);
    const float k = LoadFloat(kShadowTextureYScaleAddress);
    Mat44 l = view;
    Vec4 p[8];
    LightSpaceCorners(corners, l, p);
    Vec4 nc = CornerAverage(p, 0), fc = CornerAverage(p, 4);
    Vec4 mid{half * (nc.x + fc.x), half * (nc.y + fc.y), 0.0f, 0.0f};
    Mat44 t1 = Identity();
    t1.m[3][0] = -mid.x;
    t1.m[3][1] = -mid.y;
    l = MultiplyFused(l, t1);
    TransformAll(p, t1);
    Vec4 d{fc.x - mid.x, fc.y - mid.y, 0.0f, 0.0f};
    float len2 = d.x * d.x + d.y * d.y;
    if (!(len2 > 0.0f)) return false;
    float s = one / std::sqrt(len2);
    Mat44 rz = TurnAboutDepth(Vec4{d.x * s, d.y * s, 0.0f, 0.0f});
    l = MultiplyFused(l, rz);
    TransformAll(p, rz);
    Box box;
    for (const auto& q : p) box.Add(q);
    float h = box.hi.y - box.lo.y;

    Mat44 vi = Inverse(cameraView);
    float dist = cameraNear + (two * shadowDistance - cameraNear) * focusFraction;
    Vec4 focus{vi.m[3][0] - dist * vi.m[2][0], vi.m[3][1] - dist * vi.m[2][1], vi.m[3][2] - dist * vi.m[2][2], 0.0f};
    Vec4 fq = TransformPoint4(focus, l);
    float delta = fq.y - box.lo.y;
    float span = h - two * delta;
    if (span == 0.0f) return false;
    float eta = (h * delta) / span;
    float lift = std::fabs(box.lo.y);
    l.m[3][1] = l.m[3][1] + lift + eta;
    for (auto& q : p) q.y = (lift + q.y) + eta;

    float sl = LoadFloat(image::kTrapezoidLeftSlopeSeed), sr = LoadFloat(image::kTrapezoidRightSlopeSeed);
    for (const auto& q : p) {
        float slope = q.y / q.x;
        if (!(q.x < 0.0f)) {
            if (slope < sr) sr = slope;
        } else if (slope > sl) {
            sl = slope;
        }
    }
    float product = sl * sr;
    if (product == 0.0f) return false;
    Mat44 shear = Identity();
    shear.m[1][0] = (k * (sl + sr)) / product;
    l = MultiplyFused(l, shear);
    TransformAll(p, shear);
    float e = LoadFloat(image::kTrapezoidRightSlopeSeed);
    for (const auto& q : p) {
        float slope = q.y / q.x;
        if (slope < 0.0f) continue;
        e = slope < e ? slope : e;
    }
    if (eta == 0.0f || e == 0.0f) return false;
    Mat44 s1 = Identity();
    s1.m[0][0] = e / eta;
    s1.m[1][1] = one / eta;
    l = MultiplyFused(l, s1);
    auto divided = [&](Vec4 v) { return Vec4{v.x / v.w, v.y / v.w, v.z / v.w, one}; };
    Vec4 a = TransformVec4(Vec4{eta / e, eta, zero, one}, s1);
    Vec4 b = TransformVec4(Vec4{(h + eta) / e, h + eta, zero, one}, s1);
    if (a.w == 0.0f || b.w == 0.0f) return false;
    a = divided(a);
    b = divided(b);
    Mat44 persp = Zero();
    persp.m[0][0] = one;
    persp.m[1][1] = one;
    persp.m[1][3] = one;
    persp.m[2][2] = one;
    persp.m[3][1] = one;
    l = MultiplyFused(l, persp);
    a = TransformVec4(a, persp);
    if (a.w == 0.0f) return false;
    a = divided(a);
    b = TransformVec4(b, persp);
    if (b.w == 0.0f) return false;
    float t = k * (b.y / b.w + a.y);
    Mat44 t3 = Identity();
    t3.m[3][1] = t;
    l = MultiplyFused(l, t3);
    a = TransformVec4(a, t3);
    float ay = a.y / a.w;
    if (a.w == 0.0f || ay == 0.0f) return false;
    Mat44 s2 = Identity();
    s2.m[1][1] = one / ay;
    l = MultiplyFused(l, s2);
    if (!Finite(l)) return false;
    if (endA != nullptr) *endA = TransformVec4(a, s2);
    view = l;
    return true;
}

}  // namespace native

namespace {

GuestPtr<RenderDeviceWrapper> Wrapper() { return GraphicsRootRecord()->wrapper; }

native::PointView ViewOf(GuestPtr<ShadowPointList> list) {
    native::PointView v;
    v.count = ShadowPointCount(list);
    if (v.count != 0) v.guest = reinterpret_cast<const ShadowPoint*>(HostPtr(list->first.Address()));
    return v;
}

native::PointView BodyOf(GuestPtr<ShadowMapSetup> setup) {
    // The count is the byte distance shifted by 4, as the list is read.
    native::PointView v;
    int32_t bytes = static_cast<int32_t>(setup->savedPoints.last.Address() - setup->savedPoints.first.Address());
    v.count = bytes > 0 ? static_cast<uint32_t>(bytes >> 4) : 0;
    if (v.count != 0) v.guest = reinterpret_cast<const ShadowPoint*>(HostPtr(setup->savedPoints.first.Address()));
    return v;
}

Vec4 Field3(const be<float>* f) { return {f[0], f[1], f[2], 0.0f}; }

native::ProjectionInputs ProjectionInputsOf(GuestPtr<ShadowMapSetup> setup) {
    const ShadowMapSetup& s = *setup;
    native::ProjectionInputs in;
    in.eye = Field3(s.cameraEye);
    in.viewDirection = Field3(s.cameraDirection);
    in.light = Field3(s.lightDirection);
    in.nearDistance = s.nearDistance;
    in.averageDirection = s.useAverageDirection != 0;
    in.computedNear = s.keepSavedPoints != 0;
    in.cameraView = Load(*GetTransformMatrix(Wrapper(), 1));
    return in;
}

void LoadCorners(GuestPtr<ShadowMapSetup> setup, Vec4* corners) {
    for (int i = 0; i < 8; ++i) corners[i] = Load(setup->frustumCorners[i]);
}

void StoreList(GuestPtr<ShadowPointList> list, const Vec4* points, uint32_t count) {
    ShadowPointListClear(list);
    ShadowPointListReserve(list, count);
    GuestPtr<ShadowPoint> at = list->first;
    for (uint32_t i = 0; i < count; ++i) {
        at[i].x = points[i].x;
        at[i].y = points[i].y;
        at[i].z = points[i].z;
    }
    list->last = at.Address() + count * sizeof(ShadowPoint);
}

void StoreVec3(be<float>* f, const Vec4& v) {
    f[0] = v.x;
    f[1] = v.y;
    f[2] = v.z;
}

float CrtCos(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }
float CrtAtan2(float y, float x) {
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

}  // namespace

// ---- the light volume ------------------------------------------------------------------

void BuildLightVolumePoints(GuestPtr<ShadowMapSetup> setup) {
    GuestPtr<RenderDeviceWrapper> w = Wrapper();
    ShadowMapSetup& s = *setup;
    native::LightVolumeInputs in;
    in.view = Load(*GetTransformMatrix(w, 1));
    in.projection = Load(*GetTransformMatrix(w, 2));
    in.mode = s.shadowMode;
    in.shadowDistance = s.shadowDistance;
    for (int k = 0; k < 3; ++k) {
        in.boxMin[k] = s.boxMin[k];
        in.boxMax[k] = s.boxMax[k];
    }
    in.light = Field3(s.lightDirection);
    std::memcpy(in.faceTable, HostPtr(image::kShadowFaceTable), sizeof(in.faceTable));
    native::LightVolume volume;
    native::LightVolumeCorners(in, volume);
    for (int i = 0; i < 8; ++i) framework::native::Store(s.frustumCorners[i], volume.corners[i]);
    if (!volume.fitted) return;

    // The box planes and the direction away from the light, where the
    // clipping and the extension read them.
    GuestStackFrame frame(7 * sizeof(Float4));
    const GuestPtr<Float4> planes = frame.Take(6 * sizeof(Float4), 16);
    const GuestPtr<Float4> away = frame.Take(sizeof(Float4), 16);
    Vec4 p[6];
    native::BoxPlanes(in.boxMin, in.boxMax, p);
    for (int i = 0; i < 6; ++i) framework::native::Store(planes[i], p[i]);
    framework::native::Store(*away, Vec4{-in.light.x, -in.light.y, -in.light.z, 0.0f});

    native::LightVolumeFaces(in, volume);
    const uint32_t faces = (s.faces.last.Address() - s.faces.first.Address()) / sizeof(ShadowPointList);
    for (uint32_t k = 0; k < native::kShadowFaces; ++k) {
        if (k >= faces) {
            volume.faceCount[k] = 0;
            continue;
        }
        const GuestPtr<ShadowPointList> face = s.faces.first + k;
        StoreList(face, volume.faces[k], volume.faceCount[k]);
        ClipPolygonByPlanes(setup, face, planes.Address());
        const native::PointView clipped = ViewOf(face);
        volume.faceCount[k] = std::min(clipped.count, native::kShadowFacePoints);
        for (uint32_t j = 0; j < volume.faceCount[k]; ++j) volume.faces[k][j] = clipped[j];
    }
    const bool extend = native::MergeLightVolumeFaces(in, volume);
    GuestPtr<ShadowPointList> points(GuestAddressOf(&s.points));
    StoreList(points, volume.points, volume.count);
    if (s.keepSavedPoints != 0) {
        GuestPtr<ShadowPointList> saved(GuestAddressOf(&s.savedPoints));
        ShadowPointListClear(saved);
        ShadowPointListInsert(saved, saved->first, points->first, points->last);
    }
    if (extend) ExtendPointsTowardLight(setup, points, planes.Address(), Vec3Ptr(away.Address()));
}
GUEST_ROUTINE(BuildLightVolumePoints);

void ClipPolygonByPlanes(GuestPtr<ShadowMapSetup>, GuestPtr<ShadowPointList> polygon, GuestAddress planes) {
    uint32_t count = ShadowPointCount(polygon);
    if (count == 0 || count > native::kShadowFacePoints) return;
    Vec4 p[6];
    for (int i = 0; i < 6; ++i) p[i] = Load(*GuestPtr<Float4>(planes + 16 * i));
    Vec4 points[native::kShadowFacePoints];
    for (uint32_t i = 0; i < count; ++i) points[i] = ViewOf(polygon)[i];
    native::ClipPolygon(points, count, native::kShadowFacePoints, p);
    StoreList(polygon, points, count);
}
GUEST_ROUTINE(ClipPolygonByPlanes);

void ExtendPointsTowardLight(GuestPtr<ShadowMapSetup>, GuestPtr<ShadowPointList> points, GuestAddress planes,
                             Vec3Ptr direction) {
    Vec4 p[6];
    for (int i = 0; i < 6; ++i) p[i] = Load(*GuestPtr<Float4>(planes + 16 * i));
    Vec4 dir = native::Load3(direction.Address());
    uint32_t count = ShadowPointCount(points);
    for (uint32_t i = 0; i < count; ++i) {
        // The storage may move as points are appended: the first element is
        // found again for every point.
        Vec4 one[2] = {ViewOf(points)[i], {}};
        if (native::ExtendTowardLight(one, 1, 2, p, dir) == 2) {
            GuestStackFrame frame(16);
            GuestPtr<ShadowPoint> hit = frame.Alloc<ShadowPoint>();
            hit->x = one[1].x;
            hit->y = one[1].y;
            hit->z = one[1].z;
            ShadowPointListAppend(points, hit);
        }
    }
}
GUEST_ROUTINE(ExtendPointsTowardLight);

// ---- projections -----------------------------------------------------------------------

void BuildUniformShadowMatrices(GuestPtr<ShadowMapSetup> setup, GuestPtr<Matrix44> projection, GuestPtr<Matrix44> view,
                                GuestPtr<ShadowPointList> points) {
    Mat44 p, v;
    native::UniformMatrices(ProjectionInputsOf(setup), ViewOf(points), p, v);
    Store(*view, v);
    Store(*projection, p);
}
GUEST_ROUTINE(BuildUniformShadowMatrices);

void BuildPerspectiveShadowMatrices(GuestPtr<ShadowMapSetup> setup, GuestPtr<Matrix44> projection,
                                    GuestPtr<Matrix44> view, GuestPtr<ShadowPointList> points) {
    native::ProjectionInputs in = ProjectionInputsOf(setup);
    if (native::PerspectiveFallsBackToUniform(in)) {
        BuildUniformShadowMatrices(setup, projection, view, points);
        return;
    }
    if (in.computedNear) {
        ComputePerspectiveShadowDistance(setup);
        in.computedNear = false;
        in.nearDistance = setup->perspectiveNear;
    }
    Mat44 p, v;
    float near = setup->perspectiveNear;
    native::PerspectiveMatrices(in, ViewOf(points), BodyOf(setup), p, v, near);
    Store(*view, v);
    Store(*projection, p);
}
GUEST_ROUTINE(BuildPerspectiveShadowMatrices);

Vec3Ptr AverageDirectionToPoints(Vec3Ptr out, GuestPtr<ShadowMapSetup> setup, GuestPtr<ShadowPointList> points) {
    native::Store3(out.Address(), native::AverageDirection(Field3(setup->cameraEye), ViewOf(points)));
    return out;
}
GUEST_ROUTINE(AverageDirectionToPoints);

void FitShadowOrthoProjection(GuestPtr<ShadowMapSetup> setup, GuestPtr<Matrix44> projection, GuestPtr<Matrix44> view) {
    Vec4 corners[8];
    LoadCorners(setup, corners);
    Mat44 p, v = Load(*view);
    native::FitOrtho(corners, p, v);
    Store(*view, v);
    Store(*projection, p);
}
GUEST_ROUTINE(FitShadowOrthoProjection);

uint32_t BuildTrapezoidShadowWarp(GuestPtr<ShadowMapSetup> setup, GuestAddress, GuestPtr<Matrix44> view) {
    GuestPtr<RenderDeviceWrapper> w = Wrapper();
    Vec4 corners[8];
    LoadCorners(setup, corners);
    Mat44 v = Load(*view);
    Mat44 cameraView = Load(*GetTransformMatrix(w, 1));
    if (!native::TrapezoidWarp(corners, setup->shadowDistance, setup->focusFraction, cameraView, w->transform.nearZ, v,
                               nullptr))
        return 0;
    Store(*view, v);
    return 1;
}
GUEST_ROUTINE(BuildTrapezoidShadowWarp);

// ---- the perspective distance ----------------------------------------------------------

Vec3Ptr ComputePerspectiveShadowDistance(GuestPtr<ShadowMapSetup> setup) {
    const native::PointView body = BodyOf(setup);
    if (body.count != 0) {
        const native::ProjectionInputs in = ProjectionInputsOf(setup);
        Mat44 lightView;
        GuestStackFrame frame(sizeof(Matrix44) + 2 * sizeof(Float4));
        const GuestPtr<Matrix44> m1 = frame.Take(sizeof(Matrix44), 16);
        const GuestPtr<Float4> v = frame.Take(sizeof(Float4), 16), p = frame.Take(sizeof(Float4), 16);
        Store(*m1, native::PerspectiveLightSpace(in, lightView));
        ViewDirectionInLightPlane(Vec3Ptr(v.Address()), setup, m1);
        FindLargestViewZPoint(Vec3Ptr(p.Address()), setup);
        const Vec4 direction{v->x, v->y, v->z, 0.0f}, point{p->x, p->y, p->z, 0.0f};
        setup->perspectiveNear =
            native::PerspectiveDistanceFrom(in, body, setup->perspectiveNear, lightView, direction, point);
    }
    return Vec3Ptr(GuestAddressOf(&setup->perspectiveNear));
}
GUEST_ROUTINE(ComputePerspectiveShadowDistance);

Vec3Ptr FindLargestViewZPoint(Vec3Ptr out, GuestPtr<ShadowMapSetup> setup) {
    native::PointView body = BodyOf(setup);
    if (body.count == 0) return out;
    native::Store3(out.Address(), native::LargestViewZ(body, Load(*GetTransformMatrix(Wrapper(), 1))));
    return out;
}
GUEST_ROUTINE(FindLargestViewZPoint);

Vec3Ptr ViewDirectionInLightPlane(Vec3Ptr out, GuestPtr<ShadowMapSetup> setup, GuestPtr<Matrix44> m) {
    native::PointView body = BodyOf(setup);
    Vec4 d = body.count == 0 ? Vec4{} : native::DirectionInLightPlane(ProjectionInputsOf(setup), body, Load(*m));
    StoreFloat(out.Address(), d.x);
    StoreFloat(out.Address() + 4, LoadFloat(kZeroAddress));
    StoreFloat(out.Address() + 8, d.z);
    return out;
}
GUEST_ROUTINE(ViewDirectionInLightPlane);

// ---- the matrices ----------------------------------------------------------------------

namespace {

// Turns a light leaning more than theta away from straight down to exactly
// theta, keeping its compass direction.
void LimitElevation(GuestPtr<ShadowMapSetup> setup) {
    ShadowMapSetup& s = *setup;
    float theta = s.elevationLimit * LoadFloat(image::kElevationLimitUnit);
    Vec4 l = Field3(s.lightDirection);
    if (!(-l.y < CrtCos(theta))) return;
    GuestStackFrame frame(64);
    GuestPtr<Float4> axis = frame.Alloc<Float4>();
    GuestPtr<Float4> down = frame.Alloc<Float4>();
    GuestPtr<Float4> q = frame.Alloc<Float4>();
    float zero = LoadFloat(kZeroAddress);
    *axis = Float4{-l.z, zero, l.x, zero};
    *down = Float4{zero, LoadFloat(image::kMinusOne), zero, zero};
    Vec3Ptr a(axis.Address());
    CopyNormalizeVec3(a, a);
    RenderQuatFromAxisAngle(q, a, theta);
    RenderQuatRotateVec3(Vec3Ptr(GuestAddressOf(s.lightDirection)), Vec3Ptr(down.Address()), q);
}

// Modes 2 and 3: a light view turned toward the light from the world
// origin, fitted or warped, its depth taken from the unwarped turn.
void FixedLightMatrices(GuestPtr<ShadowMapSetup> setup, GuestPtr<RenderDeviceWrapper> w) {
    ShadowMapSetup& s = *setup;
    const float zero = LoadFloat(kZeroAddress), one = LoadFloat(kOneAddress);
    Vec4 l = Field3(s.lightDirection);
    l = {-l.x, -l.y, -l.z, 0.0f};
    StoreVec3(s.lightDirection, l);
    float yaw = CrtAtan2(l.x, l.z);
    float pitch = CrtAtan2(l.y, std::sqrt(l.x * l.x + l.z * l.z));
    Mat44 tz = native::Identity();
    tz.m[3][2] = s.shadowDistance;
    Mat44 m = native::MultiplyFused(native::MultiplyFused(tz, native::RotationX(-pitch)), native::RotationY(yaw));

    Vec4 p = native::TransformVec4(Vec4{zero, zero, LoadFloat(image::kMinusOne), one}, m);
    p = native::TransformVec4(p, Load(*GetTransformMatrix(w, 1)));
    p.w = one;
    bool visible = native::PointWithinViewXY(p, Load(*GetTransformMatrix(w, 2)));

    Vec4 n = native::NormalizeGuardedAbove(native::TransformVec4(Vec4{zero, zero, one, one}, m),
                                           LoadFloat(image::kNormalizeGuardThreshold));
    float limit = CrtCos(LoadFloat(kVerticalLightAngleAddress) * LoadFloat(kVerticalLightAngleUnitAddress));
    Vec4 x, y;
    if (std::fabs(n.y) < limit) {
        x = {n.z, zero, -n.x, 0.0f};
        y = Cross3(n, x);
    } else {
        y = {zero, n.z, -n.y, 0.0f};
        x = Cross3(y, n);
    }
    float threshold = LoadFloat(image::kNormalizeGuardThreshold);
    x = native::NormalizeGuardedAbove(x, threshold);
    y = native::NormalizeGuardedAbove(y, threshold);
    Mat44 basis{{{x.x, x.y, x.z, zero}, {y.x, y.y, y.z, zero}, {n.x, n.y, n.z, zero}, {zero, zero, zero, one}}};
    Mat44 r = native::Inverse(basis);
    Store(s.lightView, r);

    Mat44 vp;
    GuestPtr<Matrix44> view(GuestAddressOf(&s.lightView));
    GuestPtr<Matrix44> projection(GuestAddressOf(&s.lightProjection));
    if (s.shadowMode == 2 && !visible && BuildTrapezoidShadowWarp(setup, projection.Address(), view) != 0) {
        vp = Load(s.lightView);
    } else {
        FitShadowOrthoProjection(setup, projection, view);
        vp = native::MultiplyFused(Load(s.lightView), Load(s.lightProjection));
    }
    Mat44 z = native::MultiplyFused(r, native::OrthoOffCenter(-one, one, -one, one, s.depthNear, s.depthFar));
    for (int i = 0; i < 4; ++i) vp.m[i][2] = z.m[i][2];
    Store(s.lightViewProjection, vp);
}

// Mode 4's snap: the projected world origin a whole number of texels from
// the map's centre. A map without a size is not snapped to.
void SnapToTexels(ShadowMapSetup& s, Mat44& vp) {
    if (s.shadowMap == 0u) return;
    float hh = LoadFloat(kHalfAddress) * static_cast<float>(GetTextureHeight(s.shadowMap));
    float hw = LoadFloat(kHalfAddress) * static_cast<float>(GetTextureWidth(s.shadowMap));
    if (hh == 0.0f || hw == 0.0f) return;
    float zero = LoadFloat(kZeroAddress);
    Vec4 o = native::TransformVec4(Vec4{zero, zero, zero, LoadFloat(kOneAddress)}, vp);
    float px = hw * o.x, py = hh * o.y;
    float half = LoadFloat(kHalfAddress);
    float fx = static_cast<float>(std::floor(static_cast<double>(px + half)));
    float fy = static_cast<float>(std::floor(static_cast<double>(py + half)));
    vp.m[3][0] = vp.m[3][0] + (fx - px) / hw;
    vp.m[3][1] = vp.m[3][1] + (fy - py) / hh;
}

}  // namespace

void ComputeShadowMatrices(GuestPtr<ShadowMapSetup> setup) {
    GuestPtr<RenderDeviceWrapper> w = Wrapper();
    ShadowMapSetup& s = *setup;
    const TransformState& t = w->transform;
    Vec4 eye = Field3(t.eye);
    StoreVec3(s.cameraEye, eye);
    StoreVec3(s.cameraDirection, Vec4{t.target[0] - eye.x, t.target[1] - eye.y, t.target[2] - eye.z, 0.0f});
    Vec3Ptr direction(GuestAddressOf(s.cameraDirection));
    Vec3NormalizeGuardedB(direction, direction);

    int32_t k = s.lightIndex;
    if (k >= 0) {
        GuestAddress from = s.lightKind == 0u ? GetSlotRecordBody(w, static_cast<uint32_t>(k))
                                              : GetLocalLightDirection(w, static_cast<uint32_t>(k));
        std::memmove(HostPtr(GuestAddressOf(s.lightDirection)), HostPtr(from), 12);
    }
    Vec4 chosen = Field3(s.lightDirection);
    LimitElevation(setup);
    BuildLightVolumePoints(setup);

    GuestPtr<Matrix44> view(GuestAddressOf(&s.lightView));
    GuestPtr<Matrix44> projection(GuestAddressOf(&s.lightProjection));
    GuestPtr<ShadowPointList> points(GuestAddressOf(&s.points));
    uint32_t mode = s.shadowMode;
    if (mode == 0 || mode == 1) {
        if (mode == 0) BuildUniformShadowMatrices(setup, projection, view, points);
        else BuildPerspectiveShadowMatrices(setup, projection, view, points);
        Store(s.lightViewProjection, native::MultiplyFused(Load(s.lightView), Load(s.lightProjection)));
    } else if (mode == 2 || mode == 3) {
        FixedLightMatrices(setup, w);
    } else if (mode == 4) {
        BuildSceneBoxShadowMatrices(setup, projection, view);
        Mat44 vp = native::MultiplyFused(Load(s.lightView), Load(s.lightProjection));
        if (s.snapToTexels != 0) SnapToTexels(s, vp);
        Store(s.lightViewProjection, vp);
    }
    Store(s.shadowTextureMatrix, native::ShadowTextureMatrix(Load(s.lightViewProjection)));
    StoreVec3(s.lightDirection, chosen);
}
GUEST_ROUTINE(ComputeShadowMatrices);

}  // namespace game::render
