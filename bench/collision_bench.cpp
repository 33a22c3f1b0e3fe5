// The collision routines on a 10,000-face collision mesh in guest memory
// against a plain host loop over a native copy of the same faces: the sphere
// pair test (every face's plane tested, the nearest faces searched) and a
// segment cast that crosses only the last face in the array. The same faces
// as a render mesh (heap storage, one list group of 16-bit indices) against
// a plain nearest-point loop over them: the render-mesh search visits every
// face.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/allocations.h"
#include "bench/ratio.h"
#include "game/records/image_constants.h"
#include "game/render/collision/collision_casts.h"
#include "game/render/collision/collision_geometry.h"
#include "game/render/collision/collision_native.h"
#include "game/render/collision/collision_pairs.h"
#include "game/render/collision/collision_shape.h"
#include "game/render/device/device_constants.h"
#include "game/render/mesh/geometry_storage.h"
#include "game/render/mesh/model_mesh.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace collision_bench {
using namespace guest;
using namespace game::render;
using collision::Vec4;

constexpr GuestAddress kMesh = 0x20000000;  // mesh record, then vertices and faces
constexpr GuestAddress kShapes = 0x20800000;
constexpr GuestAddress kRenderMesh = 0x20A00000;  // model mesh, storage, group, vector, vertices, indices
constexpr int kColumns = 100, kRows = 50;         // quads: 2 x 100 x 50 = 10,000 faces
constexpr uint32_t kVertexCount = (kColumns + 1) * (kRows + 1);
constexpr uint32_t kFaceCount = 2 * kColumns * kRows;

float Height(int x, int z) { return 0.3f * std::sin(0.37f * x) + 0.2f * std::cos(0.23f * z); }

// ---- the plain baseline: host floats, host indices ---------------------------------------

struct PlainFace {
    float normal[3], distance;
    uint16_t index[3];
};
struct PlainMesh {
    std::vector<Vec4> vertices;
    std::vector<PlainFace> faces;
};

int PlainSphere(const PlainMesh& m, const Vec4& centre, float r, Vec4& push) {
    float best = 1e30f;
    const PlainFace* found = nullptr;
    for (const PlainFace& f : m.faces) {
        const float s = f.normal[0] * centre.x + f.normal[1] * centre.y + f.normal[2] * centre.z - f.distance;
        if (std::fabs(s) > r) continue;
        const Vec4 q = collision::ClosestOnTriangle(centre, m.vertices[f.index[0]], m.vertices[f.index[1]],
                                                    m.vertices[f.index[2]]);
        const float dx = q.x - centre.x, dy = q.y - centre.y, dz = q.z - centre.z;
        const float dsq = dx * dx + dy * dy + dz * dz;
        if (dsq < r * r && dsq < best) best = dsq, found = &f;
    }
    if (!found) return 0;
    const float k = std::sqrt(best) - r;
    push = {k * found->normal[0], k * found->normal[1], k * found->normal[2], 1.0f};
    return 1;
}

// The nearest point over every face, then the push towards it.
int PlainNearest(const PlainMesh& m, const Vec4& centre, float r, Vec4& push) {
    float best = 1e30f;
    Vec4 offset{};
    for (const PlainFace& f : m.faces) {
        const Vec4 q = collision::ClosestOnTriangle(centre, m.vertices[f.index[0]], m.vertices[f.index[1]],
                                                    m.vertices[f.index[2]]);
        const Vec4 d{q.x - centre.x, q.y - centre.y, q.z - centre.z, 0};
        const float dsq = d.x * d.x + d.y * d.y + d.z * d.z;
        if (dsq < best) best = dsq, offset = d;
    }
    if (!(r * r > best)) return 0;
    const float dist = std::sqrt(best), k = (r - dist) / dist;
    push = {k * offset.x, k * offset.y, k * offset.z, 1.0f};
    return 1;
}

int PlainCast(const PlainMesh& m, const Vec4& p0, const Vec4& p1, Vec4& hit) {
    for (const PlainFace& f : m.faces) {
        const Vec4 n{f.normal[0], f.normal[1], f.normal[2], 0};
        if (!collision::SegmentPlane(p0, p1, n, f.distance, hit)) continue;
        Vec4 h;
        if (collision::SegmentTriangle(p0, p1, m.vertices[f.index[0]], m.vertices[f.index[1]], m.vertices[f.index[2]],
                                       h))
            return 1;
    }
    return 0;
}

