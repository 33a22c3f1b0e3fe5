#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/render/debugtext/debug_items.h"
#include "game/render/draw/text_layout.h"
#include "game/render/draw/text_placement.h"
#include "../render_fixture.h"
#include "test_font.h"

namespace game::render::testing {
namespace {

// An argument of the caller's list: an integer or address, or a double.
struct Arg {
    bool isDouble;
    uint32_t word;
    double value;
};
Arg Int(uint32_t v) { return {false, v, 0.0}; }
Arg Dbl(double v) { return {true, 0, v}; }

class TextLayoutTest : public RenderTest {
protected:
    static constexpr float kPageW = 1000.0f, kPageH = 800.0f;

    TextLayoutTest() : number_(&ParseTextNumber) {
        FillTestFontImageData();
        header_ = GuestPtr<FontPageHeader>(Alloc(sizeof(FontPageHeader)));
        header_->pageWidth = int16_t{1000};
        header_->pageHeight = int16_t{800};
        header_->extraCount = int16_t{4};
        widths_ = Alloc(4096);
        extras_ = Alloc(8);
        const uint16_t extras[4] = {0x5021, 0x5022, 0x6021, 0x6022};
        for (int i = 0; i < 4; ++i) Store16(extras_ + 2 * i, extras[i]);
        context_ = GuestPtr<TextLayoutContext>(Alloc(sizeof(TextLayoutContext)));
        InitTextLayoutContext(context_);
        context_->pageHeader = header_.Address();
        context_->widthTable = widths_;
        context_->extraCodeList = extras_;
        context_->proportional = 0;
        glyphs_ = GuestPtr<GlyphQuad>(Alloc(sizeof(GlyphQuad) * 64));
        // A float parser for the '$' commands: reads a number at the cursor,
        // skips a '/' after it.
        number_.Invokes([](GuestAddress parser) {
            GuestAddress cursor = Load32(parser + 32);
            GuestAddress p = Load32(cursor);
            char text[32] = {};
            for (int i = 0; i < 31 && Load8(p + i) != 0; ++i) text[i] = static_cast<char>(Load8(p + i));
            char* end = nullptr;
            float v = std::strtof(text, &end);
            p += static_cast<GuestAddress>(end - text);
            if (Load8(p) == '/') ++p;
            Store32(cursor, p);
            return v;
        });
    }
    ~TextLayoutTest() override { g_textLayoutImageData = TextLayoutImageData{}; }

    GuestAddress Args(const std::vector<Arg>& args) {
        GuestAddress area = Alloc(8 * static_cast<uint32_t>(args.size() + 1));
        for (size_t i = 0; i < args.size(); ++i) {
            GuestAddress slot = area + 8 * static_cast<uint32_t>(i);
            if (args[i].isDouble) StoreDouble(slot, args[i].value);
            else Store32(slot + 4, args[i].word);
        }
        return area;
    }
    int32_t Layout(const std::string& text, const std::vector<Arg>& args = {}, int32_t capacity = 64) {
        return LayoutText(context_, glyphs_, capacity, PlaceString(text), Args(args));
    }
    std::vector<std::pair<float, float>> Positions(int32_t n) {
        std::vector<std::pair<float, float>> out;
        for (int32_t i = 0; i < n; ++i) out.emplace_back(glyphs_[i].x, glyphs_[i].y);
        return out;
    }

