// The scrolling text list: its layout, its prints, its title and its rise,
// on scripts that end early, lie about their lengths or lack their NULs.
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "game/render/debugtext/debug_print.h"
#include "game/render/draw/sprite_entries.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/text/presentations/presentation_data.h"
#include "game/render/view_records.h"
#include "game/text/elements/debug_labels.h"
#include "game/text/presentations/screen_support.h"
#include "game/text/presentations/text_list.h"
#include "../element_fixture.h"
#include "support/fake_routine.h"

using namespace game;
using namespace game::text;
using framework::TaskNode;
using guest::testing::FakeRoutine;

namespace {

// x, y, format, colour, then two more slots (text, or value and text).
using ListPrintFake = FakeRoutine<void(float, float, GuestAddress, uint32_t, GuestAddress, GuestAddress)>;
// The title's letters: x, y, format, colour, progress, letter.
using LetterFake = FakeRoutine<void(float, float, GuestAddress, uint32_t, double, uint32_t)>;
using PairFake = FakeRoutine<void(GuestAddress, double, uint32_t, GuestAddress, GuestAddress)>;
using ExtentFake = FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress, uint32_t, uint32_t)>;

// Builds a script: kind + 1, length, payload.
class Script {
public:
    Script& Text(uint32_t kind, const std::string& text) {
        std::vector<uint8_t> p(text.begin(), text.end());
        p.push_back(0);
        return Raw(kind + 1, p);
    }
    Script& Value(uint32_t kind, int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        return Raw(kind + 1, {uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)});
    }
    Script& Empty(uint32_t kind) { return Raw(kind + 1, {}); }
    Script& Raw(uint32_t field, const std::vector<uint8_t>& payload, int32_t length = -1) {
        const uint32_t n = length < 0 ? static_cast<uint32_t>(payload.size()) : static_cast<uint32_t>(length);
        bytes_.insert(bytes_.end(), {uint8_t(field >> 8), uint8_t(field), uint8_t(n >> 8), uint8_t(n)});
        bytes_.insert(bytes_.end(), payload.begin(), payload.end());
        return *this;
    }
    Script& End() { return Raw(0, {}); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

class TextListTest : public game::text::testing::ElementTest {
protected:
    TextListTest() {
        input::PadTime()->framesPerSecond = 60;
        input::PadTime()->frameStepFactor = 1.0f;
        TextListImageData& k = g_textListImageData;
        k.lineHeight = 20.0f;
        k.labelHeight = 33.0f;
        k.height13 = 7.0f;
        k.height15 = 11.0f;
        k.height16 = 13.0f;
        k.pageHeight = 400.0f;
        k.topOffset = 100.0f;
        k.titleOffset = 40.0f;
        k.titleLimit = -500.0f;
        k.centreX = 320.0f;
        k.secondX0 = 321.5f;
        k.secondX1 = 322.5f;
        k.columnX[0] = 100.0f;
        k.columnX[1] = 101.0f;
        k.columnX[2] = 400.0f;
        k.columnX[3] = 401.0f;
        k.secondPassDy = 2.0f;
        k.bottomLimit = 480.0f;
        k.labelYOffset = 5.0f;
        k.labelSize = 0.625f;
        k.letterRate = 0.125f;
        k.titleText = PlaceString("ABCDEFGHIJKLMNOPQ");
        k.titleFormat = PlaceString("<title>");
        k.letterFormat = PlaceString("<letter>");
        k.oneLetterFormat = PlaceString("<one>");
        for (int pass = 0; pass < 2; ++pass) {
            const std::string p = std::to_string(pass);
            k.styleFormats[0][pass] = PlaceString("<s0." + p + ">");
            k.styleFormats[1][pass] = PlaceString("<s1." + p + ">");
            k.style2Formats[pass] = PlaceString("<s2." + p + ">");
            k.style2ValueFormats[pass] = PlaceString("<s2v." + p + ">");
            k.style10Formats[pass] = PlaceString("<s10." + p + ">");
            k.pairFormats[pass] = PlaceString("<pair." + p + ">");
            k.columnFormats[pass] = PlaceString("<col." + p + ">");
        }
        k.pairExtentFormat = PlaceString("<pairextent>");
        g_risingElementImageData = RisingElementImageData{10.0f, 20.0f, 1.5f};
        const GuestAddress view = Alloc(sizeof(render::ViewRecord), 16);
        Store32(render::kViewNumberOffset + view, 1);
        Store32(render::kCurrentViewAddress, view);
    }
    ~TextListTest() override {
        g_textListImageData = TextListImageData{};
        g_risingElementImageData = RisingElementImageData{};
    }

    struct Placed {
        GuestAddress address;
        uint32_t size;
    };
    Placed Place(const Script& s) {
        const std::vector<uint8_t>& b = s.bytes();
        return {PlaceBytes(b.data(), static_cast<uint32_t>(b.size())), static_cast<uint32_t>(b.size())};
    }
    // A loose list over the script, as its spawner leaves it, its title off.
    GuestPtr<TaskNode> List(const Placed& p, float scroll = 0.0f) {
        GuestPtr<TaskNode> node = LooseNode();
        SetUpTextList(node, p.address, p.size);
        TextListOf(node)->scroll = scroll;
        return node;
    }
    static std::string Str(GuestAddress a) { return a ? std::string(reinterpret_cast<const char*>(HostPtr(a))) : ""; }
};

// ---- layout ------------------------------------------------------------------

struct MeasureCase {
    const char* name;
    Script script;
    int32_t gap;
};

TEST_F(TextListTest, MeasureSharesWhatThePageLeavesAmongTheGaps) {
    const MeasureCase cases[] = {
        {"no gap", Script().Text(0, "a").Text(1, "b").End(), 0},
        {"one gap after three lines", Script().Text(0, "a").Empty(5).Text(1, "b").Text(10, "c").End(), 340},
        {"two gaps share it", Script().Empty(5).Text(2, "a").Empty(5).End(), 190},
        {"taller than the page: negative", Script().Value(4, 390).Text(0, "a").Text(0, "b").Empty(5).End(), -30},
        {"three gaps truncate", Script().Value(4, 399).Empty(5).Empty(5).Empty(5).End(), 0},
        {"kinds of height 0", Script().Value(3, 77).Empty(7).Empty(8).Empty(9).Empty(18).Empty(500).Empty(5).End(),
         400},
        {"kind 4: its value, or a line when negative", Script().Value(4, 30).Value(4, -5).Empty(5).End(), 350},
        {"kinds 6, 13..17", Script().Empty(6).Empty(13).Empty(14).Empty(15).Empty(16).Empty(17).Empty(5).End(),
         400 - 33 - 7 - 7 - 11 - 13 - 13},
        // The pair's second text is consumed, even when it looks like a gap.
        {"a pair consumes its partner", Script().Text(11, "a").Empty(5).Empty(5).End(), 380},
        {"kind 12 too", Script().Text(12, "a").Text(0, "b").Empty(5).End(), 380},
        {"an empty script", Script().End(), 0},
    };
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Placed p = Place(c.script);
        EXPECT_EQ(MeasureTextList(p.address, p.size), c.gap);
    }
}

