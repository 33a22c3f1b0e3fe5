#include "game/framework/math/math_screen.h"
#include "math_fixture.h"

namespace game::framework::testing {
namespace {

class ScreenScaleTest : public MathTest {
protected:
    ScreenScaleTest() {
        record_ = Alloc(400);
        Store32(kScreenEffectPointerAddress, record_);
    }
    void SetFlag(uint8_t value) { Store8(record_ + kScreenScaleFlagOffset, value); }

    struct Result {
        Vec out;
        float width;
    };
    // in = (200, 5, 6, 7); width 100 or none.
    Result Scale(uint32_t flags, bool withWidth) {
        GuestPtr<Float4> in = PlaceVec(200, 5, 6, 7), out = PlaceVec(9, 9, 9, 9);
        FloatPtr width = withWidth ? PlaceFloat(100) : FloatPtr(0u);
        EXPECT_EQ(ScaleScreenPosition(flags, out, in, width), out);
        return {Read(out), withWidth ? static_cast<float>(*width) : 0.0f};
    }

    GuestAddress record_;
};

TEST_F(ScreenScaleTest, FlagClearPassesEverythingThrough) {
    SetFlag(0);
    for (uint32_t flags : {0u, 0x40u, 0x80u, 0xC0u, 0xFFFFFFFFu}) {
        for (bool withWidth : {false, true}) {
            Result r = Scale(flags, withWidth);
            EXPECT_EQ(r.out, (Vec{200, 5, 6, 7})) << flags;
            if (withWidth) {
                EXPECT_EQ(r.width, 100.0f) << flags;
            }
        }
    }
    EXPECT_EQ(ScaleScreenWidth(100), 100.0f);
    EXPECT_EQ(IsScreenScaleOn(), 0u);
}

TEST_F(ScreenScaleTest, FlagSetScalesAsTheFlagsAsk) {
    SetFlag(1);
    struct Case {
        uint32_t flags;
        bool withWidth;
        float x;
        float width;
    } cases[] = {
        {0x40, true, 212.5f, 75},                                                   // about the centre (250 kept)
        {0xC0, true, 310, 75},                                                      // about the anchor
        {0xC0, false, 310, 0},    {0x40, false, 200, 0},                            // nothing to scale about
        {0x80, true, 200, 100},                                                     // 0x80 alone does nothing
        {0x80, false, 200, 0},    {0x00, true, 200, 100}, {0x13F, true, 200, 100},  // other bits are ignored
    };
    for (const Case& c : cases) {
        Result r = Scale(c.flags, c.withWidth);
        EXPECT_EQ(r.out, (Vec{c.x, 5, 6, 7})) << std::hex << c.flags << " width " << c.withWidth;
        if (c.withWidth) {
            EXPECT_EQ(r.width, c.width) << std::hex << c.flags;
        }
    }
    EXPECT_EQ(ScaleScreenWidth(100), 75.0f);
}

TEST_F(ScreenScaleTest, InPlaceAnchorStepStartsFromTheCentredX) {
    SetFlag(1);
    GuestPtr<Float4> box = PlaceVec(200, 5, 6, 7);
    FloatPtr width = PlaceFloat(100);
    ScaleScreenPosition(0xC0, box, box, width);
    EXPECT_EQ(Read(box), (Vec{319.375f, 5, 6, 7}));
    EXPECT_EQ(static_cast<float>(*width), 75.0f);
}

TEST_F(ScreenScaleTest, XyzFormBuildsThePointWithWOne) {
    SetFlag(1);
    GuestPtr<Float4> out = PlaceVec(9, 9, 9, 9);
    FloatPtr width = PlaceFloat(100);
    // Through the guest convention: flags r3, out r4, x y z in f1..f3, width in r8.
    EXPECT_EQ(CallGuest<GuestAddress>(0x82204D68, 0x40u, out, 200.0f, 5.0f, 6.0f, width), out.Address());
    EXPECT_EQ(Read(out), (Vec{212.5f, 5, 6, 1}));
    EXPECT_EQ(static_cast<float>(*width), 75.0f);
    SetFlag(0);
    ScaleScreenPositionXyz(0xC0, out, 1, 2, 3, FloatPtr(0u));
    EXPECT_EQ(Read(out), (Vec{1, 2, 3, 1}));
}

TEST_F(ScreenScaleTest, IsOnReportsOneForAnyNonZeroFlag) {
    SetFlag(2);
    EXPECT_EQ(CallGuest<uint32_t>(0x82204DA8), 1u);
    EXPECT_EQ(CallGuest<float>(0x82204C20, 40.0f), 30.0f);
}

}  // namespace
}  // namespace game::framework::testing
