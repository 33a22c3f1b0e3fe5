#include <cmath>

#include "game/fight/ground/ground_support.h"
#include "game/fight/skeleton/pose_setup.h"
#include "game/render/collision/collision_geometry.h"
#include "ground_fixture.h"
#include "../skeleton/pose_fixture.h"

using namespace pose_testing;
using game::framework::native::Store;

namespace {

class SupportTest : public PoseTest {
protected:
    SupportTest() {
        state_ = GuestPtr<FighterPoseState>(Alloc(sizeof(FighterPoseState)));
        ConstructPoseState(state_);
        bones_ = GuestPtr<Matrix44>(Alloc(64 * 32));
        for (int b = 0; b < 32; ++b) Store(bones_[b], Translate(0.0f, 1.0f, 0.0f));
        Store(bones_[0], Identity());
    }
    GuestPtr<GroundSupportRecord> Record() {
        return GuestPtr<GroundSupportRecord>(state_.Address() + offsetof(FighterPoseState, support));
    }
    void Place(int b, float x, float y, float z) { Store(bones_[b], Translate(x, y, z)); }

    GuestPtr<FighterPoseState> state_;
    GuestPtr<Matrix44> bones_;
};

// A level ground at a fixed height.
ground_testing::GridLayout Flat(float h) { return ground_testing::HeightField(0.0f, h); }

TEST_F(SupportTest, ModesChooseTheSupportHeight) {
    ground_testing::GroundScope ground(Flat(0.0f));
    // Feet (17/18 and 21/22) at 0.1 and 0.2, hips (1) at 0.9, head (5) at 1.5.
    Place(17, 0.1f, 0.1f, 0);
    Place(18, 0.2f, 0.12f, 0);
    Place(21, -0.1f, 0.2f, 0);
    Place(22, 0.0f, 0.22f, 0);
    Place(1, 0, 0.9f, 0);
    Place(5, 0, 1.5f, 0);
    Place(0, 0, 0.05f, 0);
    Store(bones_[0], Translate(0, 0.05f, 0));
    struct Case {
        int32_t flags;
        float want;
    } cases[] = {
        {4, 0.0f - 0.05f},           // bit 2: point 0's ground minus its height
        {1, 0.0f - 0.1f},            // mode 1: the point nearest its ground (foot A)
        {2, (0.0f - 0.05f) * 0.8f},  // the two feet, both over ground 0: the smaller
    };
    for (const Case& c : cases) {
        auto r = Record();
        r->groundOffset = 0.0f;
        UpdateGroundSupport(r, state_, bones_, c.flags, 0.0f);
        EXPECT_NEAR(r->supportHeight, c.want, 1e-6f) << c.flags;
        EXPECT_EQ(r->updated, 1);
        EXPECT_EQ(r->mode, c.flags & 3);
        EXPECT_EQ(r->points[1].kind, 0x01000000);
        EXPECT_EQ(r->points[0].kind, 0);
        EXPECT_EQ(r->points[6].kind, -1);
    }
}

TEST_F(SupportTest, AFootUsesItsLessDeepBone) {
    ground_testing::GroundScope ground(Flat(0.5f));
    struct Case {
        float footY, toeY, wantHeight;
    } cases[] = {{0.1f, 0.3f, 0.3f},   // both below: the less deep one
                 {0.1f, 0.7f, 0.1f},   // one above: the foot bone
                 {0.6f, 0.8f, 0.6f}};  // both above, same ground: the foot bone
    for (const Case& c : cases) {
        Place(17, 0.1f, c.footY, 0);
        Place(18, 0.2f, c.toeY, 0);
        auto r = Record();
        UpdateGroundSupport(r, state_, bones_, 2, 0.0f);
        EXPECT_FLOAT_EQ(r->points[1].height, c.wantHeight) << c.footY << " " << c.toeY;
        EXPECT_FLOAT_EQ(r->points[1].groundLevel, 0.5f);
    }
}

TEST_F(SupportTest, QueriesAnswerByBoneNumber) {
    auto r = Record();
    for (int k = 0; k < 8; ++k) {
        r->points[k].height = 0.1f * k;
        r->points[k].groundLevel = 0.5f;
        r->points[k].contact = static_cast<uint32_t>(k % 2) << 24;
    }
    const int32_t bones[] = {17, 21, 1, 5, 16, 20};
    for (int i = 0; i < 6; ++i) {
        const int k = i + 1;
        EXPECT_EQ(IsSupportPointInContact(r, bones[i]), k % 2);
        EXPECT_FLOAT_EQ(GetSupportPointGround(r, bones[i]), 0.5f);
        EXPECT_FLOAT_EQ(GetSupportPointDepth(r, bones[i]), 0.5f - 0.1f * k);
    }
    for (int32_t other : {0, 2, 18, 22, -1, 1000}) {
        EXPECT_EQ(IsSupportPointInContact(r, other), 0);
        EXPECT_FLOAT_EQ(GetSupportPointGround(r, other), 0.0f);
        EXPECT_FLOAT_EQ(GetSupportPointDepth(r, other), 0.0f);
    }
}

TEST_F(SupportTest, ResetsClearTheirOwnFields) {
    auto r = Record();
    std::memset(r.Get(), 0xAB, sizeof(GroundSupportRecord));
    ResetValueBlock(r);
    EXPECT_EQ(r->updated, 0);
    EXPECT_EQ(r->mode, 0);
    EXPECT_FLOAT_EQ(r->supportHeight, 0.0f);
    EXPECT_FLOAT_EQ(r->groundOffset, 0.0f);
    EXPECT_EQ(r->points[0].contact, 0xABABABABu);
    ClearSupportPoints(r);
    for (int i = 0; i < 192; ++i) ASSERT_EQ(Load8(r.Address() + i), 0) << i;
    EXPECT_EQ(r->pad_C1[0], 0xAB);
}

TEST_F(SupportTest, FootClearanceTakesTheProbeNearestTheGround) {
    // A step up at x = 0.5.
    ground_testing::GridLayout step;
    step.cellSize = 5.0f;
    step.minX = -10.0f;
    step.maxX = 10.0f;
    ground_testing::AddSquare(step, -10.0f, -10.0f, 0.5f, 10.0f, 0.0f, 0.0f);
    ground_testing::AddSquare(step, 0.50001f, -10.0f, 10.0f, 10.0f, 0.0f, 0.2f);
    ground_testing::GroundScope ground(step);
    Place(17, 0.0f, 0.3f, 0);
    Place(21, 1.0f, 0.3f, 0);
    Store(bones_[0], Translate(0, 0.1f, 0));
    state_->lowerBodyScale = 1.0f;
    state_->support.groundOffset = 0.05f;
    GuestPtr<be<float>> height(Alloc(4));
    // Foot 17: probes at y 0.26 and 0.35 over ground 0.05: the lower one.
    EXPECT_NEAR(MeasureFootClearance(state_, bones_, 18, height), 0.26f - 0.05f, 1e-6f);
    EXPECT_NEAR(*height, 0.26f - 0.1f, 1e-6f);
    // Any other selector measures foot 21, over the step.
    for (int32_t selector : {22, 0, 17}) {
        EXPECT_NEAR(MeasureFootClearance(state_, bones_, selector, GuestPtr<be<float>>(GuestAddress{0})), 0.26f - 0.25f,
                    1e-6f);
    }
}

}  // namespace
