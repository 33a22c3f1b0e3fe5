// The screen probe: projection, the screen test, the busy probe and the
// intensity one request behind.
#include <cstring>

#include <gtest/gtest.h>

#include "game/effects/particles/screen_probe.h"
#include "game/framework/math/math_matrix.h"
#include "game/render/frame_globals.h"
#include "game/render/frame/render_pass.h"
#include "game/render/view_records.h"
#include "support/effects_harness.h"

namespace {

using namespace game;
using namespace game::effects;
using framework::Float4;
using guest::testing::FakeRoutine;

constexpr float kWidth = 640.0f, kHeight = 360.0f, kOffset = 16.0f;

class ScreenProbeTest : public effects_testing::EffectsTest {
protected:
    ScreenProbeTest() {
        StoreFloat(0x8200420C, 0.25f);    // nearest w
        StoreFloat(0x82003F64, kOffset);  // screen offset
        StoreFloat(0x8200091C, 12.0f);    // extent
        StoreFloat(0x82007E5C, kWidth);
        StoreFloat(0x82007E58, kHeight);
        StoreFloat(0x82007E54, 1.0f / 64.0f);
        StoreFloat(0x82000954, 0.0625f);
        // The view: identity, so a point projects onto its own x, y, z over w.
        const GuestAddress screen = Alloc(64);
        framework::Mat44Identity(GuestPtr<framework::Matrix44>(screen));
        Store32(Load32(render::kCurrentViewAddress) + 1672, screen);
        probeState_ = Alloc(sizeof(render::ScreenEffectState));
        std::memset(HostPtr(probeState_), 0, sizeof(render::ScreenEffectState));
        Store32(render::kScreenEffectWordAddress, probeState_);
        std::memset(HostPtr(kScreenProbeRecordAddress), 0, sizeof(ScreenProbeRecord));
        count_.Returns(48);
    }
    GuestPtr<render::ScreenEffectState> State() { return GuestPtr<render::ScreenEffectState>(probeState_); }
    // Asks for an update at the point, then the intensity.
    void Probe(float x, float y, float z = 0.5f) {
        SetScreenProbePoint(ScreenProbe(), GuestPtr<Float4>(PlaceFloat4(x, y, z, 7.0f)));
        ScreenProbe()->request = 1;
        UpdateScreenProbe(ScreenProbe());
        UpdateScreenProbeIntensity(ScreenProbe());
    }

