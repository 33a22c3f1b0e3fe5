// The pulsing rectangle: its sweep between its bounds and its draw.
#include <vector>

#include "game/framework/task.h"
#include "game/render/render_fixture.h"
#include "game/text/screens/pulse_rect.h"

using namespace game;
using namespace game::text;

namespace {

class PulseRectTest : public render::testing::RenderTest {
protected:
    PulseRectTest() {
        g_pulseRectImageData.routineTable = 0x82AB0000;
        g_pulseRectImageData.reversalFactor = -1.0f;
        // A screen-effect record with its screen-scale flag clear: positions pass through.
        Store32(framework::kScreenEffectPointerAddress, Alloc(128));
        node_ = Alloc(sizeof(framework::TaskNode));
    }
    GuestPtr<PulseRect> Rect() const { return PulseRectOf(node_); }
    GuestAddress node_ = 0;
};

TEST_F(PulseRectTest, SetUpSweepsFromTheFirstBoundToTheSecondInTheGivenFrames) {
    SetUpPulseRect(node_, 40.0f, 10.0f, 1.0f, 0.5f, 5.0f, PlaceVec(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_EQ(GuestPtr<framework::TaskNode>(node_)->descriptor.Address(), 0x82AB0000u);
    EXPECT_EQ(uint16_t(GuestPtr<framework::TaskNode>(node_)->runMask), 1u);
    EXPECT_EQ(float(Rect()->step), -0.1f);
    EXPECT_EQ(float(Rect()->upper), 1.0f);
    EXPECT_EQ(float(Rect()->lower), 0.5f);
    EXPECT_EQ(Rect()->visible, 1);
    std::vector<float> alphas;
    for (int i = 0; i < 12; ++i) {
        UpdatePulseRect(node_);
        alphas.push_back(Rect()->colour.w);
    }
    for (float a : alphas) {
        EXPECT_GE(a, 0.5f);
        EXPECT_LE(a, 1.0f);
    }
    EXPECT_EQ(alphas[4], 0.5f);  // the lower bound after five steps
    EXPECT_GT(float(Rect()->step) * -0.1f, -1.0f);
    EXPECT_NEAR(alphas[9], 1.0f, 1e-5f);  // and back up after five more
}

TEST_F(PulseRectTest, ABoundPullsAStartOutsideAndAZeroStepHolds) {
    SetUpPulseRect(node_, 40.0f, 10.0f, 0.8f, 0.2f, 6.0f, PlaceVec(1, 1, 1, 3.0f));
    UpdatePulseRect(node_);
    EXPECT_EQ(float(Rect()->colour.w), 0.8f);
    EXPECT_GT(float(Rect()->step), 0.0f);  // reversed at the upper bound
    SetUpPulseRect(node_, 40.0f, 10.0f, 0.5f, 0.5f, 6.0f, PlaceVec(1, 1, 1, 0.7f));
    UpdatePulseRect(node_);
    EXPECT_EQ(float(Rect()->colour.w), 0.7f);
}

TEST_F(PulseRectTest, DrawsItsRectangleOnlyWhenVisible) {
    SetUpPulseRect(node_, 40.0f, 10.0f, 1.0f, 0.0f, 4.0f, PlaceVec(1, 1, 1, 1));
    Rect()->position.x = 30.0f;
    Rect()->position.y = 60.0f;
    Rect()->position.z = 0.5f;
    Rect()->visible = 0;
    UpdatePulseRect(node_);
    DrawPulseRect(node_);
    EXPECT_TRUE(Walk().empty());
    EXPECT_EQ(float(Rect()->colour.w), 0.75f);  // the pulse went on
    Rect()->visible = 1;
    DrawPulseRect(node_);
    std::vector<render::testing::Filed> filed = Walk();
    ASSERT_EQ(filed.size(), 1u);
    GuestAddress p = PayloadOf(filed[0].header);
    EXPECT_EQ(F(p + 0), 30.0f);
    EXPECT_EQ(F(p + 4), 60.0f);
    EXPECT_EQ(F(p + 32), 70.0f);
    EXPECT_EQ(F(p + 36), 70.0f);
    EXPECT_EQ(Load32(p + 68), 1u);
}

}  // namespace
