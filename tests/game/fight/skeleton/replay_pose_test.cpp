#include <cmath>

#include "game/fight/skeleton/replay_pose.h"
#include "game/render/collision/collision_geometry.h"
#include "pose_fixture.h"

using namespace pose_testing;
using game::framework::native::Load;
using game::framework::native::Multiply;
using game::framework::native::Store;

namespace {

class ReplayTest : public PoseTest {
protected:
    GuestPtr<Matrix44> Set() { return GuestPtr<Matrix44>(Alloc(64 * 88)); }
    GuestPtr<PackedBoneRecord> Block() { return GuestPtr<PackedBoneRecord>(Alloc(kPackedPoseBytes)); }
};

Mat44 Scaled(Mat44 m, float sx, float sy, float sz) {
    const float s[3] = {sx, sy, sz};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] *= s[i];
    return m;
}

TEST_F(ReplayTest, PosesComeBackFromTheirPackedForm) {
    auto bones = Set();
    for (int n = 0; n < 88; ++n)
        Store(bones[n], Scaled(Multiply(RotZ(0.013f * n, 0.1f * n, 1.0f, -0.5f), RotY(-0.07f * n)), 1.0f,
                               1.0f + 0.01f * n, 0.5f));
    auto block = Block();
    EXPECT_EQ(EncodeReplayPose(block, bones), block.Address() + 2436);
    auto out = Set();
    for (float t : {0.0f, 3.0f, -2.0f}) {
        DecodeReplayPose(out, block, block, t);
        // Directions keep x and y to 1/4096; z is rebuilt from them, which
        // loses most where z is near 0.
        for (int n = 1; n < 88; ++n) {
            ExpectMatNear(Load(out[n]), Load(bones[n]), 6e-2f, "bone");
            for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(out[n].m[3][j], bones[n].m[3][j]);
        }
    }
    // Bone 0 is neither packed nor written.
    EXPECT_FLOAT_EQ(out[0].m[0][0], 0.0f);
}

TEST_F(ReplayTest, TwoFramesBlendByTheFractionOfTheReplayTime) {
    auto a = Set(), b = Set();
    for (int n = 0; n < 88; ++n) {
        Store(a[n], RotZ(0.0f, 0, 0, 0));
        Store(b[n], Scaled(RotZ(0.25f, 2, 0, 0), 3.0f, 3.0f, 3.0f));
    }
    auto pa = Block(), pb = Block();
    EncodeReplayPose(pa, a);
    EncodeReplayPose(pb, b);
    auto out = Set();
    DecodeReplayPose(out, pa, pb, 7.5f);
    // Halfway: an eighth of a turn, scale 2, x 1.
    const Mat44 want = Scaled(RotZ(0.125f, 1, 0, 0), 2.0f, 2.0f, 2.0f);
    for (int n = 1; n < 88; ++n) ExpectMatNear(Load(out[n]), want, 2e-3f, "halfway");
    // A whole-number time reads block A alone: a garbage block B is not read.
    std::memset(pb.Get(), 0xFF, kPackedPoseBytes);
    DecodeReplayPose(out, pa, pb, 2.0f);
    ExpectMatNear(Load(out[5]), Identity(), 1e-3f, "whole");
}

TEST_F(ReplayTest, DegenerateRowsDecodeToZeroAxesAndBlendLinearly) {
    auto a = Set(), b = Set();
    for (int n = 0; n < 88; ++n) {
        Store(a[n], Scaled(Identity(), 0.0f, 1.0f, 1.0f));  // row 0 collapsed
        Store(b[n], Identity());
    }
    auto pa = Block(), pb = Block();
    EncodeReplayPose(pa, a);
    EncodeReplayPose(pb, b);
    EXPECT_EQ(pa[0].degenerate, 1);
    auto out = Set();
    DecodeReplayPose(out, pa, pb, 0.0f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(out[1].m[i][j], 0.0f);
    DecodeReplayPose(out, pa, pb, 0.25f);
    // Rows lerped from zero axes to B's, then scaled by the lerped lengths.
    EXPECT_NEAR(out[1].m[0][0], 0.25f * 0.25f, 1e-3f);
    EXPECT_NEAR(out[1].m[1][1], 0.25f * 1.0f, 1e-3f);
}

TEST_F(ReplayTest, ScalesBeyondSixteenBitsKeepTheirLowBits) {
    auto bones = Set();
    for (int n = 0; n < 88; ++n) Store(bones[n], Scaled(Identity(), 9.0f, 1.0f, 1.0f));
    auto block = Block();
    EncodeReplayPose(block, bones);
    // 9 x 4096 = 36864: its low sixteen bits read as -28672.
    EXPECT_EQ(block[0].scale[0], -28672);
    EXPECT_EQ(block[0].scale[1], 4096);
}

}  // namespace
