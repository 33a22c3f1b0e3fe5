// The arithmetic of the math routines on host floats. The guest routines
// load their records into these values (converting from big-endian), compute
// here and store the results back; keeping the arithmetic in one place means
// the guest and host forms round identically, step for step.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "game/framework/math/math_routines.h"

namespace game::framework::native {

// ---- fused operations -----------------------------------------------------------
//
// Each rounds once, as the console's fused multiply-add instructions do.
//
// The build targets processors without the fused instructions, where the
// compiler makes each fused operation a call into the maths library. On x86-64
// the operations below are instead written inline: the instruction itself when
// the processor has it (looked up once at start-up, `HostHasFusedMultiplyAdd`),
// else the library's operation. Both round once, so both give the same bits;
// the instruction's operand order is the library's, so that even which NaN
// comes out of a NaN input matches.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__FMA__)
#define MATH_FUSED_INLINE 1
#endif

// Where the fused operations are not inline (other compilers and processors),
// routines on hot paths are built twice, with and without the processor's
// fused multiply-add instructions, and the loader picks the one the machine
// runs; both round identically (the library's fused operation is exact too).
// Builds whose sanitizer cannot run the loader's variant resolvers define
// ZUK_NO_MULTIVERSIONING and get the plain variant only. With the inline
// operations a second variant gains nothing and costs a call through the
// loader's resolver, so there is one.
#if !defined(MATH_FUSED_INLINE) && defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(ZUK_NO_MULTIVERSIONING)
#define MATH_HOT_ROUTINE __attribute__((target_clones("fma", "default")))
#else
#define MATH_HOT_ROUTINE
#endif

// True once start-up has found the fused instructions on this processor. A
// property of the machine, never simulation state: until it is set the
// library's operation is taken, which computes the same.
#if defined(MATH_FUSED_INLINE)
extern bool g_hostHasFusedMultiplyAdd;
inline bool HostHasFusedMultiplyAdd() { return g_hostHasFusedMultiplyAdd; }
#else
inline bool HostHasFusedMultiplyAdd() { return false; }
#endif

// a * b + c by the maths library (or by the instruction when the whole build
// targets it): the portable path.
[[gnu::noinline, gnu::cold]] inline float FmaddPortable(float a, float b, float c) { return __builtin_fmaf(a, b, c); }

// a * b + c by the processor's instruction; call only when
// HostHasFusedMultiplyAdd().
inline float FmaddInstruction(float a, float b, float c) {
#if defined(MATH_FUSED_INLINE)
    asm("vfmadd213ss %2, %1, %0" : "+x"(a) : "x"(b), "x"(c));
    return a;
#else
    return __builtin_fmaf(a, b, c);
#endif
}

// a * b + c
inline float Fmadd(float a, float b, float c) {
#if defined(MATH_FUSED_INLINE)
    if (__builtin_expect(g_hostHasFusedMultiplyAdd, 1)) return FmaddInstruction(a, b, c);
#endif
    return FmaddPortable(a, b, c);
}
// a * b - c
inline float Fmsub(float a, float b, float c) { return Fmadd(a, b, -c); }
// -(a * b - c): c - a * b, with the sign of an exact zero result negative.
inline float Fnmsub(float a, float b, float c) { return -Fmadd(a, b, -c); }

// ---- host-side: values of the records ------------------------------------------
// Host memory, not guest memory: the host forms of Float4 and Matrix44.

struct Vec4 {
    float x, y, z, w;

