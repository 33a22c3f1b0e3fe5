// The hot math routines on big-endian guest records against the same
// arithmetic on native host floats: the cost of the guest byte order and of
// reading records through guest addresses.
#include "bench/ratio.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_quat.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace math_bench {
using namespace guest;
using namespace game::framework;

constexpr GuestAddress kRecords = 0x20000000;
// Each iteration runs a routine over this many records, as a frame's worth
// of bones or vertices would.
constexpr int kBatch = 64;

// One guest world for the whole program, holding the records the routines read.
struct World {
    zuk::GuestMemory memory;
    GuestPtr<Matrix44> a{kRecords};
    GuestPtr<Matrix44> b{kRecords + 0x40};
    GuestPtr<Float4> qa{kRecords + 0x80};
    GuestPtr<Float4> qb{kRecords + 0x90};
    GuestPtr<Matrix44> matrices{kRecords + 0x1000};  // kBatch matrices
    GuestPtr<Matrix44> products{kRecords + 0x3000};  // kBatch results
    GuestPtr<Float4> vectors{kRecords + 0x5000};     // kBatch vectors
    GuestPtr<Float4> results{kRecords + 0x6000};     // kBatch results

    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        StoreFloat(::game::image::kRadiansToAngle, 0.159154943f);
        Mat44Identity(a);
        Mat44FromEulerXYZ(a, 0.1f, 0.2f, 0.3f);
        a->m[3][0] = 4.0f;
        a->m[3][1] = -2.0f;
        a->m[3][2] = 9.5f;
        Mat44Identity(b);
        Mat44FromEulerXYZ(b, -0.25f, 0.05f, 0.4f);
        b->m[3][0] = 1.0f;
        *qa = Float4{0.1f, 0.2f, 0.3f, 0.927362f};
        *qb = Float4{-0.5f, 0.5f, 0.5f, 0.5f};
        for (int i = 0; i < kBatch; ++i) {
            float f = static_cast<float>(i);
            Mat44Identity(matrices + i);
            Mat44FromEulerXYZ(matrices + i, 0.01f * f, -0.02f * f, 0.03f * f);
            matrices[i].m[3][0] = f;
            vectors[i] = Float4{1.5f + f, -2.0f, 3.25f - f, 1.0f};
        }
    }
};

World& GetWorld() {
    static World world;
    return world;
}

// The same inputs as host values.
struct Native {
    native::Mat44 a, b;
    native::Vec4 qa, qb;
    native::Mat44 matrices[kBatch], products[kBatch];
    native::Vec4 vectors[kBatch], results[kBatch];
    float radiansToAngle;
    Native() {
        World& w = GetWorld();
        a = native::Load(*w.a);
        b = native::Load(*w.b);
        qa = native::Load(*w.qa);
        qb = native::Load(*w.qb);
        for (int i = 0; i < kBatch; ++i) {
            matrices[i] = native::Load(w.matrices[i]);
            vectors[i] = native::Load(w.vectors[i]);
        }
        radiansToAngle = RadiansToAngle();
    }
};

Native& GetNative() {
    static Native n;
    return n;
}

[[gnu::noinline]] MATH_HOT_ROUTINE void NativeMat44Multiply(native::Mat44* out, const native::Mat44* a,
                                                            const native::Mat44* b) {
    *out = native::Multiply(*a, *b);
}
[[gnu::noinline]] MATH_HOT_ROUTINE void NativeTransformPoint(native::Vec4* out, const native::Mat44* m,
                                                             const native::Vec4* v) {
    *out = native::TransformPoint(*m, *v);
}
[[gnu::noinline]] MATH_HOT_ROUTINE void NativeVec3Normalize(native::Vec4* out, const native::Vec4* v) {
    *out = native::Normalize3(*v);
}
[[gnu::noinline]] MATH_HOT_ROUTINE void NativeQuatSlerp(native::Vec4* out, const native::Vec4* a, const native::Vec4* b,
                                                        float t, float radiansToAngle) {
    *out = native::QuatSlerp(*a, *b, t, MathEpsilon(), radiansToAngle);
}

void BM_NativeMat44Multiply(benchmark::State& state) {
    Native& n = GetNative();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) NativeMat44Multiply(&n.products[i], &n.matrices[i], &n.b);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NativeMat44Multiply);

void BM_GuestMat44Multiply(benchmark::State& state) {
    World& w = GetWorld();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) Mat44Multiply(w.products + i, w.matrices + i, w.b);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GuestMat44Multiply);

void BM_NativeTransformPoint(benchmark::State& state) {
    Native& n = GetNative();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) NativeTransformPoint(&n.results[i], &n.a, &n.vectors[i]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NativeTransformPoint);

void BM_GuestTransformPoint(benchmark::State& state) {
    World& w = GetWorld();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) TransformPoint(w.results + i, w.a, w.vectors + i);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GuestTransformPoint);

// The floor of a routine shaped like TransformPoint (a vector and a matrix
// read through guest pointers, one vector written) whatever it computes: the
// same five records in and one out with three lane adds for arithmetic, on
// guest records (reached as the hot kernels reach theirs, below the top
// range) and on host
// values, each a call as the routines are.
[[gnu::noinline]] void GuestRecordsFloor(GuestPtr<Float4> out, GuestPtr<Matrix44> m, GuestPtr<Float4> v) {
    const Matrix44& r = native::LowRecord(m);
    const native::Lanes sum = native::LoadLanes(r.m[0]) + native::LoadLanes(r.m[1]) + native::LoadLanes(r.m[2]);
    native::StoreLanes(&native::LowRecord(out).x,
                       sum + native::LoadLanes(r.m[3]) * native::LoadLanes(&native::LowRecord(v).x));
}
[[gnu::noinline]] void NativeRecordsFloor(native::Vec4* out, const native::Mat44* m, const native::Vec4* v) {
    const native::Lanes sum = native::RowLanes(*m, 0) + native::RowLanes(*m, 1) + native::RowLanes(*m, 2);
    *out = native::FromLanes(sum + native::RowLanes(*m, 3) * native::ToLanes(*v));
}

