// The geometry under the collision shapes: nearest points of boxes, segments
// and triangles, box, plane and triangle overlap tests, segment crossings.
#include "game/render/collision/collision_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/records/image_constants.h"
#include "game/render/collision/collision_native.h"
#include "game/render/device/device_constants.h"
#include "game/render/model/scene_node.h"
#include "game/render/render_math_native.h"

namespace game::render {

CollisionImageData g_collisionImageData;

namespace collision {

namespace native = framework::native;

Vec4 LoadVec(GuestAddress a) { return native::Load(*GuestPtr<Float4>(a)); }
void StoreVec(GuestAddress a, const Vec4& v) { native::Store(*GuestPtr<Float4>(a), v); }
void StoreVec3(GuestAddress a, const Vec4& v) { native::Store3(*GuestPtr<Float4>(a), v); }
Mat44 LoadMat(GuestAddress a) { return native::Load(*GuestPtr<Matrix44>(a)); }

Mat44 Identity() {
    Mat44 m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

Vec4 TransformPoint(const Vec4& v, const Mat44& m) { return render::native::TransformVec4({v.x, v.y, v.z, 1.0f}, m); }
Vec4 TransformDirection(const Vec4& v, const Mat44& m) {
    Vec4 r = render::native::TransformVec4({v.x, v.y, v.z, 0.0f}, m);
    r.w = v.w;
    return r;
}

Vec4 NormalizeGuarded(const Vec4& v) {
    return render::native::NormalizeGuardedAbove(v, LoadFloat(image::kNormalizeGuardThreshold));
}

bool Passes(GuestPtr<CollisionShape> shape) {
    GuestPtr<SceneNode> node = shape->node;
    return !node || (node->flags & (kNodeActive | kNodeShown)) == (kNodeActive | kNodeShown);
}

Mat44 PlacingMatrix(GuestPtr<CollisionShape> shape, GuestPtr<Matrix44> given) {
    if (given) return LoadMat(given.Address());
    GuestPtr<SceneNode> node = shape->node;
    if (node) return native::Load(node->worldMatrix);
    Mat44 m;
    std::memcpy(m.m, g_collisionImageData.defaultNodeMatrix, sizeof m.m);
    return m;
}

void SetPartners(GuestPtr<CollisionShape> a, GuestPtr<CollisionShape> b) {
    a->contactPartner = b;
    b->contactPartner = a;
}

Vec4 ClosestOnTriangle(const Vec4& p, const Vec4& v0, const Vec4& v1, const Vec4& v2) {
    const float e1t = g_collisionImageData.e1, e2t = g_collisionImageData.e2;
    const Vec4 e1 = Sub3(v1, v0), e2 = Sub3(v2, v0), w0 = Sub3(p, v0);
    const float d1 = Dot3(e1, w0), d2 = Dot3(e2, w0);
    if (d1 <= e1t && d2 <= e1t) return v0;
    const Vec4 w1 = Sub3(p, v1);
    const float d3 = Dot3(e1, w1), d4 = Dot3(e2, w1);
    if (d3 >= e2t && d4 <= d3) return v1;
    const float vz = d1 * d4 - d3 * d2;
    if (vz <= e1t && d1 >= e2t && d3 <= e1t) return AddScaled3(v0, d1 / (d1 - d3), e1);
    const Vec4 w2 = Sub3(p, v2);
    const float d5 = Dot3(e1, w2), d6 = Dot3(e2, w2);
    if (d6 >= e2t && d5 <= d6) return v2;
    const float vy = d5 * d2 - d1 * d6;
    if (vy <= e1t && d2 >= e2t && d6 <= e1t) return AddScaled3(v0, d2 / (d2 - d6), e2);
    const float vx = d3 * d6 - d5 * d4;
    if (vx <= e1t && d4 - d3 >= e2t && d5 - d6 >= e2t)
        return AddScaled3(v1, (d4 - d3) / ((d4 - d3) + (d5 - d6)), Sub3(v2, v1));
    const float k = 1.0f / (vx + vy + vz);
    return AddScaled3(AddScaled3(v0, vy * k, e1), vz * k, e2);
}

Vec4 ClosestOnSegment(const Vec4& p, const Vec4& a, const Vec4& b) {
    const Vec4 d = Sub3(b, a);
    const float t = Dot3(Sub3(p, a), d);
    if (!(t > 0.0f)) return a;
    const float len2 = Dot3(d, d);
    if (!(len2 > t)) return b;
    return AddScaled3(a, t / len2, d);
}

namespace {
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
}  // namespace

float ClosestBetweenSegments(const Vec4& p1, const Vec4& p2, const Vec4& q1, const Vec4& q2, Vec4& c1, Vec4& c2) {
    const float eps = g_collisionImageData.e1;
    const Vec4 d1 = Sub3(q1, p1), d2 = Sub3(q2, p2), r = Sub3(p1, p2);
    const float a = Dot3(d1, d1), e = Dot3(d2, d2), f = Dot3(d2, r);
    float s = 0.0f, t = 0.0f;
    if (a <= eps && e <= eps) {
    } else if (a <= eps) {
        t = Clamp01(f / e);
    } else {
        const float g = Dot3(d1, r);
        if (e <= eps) {
            s = Clamp01(-g / a);
        } else {
            const float b = Dot3(d1, d2);
            const float den = a * e - b * b;
            s = den != 0.0f ? Clamp01((b * f - g * e) / den) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = Clamp01(-g / a);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = Clamp01((b - g) / a);
            }
        }
    }
    c1 = AddScaled3(p1, s, d1);
    c2 = AddScaled3(p2, t, d2);
    return LengthSq3(Sub3(c1, c2));
}

bool PlaneBox(const Vec4& half, const Vec4& centre, const Vec4& n, float d) {
    const float r = std::fabs(n.x) * half.x + std::fabs(n.y) * half.y + std::fabs(n.z) * half.z;
    const float dist = std::fabs(Dot3(n, centre) - d);
    return !(r < dist);
}

namespace {

bool EdgeAgainstEdges(const Vec4& v0, const Vec4& v1, const Vec4 u[3], int i0, int i1) {
    const float ax = v1[i0] - v0[i0], ay = v1[i1] - v0[i1];
    for (int k = 0; k < 3; ++k) {
        const Vec4& a = u[k];
        const Vec4& b = u[(k + 1) % 3];
        const float bx = a[i0] - b[i0], by = a[i1] - b[i1];
        const float cx = v0[i0] - a[i0], cy = v0[i1] - a[i1];
        const float f = ay * bx - ax * by, d = by * cx - bx * cy;
        if ((f > 0.0f && d >= 0.0f && d <= f) || (f < 0.0f && d <= 0.0f && d >= f)) {
            const float e = ax * cy - ay * cx;
            if ((f > 0.0f && e >= 0.0f && e <= f) || (f <= 0.0f && e <= 0.0f && e >= f)) return true;
        }
    }
    return false;
}

bool PointInTriangle(const Vec4& p, const Vec4 u[3], int i0, int i1) {
    float d[3];
    for (int k = 0; k < 3; ++k) {
        const Vec4& a = u[k];
        const Vec4& b = u[(k + 1) % 3];
        const float la = b[i1] - a[i1], lb = -(b[i0] - a[i0]);
        const float lk = -la * a[i0] - lb * a[i1];
        d[k] = la * p[i0] + lb * p[i1] + lk;
    }
    return d[0] * d[1] > 0.0f && d[0] * d[2] > 0.0f;
}

}  // namespace

bool Coplanar(const Vec4& n, const Vec4 v[3], const Vec4 u[3]) {
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    int i0, i1;
    if (ax > ay) {
        if (ax > az) i0 = 1, i1 = 2;
        else i0 = 0, i1 = 1;
    } else {
        if (az > ay) i0 = 0, i1 = 1;
        else i0 = 0, i1 = 2;
    }
    for (int k = 0; k < 3; ++k)
        if (EdgeAgainstEdges(v[k], v[(k + 1) % 3], u, i0, i1)) return true;
    return PointInTriangle(v[0], u, i0, i1) || PointInTriangle(u[0], v, i0, i1);
}

namespace {

// The interval of a triangle on the line of intersection, as the division-
// free form keeps it: the lone corner's projection and two numerators over
// the shared denominators.
struct Interval {
    float a, b, c, x0, x1;
};

// Picks the corner alone on its side; false when the triangle lies in the
// other's plane.
bool Project(const float p[3], const float d[3], Interval& out) {
    auto set = [&](int lone, int o1, int o2) {
        out.a = p[lone];
        out.b = (p[o1] - p[lone]) * d[lone];
        out.c = (p[o2] - p[lone]) * d[lone];
        out.x0 = d[lone] - d[o1];
        out.x1 = d[lone] - d[o2];
    };
    if (d[0] * d[1] > 0.0f) set(2, 0, 1);
    else if (d[0] * d[2] > 0.0f) set(1, 0, 2);
    else if (d[1] * d[2] > 0.0f || d[0] != 0.0f) set(0, 1, 2);
    else if (d[1] != 0.0f) set(1, 0, 2);
    else if (d[2] != 0.0f) set(2, 0, 1);
    else return false;
    return true;
}

float Snap(float v) { return std::fabs(v) < g_collisionImageData.e1 ? 0.0f : v; }

}  // namespace

bool TrianglesMeet(const Vec4 v[3], const Vec4 u[3]) {
    const Vec4 n1 = Cross3(Sub3(v[1], v[0]), Sub3(v[2], v[0]));
    const float d1 = -Dot3(n1, v[0]);
    float du[3];
    for (int i = 0; i < 3; ++i) du[i] = Snap(Dot3(n1, u[i]) + d1);
    if (du[0] * du[1] > 0.0f && du[0] * du[2] > 0.0f) return false;
    const Vec4 n2 = Cross3(Sub3(u[1], u[0]), Sub3(u[2], u[0]));
    const float d2 = -Dot3(n2, u[0]);
    float dv[3];
    for (int i = 0; i < 3; ++i) dv[i] = Snap(Dot3(n2, v[i]) + d2);
    if (dv[0] * dv[1] > 0.0f && dv[0] * dv[2] > 0.0f) return false;
    const Vec4 dir = Cross3(n1, n2);
    int axis = 0;
    float best = std::fabs(dir.x);
    if (std::fabs(dir.y) > best) axis = 1, best = std::fabs(dir.y);
    if (std::fabs(dir.z) > best) axis = 2;
    const float vp[3] = {v[0][axis], v[1][axis], v[2][axis]};
    const float up[3] = {u[0][axis], u[1][axis], u[2][axis]};
    Interval i1, i2;
    if (!Project(vp, dv, i1)) return Coplanar(n1, v, u);
    if (!Project(up, du, i2)) return Coplanar(n1, v, u);
    const float xx = i1.x0 * i1.x1, yy = i2.x0 * i2.x1, xxyy = xx * yy;
    float tmp = i1.a * xxyy;
    float s1[2] = {tmp + i1.b * i1.x1 * yy, tmp + i1.c * i1.x0 * yy};
    tmp = i2.a * xxyy;
    float s2[2] = {tmp + i2.b * xx * i2.x1, tmp + i2.c * xx * i2.x0};
    if (s1[0] > s1[1]) std::swap(s1[0], s1[1]);
    if (s2[0] > s2[1]) std::swap(s2[0], s2[1]);
    return !(s1[1] < s2[0] || s2[1] < s1[0]);
}

bool TriangleBox(const Vec4& a, const Vec4& b, const Vec4& c, const Vec4& half, const Vec4& centre) {
    const Vec4 v[3] = {Sub3(a, centre), Sub3(b, centre), Sub3(c, centre)};
    const Vec4 e[3] = {Sub3(v[1], v[0]), Sub3(v[2], v[1]), Sub3(v[0], v[2])};
    for (const Vec4& edge : e) {
        const Vec4 axes[3] = {
            {0.0f, -edge.z, edge.y, 0.0f}, {edge.z, 0.0f, -edge.x, 0.0f}, {-edge.y, edge.x, 0.0f, 0.0f}};
        for (const Vec4& ax : axes) {
            const float p0 = Dot3(ax, v[0]), p1 = Dot3(ax, v[1]), p2 = Dot3(ax, v[2]);
            const float lo = std::min({p0, p1, p2}), hi = std::max({p0, p1, p2});
            const float rad = half.x * std::fabs(ax.x) + half.y * std::fabs(ax.y) + half.z * std::fabs(ax.z);
            if (lo > rad || hi < -rad) return false;
        }
    }
    for (int k = 0; k < 3; ++k) {
        const float lo = std::min({v[0][k], v[1][k], v[2][k]}), hi = std::max({v[0][k], v[1][k], v[2][k]});
        if (lo > half[k] || hi < -half[k]) return false;
    }
    const Vec4 n = Cross3(e[0], e[1]);
    return PlaneBox(half, {0.0f, 0.0f, 0.0f, 0.0f}, n, Dot3(n, v[0]));
}

bool SegmentPlane(const Vec4& p0, const Vec4& p1, const Vec4& n, float d, Vec4& hit) {
    const Vec4 dir = Sub3(p1, p0);
    const float den = Dot3(n, dir);
    const float eps = g_collisionImageData.planeEpsilon;
    const float divisor = std::fabs(den) < eps ? eps : den;
    const float t = (d - Dot3(n, p0)) / divisor;
    if (t < 0.0f || t > 1.0f || t != t) return false;
    const Vec4 h = AddScaled3(p0, t, dir);
    hit.x = h.x, hit.y = h.y, hit.z = h.z;
    return true;
}

bool SegmentTriangle(const Vec4& p0, const Vec4& p1, const Vec4& v0, const Vec4& v1, const Vec4& v2, Vec4& hit) {
    const Vec4 e1 = Sub3(v1, v0), e2 = Sub3(v2, v0), n = Cross3(e1, e2), d = Sub3(p0, p1);
    const float det = Dot3(n, d);
    if (!(det > 0.0f)) return false;
    const Vec4 s = Sub3(p0, v0);
    const float t = Dot3(n, s);
    if (t < 0.0f || t > det) return false;
    const Vec4 e = Cross3(d, s);
    const float v = Dot3(e2, e);
    if (v < 0.0f || v > det) return false;
    const float w = -Dot3(e1, e);
    if (w < 0.0f || v + w > det) return false;
    const float inv = 1.0f / det;
    const Vec4 h = AddScaled3(AddScaled3(v0, v * inv, e1), w * inv, e2);
    hit.x = h.x, hit.y = h.y, hit.z = h.z;
    return true;
}

bool OrientedBoxes(const Vec4& ca, const float sa[3], const Vec4 A[3], const Vec4& cb, const float sb[3],
                   const Vec4 B[3]) {
    const float eps = g_collisionImageData.separationEpsilon;
    float a[3], b[3], R[3][3], AbsR[3][3], T[3];
    for (int i = 0; i < 3; ++i) a[i] = 0.5f * sa[i], b[i] = 0.5f * sb[i];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) R[i][j] = Dot3(A[i], B[j]), AbsR[i][j] = std::fabs(R[i][j]) + eps;
    const Vec4 t = Sub3(cb, ca);
    for (int i = 0; i < 3; ++i) T[i] = Dot3(t, A[i]);
    for (int i = 0; i < 3; ++i)
        if (std::fabs(T[i]) > a[i] + (b[0] * AbsR[i][0] + b[1] * AbsR[i][1] + b[2] * AbsR[i][2])) return false;
    for (int j = 0; j < 3; ++j)
        if (std::fabs(T[0] * R[0][j] + T[1] * R[1][j] + T[2] * R[2][j]) >
            (a[0] * AbsR[0][j] + a[1] * AbsR[1][j] + a[2] * AbsR[2][j]) + b[j])
            return false;
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            if (std::fabs(T[i2] * R[i1][j] - T[i1] * R[i2][j]) >
                (a[i1] * AbsR[i2][j] + a[i2] * AbsR[i1][j]) + (b[j1] * AbsR[i][j2] + b[j2] * AbsR[i][j1]))
                return false;
        }
    }
    return true;
}

