// The debug text layer: glyph tables, the formatter's conversions and escapes,
// the print family, kind-16 runs and the icon list.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "game/render/debugtext/debug_text_fixture.h"
#include "game/render/debugtext/debug_format.h"
#include "game/render/debugtext/debug_items.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_setup.h"
#include "game/input/pad_state.h"

namespace game::render::testing {
namespace {

using render::testing::Filed;

// ---- glyph tables -------------------------------------------------------------

TEST_F(DebugTextTest, SlotFiveSharesSlotFoursTableAndAddsItsCharacters) {
    EXPECT_EQ(Table(5), Table(4));
    EXPECT_NE(Table(4), Table(3));
    // A code only slot 5 defines reaches slot 4 too.
    GuestAddress table = Alloc(4096);
    DebugFontSlot& five = DebugFontSlots()[5];
    five.layout = PlaceString("\x01");
    five.originX = 100;
    BuildGlyphTable(DebugFontSlots() + 5, Table(4), 0);
    EXPECT_FLOAT_EQ(LoadFloat(Table(4) + 16 * 1), 99.5f * kTexel);
    // Without clearing, codes it does not define stay as they were.
    EXPECT_FLOAT_EQ(LoadFloat(Table(4) + 16 * '!'), -0.5f * kTexel);
    (void)table;
}

TEST_F(DebugTextTest, GlyphTableLayoutWrapsRowsAndMapsLowerCase) {
    GuestAddress table = Alloc(4096);
    DebugFontSlot slot{};
    slot.layout = PlaceString("ABC");
    slot.originX = 10;
    slot.originY = 20;
    slot.cellWidth = 8;
    slot.cellHeight = 16;
    slot.cellsPerRow = 2;
    slot.gapX = 1;
    slot.gapY = 2;
    GuestPtr<DebugFontSlot> at(Place(slot));
    auto rect = [&](uint32_t code) {
        GuestAddress e = table + 16 * code;
        return std::array<float, 4>{LoadFloat(e) / kTexel, LoadFloat(e + 4) / kTexel, LoadFloat(e + 8) / kTexel,
                                    LoadFloat(e + 12) / kTexel};
    };
    struct Case {
        uint8_t lowerCase;
        uint32_t code;
        std::array<float, 4> expected;
    };
    const std::array<float, 4> first = {10.5f, 21.5f, 19.5f, 38.5f};
    const Case cases[] = {
        {0, 'A', first},
        {0, 'B', {19.5f, 21.5f, 28.5f, 38.5f}},
        {0, 'C', {10.5f, 39.5f, 19.5f, 56.5f}},  // the third cell starts the second row
        {0, 'b', {19.5f, 21.5f, 28.5f, 38.5f}},  // no lower case: 'b' is 'B'
        {0, 'Z', first},                         // undefined: the first cell
        {1, 'b', first},                         // lower case of its own, undefined here
        {1, '?', first},
    };
    for (const Case& c : cases) {
        at->lowerCase = c.lowerCase;
        BuildGlyphTable(at, table, 1);
        std::array<float, 4> r = rect(c.code);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(r[i], c.expected[i]) << c.code << " " << i;
    }
    // A default character fills every undefined code.
    at->lowerCase = 1;
    at->defaultChar = 'C';
    BuildGlyphTable(at, table, 1);
    EXPECT_EQ(rect('?'), rect('C'));
    EXPECT_EQ(rect('A'), first);
}

// ---- the formatter -------------------------------------------------------------

struct FormatCase {
    const char* format;
    std::vector<Arg> args;
    std::string line;  // drawn characters by column
    float cursorX;
};

TEST_F(DebugTextTest, ConversionsAndEscapesLayOutTheirRuns) {
    const FormatCase cases[] = {
        {"%5d", {int32_t{-42}}, "  -42", 40},
        {"%05d", {int32_t{-42}}, "-0042", 40},
        {"%+d", {int32_t{7}}, "+7", 16},
        {"%2d", {int32_t{123}}, "V3", 16},
        {"%x", {int32_t{0}}, "", 0},
        {"%4x", {int32_t{0}}, "", 32},
        {"%04X", {int32_t{255}}, "00FF", 32},
        {"%x", {uint32_t{0xBEEF}}, "beef", 32},
        {"%b", {int32_t{5}}, "101", 24},
        {"%f", {1.5}, "1.500000", 64},
        {"%8.2f", {-3.14159}, "   -3.14", 64},
        {"%6.2f", {0.999}, "  0.00", 48},
        {"%4.0f", {-12.0}, "-12.", 32},
        {"%4.0f", {12.0}, " 12.", 32},
        {"%5.4f", {3.25}, " 3.25", 40},
        {"%2.4f", {3.25}, " 3", 16},
        {"%7.2f", {123456.0}, "V456.00", 56},
        {"%06.2f", {-7.0}, "-07.00", 48},
        {"%+6.2f", {7.0}, " +7.00", 48},
        {"%1.0f", {5.0}, "5", 8},  // below the sign room: stays in its field
        {"%1.0f", {-5.0}, "-", 8},
        {"%2.0f", {-5.0}, "-5", 16},
        {"%.2f", {}, "2f", 16},  // '.' ends the escape; the rest is text
        {"%3/d", {int32_t{5}}, "  5", 24},
        {"%0 5d", {int32_t{7}}, "00007", 40},
        {"%c%c", {int32_t{'h'}, int32_t{'i'}}, "hi", 16},
        {"##$$%%#%", {}, "#$%%", 32},
        {"a%qb", {}, "ab", 16},  // an unlisted letter is consumed
        {"ab%", {}, "ab", 16},   // NUL after the introducer ends the format
        {"abc#Rdef", {10.0}, "abc def", 58},
        {"$R-.5/x", {}, "x", 7.5f},
        {"$R16x", {}, "  x", 24},
        {"%lx", {int32_t{0x1F}}, "1f", 16},
        {"%X", {int32_t{0xAB}}, "AB", 16},
        {"#X16ab", {16.0}, "  16ab", 48},  // the value comes from the argument
    };
    for (const FormatCase& c : cases) {
        render::ResetCommandList(render::CommandList());
        InitDebugText();
        Format(1, c.format, c.args);
        EXPECT_EQ(Line(), c.line) << c.format;
        EXPECT_FLOAT_EQ(S()->cursorX, c.cursorX) << c.format;
    }
}

// FormatDebugEscape handles one escape on its own: from the format position at the introducer to the first character
// after the escape, writing at the buffer position and leaving it at the NUL after what it wrote, and moving the
// argument pointer past what it took; 1 after the '#' and '$' forms of 'b', 2 after those of 'c', else 0.
TEST_F(DebugTextTest, OneEscapeMovesItsThreePositions) {
    struct Case {
        const char* format;
        std::vector<Arg> args;
        uint32_t consumed;
        std::string text;
        uint32_t slots;
        int32_t result;
    } cases[] = {
        {"#Rxyz", {10.0}, 2, "", 1, 0},
        {"%5d tail", {int32_t{-42}}, 3, "  -42", 1, 0},
        {"%b", {int32_t{5}}, 2, "101", 1, 0},
        {"#b", {int32_t{3}}, 2, "", 1, 1},
        {"$b5/x", {}, 4, "", 0, 1},
        {"#c", {int32_t{7}}, 2, "", 1, 2},
        {"$c9", {}, 3, "", 0, 2},
        {"%c", {int32_t{'h'}}, 2, "h", 1, 0},
        {"##", {}, 2, "#", 0, 0},
        {"%q!", {}, 2, "", 0, 0},  // an unlisted letter is consumed
        {"%", {}, 1, "", 0, 0},    // the NUL is not
        {"%08.3fz", {2.5}, 6, "0002.500", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        InitDebugText();
        const GuestAddress format = PlaceString(c.format), args = Slots(c.args);
        const GuestAddress buffer = Alloc(kDebugRunBufferSize);
        std::memset(HostPtr(buffer), 0xEE, kDebugRunBufferSize);
        const GuestAddress words = Alloc(12);
        Store32(words, format);
        Store32(words + 4, buffer);
        Store32(words + 8, args);
        GuestPtr<DebugTextRun> run(Alloc(sizeof(DebugTextRun)));
        EXPECT_EQ(FormatDebugEscape(words, words + 4, words + 8, run, S()), c.result);
        EXPECT_EQ(Load32(words), format + c.consumed);
        EXPECT_EQ(Load32(words + 4), buffer + c.text.size());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(buffer))), c.text);
        EXPECT_EQ(Load32(words + 8), args + 8 * c.slots);
    }
    // Its settings effects: '#R' moves the cursor, '#b' sets the mode byte.
    InitDebugText();
    const GuestAddress words = Alloc(12), buffer = Alloc(kDebugRunBufferSize);
    GuestPtr<DebugTextRun> run(Alloc(sizeof(DebugTextRun)));
    Store32(words, PlaceString("#R#b"));
    Store32(words + 4, buffer);
    Store32(words + 8, Slots({10.0, int32_t{4}}));
    const float x = S()->cursorX;
    EXPECT_EQ(CallGuest<int32_t>(GUEST_ADDRESS_OF(FormatDebugEscape), words, words + 4, words + 8, run, S()), 0);
    EXPECT_FLOAT_EQ(S()->cursorX, x + 10.0f);
    EXPECT_EQ(run->dirty, 1u);
    EXPECT_EQ(CallGuest<int32_t>(GUEST_ADDRESS_OF(FormatDebugEscape), words, words + 4, words + 8, run, S()), 1);
    EXPECT_EQ(S()->mode, 4);
    // A string longer than the run buffer is cut at its last byte.
    const std::string longText(2000, 's');
    Store32(words, PlaceString("%s"));
    Store32(words + 4, buffer);
    Store32(words + 8, Slots({PlaceString(longText)}));
    FormatDebugEscape(words, words + 4, words + 8, run, S());
    EXPECT_EQ(Load32(words + 4), buffer + kDebugRunBufferSize - 1);
    EXPECT_EQ(Load8(buffer + kDebugRunBufferSize - 1), 0u);
}