// ---- the world -----------------------------------------------------------------------------

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    PlainMesh plain;
    GuestPtr<CollisionShape> sphere{kShapes};
    GuestPtr<MeshShape> mesh{kShapes + 0x100};
    GuestPtr<MeshShape> renderShape{kShapes + 0x500};
    GuestPtr<Matrix44> identity{kShapes + 0x200};
    GuestPtr<Float4> points{kShapes + 0x300};
    Vec4 centre{}, from{}, to{};

    World() {
        context.r1 = 0x2FFF0000;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        CollisionImageData& k = g_collisionImageData;
        for (int i = 0; i < 4; ++i) k.defaultNodeMatrix[i][i] = 1.0f;
        k.k1 = 1e-5f, k.reverse = -1.0f, k.planeEpsilon = 1e-7f, k.e1 = 1e-6f, k.e2 = 1e-6f, k.far = 1e7f;
        StoreFloat(::game::image::kNormalizeGuardThreshold, 1e-6f);

        GuestPtr<CollisionMeshData> data(kMesh);
        InitCollisionMesh(data, nullptr);
        data->vertexCount = kVertexCount;
        data->faceCount = kFaceCount;
        data->vertices = kMesh + 0x100;
        data->faces = kMesh + 0x100 + 12 * kVertexCount;
        for (int z = 0; z <= kRows; ++z)
            for (int x = 0; x <= kColumns; ++x) {
                const Vec4 v{float(x), Height(x, z), float(z), 1.0f};
                const GuestAddress at = data->vertices + 12 * (z * (kColumns + 1) + x);
                StoreFloat(at, v.x), StoreFloat(at + 4, v.y), StoreFloat(at + 8, v.z);
                plain.vertices.push_back(v);
            }
        GuestAddress face = data->faces;
        auto add = [&](int a, int b, int c) {
            const Vec4 &va = plain.vertices[a], &vb = plain.vertices[b], &vc = plain.vertices[c];
            const Vec4 e1{vb.x - va.x, vb.y - va.y, vb.z - va.z, 0}, e2{vc.x - va.x, vc.y - va.y, vc.z - va.z, 0};
            Vec4 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x, 0};
            const float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            n = {n.x / l, n.y / l, n.z / l, 0};
            PlainFace f{{n.x, n.y, n.z}, n.x * va.x + n.y * va.y + n.z * va.z, {uint16_t(a), uint16_t(b), uint16_t(c)}};
            plain.faces.push_back(f);
            for (int i = 0; i < 3; ++i) StoreFloat(face + 4 * i, f.normal[i]);
            StoreFloat(face + 12, f.distance);
            for (int i = 0; i < 3; ++i) Store16(face + 16 + 2 * i, f.index[i]);
            face += 24;
        };
        for (int z = 0; z < kRows; ++z)
            for (int x = 0; x < kColumns; ++x) {
                const int v0 = z * (kColumns + 1) + x, v1 = v0 + 1, v2 = v0 + kColumns + 1, v3 = v2 + 1;
                add(v0, v2, v3);
                add(v0, v3, v1);
            }
        ShapeSphereConstruct(sphere, nullptr, nullptr);
        sphere->radius = 0.8f;
        ConstructMeshShape(GuestPtr<CollisionShape>(mesh.Address()), nullptr, nullptr);
        mesh->base.meshData = data;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) identity->m[r][c] = r == c ? 1.0f : 0.0f;
        // The sphere rests on the middle of the terrain.
        centre = {50.3f, Height(50, 25) + 0.5f, 25.4f, 1.0f};
        // A vertical segment through the middle of the last face.
        const PlainFace& last = plain.faces.back();
        Vec4 mid{0, 0, 0, 1};
        for (uint16_t i : last.index) mid.x += plain.vertices[i].x / 3, mid.z += plain.vertices[i].z / 3;
        from = {mid.x, 5.0f, mid.z, 1.0f}, to = {mid.x, -5.0f, mid.z, 1.0f};
        BuildRenderMesh();
        Vec4 push, hit;
        if (!PlainSphere(plain, centre, 0.8f, push) || !PlainCast(plain, from, to, hit)) std::abort();
        if (!PlainNearest(plain, centre, 0.8f, push)) std::abort();
    }

    // The faces as a render mesh: a model mesh whose heap storage holds the
    // vertices (four words each) and the indices, drawn as one list group.
    void BuildRenderMesh() {
        GuestPtr<ModelMesh> model(kRenderMesh);
        GuestPtr<GeometryStorage> storage(kRenderMesh + 0x100);
        GuestPtr<MeshDrawGroup> group(kRenderMesh + 0x300);
        const GuestAddress groupList = kRenderMesh + 0x400;
        const GuestAddress vertices = kRenderMesh + 0x1000;
        const GuestAddress indices = vertices + 16 * kVertexCount;
        storage->kind = kGeometryHeap;
        storage->formatFlags = 1;
        storage->vertexCount = kVertexCount;
        storage->stride = 16;
        storage->vertexData = vertices;
        storage->vertexDataSize = 16 * kVertexCount;
        storage->indexFormat = kIndex16;
        storage->indexCount = 3 * kFaceCount;
        storage->indexData = indices;
        for (uint32_t i = 0; i < kVertexCount; ++i) {
            const Vec4& v = plain.vertices[i];
            StoreFloat(vertices + 16 * i, v.x), StoreFloat(vertices + 16 * i + 4, v.y);
            StoreFloat(vertices + 16 * i + 8, v.z), StoreFloat(vertices + 16 * i + 12, 1.0f);
        }
        for (uint32_t f = 0; f < kFaceCount; ++f)
            for (uint32_t k = 0; k < 3; ++k) Store16(indices + 2 * (3 * f + k), plain.faces[f].index[k]);
        group->mode = 0;
        group->firstIndex = 0;
        group->indexCount = 3 * kFaceCount;
        Store32(groupList, group.Address());
        model->storage = storage;
        model->drawGroups.items.begin = groupList;
        model->drawGroups.items.end = groupList + 4;
        // The mesh shape class's lock queries.
        Store32(::game::image::kMeshShapeClass + 4 * kShapeSlotLocked, GUEST_ADDRESS_OF(IsMeshGeometryLocked));
        Store32(::game::image::kMeshShapeClass + 4 * kShapeSlotLockedVertices, GUEST_ADDRESS_OF(GetLockedVertexData));
        Store32(::game::image::kMeshShapeClass + 4 * kShapeSlotLockedIndices,
                GUEST_ADDRESS_OF(GetMeshShapeLockedIndices));
        ConstructMeshShape(GuestPtr<CollisionShape>(renderShape.Address()), nullptr, nullptr);
        renderShape->base.renderMesh = model.Address();
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void Place(GuestPtr<Float4> at, const Vec4& v) { at->x = v.x, at->y = v.y, at->z = v.z, at->w = v.w; }

void BM_PlainSphereAgainstMesh(benchmark::State& state) {
    World& w = GetWorld();
    Vec4 push;
    for (auto _ : state) benchmark::DoNotOptimize(PlainSphere(w.plain, w.centre, 0.8f, push));
}
BENCHMARK(BM_PlainSphereAgainstMesh);

// The sphere at the terrain's middle against one of the two mesh shapes.
void RunSphereAgainst(benchmark::State& state, GuestPtr<MeshShape> mesh) {
    World& w = GetWorld();
    GuestPtr<Matrix44> sphereMatrix(kShapes + 0x400);
    game::framework::native::Store(*sphereMatrix, game::framework::native::Load(*w.identity));
    sphereMatrix->m[3][0] = w.centre.x, sphereMatrix->m[3][1] = w.centre.y, sphereMatrix->m[3][2] = w.centre.z;
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state)
        benchmark::DoNotOptimize(CollideSphereMesh(w.sphere, mesh, sphereMatrix, w.identity, w.points + 2));
    state.counters["allocations per test"] = allocations.StopPerIteration(state);
}