// Mended: the walk trusted the terminator and the lengths; every read stays
// inside the script's bytes.
TEST_F(TextListTest, MeasureStopsAtTheScriptsEnd) {
    // No terminator: the walk ends with the bytes.
    const Placed open = Place(Script().Text(0, "a").Empty(5));
    EXPECT_EQ(MeasureTextList(open.address, open.size), 380);
    // A length running past the end ends the list before that entry.
    const Placed lying = Place(Script().Empty(5).Raw(1, {'x', 0}, 5000).Empty(5).End());
    EXPECT_EQ(MeasureTextList(lying.address, lying.size), 400);
    // A header cut in half.
    Placed cut = Place(Script().Text(0, "a").Empty(5).Empty(5));
    cut.size -= 2;
    EXPECT_EQ(MeasureTextList(cut.address, cut.size), 380);
    // A pair whose partner is the terminator: one line, nothing after it read.
    const Placed lone = Place(Script().Empty(5).Text(11, "a").End().Empty(5));
    EXPECT_EQ(MeasureTextList(lone.address, lone.size), 380);
    // No script.
    EXPECT_EQ(MeasureTextList(0, 100), 0);
}

TEST_F(TextListTest, SetUpAndStart) {
    const Placed p = Place(Script().Text(0, "a").Empty(5).End());
    GuestPtr<TaskNode> node = List(p);
    const TextList& l = *TextListOf(node);
    EXPECT_EQ(GuestAddress{l.measureScript}, p.address);
    EXPECT_EQ(GuestAddress{l.drawScript}, p.address);
    EXPECT_EQ(uint32_t{l.scriptSize}, p.size);
    EXPECT_EQ(framework::TaskSlotRoutine(*node, 0), GUEST_ADDRESS_OF(StartTextList));
    EXPECT_EQ(framework::TaskSlotRoutine(*node, 1), GUEST_ADDRESS_OF(UpdateRisingElement));
    EXPECT_EQ(framework::TaskSlotRoutine(*node, 3), GUEST_ADDRESS_OF(DrawTextList));
    StartTextList(node);
    EXPECT_EQ(node->hookEnabled, 1);
    EXPECT_EQ(int32_t{l.gap}, 380);
}