    float& operator[](int lane) { return lane == 0 ? x : lane == 1 ? y : lane == 2 ? z : w; }
    float operator[](int lane) const { return lane == 0 ? x : lane == 1 ? y : lane == 2 ? z : w; }
};

struct Mat44 {
    float m[4][4];
};

// ---- records <-> host values ---------------------------------------------------------
//
// Sixteen bytes at a time: each four-byte lane reversed in one shuffle, which
// the processor does in a single instruction where it can.

using Bytes16 = uint8_t __attribute__((vector_size(16)));

inline Bytes16 SwapLanes(Bytes16 b) {
#if defined(__clang__)
    return __builtin_shufflevector(b, b, 3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
#else
    return __builtin_shuffle(b, Bytes16{3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12});
#endif
}

inline Vec4 Load(const Float4& r) {
    Bytes16 b;
    std::memcpy(&b, &r, 16);
    b = SwapLanes(b);
    Vec4 v;
    std::memcpy(&v, &b, 16);
    return v;
}

inline void Store(Float4& r, const Vec4& v) {
    Bytes16 b;
    std::memcpy(&b, &v, 16);
    b = SwapLanes(b);
    std::memcpy(&r, &b, 16);
}

inline void Store3(Float4& r, const Vec4& v) {
    r.x = v.x;
    r.y = v.y;
    r.z = v.z;
}

inline Mat44 Load(const Matrix44& r) {
    Mat44 m;
    for (int i = 0; i < 4; ++i) {
        Bytes16 b;
        std::memcpy(&b, r.m[i], 16);
        b = SwapLanes(b);
        std::memcpy(m.m[i], &b, 16);
    }
    return m;
}

inline void Store(Matrix44& r, const Mat44& m) {
    for (int i = 0; i < 4; ++i) {
        Bytes16 b;
        std::memcpy(&b, m.m[i], 16);
        b = SwapLanes(b);
        std::memcpy(r.m[i], &b, 16);
    }
}

// ---- lanes --------------------------------------------------------------------------

// Four lanes side by side, so that a whole matrix row is one register.
using Lanes = float __attribute__((vector_size(16)));

inline Lanes RowLanes(const Mat44& m, int r) {
    Lanes v;
    std::memcpy(&v, m.m[r], 16);
    return v;
}

// Lane-wise c + a * b, each lane rounded once, by the library.
[[gnu::noinline, gnu::cold]] inline Lanes FmaddLanesPortable(Lanes a, Lanes b, Lanes c) {
    return Lanes{FmaddPortable(a[0], b[0], c[0]), FmaddPortable(a[1], b[1], c[1]), FmaddPortable(a[2], b[2], c[2]),
                 FmaddPortable(a[3], b[3], c[3])};
}

// Lane-wise c + a * b by the processor's instruction; call only when
// HostHasFusedMultiplyAdd().
inline Lanes FmaddLanesInstruction(Lanes a, Lanes b, Lanes c) {
#if defined(MATH_FUSED_INLINE)
    asm("vfmadd213ps %2, %1, %0" : "+x"(a) : "x"(b), "x"(c));
    return a;
#else
    return Lanes{__builtin_fmaf(a[0], b[0], c[0]), __builtin_fmaf(a[1], b[1], c[1]), __builtin_fmaf(a[2], b[2], c[2]),
                 __builtin_fmaf(a[3], b[3], c[3])};
#endif
}

// Lane-wise c + a * b, each lane rounded once.
inline Lanes FmaddLanes(Lanes a, Lanes b, Lanes c) {
#if defined(MATH_FUSED_INLINE)
    if (__builtin_expect(g_hostHasFusedMultiplyAdd, 1)) return FmaddLanesInstruction(a, b, c);
#endif
    return FmaddLanesPortable(a, b, c);
}

inline Lanes Splat(float x) { return Lanes{x, x, x, x}; }

// A record's four words straight into lanes and back, byte order turned: for
// kernels that keep a record in one register from load to store.
// Whether every record a hot kernel is handed lies below 0xE0000000 (the
// bones and vertices of a frame do), where a record's host view is the guest
// base plus its address (LowRecord). Tested once at a kernel's start, so that
// the kernel keeps no frame; records above take the kernel's portable way,
// which gives the same bits.
template <class... A>
inline bool AllBelowTopRange(A... addresses) {
    return ((addresses < 0xE0000000u) && ...);
}

// The host view of a record below 0xE0000000 (see AllBelowTopRange).
template <class T>
inline T& LowRecord(GuestPtr<T> record) {
    return *reinterpret_cast<T*>(g_memoryBase + record.Address());
}

inline Lanes LoadLanes(const be<float>* record) {
    Bytes16 b;
    std::memcpy(&b, record, 16);
    b = SwapLanes(b);
    Lanes l;
    std::memcpy(&l, &b, 16);
    return l;
}
inline void StoreLanes(be<float>* record, Lanes l) {
    Bytes16 b;
    std::memcpy(&b, &l, 16);
    b = SwapLanes(b);
    std::memcpy(record, &b, 16);
}

// ---- vectors -------------------------------------------------------------------------

// Sums of products accumulate left to right: the first product rounded, each
// further term fused into the running sum.
inline float Dot3(const Vec4& a, const Vec4& b) { return Fmadd(a.z, b.z, Fmadd(a.y, b.y, a.x * b.x)); }

inline float Dot4(const Vec4& a, const Vec4& b) { return Fmadd(a.w, b.w, Fmadd(a.z, b.z, Fmadd(a.y, b.y, a.x * b.x))); }

inline float LengthSq3(const Vec4& v) { return Dot3(v, v); }

// a x b; w = a.w.
inline Vec4 Cross3(const Vec4& a, const Vec4& b) {
    return {Fnmsub(a.z, b.y, a.y * b.z), Fnmsub(a.x, b.z, a.z * b.x), Fnmsub(a.y, b.x, a.x * b.y), a.w};
}

// x, y, z times 1 / length; w kept.
inline Vec4 Normalize3(const Vec4& v) {
    float r = 1.0f / std::sqrt(LengthSq3(v));
    return {v.x * r, v.y * r, v.z * r, v.w};
}

// One lane of a * (1 - t) + b * t with u = 1 - t formed beforehand: exactly
// a at t = 0 and exactly b at t = 1.
inline float LerpLane(float a, float b, float u, float t) { return Fmadd(b, t, a * u); }

inline Lanes ToLanes(const Vec4& v) {
    Lanes l;
    std::memcpy(&l, &v, 16);
    return l;
}

inline Vec4 FromLanes(Lanes r) {
    Vec4 v;
    std::memcpy(&v, &r, 16);
    return v;
}

// LerpLane in all four lanes.
inline Vec4 Lerp4(const Vec4& a, const Vec4& b, float t) {
    float u = 1.0f - t;
    return FromLanes(FmaddLanes(ToLanes(b), Splat(t), ToLanes(a) * Splat(u)));
}

inline Vec4 FromLanes(Lanes r, float w) { return {r[0], r[1], r[2], w}; }

// Row-vector transforms, accumulated row by row of m (x's row first), which
// keeps the four lanes side by side.
inline Vec4 Transform4(const Mat44& m, const Vec4& v) {
    Lanes r = Splat(v.x) * RowLanes(m, 0);
    r = FmaddLanes(Splat(v.y), RowLanes(m, 1), r);
    r = FmaddLanes(Splat(v.z), RowLanes(m, 2), r);
    r = FmaddLanes(Splat(v.w), RowLanes(m, 3), r);
    return FromLanes(r, r[3]);
}

// (v.x, v.y, v.z, 1) x m.
inline Vec4 TransformPoint(const Mat44& m, const Vec4& v) {
    Lanes r = Splat(v.x) * RowLanes(m, 0);
    r = FmaddLanes(Splat(v.y), RowLanes(m, 1), r);
    r = FmaddLanes(Splat(v.z), RowLanes(m, 2), r);
    r = r + RowLanes(m, 3);
    return FromLanes(r, r[3]);
}

// v.xyz x the upper 3 x 3 of m; w kept.
inline Vec4 TransformNormal(const Mat44& m, const Vec4& v) {
    Lanes r = Splat(v.x) * RowLanes(m, 0);
    r = FmaddLanes(Splat(v.y), RowLanes(m, 1), r);
    r = FmaddLanes(Splat(v.z), RowLanes(m, 2), r);
    return FromLanes(r, v.w);
}

// ---- matrices ------------------------------------------------------------------------

// b x a: transforms by b first, then by a.
// Row i of the result is accumulated as whole rows of a, each scaled by one
// element of b's row i, in the order k = 0 to 3: the first product rounded,
// each further one fused into the running sum.
inline Mat44 Multiply(const Mat44& a, const Mat44& b) {
    const Lanes a0 = RowLanes(a, 0), a1 = RowLanes(a, 1), a2 = RowLanes(a, 2), a3 = RowLanes(a, 3);
    Mat44 out;
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        const float* bi = b.m[i];
        Lanes row = Splat(bi[0]) * a0;
        row = FmaddLanes(Splat(bi[1]), a1, row);
        row = FmaddLanes(Splat(bi[2]), a2, row);
        row = FmaddLanes(Splat(bi[3]), a3, row);
        std::memcpy(out.m[i], &row, 16);
    }
    return out;
}

// Upper 3 x 3 of b x a; a's column 3 and row 3 carried over.
inline Mat44 MultiplyRotation(const Mat44& a, const Mat44& b) {
    Mat44 out = a;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[i][j] = Fmadd(b.m[i][2], a.m[2][j], Fmadd(b.m[i][1], a.m[1][j], b.m[i][0] * a.m[0][j]));
    return out;
}

// ---- angles -------------------------------------------------------------------------

// Sine of an angle in turns: the turn converted to radians in single
// precision, the sine taken in double precision and rounded back.
inline float AngleSin(float a) {
    float t = a * kAngleToRadians;
    return static_cast<float>(std::sin(static_cast<double>(t)));
}

// Sine and cosine of an angle in turns; the cosine is the sine of the
// converted angle plus a quarter turn in radians.
inline void AngleSinCos(float a, float& s, float& c) {
    float t = a * kAngleToRadians;
    s = static_cast<float>(std::sin(static_cast<double>(t)));
    float u = t + kHalfPi;
    c = static_cast<float>(std::sin(static_cast<double>(u)));
}

inline float AngleCos(float a) {
    float t = Fmadd(a, kAngleToRadians, kHalfPi);
    return static_cast<float>(std::sin(static_cast<double>(t)));
}

inline float AngleAtan2(float y, float x, float radiansToAngle) {
    float a = static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
    return a * radiansToAngle;
}

// ---- rotation builders ------------------------------------------------------------

// Rows 0 to 2 as identity rows (column 3 = 0) and m33 = 1; the translation
// row is left as it was.
inline void SetIdentityRotation(Mat44& m) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) m.m[i][j] = i == j ? 1.0f : 0.0f;
    m.m[3][3] = 1.0f;
}

