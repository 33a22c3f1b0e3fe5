// The front end's markup text: both renderers' escapes, shown lines and
// limits, the opening style block, the scroll marker.
#include "game/render/debugtext/debug_print.h"
#include "game/frontend/menus/markup_text.h"

#include "game/render/debugtext/screen_text.h"
#include "game/records/image_constants.h"

#include "../menu_flow/page_drawing_fixture.h"

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;

class MarkupTextTest : public PageDrawingTest {};

TEST_F(MarkupTextTest, ScrolledTextHidesEarlyLinesButKeepsTheirColours) {
    GuestAddress text = PlaceString("one\n#1two\nthree#2x\nfour");
    DrawScrolledMarkupText(10.0f, 20.0f, text, 1.0f, 2, 99);
    std::vector<PageEvent> placed;
    for (const PageEvent& e : events_)
        if (e.format == image::kMarkupPlacedFormat) placed.push_back(e);
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].text, "three");
    EXPECT_EQ(placed[0].y, 20.0f) << "hidden lines do not move y";
    EXPECT_EQ(placed[1].text, "x");
    EXPECT_EQ(placed[1].x, 10.0f + 40.0f);
    EXPECT_EQ(placed[2].text, "four");
    EXPECT_EQ(placed[2].y, 36.0f);
    std::vector<PageEvent> colours = Of("colour");
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[0].word, 0xFFFF00FFu) << "the hidden line's escape takes effect";
    EXPECT_EQ(colours[1].word, 0xFF9919FFu);
}

TEST_F(MarkupTextTest, ScrolledTextEscapesAndLimits) {
    std::memcpy(HostPtr(kSettingsBlockAddress), "PLAYERNAMEXYZ", 13);  // 13 bytes: only 11 are the name
    State()->settings = kSettingsBlockAddress;
    PlaceStringAt(image::kMarkupFixedText, "FIX");
    struct Case {
        const char* text;
        int32_t limit;
        float opacity;
        std::vector<std::string> printed;
        std::vector<uint32_t> colours;
    } cases[] = {
        {"a#Pb", 9, 1.0f, {"a", "PLAYERNAMEX", "b"}, {}},
        {"#Sc#3d#xe", 9, 1.0f, {"", "FIX", "c", "d", "e"}, {}},
        {"#0a#1b", 9, 1.5f, {"", "a", "b"}, {0xFFFFFFFFu, 0xFFFF00FFu}},
        {"#0a", 9, 0.5f, {"", "a"}, {0xFFFFFF7Fu}},
        {"first\nsecond", 0, 1.0f, {"first"}, {}},
        {"first\nsecond\nthird", 2, 1.0f, {"first", "second"}, {}},
        {"end#", 9, 1.0f, {"end"}, {}},
        {"", 9, 1.0f, {}, {}},
    };
    for (const Case& c : cases) {
        events_.clear();
        DrawScrolledMarkupText(0.0f, 0.0f, PlaceString(c.text), c.opacity, 0, c.limit);
        std::vector<std::string> printed;
        for (const PageEvent& e : events_)
            if (e.format == image::kMarkupPlacedFormat) printed.push_back(e.text);
        EXPECT_EQ(printed, c.printed) << c.text;
        std::vector<uint32_t> colours;
        for (const PageEvent& e : Of("colour")) colours.push_back(e.word);
        EXPECT_EQ(colours, c.colours) << c.text;
    }
}

TEST_F(MarkupTextTest, ALongSegmentIsCutAtTheBuffer) {
    std::string line(1000, 'w');
    DrawScrolledMarkupText(0.0f, 0.0f, PlaceString(line), 1.0f, 0, 9);
    DrawFrontEndPageText(0.0f, 0.0f, PlaceString(line + "#1" + line), 0, 1, 1.0f);
    for (const PageEvent& e : events_) EXPECT_LE(e.text.size(), kMarkupSegmentBytes - 1);
    ASSERT_FALSE(Of("draw").empty());
    EXPECT_EQ(Of("draw")[0].text.size(), kMarkupSegmentBytes - 1);
}

