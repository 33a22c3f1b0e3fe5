#include <cmath>
#include <cstring>

#include "game/fight/skeleton/pose_native.h"
#include "game/fight/skeleton/pose_setup.h"
#include "game/fight/skeleton/skeleton.h"
#include "game/framework/math/math_matrix.h"
#include "game/render/collision/collision_geometry.h"
#include "../ground/ground_fixture.h"
#include "pose_fixture.h"

using namespace pose_testing;
using game::framework::native::Load;
using game::framework::native::Multiply;
using game::framework::native::Store;

namespace {

class SkeletonTest : public PoseTest {
protected:
    GuestPtr<Matrix44> Bones(int n = 32) {
        GuestPtr<Matrix44> b(Alloc(64 * n));
        for (int i = 0; i < n; ++i) Store(b[i], Identity());
        return b;
    }
    GuestPtr<be<int32_t>> Parents(std::initializer_list<int32_t> list) {
        GuestPtr<be<int32_t>> p(Alloc(4 * 64));
        int i = 0;
        for (int32_t v : list) p[i++] = v;
        return p;
    }
    GuestPtr<FighterPoseState> State() {
        GuestPtr<FighterPoseState> s(Alloc(sizeof(FighterPoseState)));
        ConstructPoseState(s);
        return s;
    }
};

float Dist(const Vec4& a, const Vec4& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

Vec4 Pos(GuestPtr<Matrix44> bones, int i) { return {bones[i].m[3][0], bones[i].m[3][1], bones[i].m[3][2], 1.0f}; }

// ---- bone runs -----------------------------------------------------------------

TEST_F(SkeletonTest, ConcatenationOfAChainIsTheProductOfItsLocalMatrices) {
    auto bones = Bones(6);
    const Mat44 locals[6] = {RotZ(0.1f, 1, 2, 3), RotY(0.2f, 0, 1, 0),  RotZ(-0.05f, 0.5f, 0, 0),
                             RotY(0.3f, 0, 0, 1), RotZ(0.25f, 1, 1, 0), Translate(2, 0, 0)};
    for (int i = 0; i < 6; ++i) Store(bones[i], locals[i]);
    // Bone 3 is a root in the middle: bone 4 hangs on bone 2 and still reuses nothing.
    auto parents = Parents({-1, 0, 1, -1, 2, 4});
    ConcatenateBoneHierarchy(bones, parents, 1, 6);
    Mat44 w1 = Multiply(locals[0], locals[1]);
    Mat44 w2 = Multiply(w1, locals[2]);
    Mat44 w4 = Multiply(w2, locals[4]);
    Mat44 w5 = Multiply(w4, locals[5]);
    ExpectMatNear(Load(bones[1]), w1, 1e-5f, "bone 1");
    ExpectMatNear(Load(bones[2]), w2, 1e-5f, "bone 2");
    ExpectMatNear(Load(bones[3]), locals[3], 0.0f, "root bone 3");
    ExpectMatNear(Load(bones[4]), w4, 1e-5f, "bone 4");
    ExpectMatNear(Load(bones[5]), w5, 1e-5f, "bone 5");
    ExpectMatNear(Load(Pose()->boneScratch), w5, 1e-5f, "scratch");
    // Back to local form, and forward again.
    DecomposeBoneHierarchy(bones, parents, 1, 5);
    for (int i = 1; i < 6; ++i) ExpectMatNear(Load(bones[i]), locals[i], 1e-5f, "local");
}

TEST_F(SkeletonTest, EmptyRangesAndRootsChangeNothing) {
    auto bones = Bones(4);
    for (int i = 0; i < 4; ++i) Store(bones[i], RotZ(0.1f * i, i, 0, 0));
    auto parents = Parents({-1, 0, 1, 2});
    ConcatenateBoneHierarchy(bones, parents, 3, 3);
    ConcatenateBoneHierarchy(bones, parents, 3, 1);
    DecomposeBoneHierarchy(bones, parents, 3, 1);
    auto roots = Parents({-1, -1, -1, -1});
    ConcatenateBoneHierarchy(bones, roots, 0, 4);
    DecomposeBoneHierarchy(bones, roots, 0, 3);
    for (int i = 0; i < 4; ++i) ExpectMatNear(Load(bones[i]), RotZ(0.1f * i, i, 0, 0), 0.0f);
}

// ---- two-bone limbs --------------------------------------------------------------

class IkTest : public SkeletonTest {
protected:
    void SetUpLimb(GuestPtr<FighterPoseState> s, GuestPtr<Matrix44> bones, uint8_t hinge) {
        for (int k = 0; k < 8; ++k) s->ik[k].weight = 0.0f;
        IkTargetRecord& r = s->ik[5];
        r.endBone = 9;
        r.middleBone = 8;
        r.baseBone = 7;
        r.hinge = hinge;
        r.lowerLength = 1.0f;
        r.upperLength = 1.0f;
        Store(bones[7], Translate(0, 0, 0));
        Store(bones[8], Translate(1, 0, 0));
        Store(bones[9], RotZ(0.1f, 2, 0, 0));
    }
};

TEST_F(IkTest, LimbsReachTheirTargetsOrStretchTowardThem) {
    struct Case {
        Vec4 target;
        float weight;
        uint8_t hinge;
        Vec4 wantEnd;
    } cases[] = {
        {{1.2f, 0.8f, 0.0f, 1.0f}, 1.0f, 0, {1.2f, 0.8f, 0.0f, 1.0f}},
        {{0.9f, -1.1f, 0.2f, 1.0f}, 1.0f, 1, {0.9f, -1.1f, 0.2f, 1.0f}},
        {{1.2f, 0.8f, 0.0f, 1.0f}, 0.5f, 0, {1.6f, 0.4f, 0.0f, 1.0f}},  // halfway from (2, 0, 0)
        {{0.0f, 6.0f, 0.0f, 1.0f}, 1.0f, 0, {0.0f, 2.0f, 0.0f, 1.0f}},  // out of reach: fully stretched
    };
    for (const Case& c : cases) {
        auto s = State();
        auto bones = Bones();
        SetUpLimb(s, bones, c.hinge);
        Store(s->ik[5].target, c.target);
        s->ik[5].weight = c.weight;
        const Mat44 endBefore = Load(bones[9]);
        SolveTwoBoneIK(s, bones);
        const Vec4 base = Pos(bones, 7), joint = Pos(bones, 8), end = Pos(bones, 9);
        EXPECT_NEAR(Dist(end, c.wantEnd), 0.0f, 1e-4f) << c.target.x << "," << c.target.y;
        EXPECT_NEAR(Dist(base, {0, 0, 0, 1}), 0.0f, 0.0f);
        EXPECT_NEAR(Dist(base, joint), 1.0f, 1e-4f);
        EXPECT_NEAR(Dist(joint, end), 1.0f, 1e-4f);
        const Mat44 e = Load(bones[9]), m = Load(bones[8]);
        if (c.hinge == 0) {
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) EXPECT_NEAR(e.m[i][j], endBefore.m[i][j], 1e-6f);
        } else {
            // The end keeps its rotation on the joint: here the joint's own.
            const Mat44 relative =
                game::framework::native::MultiplyRotation(game::framework::native::TransposeRotation(m), e);
            const Mat44 want = RotZ(0.1f);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) EXPECT_NEAR(relative.m[i][j], want.m[i][j], 1e-5f);
        }
    }
}

