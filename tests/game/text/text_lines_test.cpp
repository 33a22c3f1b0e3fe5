#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/render/debugtext/debug_text_fixture.h"
#include "game/render/debugtext/debug_text.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"

using namespace game::text;
namespace fw = game::framework;
using namespace guest;

namespace {

constexpr float kLineHeight = 20.0f;
constexpr float kCharWidth = 8.0f;  // the fixture font's cell

struct Printed {
    std::string text;
    float x, y;
};

// The real debug printer over the debug text fixture's font (8 x 16 cells,
// fixed width): what was printed is read back from the recorded glyphs, one
// entry per line of glyphs, with the cursor position its first glyph stood at.
class TextLinesTest : public game::render::testing::DebugTextTest {
protected:
    TextLinesTest() {
        g_textImageData = TextImageData{};
        g_textImageData.centringFactor = 0.5f;
        g_textImageData.defaultLineHeight = 12.0f;
        SetTextLineHeight(kLineHeight);
    }
    static std::string Text(GuestAddress at) { return reinterpret_cast<const char*>(HostPtr(at)); }

    std::vector<Printed> Prints() const {
        struct Glyph {
            float x;
            char c;
        };
        std::vector<float> rows;
        std::vector<std::vector<Glyph>> glyphs;
        for (GuestAddress payload : Commands(16)) {
            const uint32_t count = Load32(payload + 4);
            for (uint32_t i = 0; i < count; ++i) {
                const GuestAddress r = payload + 48 + 20 * i;
                const float y = LoadFloat(r + 4);
                auto row = std::find(rows.begin(), rows.end(), y);
                if (row == rows.end()) {
                    rows.push_back(y);
                    glyphs.emplace_back();
                    row = rows.end() - 1;
                }
                const char c = static_cast<char>((Load32(r + 16) - Table(S()->fontSlot)) / 16);
                glyphs[static_cast<size_t>(row - rows.begin())].push_back({LoadFloat(r), c});
            }
        }
        std::vector<Printed> out;
        for (size_t k = 0; k < rows.size(); ++k) {
            float left = glyphs[k].front().x;
            for (const Glyph& g : glyphs[k]) left = std::min(left, g.x);
            std::string text;
            for (const Glyph& g : glyphs[k]) {
                const size_t column = static_cast<size_t>(std::lround((g.x - left) / kCharWidth));
                if (text.size() <= column) text.resize(column + 1, ' ');
                text[column] = g.c;
            }
            // Pen left is the cursor less 0.5 at scale 1.
            out.push_back({text, left + 0.5f, rows[k] + 0.5f});
        }
        return out;
    }
    template <class... Args>
    float Draw(GuestAddress routine, float x, float y, const std::string& format, Args... args) {
        return CallGuest<float>(routine, x, y, PlaceString(format), args...);
    }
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
    const std::vector<Printed> printed = Prints();
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].text, "3 apples");
    EXPECT_EQ(printed[0].x, 100.0f);
    EXPECT_EQ(printed[0].y, 50.0f);
    EXPECT_EQ(printed[1].text, "pears");
    EXPECT_EQ(printed[1].x, 100.0f);
    EXPECT_EQ(printed[1].y, 50.0f + kLineHeight);
}

TEST_F(TextLinesTest, EmptyFormatAndTrailingNewline) {
    // An empty line takes its line height and draws nothing.
    EXPECT_EQ(Draw(GUEST_ADDRESS_OF(DrawTextLines), 0.0f, 10.0f, ""), 10.0f + kLineHeight);
    EXPECT_TRUE(Prints().empty());
    EXPECT_EQ(Draw(GUEST_ADDRESS_OF(DrawTextLines), 0.0f, 10.0f, "a\n"), 10.0f + 2 * kLineHeight);
    const std::vector<Printed> printed = Prints();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].text, "a");
}

TEST_F(TextLinesTest, PercentSignsPrintAsTheyStandAndInlineStylesTakeEffect) {
    Draw(GUEST_ADDRESS_OF(DrawTextLines), 0.0f, 0.0f, "%s", PlaceString("100% $R16/done"));
    const std::vector<Printed> printed = Prints();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].text, "100%   done");  // the inline move puts two cells before "done"
}

TEST_F(TextLinesTest, EscapesThatTakeArgumentsReadNoneFromALine) {
    // The line's "#s", "#C" and "#R" would each take an argument; a line
    // carries none, so they do nothing, whatever the drawing call was given
    // after its own values.
    Draw(GUEST_ADDRESS_OF(DrawTextLines), 0.0f, 0.0f, "%s", PlaceString("name: #s! #C#Rok"), PlaceString("LEAK"),
         uint64_t{0x4090000000000000});  // 1024.0
    const std::vector<Printed> printed = Prints();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].text, "name: ! ok");
    EXPECT_FLOAT_EQ(S()->cursorX, 10 * kCharWidth);
    GuestAddress out = Alloc(8);
    CallGuest<void>(GUEST_ADDRESS_OF(MeasureTextLines), out, out + 4, PlaceString("%s"), PlaceString("#s#sab"),
                    PlaceString("LEAK"));
    EXPECT_EQ(LoadFloat(out), 2 * kCharWidth);
}

