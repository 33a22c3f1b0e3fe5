// Shapes, collision meshes and placements for the collision tests: the class
// tables the image holds, the image constants with values the tests can tell
// apart, and random rigid placements from a fixed seed.
#pragma once

#include <cmath>
#include <cstring>
#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "../device/device_fixture.h"
#include "game/framework/math/math_native.h"
#include "game/platform/empty_routines.h"
#include "game/records/image_constants.h"
#include "game/render/collision/collision_shape.h"
#include "game/render/device/device_constants.h"
#include "game/render/model/collision_mesh.h"
#include "game/render/model/scene_node.h"
#include "support/collision_tables.h"
#include "support/pmd_builder.h"

namespace game::render::collision_testing {

using framework::native::Mat44;
using framework::native::Vec4;

struct Triangle {
    Vec4 a, b, c;
};

inline Mat44 IdentityMatrix() {
    Mat44 m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

inline Mat44 Translation(float x, float y, float z) {
    Mat44 m = IdentityMatrix();
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

// Rotation about a unit axis by an angle (radians), then translation, for row vectors.
inline Mat44 RigidMatrix(Vec4 axis, float angle, Vec4 t) {
    const float c = std::cos(angle), s = std::sin(angle), k = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    Mat44 m{};
    m.m[0][0] = c + x * x * k, m.m[0][1] = x * y * k + z * s, m.m[0][2] = x * z * k - y * s;
    m.m[1][0] = y * x * k - z * s, m.m[1][1] = c + y * y * k, m.m[1][2] = y * z * k + x * s;
    m.m[2][0] = z * x * k + y * s, m.m[2][1] = z * y * k - x * s, m.m[2][2] = c + z * z * k;
    m.m[3][0] = t.x, m.m[3][1] = t.y, m.m[3][2] = t.z, m.m[3][3] = 1.0f;
    return m;
}

inline Mat44 MatProduct(const Mat44& a, const Mat44& b) {
    Mat44 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

inline Vec4 ApplyPoint(const Vec4& p, const Mat44& m) {
    Vec4 r{};
    for (int j = 0; j < 4; ++j) r[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
    return r;
}

inline float Length(const Vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Random sizes and rigid placements from a fixed seed.
class RandomPlacements {
public:
    explicit RandomPlacements(uint32_t seed) : rng(seed) {}
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    Vec4 UnitAxis() {
        Vec4 v{Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1), 0};
        const float l = Length(v);
        return l < 1e-3f ? Vec4{0, 1, 0, 0} : Vec4{v.x / l, v.y / l, v.z / l, 0};
    }
    Mat44 RandomPlacement(float spread) {
        return RigidMatrix(UnitAxis(), Uniform(-3.14f, 3.14f),
                           {Uniform(-spread, spread), Uniform(-spread, spread), Uniform(-spread, spread), 0});
    }

private:
    std::mt19937 rng;
};

// The collision set-up over a device test (Base: the plain device test, or
// the mesh test for shapes linked to render meshes).
template <class Base>
class CollisionTestOn : public Base {
protected:
    CollisionTestOn() {
        CollisionImageData& k = g_collisionImageData;
        k = CollisionImageData{};
        std::memcpy(k.defaultNodeMatrix, IdentityMatrix().m, sizeof k.defaultNodeMatrix);
        k.k0 = 0.0f;
        k.k1 = 4.0e-5f;
        k.separationEpsilon = 5.0e-6f;
        k.reverse = -1.0f;
        k.planeEpsilon = 1.0e-7f;
        k.e1 = 2.0e-6f;
        k.e2 = 3.0e-6f;
        k.far = 1.0e7f;
        k.probeDistance = 100.0f;
        k.rayLength = 50.0f;
        k.meshRayLength = 60.0f;
        StoreFloat(image::kNormalizeGuardThreshold, 1.0e-6f);
        guest::testing::PlaceCollisionClassTables();
    }
    ~CollisionTestOn() override { g_collisionImageData = CollisionImageData{}; }

    GuestPtr<CollisionShape> Sphere(float radius) {
        GuestPtr<CollisionShape> s(this->Alloc(sizeof(PairShape)));
        ShapeSphereConstruct(s, nullptr, nullptr);
        s->radius = radius;
        return s;
    }
    GuestPtr<CollisionShape> Capsule(float radius, float length) {
        GuestPtr<CollisionShape> s(this->Alloc(sizeof(PairShape)));
        ShapeCapsuleConstruct(s, nullptr, nullptr);
        s->radius = radius;
        s->length = length;
        return s;
    }
    GuestPtr<CollisionShape> Box(float x, float y, float z) {
        GuestPtr<CollisionShape> s(this->Alloc(sizeof(CollisionShape)));
        ShapeBoxConstruct(s, nullptr, nullptr);
        s->size.x = x, s->size.y = y, s->size.z = z;
        return s;
    }
    // A collision mesh of the triangles, each vertex stored once per corner.
    GuestPtr<CollisionMeshData> MeshData(const std::vector<Triangle>& triangles, bool wide = false) {
        GuestPtr<CollisionMeshData> m(this->Alloc(sizeof(CollisionMeshData)));
        InitCollisionMesh(m, nullptr);
        const uint32_t n = static_cast<uint32_t>(triangles.size());
        AllocateCollisionMeshArrays(m, 3 * n, wide ? 1 : 0, n);
        for (uint32_t i = 0; i < n; ++i) {
            const Vec4 corners[3] = {triangles[i].a, triangles[i].b, triangles[i].c};
            for (uint32_t k = 0; k < 3; ++k) {
                const GuestAddress v = m->vertices + 12 * (3 * i + k);
                StoreFloat(v, corners[k].x), StoreFloat(v + 4, corners[k].y), StoreFloat(v + 8, corners[k].z);
            }
            const Vec4 e1{corners[1].x - corners[0].x, corners[1].y - corners[0].y, corners[1].z - corners[0].z, 0};
            const Vec4 e2{corners[2].x - corners[0].x, corners[2].y - corners[0].y, corners[2].z - corners[0].z, 0};
            Vec4 n3{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x, 0};
            const float len = Length(n3);
            if (len > 0) n3 = {n3.x / len, n3.y / len, n3.z / len, 0};
            const GuestAddress f = m->faces + (wide ? 32 : 24) * i;
            StoreFloat(f, n3.x), StoreFloat(f + 4, n3.y), StoreFloat(f + 8, n3.z);
            StoreFloat(f + 12, n3.x * corners[0].x + n3.y * corners[0].y + n3.z * corners[0].z);
            for (uint32_t k = 0; k < 3; ++k) {
                if (wide) Store32(f + 16 + 4 * k, 3 * i + k);
                else Store16(f + 16 + 2 * k, static_cast<uint16_t>(3 * i + k));
            }
        }
        return m;
    }
    GuestPtr<MeshShape> Mesh(const std::vector<Triangle>& triangles, bool wide = false) {
        GuestPtr<MeshShape> s(this->Alloc(sizeof(MeshShape)));
        ConstructMeshShape(GuestPtr<CollisionShape>(s.Address()), nullptr, nullptr);
        s->base.meshData = MeshData(triangles, wide);
        return s;
    }
    // A sphere, capsule or box of random size.
    GuestAddress RandomPrimitive(RandomPlacements& random, uint32_t kind) {
        switch (kind) {
            case kShapeSphere:
                return Sphere(random.Uniform(0.3f, 1.5f)).Address();
            case kShapeCapsule:
                return Capsule(random.Uniform(0.3f, 1.0f), random.Uniform(0.5f, 2.5f)).Address();
            default:
                return Box(random.Uniform(0.5f, 2.5f), random.Uniform(0.5f, 2.5f), random.Uniform(0.5f, 2.5f))
                    .Address();
        }
    }
    GuestPtr<Matrix44> Matrix(const Mat44& m) {
        GuestPtr<Matrix44> at(this->Alloc(sizeof(Matrix44)));
        framework::native::Store(*at, m);
        return at;
    }
    GuestPtr<Float4> Vector(Vec4 v) {
        GuestPtr<Float4> at(this->Alloc(sizeof(Float4)));
        framework::native::Store(*at, v);
        return at;
    }
    static Vec4 Read(GuestPtr<Float4> v) { return framework::native::Load(*v); }
    static void Set(GuestPtr<Float4> v, Vec4 value) { framework::native::Store(*v, value); }
    // A scene node placed by `m` with the given flag word.
    GuestPtr<SceneNode> Node(const Mat44& m, uint32_t flags = kNodeActive | kNodeShown) {
        GuestPtr<SceneNode> node(this->Alloc(sizeof(SceneNode)));
        node->flags = flags;
        framework::native::Store(node->worldMatrix, m);
        return node;
    }
};

using CollisionTest = CollisionTestOn<device_testing::DeviceTest>;

// A PCO record: radius 0.75, size (2, 4, 4), core length 3.0.
inline guest::testing::PmdRecord ShapeRecordOf(uint32_t kind, const std::string& name, int32_t meshIndex) {
    guest::testing::PmdRecord r;
    r.Head(80, kind).Bytes(12, name.data(), static_cast<uint32_t>(std::min<size_t>(name.size(), 32)));
    r.Word(44, 0).Float(48, 0.75f).Float(52, 2).Float(56, 4).Float(60, 4).Float(64, 0).Float(68, 3.0f);
    r.Word(72, static_cast<uint32_t>(meshIndex));
    return r;
}

// Two triangles making a square of side 2s in the y = 0 plane, facing +y.
inline std::vector<Triangle> Floor(float s) {
    return {{{-s, 0, -s, 1}, {-s, 0, s, 1}, {s, 0, s, 1}}, {{-s, 0, -s, 1}, {s, 0, s, 1}, {s, 0, -s, 1}}};
}

// A closed box of triangles with outward faces, half extents h.
inline std::vector<Triangle> Cube(float h) {
    std::vector<Triangle> out;
    const Vec4 c[8] = {{-h, -h, -h, 1}, {h, -h, -h, 1}, {h, h, -h, 1}, {-h, h, -h, 1},
                       {-h, -h, h, 1},  {h, -h, h, 1},  {h, h, h, 1},  {-h, h, h, 1}};
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {3, 7, 6}, {3, 6, 2}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};
    for (auto& t : f) out.push_back({c[t[0]], c[t[1]], c[t[2]]});
    return out;
}

}  // namespace game::render::collision_testing