Vec4 ClosestInOrientedBox(const Vec4& p, const Vec4& centre, const float size[3], const Vec4 axes[3]) {
    Vec4 r = centre;
    const Vec4 v = Sub3(p, centre);
    for (int i = 0; i < 3; ++i) {
        const float h = 0.5f * size[i];
        float k = Dot3(axes[i], v);
        if (k > h) k = h;
        if (k < -h) k = -h;
        r = AddScaled3(r, k, axes[i]);
    }
    return r;
}

Mat44 TransposedRotation(const Mat44& w) {
    Mat44 r = w;
    r.m[3][0] = r.m[3][1] = r.m[3][2] = 0.0f;
    r.m[3][3] = 1.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) std::swap(r.m[i][j], r.m[j][i]);
    return r;
}

Vec4 ToFrame(const Vec4& p, const Mat44& w) {
    return render::native::TransformVec4(Sub3(p, Row(w, 3)), TransposedRotation(w));
}

bool BoxRay(const Vec4& half, const Mat44& w, const Vec4& origin, const Vec4& direction, Vec4& hit) {
    const Mat44 rt = TransposedRotation(w);
    const Vec4 o = render::native::TransformVec4(Sub3(origin, Row(w, 3)), rt);
    const Vec4 v = render::native::TransformVec4(direction, rt);
    const float e1 = g_collisionImageData.e1;
    float tmin = 0.0f, tmax = g_collisionImageData.far;
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(v[k]) < e1) {
            if (o[k] < -half[k] || o[k] > half[k]) return false;
            continue;
        }
        const float inv = 1.0f / v[k];
        float t1 = (half[k] - o[k]) * inv, t2 = (-half[k] - o[k]) * inv;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tmin) tmin = t1;
        if (t2 < tmax) tmax = t2;
        if (tmin > tmax) return false;
    }
    const Vec4 local = AddScaled3(o, tmin, v);
    hit = render::native::TransformVec4({local.x, local.y, local.z, 1.0f}, w);
    return true;
}