// ---- the list's prints --------------------------------------------------------

TEST_F(TextListTest, OneTextKindsPrintTwoPasses) {
    g_textListImageData.titleText = 0;
    ListPrintFake print(GUEST_ADDRESS_OF(render::DebugPrintAt));
    GuestPtr<TaskNode> node = List(Place(Script().Text(0, "zero").Text(1, "one").Text(10, "ten").End()));
    DrawTextList(node);
    const TextListImageData& k = g_textListImageData;
    ASSERT_EQ(print.callCount(), 6u);
    struct Want {
        float x, y;
        GuestAddress format;
        uint32_t colour;
        const char* text;
    };
    const Want want[] = {
        {320.0f, 100.0f, k.styleFormats[0][0], 0xFFFFFFFF, "zero"},
        {321.5f, 102.0f, k.styleFormats[0][1], 0xFFFFFF60, "zero"},
        {320.0f, 120.0f, k.styleFormats[1][0], 0xFFFFFFFF, "one"},
        {322.5f, 122.0f, k.styleFormats[1][1], 0xFFFFFF60, "one"},
        {320.0f, 140.0f, k.style10Formats[0], 0xFFFFFFFF, "ten"},
        {322.5f, 142.0f, k.style10Formats[1], 0xFFFFFF60, "ten"},
    };
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const auto [x, y, format, colour, text, unused] = print.calls()[i];
        EXPECT_EQ(x, want[i].x);
        EXPECT_EQ(y, want[i].y);
        EXPECT_EQ(format, want[i].format);
        EXPECT_EQ(colour, want[i].colour);
        EXPECT_EQ(Str(text), want[i].text);
    }
}

// The x of the one-text kinds' passes is converted for its register once per
// draw: it travels as every float argument does (a signalling NaN included).
TEST_F(TextListTest, TheOneTextPassesXTravelsAsAFloatArgument) {
    g_textListImageData.titleText = 0;
    TextListImageData& k = g_textListImageData;
    k.centreX = std::bit_cast<float>(0x7F800001u);
    k.secondX0 = -0.0f;
    FakeRoutine<void(double, double, GuestAddress, uint32_t, GuestAddress, GuestAddress)> print(
        GUEST_ADDRESS_OF(render::DebugPrintAt));
    DrawTextList(List(Place(Script().Text(0, "zero").End())));
    ASSERT_EQ(print.callCount(), 2u);
    EXPECT_EQ(std::bit_cast<uint64_t>(std::get<0>(print.calls()[0])),
              std::bit_cast<uint64_t>(guest::FloatToRegister(k.centreX)));
    EXPECT_EQ(std::bit_cast<uint64_t>(std::get<0>(print.calls()[1])), std::bit_cast<uint64_t>(-0.0));
    EXPECT_EQ(std::get<1>(print.calls()[1]), 102.0);
}

