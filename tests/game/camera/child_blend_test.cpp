// Child weight ramps and fades, the two-camera complement, the release of the
// targeted-shot flags, and the interlude on child 1.
#include "camera_work_fixture.h"

namespace game::camera::testing {
namespace {

class ChildBlendTest : public WorkTest {
protected:
    ChildBlendTest() {
        for (int32_t i = 0; i < 4; ++i) Build(i, 1, 0.0f);
    }
    void Update() { UpdateChildBlendWork(Permanent()); }
    std::vector<float> Weights(int n = 4) {
        std::vector<float> w;
        for (int i = 0; i < n; ++i) w.push_back(Weight(i));
        return w;
    }
};

TEST_F(ChildBlendTest, FadesOfZeroOrOneFrameFinishAtOnce) {
    for (int32_t frames : {0, 1, -5}) {
        SCOPED_TRACE(frames);
        SetWeights({1.0f, 0.0f, 0.0f, 0.0f});
        StartCameraFadeToChild(Permanent(), 2, 0, frames);
        EXPECT_EQ(Permanent()->blendFrames, 1);
        Update();
        EXPECT_EQ(Weights(), (std::vector<float>{0.0f, 0.0f, 1.0f, 0.0f}));
        EXPECT_EQ(Permanent()->blendMode, 0);
        EXPECT_EQ(Permanent()->work.stepCounter, 0);
    }
}

TEST_F(ChildBlendTest, AFadeSharesTheRestByTheCapturedWeights) {
    SetWeights({0.5f, 0.25f, 0.25f, 0.0f});
    StartCameraFadeToChild(Permanent(), 3, 1, 4);
    EXPECT_FLOAT_EQ(Permanent()->weightSpan, 1.0f);
    Update();  // frame 0: the ease starts at 0.0
    EXPECT_FLOAT_EQ(Weight(3), 0.0f);
    EXPECT_FLOAT_EQ(Weight(0), 0.5f);
    Update();  // frame 1 of 4 with K = 2: 1 - (1 + cos(1/8 turn)) / 2
    const float e = 1.0f - (1.0f + std::cos(2.0f * 3.14159265f / 8.0f)) * 0.5f;
    EXPECT_NEAR(Weight(3), e, 1e-5f);
    EXPECT_NEAR(Weight(0), 0.5f * (1.0f - e), 1e-5f);
    EXPECT_NEAR(Weight(1), 0.25f * (1.0f - e), 1e-5f);
    Update();
    Update();
    EXPECT_EQ(Weights(), (std::vector<float>{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(Permanent()->blendMode, 0);
    EXPECT_EQ(Permanent()->otherChild, 1);
}

TEST_F(ChildBlendTest, ATargetAlreadyAtFullWeight) {
    SetWeights({0.5f, 1.0f, 0.5f, 0.0f});
    StartCameraFadeToChild(Permanent(), 1, 0, 3);
    EXPECT_FLOAT_EQ(Permanent()->weightSpan, 0.0f);
    Update();
    EXPECT_EQ(Weights(), (std::vector<float>{0.0f, 1.0f, 0.0f, 0.0f}));
}

TEST_F(ChildBlendTest, ABlendToChildZeroKeepsItsLastEasedWeights) {
    Build(0, 0, 0.0f);
    SetWeights({0.0f, 1.0f, 0.0f, 0.0f});
    FightCameraPtr fight(Slot(0).Address());
    fight->fixedFraming = 1;
    fight->sideOrder = -1;
    StartCameraBlendToChild(Permanent(), 0, 2);
    EXPECT_EQ(Permanent()->otherChild, 1);
    Update();
    Update();
    EXPECT_EQ(Permanent()->blendMode, 0);
    EXPECT_FLOAT_EQ(Weight(0), 0.5f);  // the eased value of frame 1 of 2, not forced to 1.0
    EXPECT_FLOAT_EQ(Weight(1), 0.5f);
    EXPECT_EQ(fight->fixedFraming, 0);
    EXPECT_EQ(fight->sideOrder, 0);
}

TEST_F(ChildBlendTest, AZeroWeightSumGivesTheOthersZero) {
    SetWeights({0.0f, 0.0f, 0.0f, 0.0f});
    StartCameraFadeToChild(Permanent(), 2, 0, 3);
    Update();
    Update();
    for (float w : Weights()) EXPECT_FALSE(std::isnan(w));
    EXPECT_FLOAT_EQ(Weight(0), 0.0f);
}

TEST_F(ChildBlendTest, HoldFreezesBlendsButNotTheComplement) {
    Build(0, 0, 0.0f);
    Build(1, 6, 0.0f);
    GetCameraStateWords()->modeKind = 2;
    SetWeights({0.9f, 0.4f, 0.2f, 0.0f});
    StartCameraFadeToChild(Permanent(), 2, 0, 4);
    SetPauseWord(1);
    Update();
    EXPECT_FLOAT_EQ(Weight(0), 0.4f);  // 1.0 - (0.4 + 0.2)
    EXPECT_FLOAT_EQ(Weight(2), 0.2f);
    EXPECT_EQ(Permanent()->work.stepCounter, 0);
    // The complement only when child 0 is class 0 and child 1 class 6.
    GetCameraStateWords()->modeKind = 1;
    SetWeights({0.9f, 0.4f});
    Update();
    EXPECT_FLOAT_EQ(Weight(0), 0.9f);
}

TEST_F(ChildBlendTest, TargetedShotFlagsAreReleasedWhenTheFighterIsDone) {
    struct Case {
        int32_t flags;
        uint8_t var0, var1;
        int32_t after;
    } cases[] = {{1, 0, 1, 0}, {1, 1, 0, 1}, {2, 0, 1, 2}, {2, 1, 0, 0}, {2, 0, 0, 0}};
    for (const Case& c : cases) {
        *CameraWorkFlags() = c.flags;
        f0_->byteVariables[28] = c.var0;
        f1_->byteVariables[28] = c.var1;
        Update();
        EXPECT_EQ(*CameraWorkFlags(), c.after) << c.flags << int(c.var0) << int(c.var1);
    }
}

TEST_F(ChildBlendTest, RampTaskMovesOneWeightAndEnds) {
    SetWeights({0.0f, 1.0f});
    AsParent([&] { StartChildWeightRamp(Permanent(), 0, 1.0f, 4); });
    EXPECT_EQ(Permanent()->blendMode, 1);
    std::vector<float> seen;
    for (int i = 0; i < 7; ++i) {
        Frame();
        seen.push_back(Weight(0));
    }
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(LiveTasks(), 1u);  // the ramp ended after writing its end weight
}

TEST_F(ChildBlendTest, FinishRampJumpsToTheEndWeight) {
    SetWeights({0.0f, 1.0f});
    AsParent([&] { StartChildWeightRamp(Permanent(), 0, 0.8f, 10); });
    Frame();
    SetPauseWord(1);
    Frame();
    EXPECT_FLOAT_EQ(Weight(0), 0.0f);  // held: nothing moves
    SetPauseWord(0);
    controller_->finishRamp = 1;
    Frame();
    EXPECT_FLOAT_EQ(Weight(0), 0.8f);
    EXPECT_EQ(controller_->finishRamp, 0);
    Frame();
    EXPECT_EQ(LiveTasks(), 1u);
}

TEST_F(ChildBlendTest, ARampOfNoFramesWritesItsEndWeight) {
    SetWeights({0.2f, 1.0f});
    AsParent([&] { StartChildWeightRamp(Permanent(), 0, 0.6f, 0); });
    Frame();
    EXPECT_FLOAT_EQ(Weight(0), 0.6f);
    Frame();
    EXPECT_EQ(LiveTasks(), 1u);
}

// ---- the interlude on child 1 ----------------------------------------------------------------

class InterludeTest : public ChildBlendTest {
protected:
    InterludeTest() {
        Build(0, 0, 1.0f);
        Build(1, 6, 0.0f);
        *CameraCommandId() = 4;
        g_cameraWorkImageData.interludeEndThreshold = 1.0f;
    }
};

TEST_F(InterludeTest, DoesNothingUnlessSlotOneIsReady) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
    } cases[] = {
        {"child 1 of another class", [&] { Build(1, 1, 0.0f); }},
        {"another command", [] { *CameraCommandId() = 3; }},
        {"fighter 0 busy", [&] { f0_->byteVariables[28] = 1; }},
        {"fighter 1 busy", [&] { f1_->byteVariables[28] = 1; }},
        {"shots blocked", [] { GetCameraStateWords()->cameraShotBlock = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        Permanent()->blendMode = 1;
        AsParent([] { StartCameraTask(10.0f, 0.0f, 20.0f); });
        EXPECT_EQ(Permanent()->blendMode, 1);
        EXPECT_EQ(LiveTasks(), 1u);
        Build(1, 6, 0.0f);
        *CameraCommandId() = 4;
        f0_->byteVariables[28] = 0;
        f1_->byteVariables[28] = 0;
        GetCameraStateWords()->cameraShotBlock = 0;
    }
}

TEST_F(InterludeTest, FadesInHoldsAndFadesBack) {
    AsParent([] { StartCameraTask(2.0f, 1.0f, 4.0f); });
    EXPECT_EQ(Permanent()->blendMode, 2);
    EXPECT_EQ(Permanent()->targetChild, 1);
    EXPECT_EQ(Permanent()->blendFrames, 2);
    ASSERT_EQ(LiveTasks(), 2u);
    int frames = 0;
    for (; frames < 10 && LiveTasks() == 2u; ++frames) {
        Frame();
        Update();
    }
    EXPECT_EQ(controller_->interludeFlag, 1);
    EXPECT_LE(frames, 5);  // remaining 3, 2, 1, 0: below 1.0 on the fourth update
    EXPECT_EQ(Permanent()->targetChild, 0);
    EXPECT_EQ(Permanent()->blendFrames, 4);
    for (int i = 0; i < 4; ++i) Update();
    EXPECT_FLOAT_EQ(Weight(0), 1.0f);
    EXPECT_FLOAT_EQ(Weight(1), 0.0f);
}

TEST_F(InterludeTest, AChildSelectionCutsIt) {
    AsParent([] { StartCameraTask(2.0f, 30.0f, 4.0f); });
    Frame();
    Update();
    Update();
    EXPECT_FLOAT_EQ(Weight(1), 1.0f);
    SelectCameraChild(controller_, 1);  // clears the interlude flag
    SetPauseWord(1);
    Frame();
    EXPECT_EQ(LiveTasks(), 2u);  // held: the task waits
    SetPauseWord(0);
    Frame();
    Frame();
    EXPECT_EQ(LiveTasks(), 1u);
    EXPECT_FLOAT_EQ(Weight(0), 1.0f);
    EXPECT_FLOAT_EQ(Weight(1), 0.0f);
    EXPECT_EQ(Permanent()->blendMode, 1);
}

TEST_F(InterludeTest, SlotOneValues) {
    SetCameraSlotOneWeight(1.5f);
    EXPECT_FLOAT_EQ(Weight(1), 1.0f);
    EXPECT_FLOAT_EQ(Weight(0), 0.0f);
    SetCameraSlotOneWeight(-0.2f);
    EXPECT_FLOAT_EQ(Weight(1), 0.0f);
    EXPECT_FLOAT_EQ(Weight(0), 1.0f);
    SetCameraSlotOneWeight(0.25f);
    EXPECT_FLOAT_EQ(Weight(0), 0.75f);
    FightCameraPtr lean(Slot(1).Address());
    lean->focusSlot = 1;
    lean->previousFocusSlot = 5;
    GuestAddress byte = Alloc(4);
    Store8(byte, 7);
    CameraForwardByteToChild(byte);
    EXPECT_EQ(lean->focusSlot, 0);
    EXPECT_EQ(lean->previousFocusSlot, 5);
    Store8(byte, 1);
    CameraForwardByteToChild(byte);
    EXPECT_EQ(lean->focusSlot, 2);
    SetCameraWorkValue(0.7f);
    EXPECT_FLOAT_EQ(lean->focusBias, 0.7f);
    *CameraCommandId() = 2;
    SetCameraWorkValue(0.1f);
    SetCameraSlotOneWeight(1.0f);
    EXPECT_FLOAT_EQ(lean->focusBias, 0.7f);
    EXPECT_FLOAT_EQ(Weight(1), 0.25f);
}

}  // namespace
}  // namespace game::camera::testing
