#include <cmath>
#include <limits>

#include "game/framework/math/math_colour.h"
#include "math_fixture.h"

namespace game::framework::testing {
namespace {

constexpr float kColourNaN = std::numeric_limits<float>::quiet_NaN();

class ColourTest : public MathTest {
protected:
    Vec Hsv(float h, float s, float v, float a, bool overbright = false) {
        GuestPtr<Float4> out = PlaceVec(7, 7, 7, 7);
        (overbright ? HsvToRgbaOverbright : HsvToRgba)(out, h, s, v, a);
        return Read(out);
    }
    Vec ToHsv(float r, float g, float b, float a) {
        GuestPtr<Float4> out = PlaceVec(7, 7, 7, 7);
        RgbToHsv(out, r, g, b, a);
        return Read(out);
    }
    static std::array<uint32_t, 4> Bytes(uint32_t word) {
        return {word >> 24, (word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF};
    }
};

TEST_F(ColourTest, PackTruncatesAndClampsEachChannel) {
    struct Case {
        Vec colour;
        std::array<uint32_t, 4> bytes;
    } cases[] = {
        {{0.1f, 0.5f, 1.0f, 0.0f}, {25, 127, 255, 0}},
        {{1.5f, -0.2f, 0.999f, 0.004f}, {255, 0, 254, 1}},
        {{kColourNaN, 2, 0, 1}, {0, 255, 0, 255}},
    };
    for (const Case& c : cases) EXPECT_EQ(Bytes(PackColourFloat4(PlaceVec(c.colour))), c.bytes) << c.colour[0];
}

TEST_F(ColourTest, PackedWordReadsRedFirstInGuestMemory) {
    GuestAddress word = Alloc(4);
    Store32(word, PackColourFloat4(PlaceVec(1, 0.5f, 0, 1)));
    EXPECT_EQ(Load8(word), 255);
    EXPECT_EQ(Load8(word + 1), 127);
    EXPECT_EQ(Load8(word + 3), 255);
}

TEST_F(ColourTest, ScaledPackFoldsOverbrightAlphaIntoTheColour) {
    struct Case {
        Vec colour;
        float scale;
        std::array<uint32_t, 4> bytes;
    } cases[] = {
        {{0.5f, 0.25f, 0.75f, 2.0f}, 255, {255, 127, 255, 255}},
        {{0.2f, 0.25f, 0.3f, 1.5f}, 255, {76, 95, 114, 255}},
        {{0.2f, 0.4f, 1.0f, 0.5f}, 127.5f, {25, 51, 127, 63}},
    };
    for (const Case& c : cases) {
        GuestPtr<Float4> colour = PlaceVec(c.colour);
        EXPECT_EQ(Bytes(PackColourFloat4Scaled(colour, c.scale)), c.bytes) << c.colour[0];
        EXPECT_EQ(Read(colour), c.colour);  // the input record is not changed
    }
}

TEST_F(ColourTest, UnpackMultipliesEachByteByTheUnit) {
    StoreFloat(kColourUnitAddress, 1.0f);
    GuestPtr<Float4> out = PlaceVec(0, 0, 0, 0);
    UnpackColour(out, 0x11223344);
    EXPECT_EQ(Read(out), (Vec{17, 34, 51, 68}));
    StoreFloat(kColourUnitAddress, 1.0f / 255);
    CallGuest<void>(0x82202838, out, 0xFF00FF80u);
    EXPECT_TRUE(Near(Read(out), Vec{1, 0, 1, 128.0f / 255}));
}

TEST_F(ColourTest, HsvToRgbaBySector) {
    struct Case {
        float h, s, v, a;
        Vec expected;
    } cases[] = {
        {0.25f, 1, 1, 1, {1, 0.25f, 0, 1}},
        {6.25f, 1, 1, 1, {1, 0.25f, 0, 1}},
        {-1.5f, 1, 1, 1, {0.5f, 0, 1, 1}},
        {1.5f, 1, 1, 1, {0.5f, 1, 0, 1}},
        {2.5f, 1, 0.5f, 1, {0, 0.5f, 0.25f, 1}},
        {3.75f, 1, 1, 0.5f, {0, 0.25f, 1, 0.5f}},
        {5.5f, 1, 1, 1, {1, 0, 0.5f, 1}},
        // No saturation: the desaturation colour scaled by the value.
        {4.0f, 0, 0.5f, 1, {0.5f, 0.5f, 0.5f, 1}},
        {4.0f, 0, 3.0f, 1, {1, 1, 1, 1}},
        // A negative value gives black; alpha is clamped to [0, 2].
        {1.0f, 1, -2, 2.5f, {0, 0, 0, 2}},
        {2.0f, 1, 1, -1, {0, 1, 0, 0}},
        // A negative whole multiple of the hue range wraps to red.
        {-6.0f, 1, 1, 1, {1, 0, 0, 1}},
        {-12.0f, 1, 1, 1, {1, 0, 0, 1}},
    };
    for (const Case& c : cases) EXPECT_TRUE(Near(Hsv(c.h, c.s, c.v, c.a), c.expected)) << "hue " << c.h;
}

TEST_F(ColourTest, HsvToRgbaWritesEveryChannelEvenForAHueWithoutASector) {
    for (float h : {kColourNaN, 1e20f, -1e20f}) {
        Vec r = Hsv(h, 1, 1, 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(std::isnan(r[i])) << h;
            EXPECT_NE(r[i], 7.0f) << h;  // not left as the record held it
        }
    }
}

TEST_F(ColourTest, DesaturationBlendsTowardTheImageColour) {
    g_mathImageData.desaturation[0] = 0.5f;
    g_mathImageData.desaturation[1] = 0.0f;
    g_mathImageData.desaturation[2] = 1.0f;
    EXPECT_TRUE(Near(Hsv(2.0f, 0.0f, 1.0f, 1.0f), Vec{0.5f, 0, 1, 1}));
    EXPECT_TRUE(Near(Hsv(2.0f, 0.5f, 1.0f, 1.0f), Vec{0.25f, 0.5f, 0.5f, 1}));
}

TEST_F(ColourTest, OverbrightKeepsChannelsAboveOne) {
    EXPECT_TRUE(Near(Hsv(2.25f, 2, 3, 1, true), Vec{0, 3, 0.75f, 1}));
    EXPECT_TRUE(Near(Hsv(2.25f, 2, 3, 1, false), Vec{0, 1, 0.75f, 1}));
    EXPECT_TRUE(Near(Hsv(0.5f, 1, 1, 9, true), Vec{1, 0.5f, 0, 2}));
}

TEST_F(ColourTest, RgbToHsv) {
    struct Case {
        Vec rgba;
        Vec expected;
    } cases[] = {
        {{0.3f, 0.5f, 0.8f, 1}, {3.6f, 0.625f, 0.8f, 1}},
        {{0.8f, 0.3f, 0.5f, 1}, {5.6f, 0.625f, 0.8f, 1}},
        {{0, 0, 0, 0.5f}, {0, 0, 0, 0.5f}},
        {{1, 0, 0, 3}, {0, 1, 1, 2}},
        {{0.2f, 0.6f, 0.4f, -1}, {2.5f, 2.0f / 3, 0.6f, 0}},
        {{0.5f, 0.5f, 0.5f, 1}, {4, 0, 0.5f, 1}},  // grey: the blue-sector hue
    };
    for (const Case& c : cases) {
        Vec r = ToHsv(c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]);
        EXPECT_TRUE(Near(r, c.expected)) << c.rgba[0] << "," << c.rgba[1] << "," << c.rgba[2];
    }
}

TEST_F(ColourTest, HsvRoundTrip) {
    const Vec colours[] = {{0.9f, 0.1f, 0.3f, 1}, {0.2f, 0.7f, 0.1f, 1}, {0.05f, 0.4f, 0.95f, 0.5f}};
    for (const Vec& c : colours) {
        Vec hsv = ToHsv(c[0], c[1], c[2], c[3]);
        EXPECT_TRUE(Near(Hsv(hsv[0], hsv[1], hsv[2], hsv[3]), c, 2e-6f)) << c[0];
    }
}

TEST_F(ColourTest, BrightnessFollowsTheHueTable) {
    for (int i = 0; i < 7; ++i) g_mathImageData.hueBrightness[i] = 0.1f * static_cast<float>(i + 1);
    EXPECT_FLOAT_EQ(ColourBrightness(PlaceVec(1, 0, 0, 1)), 0.1f);
    EXPECT_FLOAT_EQ(ColourBrightness(PlaceVec(0, 0, 1, 1)), 0.5f);
    EXPECT_FLOAT_EQ(ColourBrightness(PlaceVec(0.5f, 0.5f, 0.5f, 1)), 0.5f);
    struct Case {
        Vec hsv;
        float expected;
    } cases[] = {
        {{2.5f, 1, 1}, 0.35f},  {{2.5f, 0.5f, 2}, (0.35f * 0.5f + 0.5f) * 2},
        {{-0.5f, 1, 1}, 0.05f},  // hues in (-1, 0) extrapolate from the first two entries
        {{6.0f, 1, 1}, 0.1f},    // further out: round the hue circle
        {{-2.5f, 1, 1}, 0.45f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(HsvBrightness(PlaceVec(c.hsv).Cast<be<float>>()), c.expected, 1e-6) << c.hsv[0];
    EXPECT_TRUE(std::isnan(HsvBrightness(PlaceVec(kColourNaN, 1, 1).Cast<be<float>>())));
}

TEST_F(ColourTest, RegisteredUnderTheirGuestAddresses) {
    EXPECT_EQ(GUEST_ADDRESS_OF(UnpackColour), 0x82202838u);
    EXPECT_EQ(GUEST_ADDRESS_OF(RgbToHsv), 0x82202C38u);
    GuestPtr<Float4> out = PlaceVec(0, 0, 0, 0);
    CallGuest<void>(0x82202C38, out, 0.3f, 0.5f, 0.8f, 1.0f);
    EXPECT_TRUE(Near(Read(out), Vec{3.6f, 0.625f, 0.8f, 1}));
}

}  // namespace
}  // namespace game::framework::testing