// A script in the top range of the address space (past 0xE0000000) is read
// as one below it.
TEST_F(TextListTest, AScriptInTheTopRangeDrawsTheSame) {
    g_textListImageData.titleText = 0;
    const Script script = Script().Text(0, "zero").Value(3, 7).Text(2, "two").Empty(13).Text(1, "one").End();
    const std::vector<uint8_t>& b = script.bytes();
    const GuestAddress top = 0xE0100000u;
    std::memcpy(HostPtr(top), b.data(), b.size());
    std::vector<ListPrintFake::Call> calls[2];
    for (int at = 0; at < 2; ++at) {
        ListPrintFake print(GUEST_ADDRESS_OF(render::DebugPrintAt));
        DrawTextList(List(at == 0 ? Place(script) : Placed{top, static_cast<uint32_t>(b.size())}));
        for (const ListPrintFake::Call& c : print.calls()) calls[at].push_back(c);
    }
    ASSERT_EQ(calls[0].size(), 6u);
    ASSERT_EQ(calls[1].size(), calls[0].size());
    for (size_t i = 0; i < calls[0].size(); ++i) {
        SCOPED_TRACE(i);
        const auto [x0, y0, f0, c0, a0, b0] = calls[0][i];
        const auto [x1, y1, f1, c1, a1, b1] = calls[1][i];
        EXPECT_EQ(x1, x0);
        EXPECT_EQ(y1, y0);
        EXPECT_EQ(f1, f0);
        EXPECT_EQ(c1, c0);
        // Kind 2's passes (the third and fourth) carry the value, then the text.
        if (i == 2 || i == 3) {
            EXPECT_EQ(a0, 7u);
            EXPECT_EQ(a1, 7u);
            EXPECT_EQ(Str(b1), "two");
            EXPECT_EQ(Str(b0), "two");
            EXPECT_GE(b1, top) << "the payload in place";
        } else {
            EXPECT_EQ(Str(a1), Str(a0));
            EXPECT_GE(a1, top) << "the payload in place";
        }
    }
    std::memset(HostPtr(top), 0, b.size());
}

// Kind 2 with a value prints its first pass at y + 0.0: a list top of -0.0
// prints at +0.0 there, the second pass at y + dY.
TEST_F(TextListTest, AValuesFirstPassIsAtYPlusZero) {
    TextListImageData& k = g_textListImageData;
    k.titleText = 0;
    k.topOffset = -0.0f;
    FakeRoutine<void(double, double, GuestAddress, uint32_t, int32_t, GuestAddress)> print(
        GUEST_ADDRESS_OF(render::DebugPrintAt));
    DrawTextList(List(Place(Script().Value(3, 42).Text(2, "with").End()), -0.0f));
    ASSERT_EQ(print.callCount(), 2u);
    EXPECT_EQ(std::bit_cast<uint64_t>(std::get<1>(print.calls()[0])), 0u) << "+0.0";
    EXPECT_EQ(std::get<1>(print.calls()[1]), 2.0);
    EXPECT_EQ(std::get<0>(print.calls()[0]), 320.0);
    EXPECT_EQ(std::get<0>(print.calls()[1]), 322.5);
    EXPECT_EQ(std::get<4>(print.calls()[0]), 42);
    EXPECT_EQ(std::get<4>(print.calls()[1]), 42);
}