enum class Axis { X, Y, Z };

// Writes the rotation about one axis by an angle in turns into rows 0 to 2
// of m. A positive angle about X turns y toward z, about Y z toward x, about
// Z x toward y.
inline void SetAxisRotation(Mat44& m, Axis axis, float angle) {
    SetIdentityRotation(m);
    float s;
    float c;
    AngleSinCos(angle, s, c);
    switch (axis) {
        case Axis::X:
            m.m[1][1] = c;
            m.m[1][2] = s;
            m.m[2][1] = -s;
            m.m[2][2] = c;
            break;
        case Axis::Y:
            m.m[0][0] = c;
            m.m[0][2] = -s;
            m.m[2][0] = s;
            m.m[2][2] = c;
            break;
        case Axis::Z:
            m.m[0][0] = c;
            m.m[0][1] = s;
            m.m[1][0] = -s;
            m.m[1][1] = c;
            break;
    }
}

// Rows 0 to 2 of m become Rx(ax) x Ry(ay) x Rz(az): a row vector turns about
// X first, then Y, then Z. The translation row of m is kept.
inline void SetEulerXYZRotation(Mat44& m, float ax, float ay, float az) {
    Mat44 rx{};
    Mat44 ry{};
    SetAxisRotation(rx, Axis::X, ax);
    SetAxisRotation(ry, Axis::Y, ay);
    SetAxisRotation(m, Axis::Z, az);
    m = MultiplyRotation(m, ry);  // Y x Z
    m = MultiplyRotation(m, rx);  // X x Y x Z
}