// ---- faces of a collision mesh, read in place ------------------------------------------------

MeshView::MeshView(GuestPtr<CollisionMeshData> mesh) {
    if (!mesh) return;
    faceCount_ = mesh->faceCount;
    vertexCount_ = mesh->vertexCount;
    wide_ = mesh->wideFaces != 0;
    if (faceCount_ != 0 && mesh->faces != 0) faces_ = HostPtr(mesh->faces);
    else faceCount_ = 0;
    if (mesh->vertices != 0) vertices_ = HostPtr(mesh->vertices);
    else vertexCount_ = 0;
}

}  // namespace collision

using namespace collision;

namespace {
Vec4 At(GuestPtr<Float4> p) { return LoadVec(p.Address()); }
void Corners(GuestPtr<Float4> first, Vec4 out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = At(first + k);
}
}  // namespace

// ---- the primitives' guest forms, by address ---------------------------------------------------

GuestPtr<Float4> ClampPointToBox(GuestPtr<Float4> out, GuestPtr<Float4> point, GuestPtr<Float4> size,
                                 GuestPtr<Float4> centre) {
    const Vec4 p = At(point), s = At(size), c = At(centre);
    Vec4 r = p;
    for (int k = 0; k < 3; ++k) r[k] = std::min(std::max(p[k], c[k] - 0.5f * s[k]), c[k] + 0.5f * s[k]);
    StoreVec(out.Address(), r);
    return out;
}
GUEST_ROUTINE_AT(0x822BAB58, ClampPointToBox);