TEST_F(TextListTest, AValueWaitsForTheNextKindTwoWhichResetsIt) {
    g_textListImageData.titleText = 0;
    const TextListImageData& k = g_textListImageData;
    ListPrintFake print(GUEST_ADDRESS_OF(render::DebugPrintAt));
    FakeRoutine label(&DrawDebugLabel);
    GuestPtr<TaskNode> node = List(Place(Script().Value(3, 42).Empty(6).Text(2, "with").Text(2, "without").End()));
    DrawTextList(node);
    ASSERT_EQ(label.callCount(), 1u) << "the label line does not use the value";
    ASSERT_EQ(print.callCount(), 4u);
    const auto [x0, y0, f0, c0, value, text0] = print.calls()[0];
    EXPECT_EQ(f0, k.style2ValueFormats[0]);
    EXPECT_EQ(value, 42u);
    EXPECT_EQ(Str(text0), "with");
    EXPECT_EQ(y0, 133.0f) << "below the label line";
    EXPECT_EQ(std::get<2>(print.calls()[1]), k.style2ValueFormats[1]);
    EXPECT_EQ(std::get<2>(print.calls()[2]), k.style2Formats[0]);
    EXPECT_EQ(Str(std::get<4>(print.calls()[2])), "without");
    EXPECT_EQ(int32_t{TextListOf(node)->currentValue}, -1);
    const auto [selector, lx, ly, style, s1, s2, s3] = label.calls()[0];
    EXPECT_EQ(selector, 1u);
    EXPECT_EQ(lx, 320.0f);
    EXPECT_EQ(ly, 105.0f);
    EXPECT_EQ(style, ::game::render::kSpriteColourPresetsAddress + 16 * 7);
    EXPECT_EQ(s1, 1.0f);
    EXPECT_EQ(s2, 1.0f);
    EXPECT_EQ(s3, 0.625f);
}

TEST_F(TextListTest, AboveTheTopOnlyKindsTwoAndSixDrawAndBelowTheBottomNothingIsVisited) {
    g_textListImageData.titleText = 0;
    ListPrintFake print(GUEST_ADDRESS_OF(render::DebugPrintAt));
    FakeRoutine label(&DrawDebugLabel);
    Script s;
    s.Text(0, "hidden").Text(2, "two").Empty(6).Text(1, "hidden").Text(0, "shown");
    s.Value(4, 500).Text(0, "below").Empty(6).End();
    GuestPtr<TaskNode> node = List(Place(s), -200.0f);
    // y: -100 hidden, -80 two (drawn, with the spawn's value 0), -60 label
    // (drawn), -27 hidden, -7 shown (-7 + 20 >= 0), 13 space of 500, 513 > 480:
    // stop.
    DrawTextList(node);
    ASSERT_EQ(print.callCount(), 4u);
    EXPECT_EQ(std::get<2>(print.calls()[0]), g_textListImageData.style2ValueFormats[0]);
    EXPECT_EQ(Str(std::get<5>(print.calls()[0])), "two");
    EXPECT_EQ(std::get<1>(print.calls()[0]), -80.0f);
    EXPECT_EQ(Str(std::get<4>(print.calls()[2])), "shown");
    EXPECT_EQ(std::get<1>(print.calls()[2]), -7.0f);
    EXPECT_EQ(label.callCount(), 1u) << "the label below the bottom limit is not visited";
}

TEST_F(TextListTest, PairsPrintBothTexts) {
    g_textListImageData.titleText = 0;
    const TextListImageData& k = g_textListImageData;
    ListPrintFake print(GUEST_ADDRESS_OF(render::DebugPrintAt));
    PairFake pair(GUEST_ADDRESS_OF(render::DebugPrint));
    ExtentFake extent(GUEST_ADDRESS_OF(render::DebugTextExtent));
    extent.Invokes([](GuestAddress w, GuestAddress h, GuestAddress, uint32_t, uint32_t) {
        StoreFloat(w, 50.0f);
        StoreFloat(h, 8.0f);
    });
    GuestPtr<TaskNode> node =
        List(Place(Script().Text(11, "left").Text(5, "right").Text(12, "first").Text(0, "second").End()));
    DrawTextList(node);
    ASSERT_EQ(extent.callCount(), 1u);
    EXPECT_EQ(std::get<2>(extent.calls()[0]), k.pairExtentFormat);
    ASSERT_EQ(pair.callCount(), 2u);
    const auto [f0, y0, c0, a0, b0] = pair.calls()[0];
    EXPECT_EQ(f0, k.pairFormats[0]);
    EXPECT_EQ(y0, 96.0);
    EXPECT_EQ(c0, 0xFFFFFFFFu);
    EXPECT_EQ(Str(a0), "left");
    EXPECT_EQ(Str(b0), "right");
    EXPECT_EQ(std::get<1>(pair.calls()[1]), 98.0);
    EXPECT_EQ(std::get<2>(pair.calls()[1]), 0xFFFFFF60u);
    // Kind 12 at y = 120: four columns.
    ASSERT_EQ(print.callCount(), 4u);
    const float xs[] = {100.0f, 400.0f, 101.0f, 401.0f};
    const float ys[] = {120.0f, 120.0f, 122.0f, 122.0f};
    const char* texts[] = {"first", "second", "first", "second"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(std::get<0>(print.calls()[i]), xs[i]);
        EXPECT_EQ(std::get<1>(print.calls()[i]), ys[i]);
        EXPECT_EQ(Str(std::get<4>(print.calls()[i])), texts[i]);
    }
}

