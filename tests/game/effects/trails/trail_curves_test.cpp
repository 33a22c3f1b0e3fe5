// The trail curves: gathering from the history rings, the natural spline.
#include <gtest/gtest.h>

#include <cmath>

#include "game/effects/effect_scratch.h"
#include "game/effects/trails/trail_curves.h"
#include "game/effects/trails/trail_records.h"
#include "game/effects/trails/trails.h"
#include "game/framework/task.h"
#include "support/guest_fixture.h"

namespace game::effects {
namespace {

using framework::Float4;
using framework::TaskNode;

class TrailCurveTest : public guest::testing::GuestTest {
protected:
    TrailCurveTest() {
        node_ = GuestPtr<TaskNode>(Alloc(sizeof(TaskNode), 16));
        rings_ = Alloc(kTrailRingBlockBytes, 16);
        TrailHistoryOf(node_)->rings = rings_;
        // Entry i of ring r: (i, r, 0, 100 r + i); ring 1 sits 10 above ring 0 in z.
        for (uint32_t r = 0; r < 3; ++r)
            for (int32_t i = 0; i < kTrailRingLength; ++i)
                *TrailRingEntry(rings_, r, i) = Float4{static_cast<float>(i), static_cast<float>(r),
                                                       r == 1 ? 10.0f : 0.0f, static_cast<float>(100 * r + i)};
        out_ = GuestPtr<Float4>(Alloc(16 * 160, 16));
        for (int i = 0; i < 160; ++i) out_[i] = Float4{-9, -9, -9, -9};
    }
    GuestPtr<TaskNode> node_;
    GuestAddress rings_ = 0;
    GuestPtr<Float4> out_;
};

TEST_F(TrailCurveTest, GatheringWrapsTheRingAndDoublesTheEndsForTheTableCurve) {
    struct Case {
        int32_t ring;
        uint32_t flags;
        std::vector<float> w;
    } cases[] = {
        {0, 0, {62, 62, 63, 0, 1, 1}},
        {0, kTrailSmoothing, {62, 63, 0, 1}},
        {1, kTrailSmoothing, {162, 163, 100, 101}},
        {5, 0, {262, 262, 263, 200, 201, 201}},  // any other ring is ring 2
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 8; ++i) out_[i].w = -9.0f;
        GatherTrailPoints(out_, node_, 62, 4, c.ring, c.flags);
        for (size_t i = 0; i < c.w.size(); ++i) EXPECT_FLOAT_EQ(out_[i].w, c.w[i]) << c.ring << " " << i;
        EXPECT_FLOAT_EQ(out_[c.w.size()].w, -9.0f);  // nothing past them
    }
}

TEST_F(TrailCurveTest, TheTaperRunsFromPointBAtTheHeadToPointAAtTheTail) {
    // Smoothing: n 3 points at t 0, 0.5, 1 over samples 5, 6, 7.
    GatherTaperedTrailPoints(out_, node_, 5, 3, kTrailSmoothing);
    const float smooth[][3] = {{5, 1, 10}, {6, 0.875f, 8.75f}, {7, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(out_[i].x, smooth[i][0], 1e-6f) << i;
        EXPECT_NEAR(out_[i].y, smooth[i][1], 1e-6f) << i;
        EXPECT_NEAR(out_[i].z, smooth[i][2], 1e-5f) << i;
        EXPECT_FLOAT_EQ(out_[i].w, 5.0f + i);  // point A's w
    }
    EXPECT_FLOAT_EQ(out_[3].w, -9.0f);
    // The table curve: n + 2 points, the first and last samples twice.
    GatherTaperedTrailPoints(out_, node_, 63, 3, 0);
    const float samples[] = {63, 63, 0, 1, 1};
    const float weights[] = {1.0f, 1.0f - 1.0f / 64, 1.0f - 1.0f / 8, 1.0f - 27.0f / 64, 0.0f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(out_[i].x, samples[i]) << i;
        EXPECT_NEAR(out_[i].z, 10.0f * weights[i], 1e-5f) << i;
    }
}

TEST_F(TrailCurveTest, TheThreePointSplinePassesThroughItsPoints) {
    GuestPtr<Float4> p(Alloc(16 * 3, 16));
    p[0] = Float4{0, 0, 0, 1}, p[1] = Float4{1, 1, 0, 1}, p[2] = Float4{2, 0, 0, 1};
    EXPECT_EQ(EvaluateNaturalSpline(out_, p, 3, 6), 15);
    GuestPtr<Float4> q(EffectScratch().Address() + offsetof(EffectScratchPage, splineScratch) + 16 * kSplineMaxPoints);
    EXPECT_FLOAT_EQ(q[1].y, -0.5f);
    EXPECT_FLOAT_EQ(q[1].x, 0.0f);
    EXPECT_FLOAT_EQ(out_[0].x, 0.0f);
    EXPECT_EQ(static_cast<float>(out_[7].x), 1.0f);
    EXPECT_EQ(static_cast<float>(out_[7].y), 1.0f);
    EXPECT_EQ(static_cast<float>(out_[7].z), 0.0f);
    EXPECT_EQ(static_cast<float>(out_[14].x), 2.0f);
    EXPECT_EQ(static_cast<float>(out_[14].y), 0.0f);
    EXPECT_FLOAT_EQ(out_[3].w, -9.0f);  // only x, y, z are written
    EXPECT_FLOAT_EQ(out_[15].x, -9.0f);
}

TEST_F(TrailCurveTest, CollinearEvenPointsGiveEvenCurvePoints) {
    GuestPtr<Float4> p(Alloc(16 * 14, 16));
    for (int i = 0; i < 14; ++i) p[i] = Float4{2.0f * i, 0, -1.0f * i, 1};
    EXPECT_EQ(EvaluateNaturalSpline(out_, p, 14, 6), 92);
    for (int i = 0; i < 92; ++i) {
        EXPECT_NEAR(out_[i].x, 2.0f * i / 7.0f, 1e-4f) << i;
        EXPECT_NEAR(out_[i].y, 0.0f, 1e-5f) << i;
        EXPECT_NEAR(out_[i].z, -1.0f * i / 7.0f, 1e-4f) << i;
    }
}

TEST_F(TrailCurveTest, ASplinePastTheScratchWritesNothing) {
    GuestPtr<Float4> p(Alloc(16 * 17, 16));
    for (int i = 0; i < 17; ++i) p[i] = Float4{1.0f * i, 0, 0, 1};
    EXPECT_EQ(EvaluateNaturalSpline(out_, p, 17, 6), 0);
    EXPECT_EQ(EvaluateNaturalSpline(out_, p, 0, 6), 0);
    EXPECT_FLOAT_EQ(out_[0].x, -9.0f);
    EXPECT_EQ(EvaluateNaturalSpline(out_, p + 3, 1, 6), 1);
    EXPECT_FLOAT_EQ(out_[0].x, 3.0f);
    EXPECT_EQ(EvaluateNaturalSpline(out_, p, 2, 6), 8);
    EXPECT_NEAR(out_[4].x, 4.0f / 7.0f, 1e-6f);
}

}  // namespace
}  // namespace game::effects