    guest::testing::FakeRoutine<decltype(ParseTextNumber)> number_;
    GuestPtr<FontPageHeader> header_;
    GuestAddress widths_ = 0, extras_ = 0;
    GuestPtr<TextLayoutContext> context_;
    GuestPtr<GlyphQuad> glyphs_;
};

using Positions_t = std::vector<std::pair<float, float>>;

TEST_F(TextLayoutTest, ContextDefaults) {
    GuestPtr<TextLayoutContext> c(Alloc(sizeof(TextLayoutContext)));
    std::memset(HostPtr(c.Address()), 0xEE, sizeof(TextLayoutContext));
    InitTextLayoutContext(c);
    EXPECT_EQ(c->classWord, 0x82001234u);
    EXPECT_EQ(c->pageHeader, 0u);
    EXPECT_EQ(static_cast<float>(c->penX), 0.0f);
    EXPECT_EQ(static_cast<float>(c->offsetY), 0.0f);
    EXPECT_EQ(static_cast<float>(c->scaleX), 1.0f);
    EXPECT_EQ(static_cast<float>(c->scaleY), 1.0f);
    EXPECT_EQ(c->colour, 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<float>(c->valueA), 1.0f);
    EXPECT_EQ(c->style, 0);
    EXPECT_EQ(c->proportional, 1);
}

// The destructor is reached by address: it puts the common base class word
// back into the first word, leaves the rest of the context as it was and
// answers the context.
TEST_F(TextLayoutTest, DestructorRestoresTheBaseClassWord) {
    GuestPtr<TextLayoutContext> c(Alloc(sizeof(TextLayoutContext)));
    InitTextLayoutContext(c);
    c->penX = 7.0f;
    EXPECT_EQ(CallGuest<GuestAddress>(0x82206888, c), c.Address());
    EXPECT_EQ(c->classWord, 0x8200D1D8u);
    EXPECT_EQ(static_cast<float>(c->penX), 7.0f);
    EXPECT_EQ(c->colour, 0xFFFFFFFFu);
    EXPECT_EQ(GUEST_ADDRESS_OF(TextLayoutStateDestruct), 0x82206888u);
}
TEST_F(TextLayoutTest, StringsBecomeGlyphsAtThePen) {
    const struct {
        const char* what;
        std::string text;
        std::vector<Arg> args;
        Positions_t positions;
    } cases[] = {
        {"half-width letters", "AB", {}, {{0, 0}, {10, 0}}},
        {"full-width characters", "\x88\x9F\x98\x9E", {}, {{0, 0}, {20, 0}}},
        {"pen set from the text", "$X100/$Y20/A", {}, {{100, 20}}},
        {"pen moved by arguments", "#R#DA#LB", {Int(7), Int(3), Int(2)}, {{7, 3}, {15, 3}}},
        {"%5d lays out spaces and digits", "%5d", {Int(42)}, {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}},
        {"%D uses full-width digits", "%D", {Int(42)}, {{0, 0}, {22, 0}}},
        {"%x and %f", "%x%.1f", {Int(255), Dbl(2.5)}, {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}},
        {"colour and marker conversions draw nothing", "%C%@A", {Int(0), Int(0)}, {{18, 0}}},
        {"a command letter without a command", "#kA", {}, {{0, 0}}},
        {"a '#' cut short", "A#", {}, {{0, 0}}},
        {"a conversion cut short", "A%5", {Int(1)}, {{0, 0}}},
        {"a lead byte cut short", "A\x88", {}, {{0, 0}}},
        {"a lone '$'", "$", {}, {}},
        {"control characters draw nothing", "A\nB", {}, {{0, 0}, {10, 0}}},
    };
    for (const auto& c : cases) {
        InitTextLayoutContext(context_);
        context_->pageHeader = header_.Address();
        context_->widthTable = widths_;
        context_->extraCodeList = extras_;
        context_->proportional = 0;
        int32_t n = Layout(c.text, c.args);
        EXPECT_EQ(Positions(n), c.positions) << c.what;
    }
}

TEST_F(TextLayoutTest, ScaleMovesAndColours) {
    context_->scaleX = 2.0f;
    int32_t n = Layout("#rA", {Int(5)});
    ASSERT_EQ(n, 1);
    EXPECT_EQ(static_cast<float>(glyphs_[0].x), 10.0f);
    EXPECT_EQ(static_cast<float>(glyphs_[0].advance), 20.0f);  // trunc(40 x 0.5 + 0.5)
    n = Layout("$C0xFF0000FF/A");
    EXPECT_EQ(glyphs_[0].colour, 0xFF0000FFu);
    context_->colour = 0x00808080u;
    Layout("#BA", {Dbl(0.5)});
    EXPECT_EQ(context_->colour, 0x00404040u);
    Layout("#z#b", {Dbl(1.5), Dbl(3.0), Int(7)});
    EXPECT_EQ(static_cast<float>(context_->scaleX), 1.5f);
    EXPECT_EQ(static_cast<float>(context_->scaleY), 3.0f);
    EXPECT_EQ(context_->style, 3);
    Layout("$x12/$y-4/#P", {Int(1)});
    EXPECT_EQ(static_cast<float>(context_->offsetX), 12.0f);
    EXPECT_EQ(static_cast<float>(context_->offsetY), -4.0f);
    EXPECT_EQ(context_->proportional, 1);
}

TEST_F(TextLayoutTest, GlyphCellsOnTheFontPages) {
    const struct {
        const char* what;
        uint32_t lead, trail;
        uint8_t page;
        float x, y;
    } cases[] = {
        {"JIS 0x3021: index 690", 0x88, 0x9F, 0, 361, 281},
        {"JIS 0x4F7E: index 3697", 0x98, 0x9E, 1, 21, 761},
        {"JIS 0x2121 row start", 0x81, 0x41, 0, 21, 1},  // 0x2122: index 1
        {"extra glyph at list position 1", 0x98, 0xA0, 0, 981, 1},
        {"extra glyph at position 3 (second half)", 0xE0, 0xA0, 1, 981, 21},
        {"a code outside the font: fallback", 0xEA, 0x9E, 0, 941, 1},
        {"an invalid trail byte: the fallback glyph 0x2138", 0x88, 0x20, 0, 20 * 23 + 1, 1},
        {"a code between the tables: the fallback glyph", 0x84, 0xBF + 0x10, 0, 20 * 23 + 1, 1},
    };
    for (const auto& c : cases) {
        LookupGlyph(context_, c.lead, c.trail, glyphs_);
        EXPECT_EQ(glyphs_[0].page, c.page) << c.what;
        EXPECT_FLOAT_EQ(glyphs_[0].leftU, (c.x + 0.5f) / kPageW) << c.what;
        EXPECT_FLOAT_EQ(glyphs_[0].topV, (c.y + 0.5f) / kPageH) << c.what;
        EXPECT_FLOAT_EQ(glyphs_[0].rightU, (c.x + 20.0f + 0.5f) / kPageW) << c.what;
        EXPECT_FLOAT_EQ(glyphs_[0].bottomV, (c.y + 19.5f) / kPageH) << c.what;
    }
    EXPECT_EQ(ShiftJisToJis(0x88, 0x9F), 0x3021u);
    EXPECT_EQ(ShiftJisToJis(0x98, 0x9E), 0x4F7Eu);
    EXPECT_EQ(ShiftJisToJis(0x98, 0xA0), 0x5022u);
    EXPECT_EQ(ShiftJisToJis(0xE0, 0xA0), 0x6022u);
    EXPECT_EQ(ShiftJisToJis(0x82, 0x60), 0x2341u);
}

TEST_F(TextLayoutTest, ProportionalWidthsAndSpaces) {
    context_->proportional = 1;
    Store8(widths_ + 690, 0x21);  // left bearing 2, right bearing 1
    int32_t n = Layout("\x88\x9F\x88\x9F");
    ASSERT_EQ(n, 2);
    EXPECT_EQ(static_cast<float>(glyphs_[0].advance), 18.0f);
    EXPECT_FLOAT_EQ(glyphs_[0].leftU, 363.5f / kPageW);
    EXPECT_EQ(static_cast<float>(glyphs_[1].x), 19.0f);  // 18 + 1.0: wide
    LookupGlyph(context_, 0x81, 0x40, glyphs_);
    EXPECT_EQ(static_cast<float>(glyphs_[0].advance), 10.0f);
    EXPECT_EQ(static_cast<float>(glyphs_[0].rightU), 0.0f);
    context_->proportional = 0;
    context_->scaleY = 1.5f;
    LookupGlyph(context_, 0x21, 0x21, glyphs_);
    EXPECT_EQ(static_cast<float>(glyphs_[0].advance), 20.0f);
    EXPECT_EQ(static_cast<float>(glyphs_[0].height), 30.0f);
}

TEST_F(TextLayoutTest, CapacityBoundsEveryPath) {
    EXPECT_EQ(Layout("ABCD", {}, 2), 2);
    EXPECT_EQ(Layout("%5d", {Int(12345)}, 3), 3);
    EXPECT_EQ(Layout("%D", {Int(-123456)}, 4), 4);
    EXPECT_EQ(Layout("ABCD", {}, 0), 0);
    EXPECT_EQ(LayoutText(context_, glyphs_, 8, 0, 0), 0);
    context_->extraCodeList = 0u;
    EXPECT_EQ(Layout("AB"), 0);
}

TEST_F(TextLayoutTest, SubstitutedTextIsNotReadForArgumentEscapes) {
    GuestAddress marker = Alloc(8);
    Store32(marker, 0x11111111);
    GuestAddress inner = PlaceString("#r%@X");
    int32_t n = Layout("%sZ", {Int(inner), Int(marker)});
    EXPECT_EQ(n, 6);  // '#', 'r', '%', '@', 'X', 'Z'
    EXPECT_EQ(Load32(marker), 0x11111111u);
    // Its '$' commands still act.
    InitTextLayoutContext(context_);
    context_->pageHeader = header_.Address();
    context_->widthTable = widths_;
    context_->extraCodeList = extras_;
    n = Layout("%s", {Int(PlaceString("$X50/Q"))});
    ASSERT_EQ(n, 1);
    EXPECT_EQ(static_cast<float>(glyphs_[0].x), 50.0f);
    // %i reads escapes; the at-sign writes the marker position there.
    context_->penX = 4.0f;
    context_->penY = 10.0f;
    n = Layout("%i", {Int(PlaceString("%@")), Int(marker)});
    EXPECT_EQ(n, 0);
    EXPECT_EQ(F(marker), 5.0f);
    EXPECT_EQ(F(marker + 4), 10.0f - 4.0f + 1.0f);
}

TEST_F(TextLayoutTest, NestingIsBounded) {
    GuestAddress text = PlaceString("%iA");
    std::vector<Arg> args(16, Int(text));
    int32_t n = LayoutText(context_, glyphs_, 64, text, Args(args));
    EXPECT_EQ(n, 5);
}

TEST_F(TextLayoutTest, InlineIconsGoToTheDebugItemList) {
    GuestPtr<render::DebugItemList> list(framework::kDebugItemListAddress);
    list->count = 0;
    g_frameRenderImageData.styleTable[2][1] = 0x77;
    context_->style = 2;
    context_->penX = 10.6f;
    context_->colour = 0xABCDEF01u;
    int32_t n = Layout("$Q13/A");
    ASSERT_EQ(static_cast<uint32_t>(list->count), 1u);
    const render::DebugItem& item = list->items[0];
    EXPECT_EQ(static_cast<uint32_t>(item.icon), 5u);  // the list takes icon 13 as icon 5
    EXPECT_EQ(static_cast<float>(item.x), 11.0f);
    EXPECT_EQ(static_cast<float>(item.y), 3.0f);  // trunc(0 + 0.5 x 1 x (20 - 16) + 1)
    EXPECT_EQ(static_cast<float>(item.width), 1.0f);
    EXPECT_EQ(static_cast<float>(item.height), 1.0f);
    EXPECT_EQ(static_cast<uint32_t>(item.colour), 0xABCDEF01u);
    EXPECT_EQ(static_cast<uint32_t>(item.styleHigh), 0u);
    EXPECT_EQ(static_cast<uint32_t>(item.styleLow), 0x77u);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(static_cast<float>(glyphs_[0].x), 28.0f);  // trunc(10.6 + 16 + 2)
}

TEST_F(TextLayoutTest, ParsingIntegers) {
    const struct {
        const char* text;
        int32_t value;
        uint32_t consumed;
    } cases[] = {
        {" -12/x", -12, 5}, {"0x1F", 31, 4}, {"0XfF/", 255, 5}, {"\t42", 42, 3}, {"x", 0, 0}, {"-", 0, 1}, {"", 0, 0},
    };
    for (const auto& c : cases) {
        GuestAddress text = PlaceString(c.text);
        GuestAddress word = Alloc(4);
        Store32(word, text);
        EXPECT_EQ(ParseTextInteger(word), c.value) << c.text;
        EXPECT_EQ(Load32(word), text + c.consumed) << c.text;
    }
}

TEST_F(TextLayoutTest, EscapeEntryPointAdvancesTextAndArguments) {
    GuestAddress text = PlaceString("#R5");
    GuestAddress args = Args({Int(5)});
    GuestAddress position = Alloc(4), cursor = Alloc(4);
    Store32(position, text);
    Store32(cursor, args);
    EXPECT_EQ(LayoutTextEscape(context_, glyphs_, 4, position, cursor), 0);
    EXPECT_EQ(Load32(position), text + 2);
    EXPECT_EQ(Load32(cursor), args + 8);
    EXPECT_EQ(static_cast<float>(context_->penX), 5.0f);
    Store32(position, PlaceString("A"));
    EXPECT_EQ(LayoutTextEscape(context_, glyphs_, 4, position, cursor), 0);
}

TEST_F(TextLayoutTest, RecordedTextTakesThePendingOffsetOnce) {
    GuestAddress args = Args({Int(7)});
    GuestAddress word = Alloc(4);
    Store32(word, args);
    context_->offsetX = 100.0f;
    context_->offsetY = -4.0f;
    ASSERT_EQ(RecordTextCommand(context_, glyphs_, 8, PlaceString("A%d"), word), 2);
    EXPECT_EQ(Positions(2), (Positions_t{{100.0f, -4.0f}, {110.0f, -4.0f}}));
    EXPECT_EQ(static_cast<float>(context_->offsetX), 0.0f);
    EXPECT_EQ(static_cast<float>(context_->offsetY), 0.0f);
    // Without glyphs, capacity, format or a font nothing is laid out.
    float pen = context_->penX;
    EXPECT_EQ(RecordTextCommand(context_, glyphs_, 0, PlaceString("A"), word), 0);
    EXPECT_EQ(RecordTextCommand(context_, GuestPtr<GlyphQuad>(), 8, PlaceString("A"), word), 0);
    EXPECT_EQ(RecordTextCommand(context_, glyphs_, 8, 0, word), 0);
    context_->extraCodeList = 0u;
    EXPECT_EQ(RecordTextCommand(context_, glyphs_, 8, PlaceString("A"), word), 0);
    EXPECT_EQ(static_cast<float>(context_->penX), pen);
}

TEST_F(TextLayoutTest, BindingAFontPointsIntoItsDescription) {
    GuestAddress description = Alloc(64);
    Store32(description + 12, 0x20);
    Store32(description + 16, 0x30);
    BindTextFont(context_, description);
    EXPECT_EQ(context_->pageHeader, description);
    EXPECT_EQ(context_->widthTable, description + 0x20);
    EXPECT_EQ(context_->extraCodeList, description + 0x30);
}

}  // namespace
}  // namespace game::render::testing