// Mended: a pair at the end took the terminator as its partner and walked on
// past it; a pair with no next entry draws nothing and ends the list.
TEST_F(TextListTest, APairWithNoPartnerDrawsNothing) {
    g_textListImageData.titleText = 0;
    ListPrintFake print(GUEST_ADDRESS_OF(render::DebugPrintAt));
    PairFake pair(GUEST_ADDRESS_OF(render::DebugPrint));
    for (uint32_t kind : {11u, 12u}) {
        SCOPED_TRACE(kind);
        // What follows the terminator must not be read as the partner or drawn.
        DrawTextList(List(Place(Script().Text(kind, "alone").End().Text(0, "after").End())));
        Placed open = Place(Script().Text(kind, "alone"));
        DrawTextList(List(open));
    }
    EXPECT_EQ(print.callCount(), 0u);
    EXPECT_EQ(pair.callCount(), 0u);
}

// Mended: a text without its NUL was printed past its payload; it is cut at
// its length. A length past the script ends the list.
TEST_F(TextListTest, PayloadsAreReadWithinTheirLengths) {
    g_textListImageData.titleText = 0;
    ListPrintFake print(GUEST_ADDRESS_OF(render::DebugPrintAt));
    // A cut text lives in the draw's own frame: read it during the call.
    std::vector<std::string> texts;
    print.Invokes([&](float, float, GuestAddress format, uint32_t, GuestAddress a, GuestAddress b) {
        const bool valued =
            format == g_textListImageData.style2ValueFormats[0] || format == g_textListImageData.style2ValueFormats[1];
        texts.push_back(Str(valued ? b : a));
    });
    Script s;
    s.Raw(1, {'A', 'B', 'C'}).Raw(1, {}).Raw(4, {0, 0}).Raw(3, {}).Raw(1, {'x', 0}, 4000);
    DrawTextList(List(Place(s)));
    // "ABC" cut at 3, then an empty text, a short kind-3 value of 0 and a kind 2
    // with that value; the lying entry ends the list.
    ASSERT_EQ(print.callCount(), 6u);
    EXPECT_EQ(texts, (std::vector<std::string>{"ABC", "ABC", "", "", "", ""}));
    EXPECT_EQ(std::get<2>(print.calls()[4]), g_textListImageData.style2ValueFormats[0]);
    EXPECT_EQ(std::get<4>(print.calls()[4]), 0u);
}

// ---- the title ----------------------------------------------------------------

struct TitleFrame {
    int32_t letters = 0;
    bool flash = false;
    uint32_t flashAlpha = 0;
};