    GuestAddress probeState_ = 0;
    FakeRoutine<decltype(render::ReadVisibilityProbeCount)> count_{&render::ReadVisibilityProbeCount};
};

TEST_F(ScreenProbeTest, ResetSetsTheAreaAndPointKeepsItsOwnW) {
    ScreenProbe()->intensity = 3.0f;
    ResetScreenProbe(ScreenProbe());
    EXPECT_FLOAT_EQ(ScreenProbe()->intensity, 0.0f);
    EXPECT_EQ(State()->testWidth, 8u);
    EXPECT_EQ(State()->testHeight, 8u);
    SetScreenProbePoint(ScreenProbe(), GuestPtr<Float4>(PlaceFloat4(1, 2, 3, 9)));
    EXPECT_FLOAT_EQ(ScreenProbe()->point[3], 1.0f);
}

TEST_F(ScreenProbeTest, ScreenBoundsIncludeZeroAndExcludeTheUpperBounds) {
    struct Case {
        float x, y;
        uint32_t visible;
    };
    const Case cases[] = {
        {kOffset, kOffset, 1},      // 0, 0
        {kOffset - 0.01f, 100, 0},  // x below 0
        {kOffset + kWidth - 0.5f, kOffset + kHeight - 0.5f, 1},
        {kOffset + kWidth, 100, 0},   // x at the width
        {100, kOffset + kHeight, 0},  // y at the height
    };
    for (const Case& c : cases) {
        ScreenProbe()->visible = 0;
        Probe(c.x, c.y);
        EXPECT_EQ(ScreenProbe()->visible, c.visible) << c.x << "," << c.y;
        EXPECT_EQ(ScreenProbe()->request, 0u);
        if (c.visible) {
            EXPECT_EQ(State()->testX, static_cast<int32_t>(c.x - kOffset));
            EXPECT_EQ(State()->testState, 1u);
            EXPECT_FLOAT_EQ(State()->testDepth, 0.5f - 0.5f * 0.0625f);
        }
    }
    EXPECT_EQ(count_.callCount(), 0u) << "never visible before: no count read";
}

TEST_F(ScreenProbeTest, CountIsReadOnlyAfterAVisibleUpdateAndLagsOneRequest) {
    Probe(100, 100);
    EXPECT_FLOAT_EQ(ScreenProbe()->intensity, 0.0f) << "first placement: nothing to read yet";
    Probe(110, 100);
    EXPECT_EQ(ScreenProbe()->count, 48u);
    EXPECT_FLOAT_EQ(ScreenProbe()->intensity, 48.0f / 64.0f);
    // Behind the camera (w below the nearest): invisible, no read; the next
    // on-screen update places the probe but reads nothing.
    const GuestAddress view = Load32(render::kCurrentViewAddress);
    const GuestAddress normal = Load32(view + 1672);
    const GuestAddress behind = Alloc(64);
    framework::Mat44Identity(GuestPtr<framework::Matrix44>(behind));
    StoreFloat(behind + 60, 0.1f);
    Store32(view + 1672, behind);
    const size_t reads = count_.callCount();
    Probe(100, 100);
    EXPECT_EQ(ScreenProbe()->visible, 0u);
    Store32(view + 1672, normal);
    Probe(100, 100);
    EXPECT_EQ(count_.callCount(), reads);
    EXPECT_EQ(ScreenProbe()->visible, 1u);
}

TEST_F(ScreenProbeTest, WithoutARequestOnlyTheBlockAndCountAreCleared) {
    Probe(100, 100);
    Probe(100, 100);
    ASSERT_EQ(ScreenProbe()->count, 48u);
    const int32_t x = State()->testX;
    UpdateScreenProbe(ScreenProbe());
    UpdateScreenProbeIntensity(ScreenProbe());
    EXPECT_EQ(ScreenProbe()->count, 0u);
    EXPECT_EQ(ScreenProbe()->visible, 1u);
    EXPECT_FLOAT_EQ(ScreenProbe()->intensity, 0.0f);
    EXPECT_EQ(ScreenProbe()->ownerBlock[0], 0xFF);
    EXPECT_EQ(ScreenProbe()->ownerBlock[255], 0xFF);
    EXPECT_EQ(State()->testX, x);
}

TEST_F(ScreenProbeTest, ABusyProbeStaysWhereItIs) {
    Probe(100, 100);
    const int32_t x = State()->testX;
    for (uint8_t busy : {1, 5, 254}) {
        State()->captureState = busy;
        Probe(200, 100);
        EXPECT_EQ(State()->testX, x) << int(busy);
        EXPECT_EQ(ScreenProbe()->visible, 1u);
        EXPECT_EQ(ScreenProbe()->count, 0u) << "no count for that frame";
    }
    for (uint8_t free : {0, 255}) {
        State()->captureState = free;
        Probe(200 + free / 10, 100);
        EXPECT_EQ(State()->testX, static_cast<int32_t>(200 + free / 10 - kOffset)) << int(free);
    }
    EXPECT_EQ(Load8(probeState_ + 202), 255) << "the busy byte is the capture state at +202";
}

TEST_F(ScreenProbeTest, ProjectionDividesByW) {
    GuestPtr<Float4> out(PlaceFloat4(0, 0, 0, 0));
    const GuestAddress m = Alloc(64);
    framework::Mat44Identity(GuestPtr<framework::Matrix44>(m));
    StoreFloat(m + 60, 2.0f);  // w' = w x 2
    Store32(Load32(render::kCurrentViewAddress) + 1672, m);
    EXPECT_EQ(ProjectPointByView(out, GuestPtr<Float4>(PlaceFloat4(2, 4, 6, 1))), 0);
    EXPECT_FLOAT_EQ(out->x, 1.0f);
    EXPECT_FLOAT_EQ(out->w, 1.0f);
    StoreFloat(m + 60, 0.2f);
    EXPECT_EQ(ProjectPointByView(out, GuestPtr<Float4>(PlaceFloat4(2, 4, 6, 1))), 1);
    EXPECT_FLOAT_EQ(out->x, 2.0f) << "left as transformed";
}

}  // namespace