TEST_F(IkTest, ZeroWeightsAndDegenerateLimbsChangeNothing) {
    for (int variant = 0; variant < 3; ++variant) {
        auto s = State();
        auto bones = Bones();
        SetUpLimb(s, bones, 0);
        Store(s->ik[5].target, Vec4{1.0f, 1.0f, 0.0f, 1.0f});
        if (variant == 1) {
            // The goal on the base joint.
            Store(s->ik[5].target, Vec4{0.0f, 0.0f, 0.0f, 1.0f});
            s->ik[5].weight = 1.0f;
        }
        if (variant == 2) {
            // The bend axis along the base-to-goal line.
            Store(s->ik[5].target, Vec4{0.0f, 0.0f, 1.5f, 1.0f});
            s->ik[5].weight = 1.0f;
        }
        std::vector<Mat44> before;
        for (int i = 0; i < 32; ++i) before.push_back(Load(bones[i]));
        SolveTwoBoneIK(s, bones);
        for (int i = 0; i < 32; ++i) ExpectMatNear(Load(bones[i]), before[i], 0.0f, "unchanged");
    }
}

// ---- the pose blend ----------------------------------------------------------------

class BlendTest : public SkeletonTest {
protected:
    void Skeleton(GuestPtr<FighterPoseState> s, GuestPtr<Matrix44> bones, float twist, float rootX = 0.0f,
                  float rootY = 1.0f) {
        for (int e = 0; e < 32; ++e) s->parents[e] = e == 0 ? -1 : (e <= 2 || e == 14 ? e - 1 : (e >= 23 ? 5 : e - 1));
        s->parents[14] = 1;
        Mat44 local[32];
        local[0] = RotY(twist, 0.5f, 0, 0);
        local[1] = Translate(rootX, rootY, 0);
        // Bones 2 and 14 sit on bone 1's origin, so that folding bone 1's
        // rotation into them moves nothing.
        for (int e = 2; e < 32; ++e)
            local[e] = e == 2 || e == 14 ? RotZ(0.01f * e + twist) : RotZ(0.01f * e + twist, 0.1f, 0.2f, 0);
        for (int e = 0; e < 32; ++e) Store(bones[e], local[e]);
        auto parents = GuestPtr<be<int32_t>>(s.Address() + offsetof(FighterPoseState, parents));
        ConcatenateBoneHierarchy(bones, parents, 1, 32);
    }
};