void BM_CollideSphereMesh(benchmark::State& state) { RunSphereAgainst(state, GetWorld().mesh); }
BENCHMARK(BM_CollideSphereMesh);

void BM_PlainSegmentCast(benchmark::State& state) {
    World& w = GetWorld();
    Vec4 hit;
    for (auto _ : state) benchmark::DoNotOptimize(PlainCast(w.plain, w.from, w.to, hit));
}
BENCHMARK(BM_PlainSegmentCast);

void BM_CastSegmentOnCollisionMesh(benchmark::State& state) {
    World& w = GetWorld();
    Place(w.points, w.from);
    Place(w.points + 1, w.to);
    GuestPtr<CollisionShape> shape(w.mesh.Address());
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            CastSegmentOnCollisionMesh(shape, w.points, w.points + 1, w.points + 2, w.points + 3, nullptr));
    state.counters["allocations per cast"] = allocations.StopPerIteration(state);
}
BENCHMARK(BM_CastSegmentOnCollisionMesh);

void BM_PlainNearestOverFaces(benchmark::State& state) {
    World& w = GetWorld();
    Vec4 push;
    for (auto _ : state) benchmark::DoNotOptimize(PlainNearest(w.plain, w.centre, 0.8f, push));
}
BENCHMARK(BM_PlainNearestOverFaces);

void BM_CollideSphereRenderMesh(benchmark::State& state) { RunSphereAgainst(state, GetWorld().renderShape); }
BENCHMARK(BM_CollideSphereRenderMesh);

ZUK_BENCH_RATIO(BM_CollideSphereMesh, BM_PlainSphereAgainstMesh, 2.0);
ZUK_BENCH_RATIO(BM_CollideSphereRenderMesh, BM_PlainNearestOverFaces, 2.0);
ZUK_BENCH_RATIO(BM_CastSegmentOnCollisionMesh, BM_PlainSegmentCast, 2.0);
// The tests and the cast allocate nothing.
ZUK_BENCH_COUNT(BM_CollideSphereMesh, "allocations per test", 0);
ZUK_BENCH_COUNT(BM_CollideSphereRenderMesh, "allocations per test", 0);
ZUK_BENCH_COUNT(BM_CastSegmentOnCollisionMesh, "allocations per cast", 0);

}  // namespace collision_bench
