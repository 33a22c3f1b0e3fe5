#include <cmath>
#include <cstring>

#include "game/fight/skeleton/pose_setup.h"
#include "game/fight/records/slot_values.h"
#include "pose_fixture.h"

using namespace pose_testing;

namespace {

class SetupTest : public PoseTest {
protected:
    SetupTest() {
        // The record sits between guard bytes that must stay as they are.
        guard_ = Alloc(sizeof(FighterPoseState) + 64);
        std::memset(HostPtr(guard_), 0xEE, sizeof(FighterPoseState) + 64);
        state_ = GuestPtr<FighterPoseState>(guard_ + 32);
    }
    void ExpectGuardsIntact() {
        for (uint32_t i = 0; i < 32; ++i) {
            ASSERT_EQ(Load8(guard_ + i), 0xEE) << i;
            ASSERT_EQ(Load8(guard_ + 32 + sizeof(FighterPoseState) + i), 0xEE) << i;
        }
    }
    GuestPtr<BoneDefinition> Definitions(int n) { return GuestPtr<BoneDefinition>(Alloc(64 * n)); }
    static void Define(BoneDefinition& d, uint8_t t, uint8_t parent, uint8_t kind, float x, float y, float z) {
        d.boneIndex = t;
        d.parentIndex = parent;
        d.kind = kind;
        d.restX = x;
        d.restY = y;
        d.restZ = z;
    }