uint32_t IntersectSegmentPlane(GuestPtr<Float4> p0, GuestPtr<Float4> p1, GuestPtr<Float4> normal, float d,
                               GuestPtr<Float4> hit) {
    Vec4 h = At(hit);
    if (!SegmentPlane(At(p0), At(p1), At(normal), d, h)) return 0;
    StoreVec3(hit.Address(), h);
    return 1;
}
GUEST_ROUTINE_AT(0x822BB888, IntersectSegmentPlane);

uint32_t IntersectSegmentTriangle(GuestPtr<Float4> p0, GuestPtr<Float4> p1, GuestPtr<Float4> v0, GuestPtr<Float4> v1,
                                  GuestPtr<Float4> v2, GuestPtr<Float4> hit) {
    Vec4 h = At(hit);
    if (!SegmentTriangle(At(p0), At(p1), At(v0), At(v1), At(v2), h)) return 0;
    StoreVec3(hit.Address(), h);
    return 1;
}
GUEST_ROUTINE_AT(0x822BB950, IntersectSegmentTriangle);

GuestPtr<Float4> ClosestPointOnSegment(GuestPtr<Float4> out, GuestPtr<Float4> point, GuestPtr<Float4> a,
                                       GuestPtr<Float4> b) {
    const Vec4 q = ClosestOnSegment(At(point), At(a), At(b));
    // w is whole from an end; inside the segment only x, y, z are computed.
    StoreVec3(out.Address(), q);
    out->w = q.w;
    return out;
}
GUEST_ROUTINE_AT(0x822BBEF0, ClosestPointOnSegment);

