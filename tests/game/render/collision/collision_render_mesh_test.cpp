// Mesh shapes whose triangles come from the model's render mesh (files that
// carry no collision meshes): the render mesh is built from a PME record of
// a prepared model file, in device buffers (locked through the recording
// device) or in heap storage, with 16- or 32-bit indices.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "collision_fixture.h"
#include "game/render/collision/collision_geometry.h"
#include "game/render/mesh/geometry_storage.h"
#include "game/render/model/model_data.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/render_math_native.h"
#include "../mesh/mesh_fixture.h"
#include "standins/graphics/d3d.h"

namespace game::render::collision_testing {
namespace {

using mesh_testing::Bytes;
using mesh_testing::MeshPlan;

constexpr float kMeshTol = 1e-3f;
constexpr uint32_t kList = 0, kStrip = 1;

// A render mesh to build: positions, indices and groups (mode, first, count).
struct RenderLayout {
    std::vector<Vec4> vertices;
    std::vector<uint32_t> indices;
    bool wide = false;
    std::vector<std::array<uint32_t, 3>> groups;
};

// One list group over the triangles, each corner its own vertex.
RenderLayout ListOf(const std::vector<Triangle>& triangles, bool wide = false) {
    RenderLayout out;
    out.wide = wide;
    for (const Triangle& t : triangles) {
        for (const Vec4& v : {t.a, t.b, t.c}) {
            out.indices.push_back(static_cast<uint32_t>(out.vertices.size()));
            out.vertices.push_back(v);
        }
    }
    out.groups = {{kList, 0, static_cast<uint32_t>(out.indices.size())}};
    return out;
}

class RenderMeshTest : public CollisionTestOn<mesh_testing::MeshTest> {
protected:
    // The model mesh of the layout, built as the loader builds a PME record.
    GuestPtr<ModelMesh> BuildRenderMesh(const RenderLayout& layout, uint32_t storageKind = kGeometryBuffers) {
        MeshPlan plan;
        plan.format = 0x1;  // positions only: four words per vertex
        plan.vertexCount = static_cast<uint32_t>(layout.vertices.size());
        Bytes v;
        for (const Vec4& p : layout.vertices) v.F32(p.x).F32(p.y).F32(p.z).F32(1.0f);
        plan.vertices = v.b;
        plan.indexCount = static_cast<uint32_t>(layout.indices.size());
        plan.indexFormat = layout.wide ? kIndex32 : kIndex16;
        Bytes i;
        for (uint32_t index : layout.indices) layout.wide ? i.U32(index) : i.U16(static_cast<uint16_t>(index));
        plan.indices = i.b;
        for (const auto& g : layout.groups) plan.groups.push_back({0, g[1], g[2], g[0], 0, 0});
        EXPECT_NE(PlaceModel({3, 1, 5}, {plan}), 0u);
        GuestPtr<ModelMesh> mesh = LoadMesh(0, storageKind);
        EXPECT_EQ(uint32_t(mesh->storage->kind), storageKind);
        EXPECT_EQ(uint32_t(mesh->storage->indexFormat), layout.wide ? kIndex32 : kIndex16);
        return mesh;
    }
    GuestPtr<MeshShape> RenderShape(const RenderLayout& layout, uint32_t storageKind = kGeometryBuffers) {
        GuestPtr<MeshShape> s(Alloc(sizeof(MeshShape)));
        ConstructMeshShape(GuestPtr<CollisionShape>(s.Address()), nullptr, nullptr);
        s->base.renderMesh = BuildRenderMesh(layout, storageKind).Address();
        return s;
    }
    uint32_t Collide(GuestAddress a, GuestAddress b, const Mat44& ma, const Mat44& mb, Vec4* push = nullptr) {
        GuestPtr<Float4> out = Vector({9, 9, 9, 9});
        const uint32_t hit = CallVirtual<uint32_t>(a, kShapeSlotCollide, b, out, Matrix(ma), Matrix(mb));
        if (push) *push = Read(out);
        return hit;
    }
    static size_t Calls(const char* name) { return d3d::CallsNamed(name).size(); }
};

// ---- the three pair routines on render meshes ---------------------------------------------------

TEST_F(RenderMeshTest, ASphereOnARenderFloorIsPushedTowardsItByTheDepth) {
    struct Case {
        bool wide;
        uint32_t storage;
    };
    for (const Case c : {Case{false, kGeometryBuffers}, Case{true, kGeometryBuffers}, Case{false, kGeometryHeap}}) {
        SCOPED_TRACE(::testing::Message() << "wide " << c.wide << " storage " << c.storage);
        auto s = Sphere(1.0f);
        auto m = RenderShape(ListOf(Floor(2.0f), c.wide), c.storage);
        Vec4 push;
        ASSERT_EQ(Collide(s.Address(), m.Address(), Translation(0.5f, 0.75f, 0), IdentityMatrix(), &push), 1u);
        EXPECT_NEAR(push.x, 0.0f, kMeshTol);
        EXPECT_NEAR(push.y, -0.25f, kMeshTol);
        EXPECT_EQ(s->contactPartner.Address(), m.Address());
        EXPECT_EQ(m->base.contactPartner.Address(), s.Address());
        // A radius equal to the distance does not touch, and leaves the push (0, 0, 0, 1).
        ASSERT_EQ(Collide(s.Address(), m.Address(), Translation(0, 1.0f, 0), IdentityMatrix(), &push), 0u);
        EXPECT_EQ(push.y, 0.0f);
        EXPECT_EQ(push.w, 1.0f);
    }
}

TEST_F(RenderMeshTest, CapsulesAndBoxesAgainstARenderFloor) {
    auto m = RenderShape(ListOf(Floor(2.0f)));
    // An upright capsule (core 1.0, radius 0.5) whose lower end dips 0.25 into the floor.
    auto c = Capsule(0.5f, 1.0f);
    Vec4 push;
    ASSERT_EQ(Collide(c.Address(), m.Address(), Translation(0.25f, 0.75f, 0), IdentityMatrix(), &push), 1u);
    EXPECT_NEAR(push.y, -0.25f, kMeshTol);  // from the capsule towards the floor
    EXPECT_EQ(Collide(c.Address(), m.Address(), Translation(0.25f, 1.25f, 0), IdentityMatrix()), 0u);
    // A box of edge 1.0 sunk 0.25 into the floor: the push points from the
    // box towards the floor, so moving the box against it lifts it out.
    auto b = Box(1, 1, 1);
    ASSERT_EQ(Collide(b.Address(), m.Address(), Translation(0, 0.25f, 0), IdentityMatrix(), &push), 1u);
    EXPECT_NEAR(push.x, 0.0f, kMeshTol);
    EXPECT_NEAR(push.y, -0.25f, kMeshTol);
    EXPECT_EQ(push.w, 0.0f);
    EXPECT_EQ(b->contactPartner.Address(), m.Address());
    EXPECT_EQ(Collide(b.Address(), m.Address(), Translation(0, 0.75f, 0), IdentityMatrix()), 0u);
}

TEST_F(RenderMeshTest, DisabledNodesAndShapesWithoutTrianglesNeverTouch) {
    auto s = Sphere(1.0f);
    auto m = RenderShape(ListOf(Floor(2.0f)));
    m->base.node = Node(IdentityMatrix(), kNodeActive);
    EXPECT_EQ(Collide(s.Address(), m.Address(), Translation(0, 0.5f, 0), IdentityMatrix()), 0u);
    m->base.node = nullptr;
    // A render mesh without a storage, and a mesh shape linked to nothing.
    GuestPtr<ModelMesh> bare(platform::OperatorNew(sizeof(ModelMesh)));
    ModelMeshConstruct(bare, r());
    m->base.renderMesh = bare.Address();
    EXPECT_EQ(Collide(s.Address(), m.Address(), Translation(0, 0.5f, 0), IdentityMatrix()), 0u);
    m->base.renderMesh = 0;
    auto c = Capsule(0.5f, 1.0f);
    auto b = Box(1, 1, 1);
    Vec4 push;
    for (GuestAddress other : {s.Address(), c.Address(), b.Address()}) {
        EXPECT_EQ(Collide(other, m.Address(), IdentityMatrix(), IdentityMatrix(), &push), 0u);
        EXPECT_EQ(m->base.contactPartner.Address(), 0u);
    }
}

TEST_F(RenderMeshTest, AShapeOfA210FileSearchesTheRenderMeshItNames) {
    // One file: a floor mesh (PME) and, in a PCO section of 2.1.0, a mesh
    // shape naming mesh 0 and a ball naming none.
    const RenderLayout floor = ListOf(Floor(2.0f));
    MeshPlan plan;
    plan.format = 0x1;
    plan.vertexCount = static_cast<uint32_t>(floor.vertices.size());
    Bytes v, i;
    for (const Vec4& p : floor.vertices) v.F32(p.x).F32(p.y).F32(p.z).F32(1.0f);
    for (uint32_t index : floor.indices) i.U16(static_cast<uint16_t>(index));
    plan.vertices = v.b;
    plan.indices = i.b;
    plan.indexCount = static_cast<uint32_t>(floor.indices.size());
    plan.groups = {{0, 0, plan.indexCount, kList, 0, plan.vertexCount - 1}};
    guest::testing::PmdFile file(3, 1, 5);
    file.AddRequired(3, 1, 5);
    file.Section("PME").records = {plan.Build()};
    guest::testing::PmdSectionPlan& co = file.Section("PCO");
    co.version[0] = 2, co.version[1] = 1, co.version[2] = 0;
    co.records = {ShapeRecordOf(kShapeMesh, "floor", 0), ShapeRecordOf(kShapeSphere, "ball", -1)};
    guest::testing::PmdSectionPlan& cm = file.Section("PCM");
    cm.version[0] = 0, cm.version[1] = 0, cm.version[2] = 2;
    uint32_t pme = 0, pco = 0;
    for (size_t k = 0; k < file.sections().size(); ++k) {
        if (file.sections()[k].tag == "PME") pme = file.SectionOffset(k);
        if (file.sections()[k].tag == "PCO") pco = file.SectionOffset(k);
    }
    const std::vector<uint8_t> bytes = file.Build(false);
    block_ = PlaceBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_EQ(PrepareModelDataChecked(block_, static_cast<uint32_t>(bytes.size())), 1u);
    section_ = block_ + pme;
    GuestPtr<ModelMesh> mesh = LoadMesh(0, kGeometryBuffers);
    const GuestAddress list = Alloc(4);
    Store32(list, mesh.Address());
    r()->elementLists[kMeshList].items.begin = list;
    r()->elementLists[kMeshList].items.end = list + 4;

    const GuestAddress section = block_ + pco;
    const GuestAddress table = section + Load32(section + 8), data = table + 8 * Load32(section + 16);
    GuestPtr<MeshShape> shape(Alloc(sizeof(MeshShape)));
    ConstructMeshShape(GuestPtr<CollisionShape>(shape.Address()), r(), nullptr);
    LoadShapeFromRecord(GuestPtr<CollisionShape>(shape.Address()), section,
                        GuestPtr<ShapeRecord>(data + Load32(table)));
    ASSERT_EQ(shape->base.renderMesh, mesh.Address());
    EXPECT_EQ(shape->base.meshData.Address(), 0u);
    EXPECT_NEAR(float(shape->base.boundingRadius), std::sqrt(8.0f), 1e-5f);
    GuestPtr<CollisionShape> ball(Alloc(sizeof(PairShape)));
    ShapeSphereConstruct(ball, r(), nullptr);
    LoadShapeFromRecord(ball, section, GuestPtr<ShapeRecord>(data + Load32(table + 4)));
    EXPECT_EQ(ball->renderMesh, 0u);
    Vec4 push;
    ASSERT_EQ(Collide(ball.Address(), shape.Address(), Translation(1.0f, 0.5f, 1.0f), IdentityMatrix(), &push), 1u);
    EXPECT_NEAR(push.y, -0.25f, kMeshTol);
}

// ---- index walks --------------------------------------------------------------------------------

// Eight vertices on two rows: (k, 0, 0) and (k, 0, 1), k = 0..3.
std::vector<Vec4> Ladder() {
    std::vector<Vec4> v;
    for (int k = 0; k < 4; ++k) v.push_back({float(k), 0, 0, 1}), v.push_back({float(k), 0, 1, 1});
    return v;
}

TEST_F(RenderMeshTest, StripsRestartAtTheValueOfTheirIndexFormat) {
    // A strip over the ladder's first and last cell with a restart between
    // them: the cells touch no sphere above the middle cell (x 1..2), which
    // only triangles spanning the restart would cover.
    struct Case {
        bool wide;
        uint32_t marker;
        bool middleCovered;
    };
    const Case cases[] = {
        {false, 0x7FFF, false},
        {true, 0xFFFFFFFFu, false},
        // 0xFFFF is an ordinary 16-bit index (of no vertex here): the strip
        // runs on and its triangles naming it are skipped, so the middle stays open.
        {false, 0xFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "wide " << c.wide << " marker " << c.marker);
        RenderLayout l;
        l.vertices = Ladder();
        l.wide = c.wide;
        l.indices = {0, 1, 2, 3, c.marker, 4, 5, 6, 7};
        l.groups = {{kStrip, 0, 9}};
        auto m = RenderShape(l);
        auto s = Sphere(0.25f);
        EXPECT_EQ(Collide(s.Address(), m.Address(), Translation(0.5f, 0.1f, 0.5f), IdentityMatrix()), 1u);
        EXPECT_EQ(Collide(s.Address(), m.Address(), Translation(2.5f, 0.1f, 0.5f), IdentityMatrix()), 1u);
        EXPECT_EQ(Collide(s.Address(), m.Address(), Translation(1.5f, 0.1f, 0.5f), IdentityMatrix()),
                  c.middleCovered ? 1u : 0u);
    }
    // Without the marker the strip covers the middle cell.
    RenderLayout l;
    l.vertices = Ladder();
    l.indices = {0, 1, 2, 3, 4, 5, 6, 7};
    l.groups = {{kStrip, 0, 8}};
    auto m = RenderShape(l);
    auto s = Sphere(0.25f);
    EXPECT_EQ(Collide(s.Address(), m.Address(), Translation(1.5f, 0.1f, 0.5f), IdentityMatrix()), 1u);
}

TEST_F(RenderMeshTest, GroupsYieldOnlyTheirWholeTrianglesInsideTheIndexData) {
    // Three cells of the ladder as lists; a sphere above each cell tells
    // which triangles a group produced.
    RenderLayout base;
    base.vertices = Ladder();
    base.indices = {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4, 4, 5, 7, 4, 7, 6};
    struct Case {
        const char* what;
        std::vector<std::array<uint32_t, 3>> groups;
        bool cells[3];
    };
    const Case cases[] = {
        {"all", {{kList, 0, 18}}, {true, true, true}},
        {"count not a multiple of three", {{kList, 0, 8}}, {true, false, false}},
        {"a strip of two indices", {{kStrip, 0, 2}}, {false, false, false}},
        {"an unknown mode", {{2, 0, 18}}, {false, false, false}},
        {"a group past the index data", {{kList, 12, 1000}}, {false, false, true}},
        {"a group starting past the data", {{kList, 0xFFFFFFF0u, 0x20}}, {false, false, false}},
        {"two groups in table order", {{kList, 12, 6}, {kList, 0, 6}}, {true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderLayout l = base;
        l.groups = c.groups;
        auto m = RenderShape(l);
        auto s = Sphere(0.25f);
        for (int cell = 0; cell < 3; ++cell)
            EXPECT_EQ(Collide(s.Address(), m.Address(), Translation(cell + 0.5f, 0.1f, 0.5f), IdentityMatrix()),
                      c.cells[cell] ? 1u : 0u)
                << "cell " << cell;
    }
}

TEST_F(RenderMeshTest, ATriangleNamingAVertexTheStorageLacksIsSkipped) {
    for (bool wide : {false, true}) {
        RenderLayout l;
        l.vertices = Ladder();
        l.wide = wide;
        l.indices = {0, 1, 3, 0, 3, 2, 2, 3, 8, 2, 3, 4000};
        l.groups = {{kList, 0, 12}};
        auto m = RenderShape(l);
        auto s = Sphere(0.25f);
        EXPECT_EQ(Collide(s.Address(), m.Address(), Translation(0.5f, 0.1f, 0.5f), IdentityMatrix()), 1u);
        EXPECT_EQ(Collide(s.Address(), m.Address(), Translation(1.5f, 0.1f, 0.5f), IdentityMatrix()), 0u);
    }
}

TEST_F(RenderMeshTest, TwoTrianglesAtOneDistanceKeepTheFirstInGroupOrder) {
    // A floor piece below the centre and a wall piece beside it, both 0.5
    // away: the one read first gives the push, a later one must be strictly nearer.
    RenderLayout l;
    l.vertices = {{-1, 0, -1, 1},    {-1, 0, 1, 1},    {1, 0, 0, 1},      // floor: nearest (0, 0, 0)
                  {0.5f, -1, -1, 1}, {0.5f, -1, 1, 1}, {0.5f, 1, 0, 1}};  // wall: nearest (0.5, 0.5, 0)
    struct Case {
        std::vector<uint32_t> indices;
        Vec4 push;
    };
    const Case cases[] = {{{0, 1, 2, 3, 4, 5}, {0, -0.5f, 0, 0}}, {{3, 4, 5, 0, 1, 2}, {0.5f, 0, 0, 0}}};
    for (const Case& c : cases) {
        l.indices = c.indices;
        l.groups = {{kList, 0, 6}};
        auto m = RenderShape(l);
        auto s = Sphere(1.0f);
        Vec4 push;
        ASSERT_EQ(Collide(s.Address(), m.Address(), Translation(0, 0.5f, 0), IdentityMatrix(), &push), 1u);
        EXPECT_NEAR(push.x, c.push.x, kMeshTol);
        EXPECT_NEAR(push.y, c.push.y, kMeshTol);
        EXPECT_NEAR(push.z, 0.0f, kMeshTol);
    }
}

// ---- locks --------------------------------------------------------------------------------------

TEST_F(RenderMeshTest, EachSearchLocksAndUnlocksTheBuffersUnlessTheShapeHoldsThem) {
    auto m = RenderShape(ListOf(Floor(2.0f)));
    auto s = Sphere(1.0f);
    auto c = Capsule(0.5f, 1.0f);
    auto b = Box(1, 1, 1);
    for (GuestAddress other : {s.Address(), c.Address(), b.Address()}) {
        d3d::ClearLog();
        EXPECT_EQ(Collide(other, m.Address(), Translation(0, 0.25f, 0), IdentityMatrix()), 1u);
        EXPECT_EQ(Calls("D3DLockVertexBuffer"), 1u);
        EXPECT_EQ(Calls("D3DLockIndexBuffer"), 1u);
        EXPECT_EQ(Calls("D3DUnlockVertexBuffer"), 1u);
        EXPECT_EQ(Calls("D3DUnlockIndexBuffer"), 1u);
        // The vertex buffer is unlocked before the index buffer.
        std::vector<std::string> order;
        for (const d3d::Call& call : d3d::Log())
            if (std::string(call.name).find("Unlock") != std::string::npos) order.emplace_back(call.name);
        EXPECT_EQ(order, (std::vector<std::string>{"D3DUnlockVertexBuffer", "D3DUnlockIndexBuffer"}));
        EXPECT_EQ(m->locked, 0);
    }
    // Held locked by the shape: read through its locked pointers, left locked.
    LockShapeGeometry(m);
    ASSERT_EQ(m->locked, 1);
    for (GuestAddress other : {s.Address(), c.Address(), b.Address()}) {
        d3d::ClearLog();
        EXPECT_EQ(Collide(other, m.Address(), Translation(0, 0.25f, 0), IdentityMatrix()), 1u);
        EXPECT_TRUE(d3d::Log().empty());
        EXPECT_EQ(m->locked, 1);
    }
    // The locked pointers are what is read: emptied, nothing is found.
    m->lockedIndices = 0;
    EXPECT_EQ(Collide(s.Address(), m.Address(), Translation(0, 0.25f, 0), IdentityMatrix()), 0u);
    UnlockShapeGeometry(m);
}

// ---- bounds -------------------------------------------------------------------------------------

TEST_F(RenderMeshTest, TheRenderMeshBoundIsTheFarthestGroupVertexAndAtLeastOne) {
    struct Case {
        const char* what;
        std::vector<Vec4> vertices;
        std::vector<uint32_t> indices;
        std::vector<std::array<uint32_t, 3>> groups;
        bool wide;
        float radius;
    };
    const std::vector<Vec4> near = {{0.5f, 0, 0, 1}, {0, 0.25f, 0, 1}, {0, 0, -0.5f, 1}};
    const std::vector<Vec4> far = {{0.5f, 0, 0, 1}, {3, 4, 0, 1}, {0, 0, -0.5f, 1}, {0, 12, 0, 1}};
    const Case cases[] = {
        {"within 0.5 of the origin", near, {0, 1, 2}, {{kList, 0, 3}}, false, 1.0f},
        {"no groups", far, {0, 1, 2}, {}, false, 1.0f},
        {"a vertex at (3, 4, 0)", far, {0, 1, 2}, {{kList, 0, 3}}, false, 5.0f},
        {"32-bit indices", far, {0, 1, 2}, {{kStrip, 0, 3}}, true, 5.0f},
        {"a vertex outside every group", far, {0, 2, 0, 3}, {{kList, 0, 3}}, false, 1.0f},
        {"a group past the index data", far, {0, 2, 0, 3}, {{kList, 2, 100}}, false, 12.0f},
        {"a strip's restart is no vertex", far, {0, 0x7FFF, 2}, {{kStrip, 0, 3}}, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderLayout l;
        l.vertices = c.vertices;
        l.indices = c.indices;
        l.groups = c.groups;
        l.wide = c.wide;
        auto m = RenderShape(l);
        CollisionShape& shape = m->base;
        shape.boundsMin.x = -7.0f, shape.boundsMax.y = 8.0f, shape.halfExtents.z = 9.0f;
        d3d::ClearLog();
        ComputeShapeBounds(GuestPtr<CollisionShape>(m.Address()));
        EXPECT_NEAR(float(shape.boundingRadius), c.radius, 1e-5f);
        EXPECT_EQ(float(shape.boundsMin.x), -7.0f);
        EXPECT_EQ(float(shape.boundsMax.y), 8.0f);
        EXPECT_EQ(float(shape.halfExtents.z), 9.0f);
        EXPECT_EQ(Calls("D3DLockVertexBuffer"), 1u);
        EXPECT_EQ(Calls("D3DUnlockIndexBuffer"), 1u);
    }
}

// ---- properties over seeded random placements -----------------------------------------------------

class RenderMeshProperties : public RenderMeshTest, protected RandomPlacements {
protected:
    RenderMeshProperties() : RandomPlacements(20261218u) {}
    GuestAddress Make(uint32_t kind) { return RandomPrimitive(*this, kind); }
};

TEST_F(RenderMeshProperties, RenderMeshesAnswerAsCollisionMeshesOfTheSameTriangles) {
    // The same closed cube as collision mesh data and as a render mesh (16-
    // and 32-bit): the same touch, and the same push for capsules and boxes;
    // a sphere's push has the same length (the collision mesh pushes along
    // the face normal, the render mesh towards the nearest point).
    const std::vector<Triangle> cube = Cube(1.0f);
    auto data = Mesh(cube);
    auto narrow = RenderShape(ListOf(cube, false));
    auto wide = RenderShape(ListOf(cube, true));
    const uint32_t kinds[] = {kShapeSphere, kShapeCapsule, kShapeBox};
    int hits = 0;
    for (int trial = 0; trial < 240; ++trial) {
        const uint32_t kind = kinds[trial % 3];
        const GuestAddress a = Make(kind);
        const Mat44 ma = RandomPlacement(2.0f), mm = RandomPlacement(1.0f);
        SCOPED_TRACE(::testing::Message() << "kind " << kind << " trial " << trial);
        Vec4 expected, got;
        const uint32_t hit = Collide(a, data.Address(), ma, mm, &expected);
        for (auto m : {narrow, wide}) {
            ASSERT_EQ(Collide(a, m.Address(), ma, mm, &got), hit);
            if (!hit) continue;
            if (kind == kShapeSphere) {
                EXPECT_NEAR(Length(got), Length(expected), kMeshTol);
            } else {
                EXPECT_NEAR(got.x, expected.x, kMeshTol);
                EXPECT_NEAR(got.y, expected.y, kMeshTol);
                EXPECT_NEAR(got.z, expected.z, kMeshTol);
            }
        }
        hits += hit;
    }
    EXPECT_GT(hits, 40);
}

TEST_F(RenderMeshProperties, SwappedMovedAndSeparatedPairsWithARenderMesh) {
    auto m = RenderShape(ListOf(Cube(1.0f)));
    const uint32_t kinds[] = {kShapeSphere, kShapeCapsule, kShapeBox};
    int hits = 0;
    for (int trial = 0; trial < 240; ++trial) {
        const uint32_t kind = kinds[trial % 3];
        const GuestAddress a = Make(kind);
        const Mat44 ma = RandomPlacement(2.0f), mm = RandomPlacement(1.0f), g = RandomPlacement(10.0f);
        SCOPED_TRACE(::testing::Message() << "kind " << kind << " trial " << trial);
        Vec4 direct, swapped, moved;
        const uint32_t hit = Collide(a, m.Address(), ma, mm, &direct);
        // Symmetry: the mesh's own test hands the pair on and reverses the push.
        ASSERT_EQ(Collide(m.Address(), a, mm, ma, &swapped), hit);
        // Invariance: both moved and rotated together.
        ASSERT_EQ(Collide(a, m.Address(), MatProduct(ma, g), MatProduct(mm, g), &moved), hit);
        if (hit) {
            ++hits;
            EXPECT_NEAR(direct.x, -swapped.x, 2e-3f);
            EXPECT_NEAR(direct.y, -swapped.y, 2e-3f);
            EXPECT_NEAR(direct.z, -swapped.z, 2e-3f);
            EXPECT_NEAR(Length(direct), Length(moved), 3e-3f);
        }
        // Separated: every shape here lies within 3.0 of its centre, the cube within 1.8.
        Mat44 apart = mm;
        const Vec4 away = UnitAxis();
        for (int j = 0; j < 3; ++j) apart.m[3][j] = ma.m[3][j] + 5.0f * away[j];
        EXPECT_EQ(Collide(a, m.Address(), ma, apart), 0u);
    }
    EXPECT_GT(hits, 40);
}

TEST_F(RenderMeshProperties, SpherePushesAreTheDepthAndMovingAgainstThemParts) {
    auto m = RenderShape(ListOf(Cube(1.0f)));
    int hits = 0;
    for (int trial = 0; trial < 200; ++trial) {
        GuestPtr<CollisionShape> s(Make(kShapeSphere));
        Mat44 ms = Translation(Uniform(-2.2f, 2.2f), Uniform(-2.2f, 2.2f), Uniform(-2.2f, 2.2f));
        const Mat44 mm = RandomPlacement(0.0f);
        Vec4 push;
        if (!Collide(s.Address(), m.Address(), ms, mm, &push)) continue;
        SCOPED_TRACE(trial);
        // The nearest point of the cube's surface, in the cube's frame; a
        // centre inside the cube is left out (parting it would mean crossing the cube).
        const Vec4 c = ApplyPoint({ms.m[3][0], ms.m[3][1], ms.m[3][2], 1}, render::native::Inverse(mm));
        if (std::fabs(c.x) < 1.0f && std::fabs(c.y) < 1.0f && std::fabs(c.z) < 1.0f) continue;
        GuestPtr<Float4> nearest = Vector({});
        float bestSq = 1e30f;
        for (const Triangle& t : Cube(1.0f)) {
            ClosestPointOnTriangle(nearest, Vector(c), Vector(t.a), Vector(t.b), Vector(t.c));
            const Vec4 q = Read(nearest);
            bestSq =
                std::min(bestSq, (q.x - c.x) * (q.x - c.x) + (q.y - c.y) * (q.y - c.y) + (q.z - c.z) * (q.z - c.z));
        }
        const float depth = float(s->radius) - std::sqrt(bestSq);
        if (depth < 1e-3f) continue;
        ++hits;
        EXPECT_NEAR(Length(push), depth, 2e-3f);
        for (int j = 0; j < 3; ++j) ms.m[3][j] -= push[j];
        Vec4 again;
        if (Collide(s.Address(), m.Address(), ms, mm, &again)) {
            EXPECT_LT(Length(again), 2e-3f);
        }
    }
    EXPECT_GT(hits, 20);
}

}  // namespace
}  // namespace game::render::collision_testing