TEST_F(DebugTextTest, FloatConversionsOfExtremeValuesStayInTheirField) {
    // Infinities, NaN and values past 32 bits print the saturated integer
    // part (a 'V' where it does not fit) and never leave the field.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const FormatCase cases[] = {
        {"%4.0f", {inf}, "V47.", 32},
        {"%4.0f", {-inf}, "-V7.", 32},
        {"%4.0f", {nan}, "V47.", 32},
        {"%4.0f", {-nan}, "V47.", 32},
        {"%4.0f", {1e308}, "V47.", 32},  // a double past the float range
        {"%12.0f", {4294967296.0}, " 2147483647.", 96},
        {"%12.0f", {-1e300}, "-2147483647.", 96},
        {"%3.0f", {-0.0}, " 0.", 24},
        {"%.0f", {nan}, "0f", 16},  // no width: '.' ends the escape and no argument is taken
        {"%.0f%d", {int32_t{7}}, "0f7", 24},
        {"%f", {inf}, "2147483647.000000", 136},
        {"%f", {-1e308}, "-2147483647.000000", 144},
        {"%f", {nan}, "2147483647.000000", 136},
        {"%6.9f", {inf}, "V7.000", 48},
        {"%09.0f", {-inf}, "-V483647.", 72},
    };
    for (const FormatCase& c : cases) {
        render::ResetCommandList(render::CommandList());
        InitDebugText();
        Format(1, c.format, c.args);
        EXPECT_EQ(Line(), c.line) << c.format;
        EXPECT_FLOAT_EQ(S()->cursorX, c.cursorX) << c.format;
    }
    // The widest field with the most digits still ends where its width says.
    for (double v : {inf, -inf, nan, 1e308, 0.5}) {
        InitDebugText();
        Format(0, "%1023.9f|", {v});
        EXPECT_FLOAT_EQ(S()->cursorX, 1024 * 8.0f) << v;
    }
}