TEST_F(BlendTest, WithoutASourceOnlyTheSlotsAreScaled) {
    auto s = State();
    auto bones = Bones();
    Skeleton(s, bones, 0.0f);
    s->lowerBodyScale = 2.0f;
    std::vector<Mat44> before;
    for (int i = 0; i < 32; ++i) before.push_back(Load(bones[i]));
    BlendSkeletonPose(s, bones, 0, GuestPtr<be<float>>(s.Address() + offsetof(FighterPoseState, blendWeights)), 0);
    for (int i = 0; i < 23; ++i) ExpectMatNear(Load(bones[i]), before[i], 0.0f);
    for (int i = 23; i < 32; ++i) EXPECT_NEAR(bones[i].m[0][0], 2.0f * before[i].m[0][0], 1e-6f);
    // keepScale with nothing to blend: nothing at all.
    BlendSkeletonPose(s, bones, 0, GuestPtr<be<float>>(s.Address() + offsetof(FighterPoseState, blendWeights)), 1);
    for (int i = 23; i < 32; ++i) EXPECT_NEAR(bones[i].m[0][0], 2.0f * before[i].m[0][0], 1e-6f);
}

TEST_F(BlendTest, FullWeightsTakeTheSecondPoseBelowTheCurrentRootPosition) {
    auto s = State();
    auto bones = Bones();
    auto second = Bones();
    Skeleton(s, bones, 0.0f);
    Skeleton(s, second, 0.05f, 3.0f, 1.5f);  // another horizontal place and height
    s->blendMask = 0xFFFFFFFFull;
    for (int k = 0; k < 32; ++k) s->blendWeights[k] = 1.0f;
    s->lowerBodyScale = 1.0f;
    const Mat44 root1 = Load(bones[1]);
    BlendSkeletonPose(s, bones, second.Address(),
                      GuestPtr<be<float>>(s.Address() + offsetof(FighterPoseState, blendWeights)), 0);
    ExpectMatNear(Load(bones[0]), Load(second[0]), 1e-5f, "bone 0");
    EXPECT_FLOAT_EQ(bones[1].m[3][0], root1.m[3][0]);
    EXPECT_FLOAT_EQ(bones[1].m[3][1], 1.5f);
    // Bone 5 relative to bone 1 is the second pose's.
    const Vec4 mine = Pos(bones, 5), theirs = Pos(second, 5);
    EXPECT_NEAR(mine.y - bones[1].m[3][1], theirs.y - second[1].m[3][1], 1e-4f);
    EXPECT_NEAR(mine.x - bones[1].m[3][0], theirs.x - second[1].m[3][0], 1e-4f);
}

TEST_F(BlendTest, OppositeRootRotationsBlendThroughQuaternions) {
    auto s = State();
    auto bones = Bones();
    auto second = Bones();
    Skeleton(s, bones, 0.0f);
    Skeleton(s, second, 0.0f);
    Store(second[0], RotY(0.5f, 0.5f, 0, 0));
    s->blendMask = 1;  // bone 0 only: the walk stops at once
    s->blendWeights[0] = 0.5f;
    std::vector<Mat44> before;
    for (int i = 0; i < 32; ++i) before.push_back(Load(bones[i]));
    BlendSkeletonPose(s, bones, second.Address(),
                      GuestPtr<be<float>>(s.Address() + offsetof(FighterPoseState, blendWeights)), 0);
    const Mat44 r = Load(bones[0]);
    for (int i = 0; i < 3; ++i) {
        const float len = r.m[i][0] * r.m[i][0] + r.m[i][1] * r.m[i][1] + r.m[i][2] * r.m[i][2];
        EXPECT_NEAR(len, 1.0f, 1e-4f) << "row " << i;
    }
    EXPECT_NEAR(std::fabs(r.m[1][1]), 1.0f, 1e-4f);  // a quarter turn about Y
    for (int i = 2; i < 23; ++i) ExpectMatNear(Load(bones[i]), before[i], 2e-5f, "recomposed");
}

