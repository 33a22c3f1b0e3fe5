#include <cmath>

#include "collision_fixture.h"
#include "game/fight/collision/contact_pass.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "support/log_capture.h"

namespace game::fight::testing {
namespace {

using guest::testing::LogCapture;

// ---- building -----------------------------------------------------------------------------

class BuildTest : public CollisionTest {
protected:
    struct Built {
        GuestAddress result;
        uint32_t first;
        int32_t count;
        uint32_t size;
    };
    Built Build(const std::vector<uint8_t>& data, GuestAddress buffer) {
        const GuestAddress out = Alloc(16);
        const GuestAddress records = PlaceData(data);
        Built b;
        b.result = BuildCollisionShapes(0, records, buffer, GuestPtr<be<uint32_t>>(out), GuestPtr<be<int32_t>>(out + 4),
                                        GuestPtr<be<uint32_t>>(out + 8));
        b.first = Load32(out), b.count = static_cast<int32_t>(Load32(out + 4)), b.size = Load32(out + 8);
        return b;
    }
};

TEST_F(BuildTest, EmptyPartDataBuildsNoList) {
    const GuestAddress buffer = Alloc(256) + 4;  // not aligned: the size counts up to the next 16
    const Built b = Build(PartData({}, 7), buffer);
    EXPECT_EQ(b.first, 0u);
    EXPECT_EQ(b.count, 0);
    EXPECT_EQ(b.size, 12u);
    EXPECT_EQ(b.result, buffer + 12);
}

TEST_F(BuildTest, SphereAndSegmentAreLinkedAndCounted) {
    const GuestAddress buffer = Alloc(512);
    const Built b =
        Build(PartData({Sphere(5, 1, 2, 3, 2.5f, 0.75f, 4), Segment(2, 0, 1, 0, 0, 2, 0, 6, 7)}, 9), buffer);
    EXPECT_EQ(b.first, buffer);
    EXPECT_EQ(b.count, 10);  // 5 (the first record's) is not counted; 2 + 1, then 9 + 1
    EXPECT_EQ(b.size, 240u);
    EXPECT_EQ(b.result, buffer + 240);
    GuestPtr<SphereShape> s(buffer);
    EXPECT_EQ(s->header.vtable, kSphereShapeClass);
    EXPECT_EQ(s->header.next.Address(), buffer + 96);
    EXPECT_EQ(s->header.nextDistance, 96u);
    EXPECT_EQ(s->header.enabled, 1);
    EXPECT_EQ(s->header.partId, 5);
    EXPECT_EQ(s->header.idMask, 1ull << 5);
    EXPECT_EQ(s->radius, 2.5f);
    EXPECT_EQ(s->baseRadius, 2.5f);
    EXPECT_EQ(s->pushScale, 0.75f);
    EXPECT_EQ(s->bone, 4u);
    EXPECT_EQ(s->centre.w, 1.0f);
    GuestPtr<SweptSegmentShape> g(buffer + 96);
    EXPECT_EQ(g->header.vtable, image::kSweptSegmentShapeClass);
    EXPECT_EQ(g->header.next.Address(), 0u);
    EXPECT_EQ(g->header.nextDistance, 0u);
    EXPECT_EQ(g->header.kind, kSweptSegmentShapeKind);
    EXPECT_EQ(g->boneA, 6u);
    EXPECT_EQ(g->boneB, 7u);
    EXPECT_EQ(g->pointB.y, 2.0f);
    for (int set = 0; set < 2; ++set)
        for (int p = 0; p < 2; ++p) EXPECT_EQ(g->sets[set][p].w, 1.0f);
}

TEST_F(BuildTest, IdFieldsGiveMasksAndCounts) {
    const GuestAddress buffer = Alloc(512);
    const Built b = Build(PartData({Sphere(0x0045, 0, 0, 0, 1), Sphere(0x0105, 0, 0, 0, 1)}, 3), buffer);
    GuestPtr<CollisionShape> first(buffer), second(buffer + 96);
    EXPECT_EQ(first->partId, 0x45);
    EXPECT_EQ(first->idMask, 0u);  // bit 0x40 keeps it out of the masks
    EXPECT_EQ(second->partId, 5);
    EXPECT_EQ(second->idMask, 1ull << 5);
    EXPECT_EQ(b.count, 262);  // the whole 16-bit field of a record that is not the first
}

TEST_F(BuildTest, UnknownKindEndsTheListAndIsLogged) {
    LogCapture log("io");
    std::vector<uint8_t> data = PartData({Sphere(1, 0, 0, 0, 1), Sphere(2, 0, 0, 0, 1)});
    data[32] = 0x00, data[33] = 0x03;  // the second record's kind
    const GuestAddress buffer = Alloc(512);
    const Built b = Build(data, buffer);
    EXPECT_EQ(b.first, buffer);
    EXPECT_EQ(GuestPtr<CollisionShape>(buffer)->next.Address(), 0u);
    EXPECT_EQ(b.size, 96u);
    EXPECT_EQ(b.count, 3);  // the id of the record that follows was read
    EXPECT_FALSE(log.CategoryLines().empty());
}

TEST_F(BuildTest, UnknownFirstKindBuildsNothing) {
    LogCapture log("io");
    std::vector<uint8_t> data = PartData({Sphere(1, 0, 0, 0, 1)});
    data[1] = 0x7F;
    const Built b = Build(data, Alloc(256));
    EXPECT_EQ(b.first, 0u);
    EXPECT_EQ(b.size, 0u);
    EXPECT_FALSE(log.CategoryLines().empty());
}

TEST_F(BuildTest, BoundedFormStopsAtTheEndOfTheDataOrTheRoom) {
    struct Case {
        uint32_t recordBytes, room;
        size_t shapes;
    };
    const std::vector<uint8_t> data =
        PartData({Sphere(1, 0, 0, 0, 1), Triangle(2, {0, 0, 0, 1, 0, 0, 0, 1, 0}), Sphere(3, 0, 0, 0, 1)}, 4);
    for (const Case& c :
         {Case{uint32_t(data.size()), 1024, 3}, Case{uint32_t(data.size()) - 4, 1024, 3}, Case{32 + 48 + 31, 1024, 2},
          Case{31, 1024, 0}, Case{uint32_t(data.size()), 240, 2}, Case{uint32_t(data.size()), 239, 1},
          Case{uint32_t(data.size()), 95, 0}, Case{uint32_t(data.size()), 336, 3}}) {
        LogCapture log("io");
        const GuestAddress records = PlaceData(data);
        const GuestAddress buffer = Alloc(1024 + 64);
        for (uint32_t i = 0; i < 1024 + 64; ++i) Store8(buffer + i, 0xA5);
        const GuestAddress out = Alloc(16);
        const GuestAddress end =
            BuildCollisionShapesBounded(0, records, c.recordBytes, buffer, c.room, GuestPtr<be<uint32_t>>(out),
                                        GuestPtr<be<int32_t>>(out + 4), GuestPtr<be<uint32_t>>(out + 8));
        EXPECT_LE(end - buffer, c.room) << c.recordBytes << " " << c.room;
        for (uint32_t i = end - buffer; i < 1024 + 64; ++i)
            ASSERT_EQ(Load8(buffer + i), 0xA5) << "written past the shapes at " << i;
        EXPECT_EQ(Shapes(GuestPtr<CollisionShape>(Load32(out))).size(), c.shapes) << c.recordBytes << " " << c.room;
        const bool complete = c.shapes == 3 && c.recordBytes >= data.size();
        EXPECT_EQ(log.CategoryLines().empty(), complete);
    }
}

TEST_F(BuildTest, DestroyWritesTheBaseClass) {
    const GuestAddress buffer = Alloc(256);
    Build(PartData({Sphere(1, 0, 0, 0, 1)}), buffer);
    EXPECT_EQ(CallVirtual<uint32_t>(buffer, kShapeDestroySlot, 0u), buffer);
    EXPECT_EQ(Load32(buffer), kCollisionShapeClass);
}

// ---- triangle geometry ----------------------------------------------------------------------

class TriangleTest : public CollisionTest {
protected:
    GuestPtr<Float4> Point(float x, float y, float z) {
        GuestPtr<Float4> p(Alloc(16));
        p->x = x, p->y = y, p->z = z, p->w = 1.0f;
        return p;
    }
    GuestPtr<PreparedTriangle> Prepared(std::initializer_list<float> v) {
        const float* p = v.begin();
        GuestPtr<PreparedTriangle> t(Alloc(sizeof(PreparedTriangle)));
        PrepareTriangle(t, Point(p[0], p[1], p[2]), Point(p[3], p[4], p[5]), Point(p[6], p[7], p[8]));
        return t;
    }
    uint8_t Edge(GuestPtr<PreparedTriangle> t, std::initializer_list<float> v) {
        const float* p = v.begin();
        GuestPtr<Float4> a = Point(p[0], p[1], p[2]), b = Point(p[3], p[4], p[5]);
        return TestEdgesThroughTriangle(t, a, b, a);  // the third edge repeats the first
    }
};

TEST_F(TriangleTest, WorkedExampleFrame) {
    GuestPtr<PreparedTriangle> t = Prepared({0, 0, 0, 2, 0, 0, 0, 2, 0});
    const Matrix44& m = t->toLocal;
    const float expected[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(m.m[i][j], expected[i][j]) << i << j;
    EXPECT_FLOAT_EQ(t->a.x, 2.0f);
    EXPECT_FLOAT_EQ(t->a.y, 0.0f);
    EXPECT_FLOAT_EQ(t->b.x, 0.0f);
    EXPECT_FLOAT_EQ(t->b.y, 2.0f);
    EXPECT_FLOAT_EQ(t->aLengthSq, 4.0f);
    EXPECT_FLOAT_EQ(t->bLengthSq, 4.0f);
    EXPECT_FLOAT_EQ(t->baLengthSq, 8.0f);
    EXPECT_EQ(t->bMinusA.w, 1.0f);
    EXPECT_EQ(t->valid, 1);
    EXPECT_EQ(t->hasArea, 1);
}

TEST_F(TriangleTest, FirstPointGoesToTheOrigin) {
    GuestPtr<PreparedTriangle> t = Prepared({5, 1, -2, 5, 1, 1, 5, 4, -2});
    EXPECT_NEAR(t->a.x, 3.0f, 1e-5f);
    EXPECT_NEAR(t->a.y, 0.0f, 1e-5f);
    EXPECT_NEAR(t->b.z, 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(t->b.y), 3.0f, 1e-5f);
    EXPECT_EQ(t->hasArea, 1);
}

TEST_F(TriangleTest, EdgesThroughTheWorkedTriangle) {
    GuestPtr<PreparedTriangle> t = Prepared({0, 0, 0, 2, 0, 0, 0, 2, 0});
    struct Case {
        std::initializer_list<float> edge;
        uint8_t expected;
    };
    for (const Case& c : {Case{{0.5f, 0.5f, 1, 0.5f, 0.5f, -1}, 1}, Case{{0.5f, 0.5f, 1, 0.5f, 0.5f, 0}, 0},
                          Case{{3, 3, 1, 3, 3, -1}, 0}, Case{{1, 0, 1, 1, 0, -1}, 1},
                          // beyond the edge from the first to the third point (the console took these for inside)
                          Case{{0, -1, 1, 0, -1, -1}, 0}, Case{{0, 3, 1, 0, 3, -1}, 0}})
        EXPECT_EQ(Edge(t, c.edge), c.expected) << c.edge.begin()[0] << "," << c.edge.begin()[1];
}

TEST_F(TriangleTest, SpheresAgainstTheWorkedTriangle) {
    GuestPtr<PreparedTriangle> t = Prepared({0, 0, 0, 2, 0, 0, 0, 2, 0});
    struct Case {
        float x, y, z, r;
        uint8_t expected;
    };
    for (const Case& c : {Case{0.5f, 0.5f, 0.9f, 1.0f, 1}, Case{0.5f, 0.5f, 0.9f, 0.8f, 0}, Case{-0.5f, 0, 0, 0.6f, 1},
                          Case{-0.5f, 0, 0, 0.4f, 0}, Case{2.4f, 0, 0, 0.5f, 1}, Case{1, -0.3f, 0, 0.5f, 1},
                          Case{1.2f, 1.2f, 0, 0.3f, 1}, Case{0, -1, 0, 0.5f, 0}, Case{3, 3, 0, 0.5f, 0}})
        EXPECT_EQ(TestSphereAgainstTriangle(t, Point(c.x, c.y, c.z), c.r), c.expected) << c.x << "," << c.y;
}

TEST_F(TriangleTest, CoincidingPointsLeaveItInvalid) {
    GuestPtr<PreparedTriangle> t = Prepared({1, 1, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_EQ(t->valid, 0);
    EXPECT_EQ(TestSphereAgainstTriangle(t, Point(1, 1, 1), 5.0f), 0);
    EXPECT_EQ(Edge(t, {1, 1, 2, 1, 1, 0}), 0);
}

TEST_F(TriangleTest, PointsOnALineHaveAFrameButNoArea) {
    for (std::initializer_list<float> v :
         {std::initializer_list<float>{0, 0, 0, 1, 0, 0, 2, 0, 0}, {0, 0, 0, 1, 1, -1, 2, 2, -2}}) {
        GuestPtr<PreparedTriangle> t = Prepared(v);
        EXPECT_EQ(t->valid, 1);
        EXPECT_EQ(t->hasArea, 0);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_TRUE(std::isfinite(t->toLocal.m[i][j]));
        EXPECT_EQ(TestSphereAgainstTriangle(t, Point(v.begin()[3], v.begin()[4], v.begin()[5]), 0.1f), 1);
    }
}

// ---- shape behaviour ---------------------------------------------------------------------------

class ShapeTest : public CollisionTest {};

TEST_F(ShapeTest, SphereDepthsAndContacts) {
    struct Case {
        float apart;
        uint8_t touch;
        float depth;
    };
    for (const Case& c : {Case{2.0f, 0, 0.0f}, Case{1.5f, 1, 0.25f}, Case{0.0f, 1, 1.0f}}) {
        GuestPtr<PartListOwner> a = Block({Sphere(1, 0, 0, 0, 1, 0.5f)});
        GuestPtr<PartListOwner> b = Block({Sphere(2, c.apart, 0, 0, 1, 0.75f)});
        GuestPtr<Matrix44> bones = Bones();
        CallVirtual<void>(a->contactFirst.Address(), kShapeUpdateWorldSlot, bones);
        CallVirtual<void>(b->contactFirst.Address(), kShapeUpdateWorldSlot, bones);
        const GuestAddress scratch = Alloc(sizeof(ShapeScratch));
        EXPECT_EQ(CallVirtual<uint8_t>(a->contactFirst.Address(), kShapeTestContactSlot, b->contactFirst, scratch),
                  c.touch);
        EXPECT_FLOAT_EQ(CallVirtual<float>(a->contactFirst.Address(), kShapePenetrationSlot, b->contactFirst, scratch),
                        c.depth);
    }
}

TEST_F(ShapeTest, SphereLeavesOtherKindsToThem) {
    GuestPtr<PartListOwner> a = Block({Sphere(1, 0, 0, 0, 1)});
    GuestPtr<PartListOwner> b = Block({Segment(2, 0, -1, 0, 0, 1, 0)});
    GuestPtr<Matrix44> bones = Bones();
    const GuestAddress scratch = Alloc(sizeof(ShapeScratch));
    EXPECT_EQ(CallVirtual<uint8_t>(a->contactFirst.Address(), kShapeTestContactSlot, b->contactFirst, scratch), 0);
    EXPECT_EQ(CallVirtual<float>(a->contactFirst.Address(), kShapePenetrationSlot, b->contactFirst, scratch), 0.0f);
    EXPECT_EQ(CallVirtual<float>(b->contactFirst.Address(), kShapePenetrationSlot, a->contactFirst, scratch), 0.0f);
    (void)bones;
}

TEST_F(ShapeTest, BoneBeyondTheSetLeavesTheShapeInPlace) {
    GuestPtr<PartListOwner> a = Block({Sphere(1, 1, 2, 3, 1, 1, 300)});
    GuestPtr<SphereShape> s(a->contactFirst.Address());
    s->world.x = 9.0f;
    CallVirtual<void>(s.Address(), kShapeUpdateWorldSlot, Bones());
    EXPECT_EQ(s->world.x, 9.0f);
    EXPECT_EQ(s->previous.x, 9.0f);
}

}  // namespace
}  // namespace game::fight::testing

namespace game::fight::testing {
namespace {

TEST_F(ShapeTest, EndPointsOfTheFirstShapeOfAPart) {
    GuestPtr<PartListOwner> block =
        Block({Sphere(3, 1, 2, 3, 1), Segment(4, 0, 0, 0, 0, 2, 0), Segment(4, 9, 9, 9, 9, 9, 9)});
    GuestPtr<Matrix44> bones = Bones();
    CollidePartLists(block, bones, Block({}), bones, 0, 0, 0, 0);  // parity 1: set 1 is this frame's
    Translate(bones, 1, 1, 0, 0);
    CollidePartLists(block, bones, Block({}), bones, 0, 0, 0, 0);  // parity 0
    GuestPtr<Float4> out(Alloc(64));
    for (int i = 0; i < 4; ++i) out[i].x = -7.0f;
    GetShapeEndPoints(block, 9, out);  // no such part: nothing written
    EXPECT_EQ(out[0].x, -7.0f);
    GetShapeEndPoints(block, 3, out);
    EXPECT_EQ(out[0].x, 2.0f);
    EXPECT_EQ(out[1].x, 2.0f);
    EXPECT_EQ(out[2].x, 1.0f);
    EXPECT_EQ(out[3].x, 1.0f);
    GetShapeEndPoints(block, 4, out);  // the first segment of part 4
    EXPECT_EQ(out[0].x, 1.0f);
    EXPECT_EQ(out[1].y, 2.0f);
    EXPECT_EQ(out[2].x, 0.0f);
    EXPECT_EQ(out[3].y, 2.0f);
}

}  // namespace
}  // namespace game::fight::testing