TEST_F(DebugTextTest, StringConversionsTruncateAndAlign) {
    struct Case {
        const char* format;
        const char* text;
        std::string line;
        float cursorX;
    };
    const Case cases[] = {
        {"%6s", "abcdefgh", "abcdef", 48},
        {"%+6s", "abcdefgh", "cdefgh", 48},
        {"%6s", "ab", "ab", 48},
        {"%s", "a b", "a b", 24},
    };
    for (const Case& c : cases) {
        render::ResetCommandList(render::CommandList());
        InitDebugText();
        Format(1, c.format, {PlaceString(c.text)});
        EXPECT_EQ(Line(), c.line) << c.format;
        EXPECT_FLOAT_EQ(S()->cursorX, c.cursorX) << c.format;
    }
}

TEST_F(DebugTextTest, EscapesChangeTheSettings) {
    struct Case {
        const char* format;
        std::vector<Arg> args;
        uint32_t fontSlot, bucket, mode, texture;
        float cursorY, depth;
    };
    const Case cases[] = {
        {"$F7", {}, 1, 2, 1, 0, 0, kDefaultDepth},
        {"#F", {int32_t{6}}, 0, 2, 1, 0, 0, kDefaultDepth},
        {"$F-1", {}, 5, 2, 1, 0, 0, kDefaultDepth},  // wrapped into 0..5
        {"$F-7", {}, 5, 2, 1, 0, 0, kDefaultDepth},
        {"#p", {int32_t{0}}, 0, 2, 1, 0, 0, kDefaultDepth},
        {"#p", {int32_t{5}}, 0, 5, 1, 0, 0, kDefaultDepth},
        {"$b3/$c2", {}, 0, 2, 3, 2, 0, kDefaultDepth},
        {"#D$U2.5", {4.0}, 0, 2, 1, 0, 1.5f, kDefaultDepth},
        {"$Z20", {}, 0, 2, 1, 0, 0, 20.0f},
        {"$Z-1", {}, 0, 2, 1, 0, 0, kDefaultDepth},
        {"$y2", {}, 0, 2, 1, 0, 32.0f, kDefaultDepth},
        {"$m", {}, 1, 2, 1, 0, 0, kDefaultDepth},
        {"$l", {}, 2, 2, 1, 0, 0, kDefaultDepth},
        {"$n", {}, 5, 2, 1, 0, 0, kDefaultDepth},
        {"$N$s", {}, 0, 2, 1, 0, 0, kDefaultDepth},
    };
    for (const Case& c : cases) {
        InitDebugText();
        Format(0, c.format, c.args);
        EXPECT_EQ(S()->fontSlot, c.fontSlot) << c.format;
        EXPECT_EQ(S()->bucket, c.bucket) << c.format;
        EXPECT_EQ(S()->mode, c.mode) << c.format;
        EXPECT_EQ(S()->textureIndex, c.texture) << c.format;
        EXPECT_FLOAT_EQ(S()->cursorY, c.cursorY) << c.format;
        EXPECT_FLOAT_EQ(S()->depth, c.depth) << c.format;
    }
}