// ---- rotation parts, inverses and decompositions -------------------------------------

// The upper 3 x 3 transposed; column 3 and the translation row kept.
inline Mat44 TransposeRotation(const Mat44& in) {
    Mat44 out = in;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out.m[i][j] = in.m[j][i];
    return out;
}

// Rotation transposed, translation -(t x transposed rotation), m33 = 1.
inline Mat44 InverseRigid(const Mat44& source) {
    Vec4 t{source.m[3][0], source.m[3][1], source.m[3][2], 1.0f};
    Mat44 result = TransposeRotation(source);
    Vec4 turned = TransformNormal(result, t);
    result.m[3][0] = -turned.x;
    result.m[3][1] = -turned.y;
    result.m[3][2] = -turned.z;
    result.m[3][3] = 1.0f;
    return result;
}

// The rotation of a quaternion in rows 0 to 2 (column 3 zero) and m33 = 1;
// the translation row of the result is zero.
inline Mat44 QuatToRotation(const Vec4& v) {
    float x = v.x, y = v.y, z = v.z, w = v.w;
    Mat44 r;
    r.m[0][0] = Fnmsub(2.0f, Fmadd(z, z, y * y), 1.0f);
    r.m[0][1] = 2.0f * Fmadd(z, w, x * y);
    r.m[0][2] = 2.0f * Fnmsub(y, w, x * z);
    r.m[0][3] = 0.0f;
    r.m[1][0] = 2.0f * Fnmsub(z, w, x * y);
    r.m[1][1] = Fnmsub(2.0f, Fmadd(z, z, x * x), 1.0f);
    r.m[1][2] = 2.0f * Fmadd(x, w, y * z);
    r.m[1][3] = 0.0f;
    r.m[2][0] = 2.0f * Fmadd(y, w, x * z);
    r.m[2][1] = 2.0f * Fnmsub(x, w, y * z);
    r.m[2][2] = Fnmsub(2.0f, Fmadd(y, y, x * x), 1.0f);
    r.m[2][3] = 0.0f;
    r.m[3][0] = 0.0f;
    r.m[3][1] = 0.0f;
    r.m[3][2] = 0.0f;
    r.m[3][3] = 1.0f;
    return r;
}

