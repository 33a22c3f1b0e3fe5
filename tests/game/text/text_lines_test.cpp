#include <cstring>
#include <string>
#include <vector>

#include "game/framework/debugtext/debug_text.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

using namespace game::text;
namespace fw = game::framework;
using guest::testing::FakeRoutine;
using namespace guest;

namespace {

constexpr float kLineHeight = 20.0f;
constexpr float kCharWidth = 8.0f;

struct Printed {
    std::string text;
    float x, y;
};

// The debug printers faked: each print records its text and where the
// cursor stood (or the position it was given); a text measures 8 units per
// character it prints.
class TextLinesTest : public guest::testing::GuestTest {
protected:
    TextLinesTest() {
        g_textImageData = TextImageData{};
        g_textImageData.centringFactor = 0.5f;
        g_textImageData.defaultLineHeight = 12.0f;
        SetTextLineHeight(kLineHeight);
        fw::DebugSettings()->cursorX = -1.0f;
        print_.Invokes([this](GuestAddress format) {
            printed_.push_back({Text(format), fw::DebugSettings()->cursorX, fw::DebugSettings()->cursorY});
        });
        printAt_.Invokes([this](float x, float y, GuestAddress format) { printed_.push_back({Text(format), x, y}); });
        extent_.Invokes([](GuestAddress width, GuestAddress height, GuestAddress format) {
            StoreFloat(width, kCharWidth * static_cast<float>(Shown(Text(format)).size()));
            StoreFloat(height, 99.0f);
        });
    }
    static std::string Text(GuestAddress at) { return reinterpret_cast<const char*>(HostPtr(at)); }
    // What a printed format shows: "%%" is one '%'.
    static std::string Shown(const std::string& format) {
        std::string out;
        for (size_t i = 0; i < format.size(); ++i) {
            out.push_back(format[i]);
            if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') ++i;
        }
        return out;
    }
    template <class... Args>
    float Draw(GuestAddress routine, float x, float y, const std::string& format, Args... args) {
        return CallGuest<float>(routine, x, y, PlaceString(format), args...);
    }

    std::vector<Printed> printed_;
    FakeRoutine<void(GuestAddress)> print_{GUEST_ADDRESS_OF(fw::DebugPrint)};
    FakeRoutine<void(float, float, GuestAddress)> printAt_{GUEST_ADDRESS_OF(fw::DebugPrintAt)};
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress)> extent_{GUEST_ADDRESS_OF(fw::DebugTextExtent)};
};

TEST_F(TextLinesTest, SplitWithoutTableCountsAndLeavesTheText) {
    GuestAddress text = PlaceString("a\n\nb");
    EXPECT_EQ(SplitTextLines(text, 0, 0), 3);
    EXPECT_EQ(std::memcmp(HostPtr(text), "a\n\nb", 5), 0);
    EXPECT_EQ(SplitTextLines(PlaceString(""), 0, 0), 1);
    EXPECT_EQ(SplitTextLines(PlaceString("x\n"), 0, 0), 2);
}

TEST_F(TextLinesTest, SplitWithTableStoresTheLineStarts) {
    GuestAddress text = PlaceString("a\n\nb");
    GuestAddress lines = Alloc(4 * 8);
    EXPECT_EQ(SplitTextLines(text, lines, 8), 3);
    EXPECT_EQ(Text(Load32(lines)), "a");
    EXPECT_EQ(Text(Load32(lines + 4)), "");
    EXPECT_EQ(Text(Load32(lines + 8)), "b");
}

TEST_F(TextLinesTest, SplitStoresNoMoreLinesThanTheTableHolds) {
    GuestAddress text = PlaceString("1\n2\n3\n4\n5\n6");
    GuestAddress lines = Alloc(4 * 4 + 16);
    std::memset(HostPtr(lines + 12), 0xA5, 20);
    EXPECT_EQ(SplitTextLines(text, lines, 3), 3);
    EXPECT_EQ(Text(Load32(lines + 8)), "3");
    for (uint32_t i = 12; i < 32; ++i) EXPECT_EQ(Load8(lines + i), 0xA5) << i;
}

TEST_F(TextLinesTest, ExtractLines) {
    GuestAddress source = PlaceString("a\nb\nc");
    GuestAddress out = Alloc(32);
    struct Case {
        int32_t first, end;
        std::string text;
    } cases[] = {{1, 2, "b\n"}, {0, 1, "a\n"}, {1, 20, "b\nc"}, {2, 2, ""}, {-5, 0, ""}, {3, 1, ""}, {0, 3, "a\nb\nc"}};
    for (const Case& c : cases) {
        std::memset(HostPtr(out), 'z', 32);
        EXPECT_EQ(ExtractTextLines(source, c.first, c.end, out), out);
        EXPECT_EQ(Text(out), c.text) << c.first << ".." << c.end;
    }
}

TEST_F(TextLinesTest, LineHeight) {
    SetTextLineHeight(7.5f);
    EXPECT_EQ(GetTextLineHeight(), 7.5f);
    ResetTextLineHeight();
    EXPECT_EQ(GetTextLineHeight(), 12.0f);
}

TEST_F(TextLinesTest, EachLineIsPrintedOneLineHeightBelowTheLast) {
    float y = Draw(GUEST_ADDRESS_OF(DrawTextLines), 100.0f, 50.0f, "%d apples\n%s", 3, PlaceString("pears"));
    EXPECT_EQ(y, 50.0f + 2 * kLineHeight);
    ASSERT_EQ(printed_.size(), 2u);
    EXPECT_EQ(printed_[0].text, "3 apples");
    EXPECT_EQ(printed_[0].x, 100.0f);
    EXPECT_EQ(printed_[0].y, 50.0f);
    EXPECT_EQ(printed_[1].text, "pears");
    EXPECT_EQ(printed_[1].y, 50.0f + kLineHeight);
}