float ClosestPointsOnSegments(GuestPtr<Float4> p1, GuestPtr<Float4> p2, GuestPtr<Float4> q1, GuestPtr<Float4> q2,
                              GuestPtr<Float4> c1, GuestPtr<Float4> c2) {
    Vec4 a = At(c1), b = At(c2);
    Vec4 ra, rb;
    const float d2 = ClosestBetweenSegments(At(p1), At(p2), At(q1), At(q2), ra, rb);
    a.x = ra.x, a.y = ra.y, a.z = ra.z;
    b.x = rb.x, b.y = rb.y, b.z = rb.z;
    StoreVec3(c1.Address(), a);
    StoreVec3(c2.Address(), b);
    return d2;
}
GUEST_ROUTINE_AT(0x822BBFD0, ClosestPointsOnSegments);

GuestPtr<Float4> ClosestPointInOrientedBox(GuestPtr<Float4> out, GuestPtr<Float4> point, GuestPtr<Float4> centre,
                                           GuestPtr<be<float>> size, GuestPtr<Float4> axes) {
    const float s[3] = {size[0], size[1], size[2]};
    Vec4 u[3];
    Corners(axes, u);
    StoreVec(out.Address(), ClosestInOrientedBox(At(point), At(centre), s, u));
    return out;
}
GUEST_ROUTINE_AT(0x822BC270, ClosestPointInOrientedBox);