TEST_F(TextLinesTest, AtVariantCentresEachLineOnItsPosition) {
    float y = Draw(GUEST_ADDRESS_OF(DrawTextLinesAt), 30.0f, 40.0f, "x\nyz");
    EXPECT_EQ(y, 40.0f + 2 * kLineHeight);
    const std::vector<Printed> printed = Prints();
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[1].text, "yz");
    EXPECT_EQ(printed[1].x + kCharWidth, 30.0f);          // half of two cells to the left
    EXPECT_EQ(printed[1].y + 8.0f, 40.0f + kLineHeight);  // half of a 16-pixel line above
}

TEST_F(TextLinesTest, RightAndCentredMeasureEachLine) {
    Draw(GUEST_ADDRESS_OF(DrawTextLinesRight), 200.0f, 0.0f, "abcd\nx\n50%%");
    std::vector<Printed> printed = Prints();
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_EQ(printed[0].x, 200.0f - 4 * kCharWidth);
    EXPECT_EQ(printed[1].x, 200.0f - 1 * kCharWidth);
    EXPECT_EQ(printed[2].x, 200.0f - 3 * kCharWidth);  // "50%" shows three characters
    EXPECT_EQ(printed[2].text, "50%");
    game::render::ResetCommandList(game::render::CommandList());
    g_textImageData.centringFactor = 0.25f;
    Draw(GUEST_ADDRESS_OF(DrawTextLinesCentred), 200.0f, 0.0f, "abcd\nxy");
    printed = Prints();
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].x, 200.0f - 4 * kCharWidth * 0.25f);
    EXPECT_EQ(printed[1].x, 200.0f - 2 * kCharWidth * 0.25f);
}

TEST_F(TextLinesTest, ClippedPrintsOnlyInsideTheOpenWindow) {
    // Lines at y = 0, 20, 40, 60, 80: the window (20, 80) keeps 40 and 60.
    float y = CallGuest<float>(GUEST_ADDRESS_OF(DrawTextLinesClipped), 5.0f, 0.0f, 80.0f, 20.0f,
                               PlaceString("a\nb\nc\nd\ne"));
    EXPECT_EQ(y, 5 * kLineHeight);
    const std::vector<Printed> printed = Prints();
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].text, "c");
    EXPECT_EQ(printed[0].y, 40.0f);
    EXPECT_EQ(printed[1].text, "d");
}

TEST_F(TextLinesTest, MeasureTakesTheWidestLineAndCountsLineHeights) {
    GuestAddress out = Alloc(8);
    StoreFloat(out, 1000.0f);
    CallGuest<void>(GUEST_ADDRESS_OF(MeasureTextLines), out, out + 4, PlaceString("ab\nc"));
    EXPECT_EQ(LoadFloat(out), 2 * kCharWidth);
    EXPECT_EQ(LoadFloat(out + 4), 2 * kLineHeight);
    EXPECT_TRUE(Prints().empty());
    EXPECT_FLOAT_EQ(S()->cursorX, 0.0f);  // measuring leaves the settings as they were
}

TEST_F(TextLinesTest, LongTextsStayInsideTheBufferAndTheLineTable) {
    // 40 lines: only 32 are drawn.
    std::string many;
    for (int i = 0; i < 40; ++i) many += "line " + std::to_string(i) + "\n";
    Draw(GUEST_ADDRESS_OF(DrawTextLines), 0.0f, 0.0f, "%s", PlaceString(many));
    std::vector<Printed> printed = Prints();
    ASSERT_EQ(printed.size(), kTextLineTableSize);
    EXPECT_EQ(printed.back().text, "line 31");
    // 20,000 characters: 8,191 of them are drawn.
    game::render::ResetCommandList(game::render::CommandList());
    Draw(GUEST_ADDRESS_OF(DrawTextLines), 0.0f, 0.0f, "%s", PlaceString(std::string(20000, 'w')));
    printed = Prints();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].text, std::string(kTextLineBufferSize - 1, 'w'));
    // 8,191 '%' signs are doubled to a line of 16,382 bytes that still fits,
    // and print as 8,191 '%'.
    game::render::ResetCommandList(game::render::CommandList());
    Draw(GUEST_ADDRESS_OF(DrawTextLines), 0.0f, 0.0f, "%s", PlaceString(std::string(9000, '%')));
    printed = Prints();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].text, std::string(kTextLineBufferSize - 1, '%'));
}

}  // namespace