    GuestAddress guard_;
    GuestPtr<FighterPoseState> state_;
};

TEST_F(SetupTest, ConstructionLeavesEveryLayerInactiveAndPointsTheSideRecordAtItself) {
    g_slotValueImageData = {0x82001000, 0x82002000};
    g_poseImageData.aimStepDefault = 0.0625f;
    ConstructPoseState(state_);
    ExpectGuardsIntact();
    for (const MotionLayer& l : state_->layers) {
        EXPECT_EQ(l.reference.vtable, 0x82002000u);
        EXPECT_EQ(l.reference.motionBank, 0u);
        EXPECT_EQ(l.boneMask, 0u);
        EXPECT_FLOAT_EQ(l.rootTranslationScale.y, 1.0f);
    }
    EXPECT_EQ(state_->overlayLayer.reference.motionBank, 0u);
    for (const SideLayer& l : state_->side.layers) {
        EXPECT_EQ(l.reference.vtable, 0x82001000u);
        EXPECT_EQ(l.nodeMask, 0u);
    }
    for (int e = 0; e < 62; ++e) EXPECT_EQ(state_->parents[e], 0);
    EXPECT_FLOAT_EQ(state_->upperBodyScale, 1.0f);
    EXPECT_FLOAT_EQ(state_->lowerBodyScale, 1.0f);
    EXPECT_EQ(state_->side.offsetTable, state_.Address());
    EXPECT_EQ(state_->side.parentTable, state_.Address() + 968);
    EXPECT_EQ(state_->firstSideLayer.Address(), state_.Address() + 3600);
    EXPECT_EQ(state_->ik[2].endBone, 17);
    EXPECT_EQ(state_->ik[2].hinge, 1);
    EXPECT_FLOAT_EQ(state_->aimRate, g_poseImageData.contactTolerance);
    EXPECT_FLOAT_EQ(state_->aimStep, 0.0625f);
    EXPECT_EQ(state_->aimPeriod, 5);
    EXPECT_FLOAT_EQ(state_->rootAngles.w, 1.0f);
    // Untouched by construction: the support record and the arm mode.
    EXPECT_EQ(Load8(state_.Address() + 3212), 0xEE);
    EXPECT_EQ(Load8(state_.Address() + 2888), 0xEE);
    g_slotValueImageData = {};
}

TEST_F(SetupTest, TheModelsBonesGiveOffsetsParentsLengthsAndScales) {
    ConstructPoseState(state_);
    auto defs = Definitions(6);
    Define(defs[0], 0, 0xFF, 0, 0.0f, 1.0f, 0.0f);  // model bone 0: bone 2 on bone 1
    Define(defs[1], 1, 0, 2, 0.3f, 0.0f, 0.0f);     // bone 3 on bone 2
    Define(defs[2], 13, 1, 0, 0.5f, 0.0f, 0.0f);    // bone 15 on bone 3
    Define(defs[3], 14, 13, 0, 0.0f, -0.4f, 0.0f);  // bone 16 on bone 15
    Define(defs[4], 15, 14, 0, 0.0f, -0.3f, 0.0f);  // bone 17 on bone 16
    Define(defs[5], 4, 1, 1, 9.0f, 9.0f, 9.0f);     // kind 1: skipped
    SetupPoseStateFromBones(state_, defs, 6);
    EXPECT_EQ(state_->parents[0], -1);
    EXPECT_EQ(state_->parents[1], 0);
    EXPECT_EQ(state_->parents[2], 1);
    EXPECT_EQ(state_->parents[3], 2);
    EXPECT_EQ(state_->parents[15], 3);
    EXPECT_EQ(state_->parents[6], 0);  // the skipped definition
    EXPECT_FLOAT_EQ(state_->restOffsets[4].x, 0.0f);
    EXPECT_FLOAT_EQ(state_->restOffsets[13].x, 0.5f);
    EXPECT_FLOAT_EQ(state_->restOffsets[13].w, 1.0f);
    EXPECT_FLOAT_EQ(state_->upperBodyScale, 0.3f * 2.0f);
    EXPECT_FLOAT_EQ(state_->lowerBodyScale, 0.5f * 4.0f);
    // Record 2 (17, 16, 15): the foot's offset 0.3, the shin's 0.4.
    EXPECT_FLOAT_EQ(state_->ik[2].lowerLength, 0.3f);
    EXPECT_FLOAT_EQ(state_->ik[2].upperLength, 0.4f);
}

TEST_F(SetupTest, ATableOffItsBoundaryReadsAsTheSameTable) {
    // A model's bone table may lie at any byte of its file: the same two
    // definitions one byte off a boundary give the same pose as aligned ones.
    auto defs = Definitions(2);
    Define(defs[0], 0, 0xFF, 0, 0.0f, 1.0f, 0.0f);
    Define(defs[1], 1, 0, 2, 0.3f, 0.0f, 0.0f);
    const GuestAddress odd = Alloc(64 * 2 + 4) + 1;
    std::memcpy(HostPtr(odd), HostPtr(defs.Address()), 64 * 2);
    ConstructPoseState(state_);
    SetupPoseStateFromBones(state_, GuestPtr<BoneDefinition>(odd), 2);
    ExpectGuardsIntact();
    EXPECT_EQ(state_->parents[3], 2);
    EXPECT_FLOAT_EQ(state_->restOffsets[0].y, 1.0f);
    EXPECT_FLOAT_EQ(state_->restOffsets[1].x, 0.3f);
}

TEST_F(SetupTest, DefinitionsOutsideTheTablesOrOutOfOrderAreSkipped) {
    ConstructPoseState(state_);
    auto defs = Definitions(5);
    Define(defs[0], 60, 0xFF, 0, 1, 1, 1);    // bone 62: past the 60 offsets and 62 parents
    Define(defs[1], 255, 0xFF, 0, 1, 1, 1);   // would write past the record
    Define(defs[2], 5, 9, 0, 1, 1, 1);        // parent after its child
    Define(defs[3], 7, 7, 2, 1, 1, 1);        // its own parent
    Define(defs[4], 59, 58, 0, 0.25f, 0, 0);  // the last one that fits
    SetupPoseStateFromBones(state_, defs, 5);
    ExpectGuardsIntact();
    EXPECT_EQ(state_->parents[7], 0);
    EXPECT_EQ(state_->parents[9], 0);
    EXPECT_EQ(state_->parents[61], 60);
    EXPECT_FLOAT_EQ(state_->restOffsets[59].x, 0.25f);
    EXPECT_FLOAT_EQ(state_->restOffsets[5].x, 0.0f);
    // A count of 0 still sets parents 0 and 1 and the scales.
    SetupPoseStateFromBones(state_, defs, 0);
    EXPECT_EQ(state_->parents[0], -1);
}

}  // namespace
