// The debug-text labels: the character names and the fixed labels.
#include <cstring>
#include <string>
#include <vector>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/draw/sprite_entries.h"
#include "game/text/elements/debug_labels.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

using namespace game;
using namespace game::text;
using guest::testing::FakeRoutine;

namespace {

// The labels with the variadic printer faked and the debug text disabled, so
// the literal print of the name draws nothing; the control print's values
// are recorded.
class DebugLabelTest : public guest::testing::GuestTest {
protected:
    DebugLabelTest() {
        names_ = Alloc(4 * 33);
        Store32(names_ + 4 * 5, PlaceString("Name"));
        g_debugLabelImageData = DebugLabelImageData{};
        g_debugLabelImageData.characterNames = names_;
        g_debugLabelImageData.controlFormat = PlaceString("control");
        g_debugLabelImageData.labelFormats[0] = PlaceString("first");
        g_debugLabelImageData.labelFormats[1] = PlaceString("second");
        render::DebugSettings()->enabled = 0;
        print_.Invokes(
            [this](GuestAddress format, uint64_t x, uint64_t y, int32_t value, GuestAddress style, uint64_t, uint64_t) {
                prints_.push_back({Text(format), AsDouble(x), AsDouble(y), value, style});
            });
        extent_.Invokes([](GuestAddress w, GuestAddress h, GuestAddress format, GuestAddress name) {
            EXPECT_EQ(Text(format), "%s");
            EXPECT_EQ(Text(name), "Name");
            StoreFloat(w, 40.0f);
            StoreFloat(h, 10.0f);
        });
    }
    static std::string Text(GuestAddress at) { return reinterpret_cast<const char*>(HostPtr(at)); }
    static double AsDouble(uint64_t bits) {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    struct Print {
        std::string format;
        double x, y;
        int32_t value;
        GuestAddress style;
    };
    GuestAddress names_ = 0;
    std::vector<Print> prints_;
    FakeRoutine<void(GuestAddress, uint64_t, uint64_t, int32_t, GuestAddress, uint64_t, uint64_t)> print_{
        GUEST_ADDRESS_OF(render::DebugPrint)};
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress, GuestAddress)> extent_{
        GUEST_ADDRESS_OF(render::DebugTextExtent)};
};

TEST_F(DebugLabelTest, CharacterNameAlignment) {
    struct Case {
        uint32_t align;
        double x, y;
    } cases[] = {{0, 200, 100}, {1, 180, 95}, {2, 160, 100}, {9, 200, 100}};
    for (const Case& c : cases) {
        prints_.clear();
        DrawCharacterNameLabel(5, 14, 7, c.align, 200.0f, 100.0f, 1.0f, 1.0f);
        ASSERT_EQ(prints_.size(), 2u) << c.align;
        // The name goes through the literal "%s": an escape in it reads nothing.
        EXPECT_EQ(prints_[1].format, "%s");
        EXPECT_EQ(prints_[0].format, "control");
        EXPECT_EQ(prints_[0].x, c.x) << c.align;
        EXPECT_EQ(prints_[0].y, c.y) << c.align;
        EXPECT_EQ(prints_[0].value, 14);
        EXPECT_EQ(prints_[0].style, ::game::render::kSpriteColourPresetsAddress + 16 * 7);
    }
    // A style of 21 or more is an entry address.
    prints_.clear();
    DrawCharacterNameLabel(5, 14, 0x82ABCDE0, 0, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(prints_.at(0).style, 0x82ABCDE0u);
}

TEST_F(DebugLabelTest, UnknownOrNamelessCharactersDrawNothing) {
    render::DebugItems()->count = 5u;
    DrawCharacterNameLabel(33, 14, 7, 0, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(uint32_t(render::DebugItems()->count), 5u);  // not even reset
    DrawCharacterNameLabel(6, 14, 7, 0, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(uint32_t(render::DebugItems()->count), 0u);  // reset, then nothing
    EXPECT_TRUE(prints_.empty());
    // Without the names table every character is nameless (its place 0 is
    // not read: the guard page lies there).
    g_debugLabelImageData.characterNames = 0;
    render::DebugItems()->count = 5u;
    DrawCharacterNameLabel(5, 14, 7, 0, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(uint32_t(render::DebugItems()->count), 0u);
    EXPECT_TRUE(prints_.empty());
}

TEST_F(DebugLabelTest, FixedLabelsPrintTheirFormatsAtThePosition) {
    std::vector<std::string> formats;
    FakeRoutine<void(float, float, GuestAddress, uint64_t, uint64_t, GuestAddress, int32_t, uint64_t)> at(
        GUEST_ADDRESS_OF(render::DebugPrintAt));
    at.Invokes([&](float x, float y, GuestAddress format, uint64_t s1, uint64_t, GuestAddress style, int32_t nine,
                   uint64_t s3) {
        formats.push_back(Text(format));
        EXPECT_EQ(x, 12.0f);
        EXPECT_EQ(y, 34.0f);
        EXPECT_EQ(AsDouble(s1), 1.5);
        EXPECT_EQ(style, 0x82ABCDE0u);
        EXPECT_EQ(nine, 9);
        EXPECT_EQ(AsDouble(s3), 0.25);
    });
    DrawDebugLabel(0, 12.0f, 34.0f, 0x82ABCDE0, 1.5f, 1.5f, 0.25f);
    DrawDebugLabel(1, 12.0f, 34.0f, 0x82ABCDE0, 1.5f, 1.5f, 0.25f);
    EXPECT_EQ(formats, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
