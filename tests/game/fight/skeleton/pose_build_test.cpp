#include <cmath>

#include "game/fight/skeleton/pose_build.h"
#include "game/fight/skeleton/pose_setup.h"
#include "game/render/collision/collision_geometry.h"
#include "pose_fixture.h"

using namespace pose_testing;
using game::framework::native::Load;
using game::framework::native::Store;
using guest::testing::MotionPlan;

namespace {

// Channel entries: 0 a mark, 1 the root translation, 2..31 rotations of
// bones 2..31 (angle, azimuth, elevation: azimuth and elevation 0 turn
// about X... the axis is (1, 0, 0) for azimuth 0, elevation 0).
constexpr int kValuesPerBone = 3;

class PoseBuildTest : public PoseTest {
protected:
    PoseBuildTest() {
        ClearChannels(g_poseImageData.hierarchicalChannels);
        ClearChannels(g_poseImageData.modelSpaceChannels);
        g_poseImageData.hierarchicalChannels[0] = ChannelMark;
        g_poseImageData.hierarchicalChannels[1] = ChannelTranslation;
        for (int k = 2; k < 32; ++k) g_poseImageData.hierarchicalChannels[k] = ChannelRotation;
        for (int k = 0; k < 32; ++k) g_poseImageData.modelSpaceChannels[k] = g_poseImageData.hierarchicalChannels[k];
        state_ = GuestPtr<FighterPoseState>(Alloc(sizeof(FighterPoseState) + 64) + 32);
        ConstructPoseState(state_);
        // A chain: 2..13 up the body, 14..22 down the legs; rest offsets (0, 0.1, 0).
        for (int e = 0; e < 32; ++e) state_->parents[e] = e == 0 ? -1 : (e == 2 || e == 14 ? 1 : e - 1);
        for (int t = 0; t < 60; ++t) {
            state_->restOffsets[t].y = 0.1f;
            state_->restOffsets[t].w = 1.0f;
        }
        for (int k = 0; k < 9; ++k) state_->defaultHolders[k] = -1;
        bones_ = GuestPtr<Matrix44>(Alloc(64 * 32));
    }

    // A one-frame motion: a rotation angle per listed bone (about X), and
    // a root translation when given.
    MotionPlan Motion(std::vector<std::pair<int, float>> rotations, const float* root = nullptr, uint32_t flags = 0) {
        MotionPlan plan;
        std::vector<int16_t> row;
        uint64_t presence = 0;
        if (root != nullptr) {
            presence |= 2;
            for (int i = 0; i < 3; ++i) row.push_back(static_cast<int16_t>(root[i] * 1024.0f));
        }
        std::sort(rotations.begin(), rotations.end());
        for (auto [bone, turns] : rotations) {
            presence |= 1ull << bone;
            row.push_back(static_cast<int16_t>(turns * 65536.0f));
            row.push_back(0);
            row.push_back(0);
        }
        plan.rows = {row};
        plan.presence = presence;
        plan.flags = flags;
        return plan;
    }

    void SetLayer(int index, GuestAddress bank, int32_t motion, uint64_t mask, float weight) {
        MotionLayer& l = state_->layers[index];
        l.reference.motionBank = bank;
        l.reference.motion = motion;
        l.boneMask = mask;
        for (int b = 0; b < 31; ++b) l.weights[b] = weight;
    }

    Mat44 Bone(int b) { return Load(bones_[b]); }

    // The rotation angle about X of a bone's world matrix.
    float AngleX(int b) {
        const Mat44 m = Bone(b);
        return std::atan2(m.m[1][2], m.m[1][1]) / 6.2831853f;
    }