// The blend on the guest set, through the matrix routines, gives the host
// form's bits: full and partial weights, a mask with gaps, and roots half a
// turn apart (the quaternion path).
TEST_F(BlendTest, TheGuestSetBlendsBitForBitAsTheHostForm) {
    struct Case {
        const char* name;
        uint64_t mask;
        float weight;
        float secondRootTurn;
    };
    const Case cases[] = {
        {"full weights", 0xFFFFFFFFull, 1.0f, 0.05f},
        {"partial weights, a mask with gaps", 0xF0F0F0F3ull, 0.3f, 0.05f},
        {"opposite roots", 0xFFFFFFFFull, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        auto s = State();
        auto bones = Bones();
        auto second = Bones();
        Skeleton(s, bones, 0.0f);
        Skeleton(s, second, 0.05f, 3.0f, 1.5f);
        Store(second[0], RotY(c.secondRootTurn, 0.5f, 0, 0));
        s->blendMask = c.mask;
        for (int k = 0; k < 32; ++k) s->blendWeights[k] = c.weight * (1.0f - 0.01f * k);
        s->lowerBodyScale = 1.25f;
        Mat44 host[32];
        pose::LoadBones(bones.Address(), host, 32);
        const GuestPtr<be<float>> weights(s.Address() + offsetof(FighterPoseState, blendWeights));
        pose::BlendPose(s, host, second.Address(), weights, 0);
        BlendSkeletonPose(s, bones, second.Address(), weights, 0);
        for (int i = 0; i < 32; ++i) {
            const Mat44 guest = Load(bones[i]);
            EXPECT_EQ(std::memcmp(&guest, &host[i], sizeof guest), 0) << c.name << ", bone " << i;
        }
    }
}

// ---- the skeleton update on a height field --------------------------------------------

class UpdateTest : public SkeletonTest {
protected:
    // A standing figure: hips at y 1, knees 0.5, feet 0.1, toes ahead.
    void Figure(GuestPtr<FighterPoseState> s, GuestPtr<Matrix44> bones) {
        const int32_t parents[32] = {-1, 0,  1,  2,  3,  4,  3,  6,  7,  8,  3,  10, 11, 12, 1,  14,
                                     15, 16, 17, 14, 19, 20, 21, -1, -1, -1, -1, -1, -1, -1, -1, -1};
        for (int e = 0; e < 32; ++e) s->parents[e] = parents[e];
        for (int k = 0; k < 9; ++k) s->defaultHolders[k] = -1;
        Store(bones[0], Identity());
        Store(bones[1], Translate(0, 1.0f, 0));
        for (int e = 2; e <= 13; ++e) Store(bones[e], Translate(0, 1.0f + 0.05f * e, 0));
        Store(bones[14], Translate(0, 1.0f, 0));
        Store(bones[15], Translate(0.1f, 0.95f, 0));
        Store(bones[16], Translate(0.1f, 0.5f, 0));
        Store(bones[17], Translate(0.1f, 0.1f, 0));
        Store(bones[18], Translate(0.2f, 0.05f, 0));
        Store(bones[19], Translate(-0.1f, 0.95f, 0));
        Store(bones[20], Translate(-0.1f, 0.5f, 0));
        Store(bones[21], Translate(-0.1f, 0.1f, 0));
        Store(bones[22], Translate(0.0f, 0.05f, 0));
        s->lowerBodyScale = 1.0f;
        s->support.updated = 0;
        for (int k : {6, 7}) {
            s->ik[k].lowerLength = 0.4f;
            s->ik[k].upperLength = 0.45f;
        }
    }
};

TEST_F(UpdateTest, WithoutASupportUpdateTheSkeletonIsNotLifted) {
    ground_testing::GroundScope ground(ground_testing::HeightField(0.0f, 0.0f));
    auto s = State();
    auto bones = Bones();
    Figure(s, bones);
    s->support.supportHeight = 0.5f;
    UpdateFighterSkeleton(s, bones);
    EXPECT_FLOAT_EQ(bones[0].m[3][1], 0.0f);
    EXPECT_FLOAT_EQ(bones[1].m[3][1], 1.0f);
}

TEST_F(UpdateTest, TheSupportHeightLiftsEveryBoneAndSetsTheFootTargets) {
    ground_testing::GroundScope ground(ground_testing::HeightField(0.0f, 0.0f));
    struct Case {
        float height;
        float wantLift;
    } cases[] = {{0.25f, 0.25f}, {0.0f, 0.0f}, {-0.25f, 0.0f}};
    for (const Case& c : cases) {
        auto s = State();
        auto bones = Bones();
        Figure(s, bones);
        GroundSupportRecord& r = s->support;
        r.updated = 1;
        r.supportHeight = c.height;
        r.mode = 0;
        r.points[1].groundLevel = 0.2f;  // bone 17's point
        r.points[1].heightAboveRoot = 0.1f;
        r.points[1].smoothedGround = 0.2f;
        r.points[3].groundLevel = 0.0f;
        UpdateFighterSkeleton(s, bones);
        EXPECT_FLOAT_EQ(bones[0].m[3][1], c.wantLift) << c.height;
        // Leg A's target: 0.1 above bone 0 plus the smoothed level 0.2.
        EXPECT_FLOAT_EQ(s->ik[6].weight, 1.0f);
        EXPECT_NEAR(s->ik[6].target.y, 0.3f, 1e-6f);
        EXPECT_NEAR(r.points[1].smoothedGround, 0.2f, 1e-6f);
    }
}

TEST_F(UpdateTest, TheDropRuleHoldsAFootThatFallsFarBelowTheBody) {
    ground_testing::GroundScope ground(ground_testing::HeightField(0.0f, 0.0f));
    struct Case {
        float kneeGround;
        float want;                               // the level the smoothing moves toward
    } cases[] = {{0.0f, 0.0f},                    // knee level with the body: held at the body's level
                 {-1.0f, -1.0f + 0.9f * 0.85f}};  // knee low too: the body level plus the leg's reach
    for (const Case& c : cases) {
        auto s = State();
        auto bones = Bones();
        Figure(s, bones);
        GroundSupportRecord& r = s->support;
        r.updated = 1;
        r.mode = 0;
        r.points[3].groundLevel = c.kneeGround == 0.0f ? 0.0f : -1.0f;
        r.points[1].groundLevel = -2.0f;
        r.points[1].smoothedGround = -2.0f;
        r.points[5].groundLevel = c.kneeGround == 0.0f ? 0.0f : -1.5f;
        UpdateFighterSkeleton(s, bones);
        const float want = 0.25f * c.want + 0.75f * -2.0f;
        EXPECT_NEAR(r.points[1].smoothedGround, want, 1e-5f) << c.kneeGround;
    }
}

TEST_F(UpdateTest, AFootAboveItsGroundWithModeFlagsKeepsLastFramesTarget) {
    ground_testing::GroundScope ground(ground_testing::HeightField(0.0f, 0.0f));
    auto s = State();
    auto bones = Bones();
    Figure(s, bones);
    GroundSupportRecord& r = s->support;
    r.updated = 1;
    r.mode = 2;
    r.points[1].height = 0.5f;
    r.points[1].groundLevel = 0.1f;
    r.points[1].smoothedGround = 0.3f;
    s->ik[6].target.y = 7.0f;
    s->ik[6].weight = 0.0f;
    UpdateFighterSkeleton(s, bones);
    EXPECT_FLOAT_EQ(s->ik[6].target.y, 7.0f);
    EXPECT_FLOAT_EQ(r.points[1].smoothedGround, 0.3f);
}

TEST_F(UpdateTest, TheTorsoTiltsAboutTheHipsByAtMostItsLimit) {
    ground_testing::GroundScope ground(ground_testing::HeightField(0.0f, 0.0f));
    auto s = State();
    auto bones = Bones();
    Figure(s, bones);
    s->defaultHolders[0] = 3;  // a slot held by the upper body
    Store(bones[23], Translate(0.3f, 1.2f, 0.0f));
    GroundSupportRecord& r = s->support;
    r.updated = 1;
    r.mode = 0;
    r.points[3].contact = 1u << 24;
    r.points[4].contact = 1u << 24;
    r.points[4].groundLevel = 0.5f;  // the ground under the head's probe rises
    r.points[4].smoothedGround = 0.5f;
    r.points[4].heightAboveRoot = 1.2f;
    const Vec4 hip = Pos(bones, 1);
    const Vec4 head = Pos(bones, 5), slot = Pos(bones, 23);
    UpdateFighterSkeleton(s, bones);
    EXPECT_FLOAT_EQ(bones[1].m[3][1], hip.y);
    // From (0, 0.25, 0.35) toward (0, 0.7, 0.35) is more than the limit
    // allows: the turn stops at 2 acos(0.98).
    const float limit = 2.0f * std::acos(0.98f);
    for (auto [before, after] : {std::pair{head, Pos(bones, 5)}, std::pair{slot, Pos(bones, 23)}}) {
        const Vec4 a{before.x - hip.x, before.y - hip.y, before.z - hip.z, 0};
        const Vec4 b{after.x - hip.x, after.y - hip.y, after.z - hip.z, 0};
        const float la = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
        const float lb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
        EXPECT_NEAR(la, lb, 1e-5f);
        // The head lies in the plane of the turn: it turns by the whole angle.
        if (before.x == head.x && before.y == head.y) {
            EXPECT_NEAR(std::acos((a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb)), limit, 2e-3f);
        }
        EXPECT_NEAR(after.x, 0.0f + before.x, 1e-5f);     // the turn is about X
        EXPECT_GT(std::fabs(after.z - before.z), 0.01f);  // and it moved
    }
}

TEST_F(UpdateTest, FeetOnASlopeTurnTowardTheGroundAndKeepTheirPlace) {
    // The ground rises as 0.2 + 0.5 x: the foot probes lie below it.
    ground_testing::GroundScope ground(ground_testing::HeightField(0.5f, 0.2f));
    auto s = State();
    auto bones = Bones();
    Figure(s, bones);
    const Vec4 footA = Pos(bones, 17);
    UpdateFighterSkeleton(s, bones);
    const Vec4 after = Pos(bones, 17);
    EXPECT_FLOAT_EQ(after.x, footA.x);
    EXPECT_FLOAT_EQ(after.y, footA.y);
    // The foot's angle memory moved from 0 toward its clamped target; the toe
    // bones were rebuilt on the feet.
    EXPECT_NE(static_cast<float>(s->support.angleMemories[2]), 0.0f);
    EXPECT_NE(static_cast<float>(s->support.angleMemories[0]), 0.0f);
    for (int b : {17, 18, 21, 22})
        for (int i = 0; i < 3; ++i) {
            const float len = bones[b].m[i][0] * bones[b].m[i][0] + bones[b].m[i][1] * bones[b].m[i][1] +
                              bones[b].m[i][2] * bones[b].m[i][2];
            EXPECT_NEAR(len, 1.0f, 1e-4f) << "bone " << b << " row " << i;
        }
}

TEST_F(UpdateTest, MovePointToSphereTakesTheFarIntersection) {
    GuestPtr<Float4> p(Alloc(16)), c(Alloc(16)), d(Alloc(16));
    Store(*p, Vec4{0, 0, 0, 5});
    Store(*c, Vec4{0, 0, 0, 1});
    Store(*d, Vec4{1, 0, 0, 0});
    EXPECT_EQ(MovePointToSphereAlongRay(p, c, d, 4.0f), 1);
    EXPECT_FLOAT_EQ(p->x, 2.0f);
    EXPECT_FLOAT_EQ(p->w, 5.0f);
    Store(*p, Vec4{0, 3, 0, 1});
    EXPECT_EQ(MovePointToSphereAlongRay(p, c, d, 4.0f), 0);
    EXPECT_FLOAT_EQ(p->y, 3.0f);
}

TEST_F(UpdateTest, EulerZyxBuildsWhatItsDecompositionReads) {
    GuestPtr<Matrix44> m(Alloc(64));
    Store(*m, Translate(1, 2, 3));
    Mat44FromEulerZYX(m, 0.05f, -0.1f, 0.2f);
    game::framework::FloatPtr x(Alloc(4)), y(Alloc(4)), z(Alloc(4));
    game::framework::Mat44ToEulerZYX(m, x, y, z);
    EXPECT_NEAR(*x, 0.05f, 1e-5f);
    EXPECT_NEAR(*y, -0.1f, 1e-5f);
    EXPECT_NEAR(*z, 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(m->m[3][1], 2.0f);
}

}  // namespace