TEST_F(DebugTextTest, ScaleAndColourEscapesKeepTheDerivedFields) {
    Format(0, "$z2/3/");
    EXPECT_FLOAT_EQ(S()->glyphWidth, 16.0f);
    EXPECT_FLOAT_EQ(S()->columnWidth, 16.0f);
    EXPECT_FLOAT_EQ(S()->lineHeight, 48.0f);
    EXPECT_FLOAT_EQ(S()->quadWidth, 18.0f);
    EXPECT_FLOAT_EQ(S()->quadHeight, 51.0f);
    Format(0, "$v.5/2/");
    EXPECT_FLOAT_EQ(S()->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(S()->scaleY, 6.0f);
    Format(0, "$F3");  // a font selection resets the scale; slot 3 has a shift
    EXPECT_FLOAT_EQ(S()->scaleY, 1.0f);
    EXPECT_FLOAT_EQ(S()->shift, 3.0f);
    Format(0, "$z1/2/");
    EXPECT_FLOAT_EQ(S()->shift, 6.0f);

    Format(0, "$C11223344");
    EXPECT_EQ(static_cast<uint32_t>(S()->packedColour), 0x11223344u);  // mode 1 keeps alpha
    S()->mode = 0;
    Format(0, "#C", {uint32_t{0x11223344}});
    EXPECT_EQ(static_cast<uint32_t>(S()->packedColour), 0x112233FFu);  // mode 0: opaque
    S()->mode = 1;
    Format(0, "%C", {int32_t{3}});
    EXPECT_FLOAT_EQ(S()->colour.x, 0.03f);
    EXPECT_FLOAT_EQ(S()->colour.w, 0.33f);
    Format(0, "$A1$B.5");
    EXPECT_FLOAT_EQ(S()->colour.x, 0.015f);
    EXPECT_FLOAT_EQ(S()->colour.w, 1.0f);
}

// A colour number picks a colour of the palette; with no palette in place
// the colour stays as it was (and nothing is read from the bottom page),
// while a colour given by its address is still read from there.
TEST_F(DebugTextTest, AColourNumberWithoutAPaletteLeavesTheColour) {
    g_debugTextImageData.palette = 0;
    S()->mode = 1;
    Format(0, "$A.5");
    for (int32_t n : {0, 3, 20}) {
        Format(0, "%C", {n});
        EXPECT_FLOAT_EQ(S()->colour.x, 1.0f) << n;
        EXPECT_FLOAT_EQ(S()->colour.w, 0.5f) << n;
    }
    const GuestAddress own = Alloc(16);
    for (uint32_t c = 0; c < 4; ++c) StoreFloat(own + 4 * c, 0.25f);
    Format(0, "%C", {own});
    EXPECT_FLOAT_EQ(S()->colour.x, 0.25f);
    EXPECT_FLOAT_EQ(S()->colour.w, 0.25f);
}

// A colour address whose four floats are not guest data leaves the colour as
// it is: a packed colour word handed to %C (its 16 bytes run past the top of
// the address space), the first page, the device registers, an address whose
// floats cross the top.
TEST_F(DebugTextTest, AColourAddressOutsideGuestDataLeavesTheColour) {
    S()->mode = 1;
    const GuestAddress own = Alloc(16);
    for (uint32_t c = 0; c < 4; ++c) StoreFloat(own + 4 * c, 0.25f);
    for (uint32_t bad : {0xFFFFFFFFu, 0xFFFFFFF4u, 0x00000040u, 0x7F000010u, 0x7EFFFFF8u}) {
        Format(0, "%C", {own});
        Format(0, "%C", {bad});
        EXPECT_FLOAT_EQ(S()->colour.x, 0.25f) << std::hex << bad;
        EXPECT_FLOAT_EQ(S()->colour.w, 0.25f) << std::hex << bad;
    }
}

TEST_F(DebugTextTest, IncludeReadsItsStringAsFormatText) {
    Format(1, "%iA", {PlaceString("#R"), 4.0});
    std::vector<GuestAddress> runs = Commands(16);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FLOAT_EQ(LoadFloat(runs[0] + 48), 3.5f);  // 'A' four pixels right
    // An include longer than its half is cut at 511 bytes.
    render::ResetCommandList(render::CommandList());
    InitDebugText();
    Format(0, "%i", {PlaceString(std::string(700, 'a'))});
    EXPECT_FLOAT_EQ(S()->cursorX, 511 * 8.0f);
    EXPECT_EQ(Load8(kDebugIncludeBuffersAddress + 511), 0u);
}

TEST_F(DebugTextTest, LongRunsAreHandedOnInPieces) {
    std::string text(2500, 'a');
    Format(1, text);
    std::vector<GuestAddress> runs = Commands(16);
    uint32_t glyphs = 0;
    for (GuestAddress r : runs) glyphs += Load32(r + 4);
    EXPECT_EQ(runs.size(), 3u);
    EXPECT_EQ(glyphs, 2500u);
    EXPECT_FLOAT_EQ(S()->cursorX, 2500 * 8.0f);
}

// ---- runs ------------------------------------------------------------------------

TEST_F(DebugTextTest, RunsRecordOneCommandWithLineFeedsAndShifts) {
    S()->cursorX = 100.0f;
    S()->cursorY = 50.0f;
    Format(1, "ab\ncd");
    std::vector<GuestAddress> runs = Commands(16);
    ASSERT_EQ(runs.size(), 1u);
    GuestAddress p = runs[0];
    EXPECT_EQ(Load32(p + 4), 4u);
    EXPECT_EQ(Load32(p + 8), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(LoadFloat(p + 48 + 20 * 2 + 4) - LoadFloat(p + 48 + 4), 16.0f);
    EXPECT_FLOAT_EQ(LoadFloat(p + 48 + 20 * 2), LoadFloat(p + 48));
    EXPECT_FLOAT_EQ(S()->cursorY, 66.0f);
    EXPECT_FLOAT_EQ(S()->cursorX, 116.0f);

    // A shifted character is drawn higher by the shift.
    render::ResetCommandList(render::CommandList());
    Format(1, "$F3ag");
    p = Commands(16)[0];
    EXPECT_FLOAT_EQ(LoadFloat(p + 48 + 4) - LoadFloat(p + 48 + 20 + 4), 3.0f);
    EXPECT_FLOAT_EQ(LoadFloat(p + 48 + 12) - LoadFloat(p + 48 + 20 + 12), 3.0f);
}

TEST_F(DebugTextTest, ExtraSpacingIsTakenBackAtTheEnd) {
    Format(1, "$M2ab");
    EXPECT_FLOAT_EQ(S()->cursorX, 2 * (9.0f + 2.0f - 1.0f) - 2.0f);
}

TEST_F(DebugTextTest, SuppressedFramesRecordNothingButMoveTheCursor) {
    Suppress(true);
    Format(1, "abc");
    Suppress(false);
    EXPECT_TRUE(Commands(16).empty());
    EXPECT_FLOAT_EQ(S()->cursorX, 24.0f);
}

// ---- the print family ---------------------------------------------------------------

TEST_F(DebugTextTest, PrintReadsValuesPassedAsBitPatternsInIntegerSlots) {
    auto bits = [](double v) {
        uint64_t out;
        std::memcpy(&out, &v, 8);
        return out;
    };
    CallGuest<void>(GUEST_ADDRESS_OF(DebugPrint), PlaceString("#X#Y%d"), bits(16.0), bits(32.0), int32_t{7});
    std::vector<GuestAddress> runs = Commands(16);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FLOAT_EQ(LoadFloat(runs[0] + 48), 15.5f);
    EXPECT_FLOAT_EQ(LoadFloat(runs[0] + 48 + 4), 31.5f);
    EXPECT_EQ(Load32(runs[0] + 48 + 16), Table(0) + 16 * '7');
}

TEST_F(DebugTextTest, PrintAtCentresAndDrawsTheIconOnce) {
    CallGuest<void>(GUEST_ADDRESS_OF(DebugPrintAt), 320.0f, 240.0f, PlaceString("ab"));
    std::vector<GuestAddress> runs = Commands(16);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FLOAT_EQ(LoadFloat(runs[0] + 48) + 0.5f, 312.0f);
    EXPECT_FLOAT_EQ(LoadFloat(runs[0] + 48 + 4) + 0.5f, 232.0f);

    render::ResetCommandList(render::CommandList());
    CallGuest<void>(GUEST_ADDRESS_OF(DebugPrintAt), 320.0f, 240.0f, PlaceString("a$Q3b"));
    EXPECT_EQ(Commands(18).size(), 1u);
    EXPECT_EQ(DebugItems()->count, 0u);
}

TEST_F(DebugTextTest, ExtentMeasuresWithoutChangingTheSettings) {
    struct Case {
        const char* text;
        float width, height;
    };
    const Case cases[] = {{"abc", 24, 16}, {"ab\nabcd", 32, 32}, {"$Q1", kIconSize + kIconAdvance, 16}};
    for (const Case& c : cases) {
        GuestAddress out = Alloc(8);
        CallGuest<void>(GUEST_ADDRESS_OF(DebugTextExtent), out, out + 4, PlaceString(c.text));
        EXPECT_FLOAT_EQ(LoadFloat(out), c.width) << c.text;
        EXPECT_FLOAT_EQ(LoadFloat(out + 4), c.height) << c.text;
        EXPECT_FLOAT_EQ(S()->cursorX, 0.0f);
        EXPECT_FLOAT_EQ(S()->cursorY, 0.0f);
        EXPECT_EQ(DebugItems()->count, 0u);
    }
    EXPECT_TRUE(Committed().empty());
}

TEST_F(DebugTextTest, LiteralFormsTreatTheTextAsData) {
    GuestAddress text = PlaceString("50%d #R");
    GuestAddress out = Alloc(8);
    DebugTextExtentText(out, out + 4, text);
    EXPECT_FLOAT_EQ(LoadFloat(out), 7 * 8.0f);
    DebugPrintText(text);
    EXPECT_EQ(Line(), "50%d #R");
    EXPECT_FLOAT_EQ(S()->cursorX, 56.0f);
}

TEST_F(DebugTextTest, EscapesPastThePassedArgumentsAreConsumedAndDoNothing) {
    // Every case passes `passed` slots; the slots after them hold what a
    // caller's registers might (a string, a far move, a guard address) and
    // must never be read.
    const GuestAddress guard = Alloc(8);
    Store32(guard, 0xA5A5A5A5u);
    Store32(guard + 4, 0xA5A5A5A5u);
    const GuestAddress leak = PlaceString("LEAK");
    const GuestAddress x = PlaceString("X");
    struct Case {
        const char* format;
        std::vector<Arg> args;
        uint32_t passed;
        std::string line;
        float cursorX, cursorY;
    };
    const Case cases[] = {
        {"a#sb", {leak}, 0, "ab", 16, 0},
        {"a#sb#sc", {x, leak}, 1, "aXbc", 32, 0},
        {"a%sb", {leak}, 0, "ab", 16, 0},
        {"a%db", {int32_t{7}}, 0, "ab", 16, 0},
        {"#Rab", {500.0}, 0, "ab", 16, 0},
        {"#Dab", {40.0}, 0, "ab", 16, 0},
        {"#vab", {2.0, 2.0}, 1, "ab", 16, 0},     // 'v' takes two: with one passed it does nothing
        {"$f$iab", {1.5, leak}, 0, "ab", 16, 0},  // argument only, whatever the introducer
        {"#@ab", {guard}, 0, "ab", 16, 0},
        {"$R8/a$Cff0000ff/b", {leak}, 0, " ab", 24, 0},  // inline values still work
        {"$Nab#R", {8.0}, 1, "ab", 24, 0},               // the passed slot is still read
    };
    for (const Case& c : cases) {
        render::ResetCommandList(render::CommandList());
        InitDebugText();
        FormatDebugTextWithSlots(1, PlaceString(c.format), Slots(c.args), c.passed);
        EXPECT_EQ(Line(), c.line) << c.format;
        EXPECT_FLOAT_EQ(S()->cursorX, c.cursorX) << c.format;
        EXPECT_FLOAT_EQ(S()->cursorY, c.cursorY) << c.format;
        EXPECT_EQ(Load32(guard), 0xA5A5A5A5u) << c.format;
        EXPECT_EQ(Load32(guard + 4), 0xA5A5A5A5u) << c.format;
    }
}

TEST_F(DebugTextTest, ConversionsPastTheLastSlotPrintNothing) {
    // 33 conversions over 32 slots: the 33rd has no argument, and the word
    // after the slots (a string here) is never read.
    std::vector<Arg> args(32, PlaceString("s"));
    args.push_back(PlaceString("LEAK"));
    std::string format;
    for (int i = 0; i < 33; ++i) format += "%s";
    for (const char* tail : {"", "%5s|"}) {
        render::ResetCommandList(render::CommandList());
        InitDebugText();
        FormatDebugTextWithSlots(1, PlaceString(format + tail), Slots(args), 32);
        EXPECT_EQ(Line(), std::string(32, 's') + (*tail != 0 ? "|" : "")) << tail;
    }
}

TEST_F(DebugTextTest, ANullStringPrintsAsAnEmptyOne) {
    struct Case {
        const char* format;
        std::string line;
        float cursorX;
    };
    const Case cases[] = {
        {"a%sb", "ab", 16},
        {"a%3sb", "a   b", 40},
        {"a%+3sb", "a   b", 40},
        {"a%ib", "ab", 16},  // an include of nothing goes on with the format
    };
    for (const Case& c : cases) {
        render::ResetCommandList(render::CommandList());
        InitDebugText();
        Format(1, c.format, {uint32_t{0}});
        EXPECT_EQ(Line(), c.line) << c.format;
        EXPECT_FLOAT_EQ(S()->cursorX, c.cursorX) << c.format;
    }
}

TEST_F(DebugTextTest, StyledFormsKeepTheStylesAndReadNoArguments) {
    GuestAddress text = PlaceString("$R8/ab#sc 50%% #R");
    GuestAddress out = Alloc(8);
    DebugTextExtentStyledText(out, out + 4, text);
    EXPECT_FLOAT_EQ(LoadFloat(out), 9 * 8.0f);  // 8 moved, then "abc 50% "
    EXPECT_FLOAT_EQ(S()->cursorX, 0.0f);
    DebugPrintStyledText(text);
    EXPECT_EQ(Line(), " abc 50%");
    EXPECT_FLOAT_EQ(S()->cursorX, 72.0f);
    render::ResetCommandList(render::CommandList());
    S()->cursorX = 0.0f;
    DebugPrintAtStyledText(100.0f, 50.0f, PlaceString("ab#s"));
    ASSERT_EQ(Commands(16).size(), 1u);
    EXPECT_FLOAT_EQ(LoadFloat(Commands(16)[0] + 48), 100.0f - 8.0f - 0.5f);  // centred on two characters
}

TEST_F(DebugTextTest, GatesAndResets) {
    S()->enabled = 0;
    CallGuest<void>(GUEST_ADDRESS_OF(DebugPrint), PlaceString("$Y40ab"));
    EXPECT_TRUE(Committed().empty());
    EXPECT_FLOAT_EQ(S()->cursorY, 0.0f);  // its escapes did not run either

    // The placed print draws while disabled, without its placement format.
    g_debugTextImageData.placementFormat = PlaceString("#X#Y");
    CallGuest<void>(GUEST_ADDRESS_OF(DebugPrintPlaced), 100.0f, 50.0f, uint32_t{0}, uint32_t{0}, PlaceString("a"));
    ASSERT_EQ(Commands(16).size(), 1u);
    EXPECT_FLOAT_EQ(LoadFloat(Commands(16)[0] + 48), -0.5f);
    S()->enabled = 1;
    render::ResetCommandList(render::CommandList());
    CallGuest<void>(GUEST_ADDRESS_OF(DebugPrintPlaced), 100.0f, 50.0f, uint32_t{0}, uint32_t{0}, PlaceString("a"));
    ASSERT_EQ(Commands(16).size(), 1u);
    EXPECT_FLOAT_EQ(LoadFloat(Commands(16)[0] + 48), 99.5f);

    // ResetDebugText(0) with the text off only empties the item list.
    g_debugTextImageData.resetFormat = PlaceString("#b#c#p#C#X");
    S()->enabled = 0;
    S()->mode = 4;
    DebugItems()->count = 3u;
    ResetDebugText(0);
    EXPECT_EQ(DebugItems()->count, 0u);
    EXPECT_EQ(S()->mode, 4u);
    ResetDebugText(1);
    EXPECT_EQ(S()->enabled, 1u);
    EXPECT_EQ(S()->mode, 2u);
    EXPECT_EQ(S()->bucket, 2u);
    EXPECT_EQ(static_cast<uint32_t>(S()->packedColour), 0xFFFFFFFFu);
}

// The alternative form and the two twins draw exactly as the routines they
// stand beside, each reached by its own address, with the same gates.
TEST_F(DebugTextTest, TheAltFormAndTheTwinsDrawAsTheirOriginals) {
    for (GuestAddress print : {GUEST_ADDRESS_OF(DebugPrint), GUEST_ADDRESS_OF(DebugPrintAlt)}) {
        SCOPED_TRACE(print == GUEST_ADDRESS_OF(DebugPrintAlt) ? "alt" : "print");
        render::ResetCommandList(render::CommandList());
        S()->cursorX = 0.0f;
        S()->cursorY = 0.0f;
        CallGuest<void>(print, PlaceString("ab%d"), int32_t{7});
        EXPECT_EQ(Line(), "ab7");
        EXPECT_FLOAT_EQ(S()->cursorX, 24.0f);
        render::ResetCommandList(render::CommandList());
        S()->enabled = 0;
        CallGuest<void>(print, PlaceString("$Y40ab"));
        EXPECT_TRUE(Committed().empty());
        EXPECT_FLOAT_EQ(S()->cursorY, 0.0f);
        S()->enabled = 1;
        Suppress(true);
        CallGuest<void>(print, PlaceString("$Y40ab"));
        Suppress(false);
        EXPECT_TRUE(Committed().empty());
        EXPECT_FLOAT_EQ(S()->cursorY, 0.0f);
    }
    for (GuestAddress at : {GUEST_ADDRESS_OF(DebugPrintAt), GUEST_ADDRESS_OF(DebugPrintAt2)}) {
        SCOPED_TRACE(at == GUEST_ADDRESS_OF(DebugPrintAt2) ? "at 2" : "at");
        render::ResetCommandList(render::CommandList());
        CallGuest<void>(at, 320.0f, 240.0f, PlaceString("ab"));
        std::vector<GuestAddress> runs = Commands(16);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_FLOAT_EQ(LoadFloat(runs[0] + 48) + 0.5f, 312.0f);
        EXPECT_FLOAT_EQ(LoadFloat(runs[0] + 48 + 4) + 0.5f, 232.0f);
        render::ResetCommandList(render::CommandList());
        CallGuest<void>(at, 320.0f, 240.0f, PlaceString("a$Q3b"));
        EXPECT_EQ(Commands(18).size(), 1u);  // the measuring pass's icon is dropped
        EXPECT_EQ(DebugItems()->count, 0u);
    }
    g_debugTextImageData.placementFormat = PlaceString("#X#Y");
    for (GuestAddress placed : {GUEST_ADDRESS_OF(DebugPrintPlaced), GUEST_ADDRESS_OF(DebugPrintPlaced2)}) {
        SCOPED_TRACE(placed == GUEST_ADDRESS_OF(DebugPrintPlaced2) ? "placed 2" : "placed");
        for (uint8_t enabled : {0, 1}) {
            S()->enabled = enabled;
            S()->cursorX = 0.0f;
            render::ResetCommandList(render::CommandList());
            CallGuest<void>(placed, 100.0f, 50.0f, uint32_t{0}, uint32_t{0}, PlaceString("a"));
            ASSERT_EQ(Commands(16).size(), 1u);
            // The placement format moves the cursor only while the text is on.
            EXPECT_FLOAT_EQ(LoadFloat(Commands(16)[0] + 48), enabled ? 99.5f : -0.5f);
        }
        render::ResetCommandList(render::CommandList());
        Suppress(true);
        CallGuest<void>(placed, 100.0f, 50.0f, uint32_t{0}, uint32_t{0}, PlaceString("a"));
        Suppress(false);
        EXPECT_TRUE(Committed().empty());
    }
}

TEST_F(DebugTextTest, ApplyingAFormatKeepsItsEscapesAndDrawsNothing) {
    // Applied in measure mode: the escapes and the cursor movement stay, nothing
    // is drawn, and the icons it added are dropped; the text's gates do not apply.
    for (uint8_t enabled : {1, 0}) {
        SCOPED_TRACE(int{enabled});
        S()->enabled = enabled;
        S()->cursorX = 0.0f;
        S()->cursorY = 0.0f;
        uint64_t forty;  // a double argument, in its integer slot as a variadic caller passes it
        const double value = 40.0;
        std::memcpy(&forty, &value, 8);
        CallGuest<void>(GUEST_ADDRESS_OF(ApplyDebugTextFormat), PlaceString("#Yab$Q1"), forty);
        EXPECT_FLOAT_EQ(S()->cursorY, 40.0f);
        EXPECT_FLOAT_EQ(S()->cursorX, 16.0f + kIconSize + kIconAdvance);
        EXPECT_EQ(DebugItems()->count, 0u);
        EXPECT_TRUE(Committed().empty());
    }
}

TEST_F(DebugTextTest, TheStyleResetEmptiesTheIconsAndPrintsItsFormat) {
    // Its format gets -1, c1, c1, c2, c3 (c2 and c3 the reset's first two constants).
    g_debugTextImageData.styleResetFormat = PlaceString("%d#X#Y#R#D");
    g_debugTextImageData.styleConstant1 = 48.0f;
    g_debugTextImageData.resetConstants[0] = 2.0f;
    g_debugTextImageData.resetConstants[1] = 3.0f;
    DebugItems()->count = 3u;
    CallGuest<void>(GUEST_ADDRESS_OF(ResetDebugTextStyle), uint32_t{0x11}, uint32_t{0x22});
    EXPECT_EQ(Line(), "-1");
    EXPECT_FLOAT_EQ(S()->cursorX, 48.0f + 2.0f);
    EXPECT_FLOAT_EQ(S()->cursorY, 48.0f + 3.0f);
    EXPECT_EQ(DebugItems()->count, 0u);
    // With the text off the icons are still dropped, and nothing is printed.
    render::ResetCommandList(render::CommandList());
    S()->enabled = 0;
    S()->cursorX = 0.0f;
    DebugItems()->count = 2u;
    CallGuest<void>(GUEST_ADDRESS_OF(ResetDebugTextStyle), uint32_t{0}, uint32_t{0});
    EXPECT_EQ(DebugItems()->count, 0u);
    EXPECT_TRUE(Committed().empty());
    EXPECT_FLOAT_EQ(S()->cursorX, 0.0f);
}

// ---- icons --------------------------------------------------------------------------

TEST_F(DebugTextTest, AddDebugItemMapsCodesAndDropsPastTwelve) {
    struct Case {
        uint32_t code;
        bool stored;
        uint32_t icon;
    };
    const Case cases[] = {{0, true, 0}, {11, true, 11}, {12, true, 4}, {13, true, 5}, {14, true, 2}, {15, false, 0}};
    for (const Case& c : cases) {
        DebugItems()->count = 0u;
        AddDebugItem(framework::kDebugItemListAddress, c.code, 1, 2, 3, 4, 0x11223344u, 0x0102030405060708ull);
        ASSERT_EQ(DebugItems()->count, c.stored ? 1u : 0u) << c.code;
        if (c.stored) {
            EXPECT_EQ(DebugItems()->items[0].icon, c.icon);
        }
    }
    DebugItems()->count = 0u;
    uint8_t after[8];
    std::memcpy(after, HostPtr(framework::kDebugItemListAddress + 384), 8);
    for (int i = 0; i < 13; ++i) AddDebugItem(framework::kDebugItemListAddress, 1, 0, 0, 1, 1, 0, 0);
    EXPECT_EQ(DebugItems()->count, 12u);
}

TEST_F(DebugTextTest, IconCommandsCarryTheirQuadDepthAndStyle) {
    struct Case {
        uint32_t icon;
        float dx, dy, override;
        uint32_t expectedIcon;
        float x0, y0, depth;
    };
    const Case cases[] = {
        {7, 0, 0, 0.0f, 7, 100, 50, kDefaultDepth},
        {200, 0, 0, 0.0f, 11, 100, 50, kDefaultDepth},
        {0xFFFFFFF0u, 0, 0, 0.0f, 0, 100, 50, kDefaultDepth},
        {1, 10, -4, 30.0f, 1, 110, 46, 30.0f},
    };
    for (const Case& c : cases) {
        render::ResetCommandList(render::CommandList());
        SetDebugItemDepth(c.override);
        DebugItemList& list = *DebugItems().Get();
        list.count = 1u;
        list.items[0].icon = c.icon;
        list.items[0].x = 100.0f;
        list.items[0].y = 50.0f;
        list.items[0].width = 2.0f;
        list.items[0].height = 1.0f;
        list.items[0].colour = 0x336699FFu;
        list.items[0].styleLow = 0x0000AB07u;
        if (c.dx != 0 || c.dy != 0) DebugItemsFlushOffset(framework::kDebugItemListAddress, c.dx, c.dy);
        else DebugItemsFlush(framework::kDebugItemListAddress);
        EXPECT_EQ(list.count, 0u);
        std::vector<GuestAddress> icons = Commands(18);
        ASSERT_EQ(icons.size(), 1u);
        GuestPtr<DebugIconCommand> cmd(icons[0]);
        EXPECT_FLOAT_EQ(cmd->x0, c.x0);
        EXPECT_FLOAT_EQ(cmd->y0, c.y0);
        EXPECT_FLOAT_EQ(cmd->x1, c.x0 + 2 * kIconFactor);
        EXPECT_FLOAT_EQ(cmd->y1, c.y0 + kIconFactor);
        EXPECT_FLOAT_EQ(cmd->depth, c.depth);
        EXPECT_FLOAT_EQ(cmd->depth2, c.depth);
        EXPECT_EQ(cmd->colour, 0x336699FFu);
        EXPECT_EQ(cmd->drawMode, 0x07000000u);
        EXPECT_EQ(cmd->icon, c.expectedIcon);
        if (c.dx != 0) {
            EXPECT_FLOAT_EQ(list.items[0].x, 110.0f);
        }
    }
    SetDebugItemDepth(0.0f);
    // The table: icon 7 is the second row's second cell.
    GuestAddress e = framework::kDebugIconUvTableAddress + 16 * 7;
    EXPECT_FLOAT_EQ(LoadFloat(e) / kTexel, 34.0f);
    EXPECT_FLOAT_EQ(LoadFloat(e + 4) / kTexel, 33.0f);
    EXPECT_FLOAT_EQ(LoadFloat(e + 8) / kTexel, 65.0f);
    EXPECT_FLOAT_EQ(LoadFloat(e + 12) / kTexel, 64.0f);
    // An empty list records nothing; a suppressed frame empties without drawing.
    render::ResetCommandList(render::CommandList());
    DebugItemsFlush(framework::kDebugItemListAddress);
    DebugItems()->count = 1u;
    Suppress(true);
    DebugItemsFlush(framework::kDebugItemListAddress);
    Suppress(false);
    EXPECT_EQ(DebugItems()->count, 0u);
    EXPECT_TRUE(Committed().empty());
}

}  // namespace
}  // namespace game::render::testing
