// The part flags by id and by mask, and a part's centroid.
#include "collision_fixture.h"
#include "game/fight/collision/collision_parts.h"
#include "game/fight/collision/contact_pass.h"

namespace game::fight::testing {
namespace {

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

}  // namespace
}  // namespace game::fight::testing
