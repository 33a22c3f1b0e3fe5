#include <cmath>
#include <random>

#include "collision_fixture.h"
#include "game/fight/collision/collision_parts.h"
#include "game/fight/collision/contact_pass.h"
#include "game/platform/image_constants.h"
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

// ---- flags and centroids --------------------------------------------------------------------

class PartFlagsTest : public CollisionTest {};

TEST_F(PartFlagsTest, ByIdKeepsToTheIdCount) {
    GuestPtr<PartListOwner> block =
        Block({Sphere(3, 0, 0, 0, 1), Sphere(3, 0, 0, 0, 1), Sphere(4, 0, 0, 0, 1)}, {Sphere(3, 0, 0, 0, 1)});
    block->contactCount = 4;
    const auto shapes = Shapes(block->contactFirst);
    SetPartFlagById(block.Address(), 3, 0);
    EXPECT_EQ(shapes[0]->enabled, 0);
    EXPECT_EQ(shapes[1]->enabled, 0);
    EXPECT_EQ(shapes[2]->enabled, 1);
    EXPECT_EQ(block->pushFirst->enabled, 1);  // the push list is its own
    for (int id : {4, -1, 300}) SetPartFlagById(block.Address(), id, 0);
    EXPECT_EQ(shapes[2]->enabled, 1);
    SetPartFlagById(block.Address(), 3, 7);
    EXPECT_EQ(shapes[0]->enabled, 1);
    SetPushPartFlagById(block.Address(), 3, 0);
    EXPECT_EQ(block->pushFirst->enabled, 0);
}

TEST_F(PartFlagsTest, ByMaskFollowsTheLowSixBitsAndBit0x40) {
    GuestPtr<PartListOwner> block =
        Block({Sphere(0x85, 0, 0, 0, 1), Sphere(0x45, 0, 0, 0, 1), Sphere(2, 0, 0, 0, 1), Sphere(0xC0, 0, 0, 0, 1)});
    const auto shapes = Shapes(block->contactFirst);
    struct Case {
        uint64_t mask;
        uint16_t expected[4];
    };
    for (const Case& c : {Case{0, {0, 0, 0, 0}}, Case{~0ull, {1, 0, 1, 0}}, Case{1ull << 5, {1, 0, 0, 0}},
                          Case{1ull << 2, {0, 0, 1, 0}}}) {
        SetPartFlagsByMask(block.Address(), c.mask);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(shapes[i]->enabled, c.expected[i]) << std::hex << c.mask << " " << i;
    }
}