TEST_F(TextLinesTest, EmptyFormatAndTrailingNewline) {
    EXPECT_EQ(Draw(GUEST_ADDRESS_OF(DrawTextLines), 0.0f, 10.0f, ""), 10.0f + kLineHeight);
    ASSERT_EQ(printed_.size(), 1u);
    EXPECT_EQ(printed_[0].text, "");
    printed_.clear();
    EXPECT_EQ(Draw(GUEST_ADDRESS_OF(DrawTextLines), 0.0f, 10.0f, "a\n"), 10.0f + 2 * kLineHeight);
    ASSERT_EQ(printed_.size(), 2u);
    EXPECT_EQ(printed_[1].text, "");
}

TEST_F(TextLinesTest, PercentSignsReachThePrinterDoubledAndEscapesUntouched) {
    Draw(GUEST_ADDRESS_OF(DrawTextLines), 0.0f, 0.0f, "%s", PlaceString("100% #C done"));
    ASSERT_EQ(printed_.size(), 1u);
    EXPECT_EQ(printed_[0].text, "100%% #C done");
}

TEST_F(TextLinesTest, AtVariantHandsThePositionToThePrinter) {
    float y = Draw(GUEST_ADDRESS_OF(DrawTextLinesAt), 30.0f, 40.0f, "x\ny");
    EXPECT_EQ(y, 40.0f + 2 * kLineHeight);
    ASSERT_EQ(printed_.size(), 2u);
    EXPECT_EQ(printed_[1].x, 30.0f);
    EXPECT_EQ(printed_[1].y, 40.0f + kLineHeight);
}

TEST_F(TextLinesTest, RightAndCentredMeasureEachLine) {
    Draw(GUEST_ADDRESS_OF(DrawTextLinesRight), 200.0f, 0.0f, "abcd\nx\n50%%");
    ASSERT_EQ(printed_.size(), 3u);
    EXPECT_EQ(printed_[0].x, 200.0f - 4 * kCharWidth);
    EXPECT_EQ(printed_[1].x, 200.0f - 1 * kCharWidth);
    EXPECT_EQ(printed_[2].x, 200.0f - 3 * kCharWidth);  // "50%" shows three characters
    printed_.clear();
    g_textImageData.centringFactor = 0.25f;
    Draw(GUEST_ADDRESS_OF(DrawTextLinesCentred), 200.0f, 0.0f, "abcd\nxy");
    ASSERT_EQ(printed_.size(), 2u);
    EXPECT_EQ(printed_[0].x, 200.0f - 4 * kCharWidth * 0.25f);
    EXPECT_EQ(printed_[1].x, 200.0f - 2 * kCharWidth * 0.25f);
}

TEST_F(TextLinesTest, ClippedPrintsOnlyInsideTheOpenWindow) {
    // Lines at y = 0, 20, 40, 60, 80: the window (20, 80) keeps 40 and 60.
    float y = CallGuest<float>(GUEST_ADDRESS_OF(DrawTextLinesClipped), 5.0f, 0.0f, 80.0f, 20.0f,
                               PlaceString("a\nb\nc\nd\ne"));
    EXPECT_EQ(y, 5 * kLineHeight);
    ASSERT_EQ(printed_.size(), 2u);
    EXPECT_EQ(printed_[0].text, "c");
    EXPECT_EQ(printed_[1].text, "d");
}

TEST_F(TextLinesTest, MeasureTakesTheWidestLineAndCountsLineHeights) {
    GuestAddress out = Alloc(8);
    StoreFloat(out, 1000.0f);
    CallGuest<void>(GUEST_ADDRESS_OF(MeasureTextLines), out, out + 4, PlaceString("ab\nc"));
    EXPECT_EQ(LoadFloat(out), 2 * kCharWidth);
    EXPECT_EQ(LoadFloat(out + 4), 2 * kLineHeight);
    EXPECT_TRUE(printed_.empty());
}

TEST_F(TextLinesTest, LongTextsStayInsideTheBufferAndTheLineTable) {
    // 40 lines: only 32 are drawn.
    std::string many;
    for (int i = 0; i < 40; ++i) many += "line " + std::to_string(i) + "\n";
    Draw(GUEST_ADDRESS_OF(DrawTextLines), 0.0f, 0.0f, "%s", PlaceString(many));
    ASSERT_EQ(printed_.size(), kTextLineTableSize);
    EXPECT_EQ(printed_.back().text, "line 31");
    // 20,000 characters: 8,191 of them are drawn.
    printed_.clear();
    Draw(GUEST_ADDRESS_OF(DrawTextLines), 0.0f, 0.0f, "%s", PlaceString(std::string(20000, 'w')));
    ASSERT_EQ(printed_.size(), 1u);
    EXPECT_EQ(printed_[0].text.size(), kTextLineBufferSize - 1);
    // 8,191 '%' signs double to a line of 16,382 bytes that still fits.
    printed_.clear();
    Draw(GUEST_ADDRESS_OF(DrawTextLines), 0.0f, 0.0f, "%s", PlaceString(std::string(9000, '%')));
    ASSERT_EQ(printed_.size(), 1u);
    EXPECT_EQ(printed_[0].text.size(), 2 * (kTextLineBufferSize - 1));
}

}  // namespace