// The quaternion of the rotation in the upper 3 x 3 of m (the inverse of
// QuatToRotation).
inline Vec4 QuatFromRotation(const Mat44& m) {
    float tr = m.m[0][0] + m.m[1][1] + m.m[2][2];
    Vec4 q;
    if (!(0.0f > tr)) {
        float r = std::sqrt((1.0f + tr) * 0.25f);
        float s = 0.25f / r;
        q.x = (m.m[1][2] - m.m[2][1]) * s;
        q.y = (m.m[2][0] - m.m[0][2]) * s;
        q.z = (m.m[0][1] - m.m[1][0]) * s;
        q.w = 0.25f / s;
        return q;
    }
    // The branch of the largest diagonal element i; j and k follow it
    // cyclically. Ties go to Y between x and y and to Z otherwise.
    int i;
    if (m.m[1][1] < m.m[0][0] && m.m[0][0] > m.m[2][2]) i = 0;
    else if (m.m[1][1] < m.m[0][0]) i = 2;
    else if (m.m[1][1] > m.m[2][2]) i = 1;
    else i = 2;
    int j = (i + 1) % 3;
    int k = (i + 2) % 3;
    float r = std::sqrt(0.25f * (Fmsub(2.0f, m.m[i][i], tr) + 1.0f));
    float s = 0.25f / r;
    q[i] = 0.25f / s;
    q[j] = (m.m[i][j] + m.m[j][i]) * s;
    q[k] = (m.m[i][k] + m.m[k][i]) * s;
    q.w = (m.m[j][k] - m.m[k][j]) * s;
    return q;
}

inline Vec4 MatRow(const Mat44& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]}; }

inline void SetMatRow(Mat44& m, int r, const Vec4& v, float column3) {
    m.m[r][0] = v.x;
    m.m[r][1] = v.y;
    m.m[r][2] = v.z;
    m.m[r][3] = column3;
}

// Each axis row normalised (a row shorter than the threshold becomes its
// unit axis), column 3 zero, translation kept, m33 = 1.
inline Mat44 NormalizeAxes(const Mat44& source, float lengthSqEpsilon) {
    Mat44 result;
    for (int r = 0; r < 3; ++r) {
        Vec4 v = MatRow(source, r);
        if (LengthSq3(v) < lengthSqEpsilon) {
            v = {r == 0 ? 1.0f : 0.0f, r == 1 ? 1.0f : 0.0f, r == 2 ? 1.0f : 0.0f, 0.0f};
        } else {
            v = Normalize3(v);
        }
        SetMatRow(result, r, v, 0.0f);
    }
    SetMatRow(result, 3, MatRow(source, 3), 1.0f);
    return result;
}

// Axis rows lerped and re-orthonormalised, translations lerped.
inline Mat44 Blend(const Mat44& ma, const Mat44& mb, float t, float lengthSqEpsilon) {
    Mat44 result;
    Vec4 x = Lerp4(MatRow(ma, 0), MatRow(mb, 0), t);
    if (LengthSq3(x) < lengthSqEpsilon) {
        // The two x axes nearly cancel: take the nearer matrix's axes as they are.
        const Mat44& chosen = t < 0.5f ? ma : mb;
        for (int r = 0; r < 3; ++r) SetMatRow(result, r, MatRow(chosen, r), 0.0f);
    } else {
        x = Normalize3(x);
        Vec4 y = Lerp4(MatRow(ma, 1), MatRow(mb, 1), t);
        Vec4 z = Normalize3(Cross3(x, y));
        y = Cross3(z, x);
        SetMatRow(result, 0, x, 0.0f);
        SetMatRow(result, 1, y, 0.0f);
        SetMatRow(result, 2, z, 0.0f);
    }
    Vec4 ta{ma.m[3][0], ma.m[3][1], ma.m[3][2], 1.0f};
    Vec4 tb{mb.m[3][0], mb.m[3][1], mb.m[3][2], 1.0f};
    SetMatRow(result, 3, Lerp4(ta, tb, t), 1.0f);
    return result;
}