// TransformPoint's own work at its least on guest records: the four rows and
// the point read and swapped from their records, the three fused steps and
// the translation, the result swapped into its record; no test of where the
// records lie (the routine tests that before its work).
[[gnu::noinline]] MATH_HOT_ROUTINE void GuestTransformPointFloor(GuestPtr<Float4> out, GuestPtr<Matrix44> m,
                                                                 GuestPtr<Float4> v) {
    using native::Lanes;
    using native::Splat;
    const Matrix44& rm = native::LowRecord(m);
    const Lanes p = native::LoadLanes(&native::LowRecord(v).x);
    Lanes r = Splat(p[0]) * native::LoadLanes(rm.m[0]);
    r = native::FmaddLanes(Splat(p[1]), native::LoadLanes(rm.m[1]), r);
    r = native::FmaddLanes(Splat(p[2]), native::LoadLanes(rm.m[2]), r);
    native::StoreLanes(&native::LowRecord(out).x, r + native::LoadLanes(rm.m[3]));
}

void BM_GuestTransformPointFloor(benchmark::State& state) {
    World& w = GetWorld();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) GuestTransformPointFloor(w.results + i, w.a, w.vectors + i);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GuestTransformPointFloor);

void BM_NativeRecordsFloor(benchmark::State& state) {
    Native& n = GetNative();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) NativeRecordsFloor(&n.results[i], &n.a, &n.vectors[i]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NativeRecordsFloor);

void BM_GuestRecordsFloor(benchmark::State& state) {
    World& w = GetWorld();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) GuestRecordsFloor(w.results + i, w.a, w.vectors + i);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GuestRecordsFloor);

// The same floor for a routine shaped like Vec3Normalize (one record read
// through a guest pointer, one written): the record in and out with one lane
// multiply for arithmetic.
[[gnu::noinline]] void GuestRecordFloor(GuestPtr<Float4> out, GuestPtr<Float4> v) {
    const native::Lanes l = native::LoadLanes(&native::LowRecord(v).x);
    native::StoreLanes(&native::LowRecord(out).x, l * l);
}
[[gnu::noinline]] void NativeRecordFloor(native::Vec4* out, const native::Vec4* v) {
    const native::Lanes l = native::ToLanes(*v);
    *out = native::FromLanes(l * l);
}

void BM_NativeRecordFloor(benchmark::State& state) {
    Native& n = GetNative();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) NativeRecordFloor(&n.results[i], &n.vectors[i]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NativeRecordFloor);

void BM_GuestRecordFloor(benchmark::State& state) {
    World& w = GetWorld();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) GuestRecordFloor(w.results + i, w.vectors + i);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GuestRecordFloor);

void BM_NativeVec3Normalize(benchmark::State& state) {
    Native& n = GetNative();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) NativeVec3Normalize(&n.results[i], &n.vectors[i]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NativeVec3Normalize);

void BM_GuestVec3Normalize(benchmark::State& state) {
    World& w = GetWorld();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) Vec3Normalize(w.results + i, w.vectors + i);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GuestVec3Normalize);

void BM_NativeQuatSlerp(benchmark::State& state) {
    Native& n = GetNative();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            NativeQuatSlerp(&n.results[i], &n.qa, &n.qb, 0.01f * static_cast<float>(i + 1), n.radiansToAngle);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NativeQuatSlerp);

void BM_GuestQuatSlerp(benchmark::State& state) {
    World& w = GetWorld();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) QuatSlerp(w.results + i, w.qa, w.qb, 0.01f * static_cast<float>(i + 1));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GuestQuatSlerp);

ZUK_BENCH_RATIO(BM_GuestMat44Multiply, BM_NativeMat44Multiply, 1.5);
ZUK_BENCH_RATIO(BM_GuestTransformPoint, BM_NativeTransformPoint, 1.5);
// For information (no goal): TransformPoint's work at its least on guest
// records, against the same baseline (the summary's floor of the pair).
ZUK_BENCH_RATIO(BM_GuestTransformPointFloor, BM_NativeTransformPoint, 0.0);
// What the routine adds to that floor (its tests before the work).
ZUK_BENCH_RATIO(BM_GuestTransformPoint, BM_GuestTransformPointFloor, 0.0);
// For information (no goal): the floor that the guest pointers and byte order
// set for a routine of TransformPoint's shape, and TransformPoint against it.
ZUK_BENCH_RATIO(BM_GuestRecordsFloor, BM_NativeRecordsFloor, 0.0);
ZUK_BENCH_RATIO(BM_GuestTransformPoint, BM_GuestRecordsFloor, 0.0);
ZUK_BENCH_RATIO(BM_GuestVec3Normalize, BM_NativeVec3Normalize, 1.5);
// For information (no goal): the floor of a one-record-in, one-out routine on
// guest records against host values, and what the normalize's own arithmetic
// adds to that floor on each side.
ZUK_BENCH_RATIO(BM_GuestRecordFloor, BM_NativeRecordFloor, 0.0);
ZUK_BENCH_RATIO(BM_GuestVec3Normalize, BM_GuestRecordFloor, 0.0);
ZUK_BENCH_RATIO(BM_NativeVec3Normalize, BM_NativeRecordFloor, 0.0);
ZUK_BENCH_RATIO(BM_GuestQuatSlerp, BM_NativeQuatSlerp, 1.5);

}  // namespace math_bench