TEST_F(TextListTest, TheTitleTypesAtSeventeenLettersASecondAndThenFlashes) {
    LetterFake print(GUEST_ADDRESS_OF(render::DebugPrintAt));
    ExtentFake extent(GUEST_ADDRESS_OF(render::DebugTextExtent));
    extent.Invokes([](GuestAddress w, GuestAddress, GuestAddress format, uint32_t, uint32_t) {
        StoreFloat(w, format == g_textListImageData.titleFormat ? 170.0f : 10.0f);
    });
    GuestPtr<TaskNode> node = List(Place(Script().End()));
    std::vector<int32_t> firstFrame(17, -1);
    int32_t flashFirst = -1, flashLast = -1;
    for (int32_t t = 1; t <= 430; ++t) {
        node->word44 = static_cast<uint32_t>(t);
        const size_t before = print.callCount();
        DrawTextList(node);
        int32_t letters = 0;
        for (size_t i = before; i < print.callCount(); ++i) {
            const auto [x, y, format, colour, progress, letter] = print.calls()[i];
            EXPECT_EQ(y, 60.0f);
            if (format == g_textListImageData.titleFormat) {
                if (flashFirst < 0) flashFirst = t;
                flashLast = t;
                EXPECT_EQ(x, 235.0f);
                EXPECT_EQ(colour & 0xFFFFFF00u, 0xFFFFFF00u);
                const int32_t f = t - 360;
                const uint32_t alpha = static_cast<uint32_t>(f < 30 ? 255 * f / 30 : 255 * (60 - f) / 30);
                EXPECT_EQ(colour & 0xFFu, alpha) << "frame " << t;
                continue;
            }
            ASSERT_EQ(format, g_textListImageData.letterFormat);
            EXPECT_EQ(letter, uint32_t('A' + letters));
            EXPECT_EQ(x, 235.0f + 10.0f * letters);
            EXPECT_GT(progress, 0.0);
            EXPECT_LE(progress, 1.0);
            if (firstFrame[letters] < 0) firstFrame[letters] = t;
            ++letters;
        }
    }
    for (int32_t k = 0; k < 17; ++k) EXPECT_EQ(firstFrame[k], 301 + k * 60 / 17) << "letter " << k;
    EXPECT_EQ(firstFrame[16], 357);
    EXPECT_EQ(flashFirst, 361);
    EXPECT_EQ(flashLast, 419);
}

TEST_F(TextListTest, TheTitleIsGoneOnceItPassesItsLimit) {
    g_textListImageData.titleLimit = 10.0f;  // ty = scroll + 100 - 40
    LetterFake print(GUEST_ADDRESS_OF(render::DebugPrintAt));
    ExtentFake extent(GUEST_ADDRESS_OF(render::DebugTextExtent));
    GuestPtr<TaskNode> node = List(Place(Script().End()), -49.0f);  // ty = 11
    node->word44 = 310u;                                            // in the middle of typing
    DrawTextList(node);
    EXPECT_GT(print.callCount(), 0u);
    const size_t shown = print.callCount();
    TextListOf(node)->scroll = -50.0f;  // ty = 10
    DrawTextList(node);
    EXPECT_EQ(print.callCount(), shown);
}

// ---- the rise, through the runner ----------------------------------------------

TEST_F(TextListTest, TheListRisesStrictlyInsideItsWindow) {
    ListPrintFake print(GUEST_ADDRESS_OF(render::DebugPrintAt));
    ExtentFake extent(GUEST_ADDRESS_OF(render::DebugTextExtent));
    const Placed p = Place(Script().Text(0, "line").Empty(5).End());
    GuestPtr<TaskNode> node = SpawnTextList(GuestPtr<TaskNode>(nullptr), p.address, p.size);
    ASSERT_TRUE(node);
    std::vector<float> scrolls;
    for (int i = 0; i < 25; ++i) {
        Frame();
        scrolls.push_back(TextListOf(node)->scroll);
    }
    EXPECT_EQ(int32_t{TextListOf(node)->gap}, 380);
    // Frames 1..10 and 20.. stand still; 11..19 move by 1.5.
    for (int n = 1; n <= 25; ++n) {
        const float moved = n <= 10 ? 0.0f : -1.5f * static_cast<float>(std::min(n, 19) - 10);
        EXPECT_EQ(scrolls[n - 1], moved) << "frame " << n;
    }
    EXPECT_EQ(print.callCount(), 25u * 2) << "drawn every frame";
    EXPECT_EQ(LiveTasks(), 1) << "it never ends by itself";
}

TEST_F(TextListTest, AFullPoolSpawnsNothing) {
    while (framework::SpawnTask(GuestPtr<TaskNode>(nullptr), 0, 0, 0, 0, 0, 0)) {}
    const Placed p = Place(Script().End());
    EXPECT_FALSE(SpawnTextList(GuestPtr<TaskNode>(nullptr), p.address, p.size));
}

}  // namespace