uint32_t OrientedBoxesOverlap(GuestPtr<Float4> centreA, GuestPtr<be<float>> sizeA, GuestPtr<Float4> axesA,
                              GuestPtr<Float4> centreB, GuestPtr<be<float>> sizeB, GuestPtr<Float4> axesB) {
    const float sa[3] = {sizeA[0], sizeA[1], sizeA[2]}, sb[3] = {sizeB[0], sizeB[1], sizeB[2]};
    Vec4 a[3], b[3];
    Corners(axesA, a);
    Corners(axesB, b);
    return OrientedBoxes(At(centreA), sa, a, At(centreB), sb, b) ? 1 : 0;
}
GUEST_ROUTINE_AT(0x822BC340, OrientedBoxesOverlap);

GuestPtr<Float4> ClosestPointOnTriangle(GuestPtr<Float4> out, GuestPtr<Float4> point, GuestPtr<Float4> v0,
                                        GuestPtr<Float4> v1, GuestPtr<Float4> v2) {
    StoreVec3(out.Address(), ClosestOnTriangle(At(point), At(v0), At(v1), At(v2)));
    return out;
}
GUEST_ROUTINE(ClosestPointOnTriangle);

uint32_t PlaneBoxOverlap(GuestPtr<Float4> size, GuestPtr<Float4> centre, GuestPtr<Float4> normal, float d) {
    return PlaneBox(Scale3(At(size), 0.5f), At(centre), At(normal), d) ? 1 : 0;
}
GUEST_ROUTINE(PlaneBoxOverlap);

uint32_t CoplanarTrianglesIntersect(GuestPtr<Float4> normal, GuestPtr<Float4> v, GuestPtr<Float4> u) {
    Vec4 a[3], b[3];
    Corners(v, a);
    Corners(u, b);
    return Coplanar(At(normal), a, b) ? 1 : 0;
}
GUEST_ROUTINE(CoplanarTrianglesIntersect);

uint32_t TrianglesIntersect(GuestPtr<Float4> t1, GuestPtr<Float4> t2) {
    Vec4 a[3], b[3];
    Corners(t1, a);
    Corners(t2, b);
    return TrianglesMeet(a, b) ? 1 : 0;
}
GUEST_ROUTINE(TrianglesIntersect);

uint32_t TriangleBoxOverlap(GuestPtr<Float4> pa, GuestPtr<Float4> pb, GuestPtr<Float4> pc, GuestPtr<Float4> size,
                            GuestPtr<Float4> centre) {
    return TriangleBox(At(pa), At(pb), At(pc), Scale3(At(size), 0.5f), At(centre)) ? 1 : 0;
}
GUEST_ROUTINE(TriangleBoxOverlap);

}  // namespace game::render