TEST_F(MarkupTextTest, PageTextCentresEachLineAndDropsEscapes) {
    GuestAddress text = PlaceString("ab\n#1cd#3e\nf%d");
    DrawFrontEndPageText(100.0f, 200.0f, text, 0, 20, 1.0f);
    std::vector<PageEvent> draws = Of("draw");
    ASSERT_EQ(draws.size(), 5u);
    // Three lines of 16 centred on 200: the first at 176.
    EXPECT_EQ(draws[0].text, "ab");
    EXPECT_EQ(draws[0].x, 100.0f - 8.0f);
    EXPECT_EQ(draws[0].y, 176.0f);
    EXPECT_EQ(draws[1].text, "");
    EXPECT_EQ(draws[2].text, "cd");
    EXPECT_EQ(draws[2].x, 100.0f - 12.0f);
    EXPECT_EQ(draws[3].text, "e");
    EXPECT_EQ(draws[3].x, 100.0f - 12.0f + 16.0f);
    EXPECT_EQ(draws[4].text, "f%d");
    EXPECT_EQ(draws[4].y, 208.0f);
    EXPECT_EQ(measured_[1], "cde");
    EXPECT_EQ(measured_[2], "f%d") << "measured as literal text";
    ASSERT_EQ(Of("colour").size(), 1u);
    EXPECT_EQ(Of("colour")[0].word, 0xFFFF00FFu);

    events_.clear();
    DrawFrontEndPageText(100.0f, 200.0f, text, 5, 20, 1.0f);
    EXPECT_EQ(Of("draw").size(), 5u) << "from the first text line, at most 15";
    EXPECT_EQ(Of("draw")[0].text, "ab");
    events_.clear();
    DrawFrontEndPageText(100.0f, 200.0f, text, 1, 2, 1.0f);
    EXPECT_EQ(Of("draw").size(), 1u);
    events_.clear();
    DrawFrontEndPageText(100.0f, 200.0f, text, 3, 3, 1.0f);
    EXPECT_TRUE(Of("draw").empty());
}

TEST_F(MarkupTextTest, OpeningBlockClampsTheOpacity) {
    std::vector<float> alphas;
    print_.Invokes([&](GuestAddress format, uint64_t, uint64_t, uint64_t c) {
        if (format == image::kMarkupOpeningFormat) alphas.push_back(LoadFloat(static_cast<GuestAddress>(c) + 12));
    });
    DrawScrolledMarkupText(0.0f, 0.0f, PlaceString("a"), 1.5f, 0, 9);
    DrawFrontEndPageText(0.0f, 0.0f, PlaceString("a"), 0, 1, -0.5f);
    EXPECT_EQ(alphas, (std::vector<float>{1.0f, 0.0f}));
}

TEST_F(MarkupTextTest, ScreenResetLineIsAStyledPrintAtTheResetValues) {
    // The styled print takes the pen, the colour and the scale code before its
    // format; the reset line's double and -1 follow as the format's arguments.
    FakeRoutine<void(float, float, uint32_t, uint32_t, GuestAddress, uint64_t, uint32_t)> styled(
        GUEST_ADDRESS_OF(render::ScreenDebugPrintfStyled));
    FakeRoutine depth(&render::SetScreenTextDepth);
    Store64(image::kHeaderLineValue, 0x3FF8000000000000ull);
    StoreFloat(kHeaderScreenFloat, 7.5f);
    TraceTimestampScreen();
    ASSERT_EQ(styled.callCount(), 1u);
    const auto call = styled.calls()[0];
    const auto& [x, y, colour, scaleCode, format, value, last] = call;
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_EQ(scaleCode, 0u);
    EXPECT_EQ(format, image::kHeaderScreenFormat);
    EXPECT_EQ(value, 0x3FF8000000000000ull);
    EXPECT_EQ(last, 0xFFFFFFFFu);
    ASSERT_EQ(depth.callCount(), 1u);
    EXPECT_EQ(std::get<0>(depth.calls()[0]), 7.5f);
    ASSERT_EQ(Of("print").size(), 1u) << "the debug reset line first";
    EXPECT_EQ(Of("print")[0].format, image::kHeaderLineFormat);
}

TEST_F(MarkupTextTest, AnimatedMarkerStyles) {
    StoreFloat(image::kMarkerVerticalOffset, 4.0f);
    StoreFloat(image::kMarkerHorizontalOffset, 6.0f);
    Store32(kFrameCounterWord, 2 * 8 + 3);  // phase 2
    FakeRoutine<void(float, float, GuestAddress)> at(GUEST_ADDRESS_OF(render::DebugPrintAt));
    struct Case {
        int32_t style;
        float x, y;
    } cases[] = {{0, 50.0f, 100.0f - 6.0f}, {1, 50.0f, 106.0f}, {2, 42.0f, 100.0f}, {3, 58.0f, 100.0f}};
    for (const Case& c : cases) {
        const size_t before = at.callCount();
        const size_t resets = reset_.callCount();
        PrintAnimatedMarker(50.0f, 100.0f, c.style);
        ASSERT_EQ(at.callCount(), before + 1);
        EXPECT_EQ(std::get<0>(at.calls().back()), c.x);
        EXPECT_EQ(std::get<1>(at.calls().back()), c.y);
        EXPECT_EQ(std::get<2>(at.calls().back()), kMarkerFormats[c.style]);
        EXPECT_EQ(reset_.callCount(), resets + 1);
    }
    PrintAnimatedMarker(50.0f, 100.0f, 4);
    EXPECT_EQ(at.callCount(), 4u) << "style 4 prints nothing";
    EXPECT_EQ(reset_.callCount(), 5u) << "but resets";
}

}  // namespace
}  // namespace game::frontend::testing
