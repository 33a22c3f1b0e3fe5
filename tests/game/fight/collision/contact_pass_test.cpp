// The contact pass of two fighters' part lists and the separation of their
// bodies.
#include <cmath>
#include <random>

#include "collision_fixture.h"
#include "game/fight/collision/contact_pass.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"

namespace game::fight::testing {
namespace {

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