TEST_F(PartFlagsTest, CentroidIsTheMeanOfThePartsShapes) {
    GuestPtr<PartListOwner> block = Block({Sphere(3, 0, 1, 0, 1), Segment(4, 0, 0, 0, 0, 2, 0), Sphere(3, 2, 1, 0, 1),
                                           Triangle(5, {0, 0, 0, 3, 0, 0, 0, 3, 0})});
    GuestPtr<Matrix44> bones = Bones();
    CollidePartLists(block, bones, Block({}), Bones(), 0, 0, 0, 0);  // places the shapes
    Translate(bones, 1, 1, 0, 0);
    CollidePartLists(block, bones, Block({}), Bones(), 0, 0, 0, 0);  // and once more, moved by x + 1
    GuestPtr<Float4> cur(Alloc(16)), prev(Alloc(16));
    cur->w = 7.0f;
    struct Case {
        int id;
        float now[3], before[3];
    };
    for (const Case& c : {Case{3, {2, 1, 0}, {1, 1, 0}}, Case{4, {1, 1, 0}, {0, 1, 0}}, Case{5, {2, 1, 0}, {2, 1, 0}},
                          Case{9, {0, 0, 0}, {0, 0, 0}}}) {
        ComputePartCentroid(block.Address(), c.id, cur, prev);
        EXPECT_FLOAT_EQ(cur->x, c.now[0]) << c.id;
        EXPECT_FLOAT_EQ(cur->y, c.now[1]) << c.id;
        EXPECT_FLOAT_EQ(cur->z, c.now[2]) << c.id;
        EXPECT_FLOAT_EQ(prev->x, c.before[0]) << c.id;
        EXPECT_FLOAT_EQ(prev->y, c.before[1]) << c.id;
        EXPECT_EQ(cur->w, 7.0f);  // w is not written
    }
    ComputePartCentroid(block.Address(), 4, cur, GuestPtr<Float4>(GuestAddress{0}));
    EXPECT_FLOAT_EQ(cur->x, 1.0f);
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

// ---- the contact pass ----------------------------------------------------------------------------

class ContactPassTest : public CollisionTest {
protected:
    // One shape of `kind` around the origin of bone 1, in the bone's plane z = 0
    // (a segment's end points at y = -1 and 1).
    static ShapePlan Of(int kind, uint16_t id) {
        if (kind == 0) return Sphere(id, 0, 0, 0, 1);
        if (kind == 1) return Segment(id, 0, -1, 0, 0, 1, 0);
        return Triangle(id, {-2, -2, 0, 3, -2, 0, -2, 3, 0});
    }
};

TEST_F(ContactPassTest, EveryKindPairTouchesAcross) {
    for (int ka = 0; ka < 3; ++ka) {
        for (int kb = 0; kb < 3; ++kb) {
            for (float gap : {0.0f, 6.0f}) {
                GuestPtr<PartListOwner> a = Block({Of(ka, 3)});
                GuestPtr<PartListOwner> b = Block({Of(kb, 9)});
                GuestPtr<Matrix44> bonesA = Bones(), bonesB = Bones();
                QuarterTurn(bonesB, 1);  // B's plane is x = 0
                // Two frames: the segments sweep between them.
                Translate(bonesA, 1, -0.5f, 0, 0), Translate(bonesB, 1, gap, 0, -0.5f);
                CollidePartLists(a, bonesA, b, bonesB, 0, 0, 0, 0);
                Translate(bonesA, 1, 0.5f, 0, 0), Translate(bonesB, 1, gap, 0, 0.5f);
                CollidePartLists(a, bonesA, b, bonesB, 0, 0, 0, 0);
                const bool touch = gap == 0.0f;
                EXPECT_EQ(a->contactMasks[3], touch ? 1ull << 9 : 0ull) << ka << " against " << kb;
                EXPECT_EQ(b->contactMasks[9], touch ? 1ull << 3 : 0ull) << ka << " against " << kb;
                for (int i = 0; i < 64; ++i)
                    if (i != 3) {
                        EXPECT_EQ(a->contactMasks[i], 0ull);
                    }
            }
        }
    }
}

TEST_F(ContactPassTest, MasksClearParityFlipsAndDisabledShapesAreNotTested) {
    GuestPtr<PartListOwner> a = Block({Sphere(3, 0, 0, 0, 1), Sphere(4, 0, 0, 0, 1)});
    GuestPtr<PartListOwner> b = Block({Sphere(9, 0, 0, 0, 1)});
    a->contactMasks[20] = 5;
    Shapes(a->contactFirst)[1]->enabled = 0;
    GuestPtr<Matrix44> bones = Bones();
    Translate(bones, 1, 4, 0, 0);
    CollidePartLists(a, bones, b, bones, 0, 0, 0, 0);
    EXPECT_EQ(Load32(kCollisionFrameParityAddress), 1u);
    EXPECT_EQ(a->contactMasks[20], 0ull);
    EXPECT_EQ(a->contactMasks[3], 1ull << 9);
    EXPECT_EQ(a->contactMasks[4], 0ull);
    EXPECT_EQ(b->contactMasks[9], 1ull << 3);
    // The disabled shape was still placed.
    EXPECT_EQ(GuestPtr<SphereShape>(Shapes(a->contactFirst)[1].Address())->world.x, 4.0f);
    CollidePartLists(a, bones, b, bones, 0, 0, 0, 0);
    EXPECT_EQ(Load32(kCollisionFrameParityAddress), 0u);
}

TEST_F(ContactPassTest, PartIdsPastTheMaskWordsAreNeverRecorded) {
    GuestPtr<PartListOwner> a = Block({Sphere(70, 0, 0, 0, 1), Sphere(2, 0, 0, 0, 1)});
    GuestPtr<PartListOwner> b = Block({Sphere(0xFF, 0, 0, 0, 1), Sphere(5, 0, 0, 0, 1)});
    const uint32_t firstA = a->contactFirst.Address(), firstB = b->contactFirst.Address();
    GuestPtr<Matrix44> bones = Bones();
    CollidePartLists(a, bones, b, bones, 0, 0, 0, 0);
    EXPECT_EQ(a->contactMasks[2], 1ull << 5);
    EXPECT_EQ(b->contactMasks[5], 1ull << 2);
    EXPECT_EQ(a->contactFirst.Address(), firstA);  // the list headers after the masks are untouched
    EXPECT_EQ(b->contactFirst.Address(), firstB);
    EXPECT_EQ(a->pushCount, 64);
}

TEST_F(ContactPassTest, FeetSettleOntoTheGroundWhereTheirFlagAsks) {
    StoreFloat(0x82007DAC, 0.5f);    // settling height
    StoreFloat(0x82004124, 0.25f);   // drop
    StoreFloat(0x82004140, 0.125f);  // growth
    GuestPtr<PartListOwner> a = Block({Sphere(6, 0, 0.25f, 0, 1), Sphere(7, 0, 0.25f, 0, 1), Sphere(6, 0, 2, 0, 1)});
    GuestPtr<Matrix44> bones = Bones();
    const auto s = Shapes(a->contactFirst);
    CollidePartLists(a, bones, Block({}), bones, 1, 0, 0, 0);
    GuestPtr<SphereShape> low6(s[0].Address()), low7(s[1].Address()), high6(s[2].Address());
    EXPECT_FLOAT_EQ(low6->world.y, 0.0f);
    EXPECT_FLOAT_EQ(low6->radius, 1.125f);
    EXPECT_FLOAT_EQ(low7->world.y, 0.25f);  // its flag is clear
    EXPECT_FLOAT_EQ(low7->radius, 1.0f);
    EXPECT_FLOAT_EQ(high6->radius, 1.0f);
    // A later pass with the flag clear keeps the enlarged radius.
    CollidePartLists(a, bones, Block({}), bones, 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(low6->radius, 1.125f);
    EXPECT_FLOAT_EQ(low6->world.y, 0.25f);
}

// Swapping the fighters (and their ground flags) swaps their masks.
TEST_F(ContactPassTest, SwappingTheFightersSwapsTheMasks) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> pos(-1.5f, 1.5f);
    std::uniform_int_distribution<int> kind(0, 2), id(0, 12), flag(0, 1);
    for (int round = 0; round < 40; ++round) {
        std::vector<ShapePlan> sa, sb;
        for (auto* list : {&sa, &sb}) {
            const int count = 1 + round % 6;
            for (int i = 0; i < count; ++i) {
                const int k = kind(rng);
                const uint16_t pid = static_cast<uint16_t>(id(rng));
                if (k == 0)
                    list->push_back(Sphere(pid, pos(rng), pos(rng), pos(rng), 0.3f + 0.4f * std::fabs(pos(rng))));
                else if (k == 1)
                    list->push_back(Segment(pid, pos(rng), pos(rng), pos(rng), pos(rng), pos(rng), pos(rng)));
                else
                    list->push_back(Triangle(pid, {pos(rng), pos(rng), pos(rng), pos(rng), pos(rng), pos(rng), pos(rng),
                                                   pos(rng), pos(rng)}));
            }
        }
        const uint8_t f[4] = {uint8_t(flag(rng)), uint8_t(flag(rng)), uint8_t(flag(rng)), uint8_t(flag(rng))};
        const float moveA = pos(rng), moveB = pos(rng);
        auto run = [&](bool swapped) {
            Store32(kCollisionFrameParityAddress, 0);
            GuestPtr<PartListOwner> a = Block(sa), b = Block(sb);
            GuestPtr<Matrix44> bonesA = Bones(), bonesB = Bones();
            for (int frame = 0; frame < 2; ++frame) {
                Translate(bonesA, 1, frame * moveA, 0, 0), Translate(bonesB, 1, 0, 0, frame * moveB);
                if (!swapped) CollidePartLists(a, bonesA, b, bonesB, f[0], f[1], f[2], f[3]);
                else CollidePartLists(b, bonesB, a, bonesA, f[2], f[3], f[0], f[1]);
            }
            std::vector<uint64_t> masks;
            for (int i = 0; i < 64; ++i) masks.push_back(a->contactMasks[i]);
            for (int i = 0; i < 64; ++i) masks.push_back(b->contactMasks[i]);
            return masks;
        };
        EXPECT_EQ(run(false), run(true)) << "round " << round;
    }
}

// ---- separation -----------------------------------------------------------------------------------

class SeparationTest : public CollisionTest {
protected:
    SeparationTest() {
        StoreFloat(0x82003FF4, 0.1f);  // recovery step
        StoreFloat(0x82003FEC, 0.3f);  // held weight
    }
    GuestPtr<PartListOwner> Body(float radius, float weight, float share, uint32_t mode,
                                 const std::vector<ShapePlan>& push = {}) {
        GuestPtr<PartListOwner> b = Block({}, push);
        b->bodyRadius = radius, b->pushWeight = weight, b->pushShare = share, b->heightMode = mode;
        return b;
    }
    // Bones 0..22 spanning heights 0..2.
    GuestPtr<Matrix44> Body(float x, float z) {
        GuestPtr<Matrix44> bones = Bones();
        for (int b = 0; b < 32; ++b) Translate(bones, b, x, b <= 22 ? b / 11.0f : 0.0f, z);
        return bones;
    }
};

TEST_F(SeparationTest, CoarseAndFineCases) {
    struct Case {
        const char* what;
        float apart, weightA, weightB, shareA, shareB;
        uint32_t modeA, modeB;
        float liftB;
        int32_t result;
        float moveA, moveB;
    };
    for (const Case& c : {
             Case{"apart", 3.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0, 0, 0.0f, 0, 0.0f, 0.0f},
             Case{"overlap", 1.5f, 0.9f, 0.5f, 1.0f, 1.0f, 0, 2, 0.0f, 1, -0.125f, 0.125f},
             Case{"above", 1.5f, 1.0f, 0.5f, 1.0f, 1.0f, 0, 2, 5.0f, 0, 0.0f, 0.0f},
             Case{"mode 7", 1.5f, 1.0f, 1.0f, 1.0f, 1.0f, 7, 7, 0.0f, 0, 0.0f, 0.0f},
             Case{"share 0", 1.5f, 1.0f, 1.0f, 0.0f, 2.0f, 2, 2, 0.0f, 1, 0.0f, 0.5f},
             Case{"shares 0", 1.5f, 1.0f, 1.0f, 0.0f, 0.0f, 2, 2, 0.0f, 0, 0.0f, 0.0f},
         }) {
        GuestPtr<PartListOwner> a = Body(1.0f, c.weightA, c.shareA, c.modeA);
        GuestPtr<PartListOwner> b = Body(1.0f, c.weightB, c.shareB, c.modeB);
        GuestPtr<Matrix44> bonesA = Body(0.0f, 0.0f), bonesB = Body(c.apart, 0.0f);
        for (int k = 0; k < 32; ++k) bonesB[k].m[3][1] = bonesB[k].m[3][1] + c.liftB;
        // Angle 0: A moves toward -x, B toward +x.
        EXPECT_EQ(TestFighterPartPair(a, bonesA, b, bonesB, 0.0f), c.result) << c.what;
        for (int k = 0; k < 32; ++k) {
            EXPECT_FLOAT_EQ(bonesA[k].m[3][0], 0.0f + c.moveA) << c.what << " bone " << k;
            EXPECT_FLOAT_EQ(bonesB[k].m[3][0], c.apart + c.moveB) << c.what << " bone " << k;
            EXPECT_FLOAT_EQ(bonesA[k].m[3][2], 0.0f) << c.what;
        }
        for (int k = 0; k < 32; ++k) EXPECT_TRUE(std::isfinite(bonesB[k].m[3][0]));
    }
}

TEST_F(SeparationTest, WeightsRecoverAndHold) {
    GuestPtr<PartListOwner> a = Body(0.1f, 0.95f, 1.0f, 0), b = Body(0.1f, 0.5f, 1.0f, 1);
    TestFighterPartPair(a, Body(0, 0), b, Body(9, 0), 0.0f);
    EXPECT_EQ(a->pushWeight, 1.0f);
    EXPECT_EQ(b->pushWeight, 0.3f);
}

// Two bodies at one place (a round's start can put both fighters on one
// point): both steps push along the angle they are given, never along the
// line between the bodies, so the push stays finite and parts them.
TEST_F(SeparationTest, BodiesAtOnePlaceArePushedApartAlongTheAngle) {
    struct Case {
        const char* what;
        float angle, radius;
        std::vector<ShapePlan> push;
        float moveX, moveZ;  // B's move; A's is the opposite (equal shares)
    };
    for (const Case& c : {
             Case{"coarse, a quarter turn", 0.25f, 0.5f, {}, 0.0f, 0.5f},
             Case{"coarse, half a turn", 0.5f, 0.5f, {}, -0.5f, 0.0f},
             Case{"fine, spheres on one point", 0.0f, 0.0f, {Sphere(1, 0, 1, 0, 1, 1)}, 1.0f, 0.0f},
         }) {
        GuestPtr<PartListOwner> a = Body(c.radius, 1.0f, 1.0f, c.push.empty() ? 0u : 7u, c.push);
        GuestPtr<PartListOwner> b = Body(c.radius, 1.0f, 1.0f, c.push.empty() ? 0u : 7u, c.push);
        GuestPtr<Matrix44> bonesA = Body(2.0f, 3.0f), bonesB = Body(2.0f, 3.0f);
        EXPECT_EQ(TestFighterPartPair(a, bonesA, b, bonesB, c.angle), 1) << c.what;
        for (int k = 0; k < 32; ++k) {
            ASSERT_TRUE(std::isfinite(bonesA[k].m[3][0]) && std::isfinite(bonesA[k].m[3][2])) << c.what;
            ASSERT_TRUE(std::isfinite(bonesB[k].m[3][0]) && std::isfinite(bonesB[k].m[3][2])) << c.what;
            EXPECT_NEAR(bonesB[k].m[3][0], 2.0f + c.moveX, 1e-5f) << c.what << " bone " << k;
            EXPECT_NEAR(bonesB[k].m[3][2], 3.0f + c.moveZ, 1e-5f) << c.what << " bone " << k;
            EXPECT_NEAR(bonesA[k].m[3][0], 2.0f - c.moveX, 1e-5f) << c.what << " bone " << k;
            EXPECT_NEAR(bonesA[k].m[3][2], 3.0f - c.moveZ, 1e-5f) << c.what << " bone " << k;
        }
    }
}

TEST_F(SeparationTest, DeepestSphereOverlapPushesApart) {
    GuestPtr<PartListOwner> a = Body(0.0f, 1.0f, 1.0f, 7, {Sphere(1, 0, 1, 0, 1, 1), Sphere(2, 0.5f, 1, 0, 1, 1)});
    GuestPtr<PartListOwner> b = Body(0.0f, 1.0f, 3.0f, 7, {Sphere(1, 0, 1, 0, 1, 1)});
    GuestPtr<Matrix44> bonesA = Body(0, 0), bonesB = Body(1.5f, 0);
    EXPECT_EQ(TestFighterPartPair(a, bonesA, b, bonesB, 0.0f), 1);
    // Deepest: A's second sphere at 0.5 against B's at 1.5: 2 - 1 = 1.0; A
    // takes a quarter, B three quarters.
    EXPECT_FLOAT_EQ(bonesA[5].m[3][0], -0.25f);
    EXPECT_FLOAT_EQ(bonesB[5].m[3][0], 1.5f + 0.75f);
    // A disabled sphere does not count.
    Shapes(a->pushFirst)[1]->enabled = 0;
    GuestPtr<Matrix44> againA = Body(0, 0), againB = Body(1.5f, 0);
    EXPECT_EQ(TestFighterPartPair(a, againA, b, againB, 0.0f), 1);
    EXPECT_FLOAT_EQ(againA[0].m[3][0], -0.125f);
}

TEST_F(SeparationTest, HeightRanges) {
    GuestPtr<Matrix44> bones = Body(0, 0);
    struct Case {
        uint32_t mode;
        float top, bottom;
    };
    GuestPtr<be<float>> top(Alloc(4)), bottom(Alloc(4));
    for (const Case& c : {Case{0, 2.0f, -1.0f}, Case{1, 2.0f, 15 / 11.0f}, Case{2, 3 / 11.0f, 2 / 11.0f},
                          Case{3, 2.0f, 15 / 11.0f}, Case{9, 0.0f, 0.0f}}) {
        GuestPtr<PartListOwner> b = Body(1, 1, 1, c.mode);
        ComputeBodyHeightRange(b, bones, top, bottom);
        EXPECT_FLOAT_EQ(*top, c.top) << c.mode;
        EXPECT_FLOAT_EQ(*bottom, c.bottom) << c.mode;
    }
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