    GuestPtr<FighterPoseState> state_;
    GuestPtr<Matrix44> bones_;
};

Vec4 Pos(const Mat44& m) { return {m.m[3][0], m.m[3][1], m.m[3][2], 1.0f}; }

void ExpectPosNear(const Vec4& a, const Vec4& b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST_F(PoseBuildTest, LayerZeroReplacesAndLaterLayersBlendOnlyTheirBones) {
    GuestAddress bank = PlaceBank({Motion({{3, 0.1f}, {4, 0.05f}}), Motion({{3, -0.1f}, {4, -0.05f}})});
    SetLayer(0, bank, 0, ~0ull, 0.0f);
    SetLayer(1, bank, 1, 1ull << 2, 0.5f);  // bone 3 only, half weight
    BuildFighterPose(state_, bones_, 0);
    // Bone 3: halfway from 0.1 to -0.1 (bone 2 was not sampled: identity).
    EXPECT_NEAR(AngleX(3), 0.0f, 1e-5f);
    // Bone 4: 0.05 on top of bone 3.
    EXPECT_NEAR(AngleX(4), 3276.0f / 65536.0f, 1e-5f);
    // Bone 5 was not sampled: the identity rotation and no offset from bone 4.
    ExpectMatNear(Bone(5), Bone(4), 1e-6f);
}

TEST_F(PoseBuildTest, TheRootLockClearsTheChosenAxesOfTheRootTranslation) {
    const float root[3] = {1.0f, 2.0f, 3.0f};
    GuestAddress bank = PlaceBank({Motion({}, root)});
    SetLayer(0, bank, 0, ~0ull, 0.0f);
    struct Case {
        int32_t lock;
        float x, y, z;
    } cases[] = {{0, 1, 2, 3}, {1, 0, 2, 0}, {2, 1, 0, 3}, {3, 0, 0, 0}, {7, 1, 2, 3}};
    for (const Case& c : cases) {
        BuildFighterPose(state_, bones_, c.lock);
        ExpectPosNear(Pos(Bone(1)), {c.x, c.y, c.z, 1.0f}, 1e-6f, "root");
    }
}

TEST_F(PoseBuildTest, AModelSpaceMotionHangsTheBodyDirectlyOnBoneOne) {
    for (bool modelSpace : {false, true}) {
        GuestAddress bank = PlaceBank({Motion({{2, 0.1f}, {3, 0.0f}}, nullptr, modelSpace ? kMotionModelSpace : 0)});
        SetLayer(0, bank, 0, ~0ull, 0.0f);
        BuildFighterPose(state_, bones_, 0);
        EXPECT_NEAR(AngleX(3), modelSpace ? 0.0f : 0.1f, 1e-5f) << modelSpace;
    }
}

TEST_F(PoseBuildTest, PhasesBlendThroughTheWrapPoint) {
    g_poseImageData.hierarchicalChannels[1] = ChannelRoot;
    auto phaseMotion = [](int16_t a3) {
        MotionPlan plan;
        plan.rows = {{0, 0, 0, a3}};
        plan.presence = 2;
        return plan;
    };
    GuestAddress bank = PlaceBank({phaseMotion(29491), phaseMotion(-29491)});
    SetLayer(0, bank, 0, ~0ull, 0.0f);
    SetLayer(1, bank, 1, 1, 0.5f);
    BuildFighterPose(state_, bones_, 0);
    EXPECT_NEAR(state_->layers[1].phaseA, -0.45f, 1e-4f);
    // 0.45 and -0.45 meet at the wrap point 0.5, not at 0.
    EXPECT_NEAR(state_->motionPhaseA, 0.5f, 1e-4f);
    EXPECT_NEAR(state_->motionPhaseB, 0.5f, 1e-4f);
}

TEST_F(PoseBuildTest, SlotsAreReparentedToTheirDefaultHolders) {
    struct Case {
        const char* what;
        int8_t motionHolder;
        int8_t defaultHolder;
        int placedOn;  // the bone whose world matrix the slot ends up on
    } cases[] = {
        {"default holder above the motion's", 9, 2, 9},
        {"default holder below the motion's", 2, 9, 2},
        {"any other pair", 5, 9, 5},
        {"holder bytes that loop between two slots", 24, 5, 5},  // left as sampled, on its default holder
        {"holder byte past the bones", 40, 5, 5},
        {"no default holder and a motion holder outside 4..13", 20, -1, -1},  // left as sampled, unplaced
    };
    for (const Case& c : cases) {
        MotionPlan plan = Motion({{3, 0.03f}, {4, 0.05f}, {6, -0.04f}, {7, 0.02f}, {9, 0.06f}, {23, 0.1f}});
        plan.slotParents[0] = c.motionHolder;
        plan.slotParents[1] = 23;
        GuestAddress bank = PlaceBank({plan});
        SetLayer(0, bank, 0, ~0ull, 0.0f);
        state_->defaultHolders[0] = c.defaultHolder;
        state_->defaultHolders[1] = 5;
        BuildFighterPose(state_, bones_, 0);
        // The slot's sampled transform: rotation 0.1 about X, offset (0, 0.1, 0).
        const Mat44 on = c.placedOn >= 0 ? Bone(c.placedOn) : Identity();
        const Vec4 want = game::framework::native::TransformPoint(on, {0.0f, 0.1f, 0.0f, 1.0f});
        ExpectPosNear(Pos(Bone(23)), want, 1e-5f, c.what);
        EXPECT_EQ(state_->parents[23], c.defaultHolder);
    }
}

TEST_F(PoseBuildTest, ADetachedSlotStaysAtItsIdentityAndAnAttachedOneIsRemembered) {
    MotionPlan plan = Motion({{3, 0.03f}});
    plan.slotParents[0] = -1;  // slot 0 let go
    plan.slotParents[1] = 5;   // slot 1 held as by default
    GuestAddress bank = PlaceBank({plan});
    SetLayer(0, bank, 0, ~0ull, 0.0f);
    state_->defaultHolders[0] = 5;
    state_->defaultHolders[1] = 5;
    state_->lowerBodyScale = 2.0f;
    BuildFighterPose(state_, bones_, 0);
    Mat44 scaled = Identity();
    for (int i = 0; i < 3; ++i) scaled.m[i][i] = 2.0f;
    ExpectMatNear(Bone(23), scaled, 0.0f, "detached");
    const Mat44 held = Load(state_->slotMatrices[1]);
    ExpectPosNear(Pos(held), Pos(Bone(5)), 1e-6f, "remembered");
    ExpectPosNear(Pos(Bone(24)), Pos(Bone(5)), 1e-6f, "attached");
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(Bone(24).m[i][i], 2.0f * held.m[i][i], 1e-6f);
}

TEST_F(PoseBuildTest, ASlotBlendedWithoutAChannelStartsFromTheIdentity) {
    // Layer 1, below the detach weight, draws slot 0 (holder -1, no channel
    // for it) into its blend: it blends toward the identity sample, so the
    // slot stays on its default holder.
    MotionPlan plain = Motion({{3, 0.03f}});
    MotionPlan letGo = Motion({{4, 0.02f}});
    letGo.slotParents[0] = -1;
    GuestAddress bank = PlaceBank({plain, letGo});
    SetLayer(0, bank, 0, ~0ull, 0.0f);
    SetLayer(1, bank, 1, ~0ull, 0.4f);
    state_->defaultHolders[0] = 5;
    for (int build = 0; build < 2; ++build) {
        BuildFighterPose(state_, bones_, 0);
        ExpectPosNear(Pos(Bone(23)), Pos(Bone(5)), 1e-6f, "on its holder");
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(Bone(23).m[i][j], Bone(5).m[i][j], 1e-5f);
    }
}

// ---- the aim ------------------------------------------------------------------------

// ---- the re-parenting's three small routines, reached by address ------------------------------

namespace {
void SetTransform(GuestPtr<BoneTransform> x, Vec4 q, Vec4 t, Vec4 s = {1.0f, 1.0f, 1.0f, 1.0f}) {
    Store(x->q, q);
    Store(x->t, t);
    Store(x->s, s);
}
void ExpectVec(const Float4& v, Vec4 want, const char* what) {
    EXPECT_NEAR(v.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(v.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(v.z, want.z, 1e-5f) << what;
    EXPECT_NEAR(v.w, want.w, 1e-5f) << what;
}
constexpr float kHalfRoot = 0.70710678f;
}  // namespace

TEST_F(PoseBuildTest, ComposingTwoTransformsRotatesTheInnerTranslation) {
    GuestPtr<BoneTransform> outer(Alloc(48)), inner(Alloc(48)), out(Alloc(48));
    // Outer: a quarter turn about Z, then (1, 2, 3); inner: a quarter turn about X at (1, 0, 0).
    SetTransform(outer, {0.0f, 0.0f, kHalfRoot, kHalfRoot}, {1.0f, 2.0f, 3.0f, 0.5f}, {4.0f, 4.0f, 4.0f, 4.0f});
    SetTransform(inner, {kHalfRoot, 0.0f, 0.0f, kHalfRoot}, {1.0f, 0.0f, 0.0f, 0.25f}, {5.0f, 5.0f, 5.0f, 5.0f});
    CallGuest<void>(GUEST_ADDRESS_OF(ComposeBoneTransforms), out, outer, inner);
    // q = outer (x) inner (Hamilton): (0.5, 0.5, 0.5, 0.5); t = outer.t + rotate(outer.q, inner.t) on four lanes.
    ExpectVec(out->q, {0.5f, 0.5f, 0.5f, 0.5f}, "q");
    ExpectVec(out->t, {1.0f, 3.0f, 3.0f, 0.75f}, "t");
    ExpectVec(out->s, {1.0f, 1.0f, 1.0f, 1.0f}, "s");
    // The output may be one of the inputs.
    CallGuest<void>(GUEST_ADDRESS_OF(ComposeBoneTransforms), inner, outer, inner);
    ExpectVec(inner->q, {0.5f, 0.5f, 0.5f, 0.5f}, "q in place");
    ExpectVec(inner->t, {1.0f, 3.0f, 3.0f, 0.75f}, "t in place");
}

TEST_F(PoseBuildTest, ABoneChainComposesFromTheStartBoneUpToTheStopBone) {
    // Bone e translates by (e, 0, 0); bone 4 also turns a quarter about Z.
    GuestPtr<BoneTransform> transforms(Alloc(48 * 32));
    for (int e = 0; e < 32; ++e)
        SetTransform(transforms + e, {0.0f, 0.0f, 0.0f, 1.0f}, {static_cast<float>(e), 0.0f, 0.0f, 0.0f});
    Store(transforms[4].q, Vec4{0.0f, 0.0f, kHalfRoot, kHalfRoot});
    GuestPtr<be<int32_t>> slotParents(Alloc(4 * 9));
    for (int k = 0; k < 9; ++k) slotParents[k] = k == 0 ? 5 : -1;
    GuestPtr<BoneTransform> accum(Alloc(48));
    auto chain = [&](int32_t start, int32_t stop, int32_t swap) {
        SetTransform(accum, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {9.0f, 9.0f, 9.0f, 9.0f});
        CallGuest<void>(GUEST_ADDRESS_OF(ComposeBoneChain), state_, accum, transforms, start, stop, slotParents, swap);
    };
    struct Case {
        const char* what;
        int32_t start, stop;
        Vec4 q, t;
    } cases[] = {
        // 5, 4, 3: t = (3, 0, 0) + (4, 0, 0) + rotZ((5, 0, 0)) = (7, 5, 0); the chain stops before bone 2.
        {"through a turned bone", 5, 2, {0.0f, 0.0f, kHalfRoot, kHalfRoot}, {7.0f, 5.0f, 0.0f, 1.0f}},
        {"one bone", 3, 2, {0.0f, 0.0f, 0.0f, 1.0f}, {3.0f, 0.0f, 0.0f, 1.0f}},
        // A slot bone continues on the holder its slot parent names: 23, then 5, 4, 3.
        {"from a slot", 23, 2, {0.0f, 0.0f, kHalfRoot, kHalfRoot}, {7.0f, 28.0f, 0.0f, 1.0f}},
        // With stop 0 bone 0 is never composed (bone 2's parent is 1, then 0).
        {"to the root", 2, 0, {0.0f, 0.0f, 0.0f, 1.0f}, {3.0f, 0.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        chain(c.start, c.stop, 0);
        ExpectVec(accum->q, c.q, c.what);
        ExpectVec(accum->t, c.t, c.what);
    }
    // A start not above the stop, or a negative bone, leaves the accumulator as it was.
    for (auto [start, stop] : {std::pair{3, 3}, std::pair{2, 5}, std::pair{-1, 0}, std::pair{4, -1}}) {
        chain(start, stop, 0);
        ExpectVec(accum->t, {0.0f, 0.0f, 0.0f, 1.0f}, "unchanged");
        ExpectVec(accum->s, {9.0f, 9.0f, 9.0f, 9.0f}, "unchanged scale");
    }

    // The shoulders: in arm mode 1 bone 7 takes the scaled arm target as its translation ...
    state_->upperBodyScale = 2.0f;
    state_->armMode = 1;
    Store(Pose()->armTargetA, Vec4{1.0f, 2.0f, 3.0f, 1.0f});
    chain(7, 6, 1);
    ExpectVec(accum->t, {2.0f, 4.0f, 6.0f, 2.0f}, "arm target");
    // ... otherwise, with the swap flag, bone 11 trades its own offset for the scaled standard one.
    state_->armMode = 0;
    g_poseImageData.standardBoneOffsets[9][0] = 0.5f;
    g_poseImageData.standardBoneOffsets[9][1] = 0.25f;
    g_poseImageData.standardBoneOffsets[9][2] = 0.0f;
    g_poseImageData.standardBoneOffsets[9][3] = 0.0f;
    Store(state_->restOffsets[9], Vec4{0.0f, 0.1f, 0.0f, 1.0f});
    chain(11, 10, 1);
    // (11, 0, 0, 1) + 2 (0.5, 0.25, 0, 0) - (0, 0.1, 0, 1)
    ExpectVec(accum->t, {12.0f, 0.4f, 0.0f, 0.0f}, "standard offset");
    chain(11, 10, 0);
    ExpectVec(accum->t, {11.0f, 0.0f, 0.0f, 1.0f}, "no swap");
}

TEST_F(PoseBuildTest, TheScaleResetSetsOnlyTheScalesOfTheWorkRecords) {
    constexpr int kRecords = 169;
    GuestAddress base = Alloc(48 * (kRecords + 1));
    for (uint32_t i = 0; i < 48 * (kRecords + 1); i += 4) Store32(base + i, 0x40400000u + i);  // 3.0 and upward
    CallGuest<void>(GUEST_ADDRESS_OF(ResetTransformScales), base);
    GuestPtr<BoneTransform> x(base);
    for (int i = 0; i < kRecords; ++i) {
        ExpectVec(x[i].s, {1.0f, 1.0f, 1.0f, 1.0f}, "scale");
        EXPECT_EQ(Load32(base + 48 * i), 0x40400000u + 48 * i) << i;       // q untouched
        EXPECT_EQ(Load32(base + 48 * i + 16), 0x40400010u + 48 * i) << i;  // t untouched
    }
    EXPECT_EQ(Load32(base + 48 * kRecords + 32), 0x40400000u + 48 * kRecords + 32);  // the next record's scale
}

class AimTest : public PoseBuildTest {
protected:
    void Standing() {
        for (int b = 0; b < 32; ++b) Store(bones_[b], b == 0 ? Identity() : Translate(0.0f, 0.1f, 0.0f));
        state_->aimPeriod = static_cast<int16_t>(4);
        state_->aimRate = 0.5f;
        state_->aimStep = 0.01f;
    }
};

TEST_F(AimTest, IdleTimersOnlyRecordTheFeet) {
    Standing();
    EXPECT_EQ(AimHeadAndRecordFeet(state_, bones_), 0);
    // Bone 17 lies five links of 0.1 above the root.
    EXPECT_NEAR(Pose()->footPositionA.y, 0.5f, 1e-5f);  // bones 1, 14, 15, 16 and 17
    EXPECT_FLOAT_EQ(Pose()->footPositionA.w, 1.0f);
    for (int b = 1; b < 32; ++b) EXPECT_FLOAT_EQ(bones_[b].m[3][1], 0.1f);
}

TEST_F(AimTest, ARequestTurnsTheSpineByAtMostTheLargestStep) {
    Standing();
    state_->aimRequestA = static_cast<int16_t>(1);
    state_->lookTarget.x = 3.0f;  // ahead and above the head
    state_->lookTarget.y = 2.0f;
    state_->lookTarget.z = 0.0f;
    state_->lookTarget.w = 1.0f;
    EXPECT_EQ(AimHeadAndRecordFeet(state_, bones_), 1);
    EXPECT_EQ(state_->aimCounterA, 4);
    EXPECT_LE(std::fabs(state_->aimAngle1), 0.01f + 1e-7f);
    EXPECT_NE(static_cast<float>(state_->aimAngle1), 0.0f);
    // The request ends: the counter runs down with weight 0, then the angle snaps to 0.
    state_->aimRequestA = static_cast<int16_t>(0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(AimHeadAndRecordFeet(state_, bones_), 1);
    EXPECT_EQ(state_->aimCounterA, 0);
    EXPECT_EQ(AimHeadAndRecordFeet(state_, bones_), 0);
    EXPECT_FLOAT_EQ(state_->aimAngle1, 0.0f);
}

TEST_F(AimTest, ATargetAlongTheHeadsAxisOrAZeroPeriodLeavesEverythingFinite) {
    Standing();
    state_->aimRequestB = static_cast<int16_t>(1);
    state_->aimPeriod = static_cast<int16_t>(1);
    // Bone 5's Z axis is the world Z axis: aim straight along it.
    const float headY = 0.1f * 5;
    state_->lookTarget.x = 0.0f;
    state_->lookTarget.y = headY;
    state_->lookTarget.z = 5.0f;
    state_->lookTarget.w = 1.0f;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(AimHeadAndRecordFeet(state_, bones_), 1);
    EXPECT_TRUE(std::isfinite(state_->aimAngle1));
    EXPECT_TRUE(std::isfinite(state_->aimAngle2));
    for (int b = 0; b < 32; ++b)
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(std::isfinite(bones_[b].m[i][0])) << b;
    // A period of 0: every quotient is 0, nothing stops.
    state_->aimRequestB = static_cast<int16_t>(0);
    state_->aimCounterA = static_cast<int16_t>(3);
    state_->aimPeriod = static_cast<int16_t>(0);
    EXPECT_EQ(AimHeadAndRecordFeet(state_, bones_), 1);
    EXPECT_EQ(state_->aimCounterA, 2);
}

}  // namespace