// The angles of the X-then-Y-then-Z rotation in m (inverse of SetEulerXYZRotation).
inline void ToEulerXYZ(const Mat44& r, float epsilon, float radiansToAngle, float& ax, float& ay, float& az) {
    if (std::fabs(r.m[0][0]) < epsilon && std::fabs(r.m[0][1]) < epsilon) {
        az = 0.0f;
        ay = r.m[0][2] >= 0.0f ? kNegQuarterTurn : kQuarterTurn;
        ax = AngleAtan2(-r.m[2][1], r.m[1][1], radiansToAngle);
    } else {
        az = AngleAtan2(r.m[0][1], r.m[0][0], radiansToAngle);
        ax = AngleAtan2(r.m[1][2], r.m[2][2], radiansToAngle);
        float c = std::fabs(r.m[0][1]) < std::fabs(r.m[0][0]) ? r.m[0][0] / AngleCos(az) : r.m[0][1] / AngleSin(az);
        ay = AngleAtan2(-r.m[0][2], c, radiansToAngle);
    }
}

// The angles of the Z-then-Y-then-X rotation in m.
inline void ToEulerZYX(const Mat44& r, float epsilon, float radiansToAngle, float& ax, float& ay, float& az) {
    if (std::fabs(r.m[2][1]) < epsilon && std::fabs(r.m[2][2]) < epsilon) {
        az = 0.0f;
        ay = r.m[2][0] >= 0.0f ? kQuarterTurn : kNegQuarterTurn;
        ax = AngleAtan2(r.m[1][2], r.m[1][1], radiansToAngle);
    } else {
        az = AngleAtan2(-r.m[1][0], r.m[0][0], radiansToAngle);
        ax = AngleAtan2(-r.m[2][1], r.m[2][2], radiansToAngle);
        float c = std::fabs(r.m[1][0]) < std::fabs(r.m[0][0]) ? r.m[0][0] / AngleCos(az) : -r.m[1][0] / AngleSin(az);
        ay = AngleAtan2(r.m[2][0], c, radiansToAngle);
    }
}

// ---- quaternions ---------------------------------------------------------------------

// Hamilton product a (x) b: the rotation of b followed by that of a.
inline Vec4 QuatMultiply(const Vec4& a, const Vec4& b) {
    return {Fnmsub(a.z, b.y, Fmadd(a.y, b.z, Fmadd(a.x, b.w, a.w * b.x))),
            Fmadd(a.z, b.x, Fmadd(a.y, b.w, Fnmsub(a.x, b.z, a.w * b.y))),
            Fmadd(a.z, b.w, Fnmsub(a.y, b.x, Fmadd(a.x, b.y, a.w * b.z))),
            Fnmsub(a.z, b.z, Fnmsub(a.y, b.y, Fnmsub(a.x, b.x, a.w * b.w)))};
}

// All four lanes times 1 / length.
inline Vec4 Normalize4(const Vec4& v) {
    float r = 1.0f / std::sqrt(Dot4(v, v));
    return {v.x * r, v.y * r, v.z * r, v.w * r};
}

// Spherical interpolation from a (t = 0) to b (t = 1) the short way round,
// normalised. `epsilon` is both the threshold below which t counts as 0 and
// the sine below which the two rotations blend linearly.
inline Vec4 QuatSlerp(const Vec4& a, const Vec4& b, float t, float epsilon, float radiansToAngle) {
    Vec4 out;
    if (epsilon > t) {
        out = a;
    } else if (!(1.0f > t)) {
        out = b;
    } else {
        Vec4 bb = b;
        float d = Dot4(a, b);
        if (0.0f > d) {
            bb = {b.x * -1.0f, b.y * -1.0f, b.z * -1.0f, b.w * -1.0f};
            d = -d;
        }
        float sn = std::sqrt(std::fabs(Fmsub(d, d, 1.0f)));
        float wa;
        float wb;
        if (sn > epsilon) {
            float th = AngleAtan2(sn, d, radiansToAngle);
            float k = 1.0f / sn;
            wa = AngleSin((1.0f - t) * th) * k;
            wb = AngleSin(t * th) * k;
        } else {
            wa = 1.0f - t;
            wb = t;
        }
        out = {Fmadd(bb.x, wb, a.x * wa), Fmadd(bb.y, wb, a.y * wa), Fmadd(bb.z, wb, a.z * wa),
               Fmadd(bb.w, wb, a.w * wa)};
    }
    return Normalize4(out);
}

}  // namespace game::framework::native
