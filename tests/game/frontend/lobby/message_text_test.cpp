// Message text layout, measuring and drawing, with text printers that
// measure ten units a byte.
#include "game/render/debugtext/debug_items.h"
#include "game/render/debugtext/debug_print.h"
#include "game/frontend/lobby/message_text.h"

#include <string>
#include <vector>

#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/screen_text.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/records/game_state.h"
#include "game/text/text_tables.h"
#include "screens_fixture.h"
#include "support/fake_routine.h"

namespace game::frontend::lobby_testing {
namespace {

using guest::testing::FakeRoutine;
using A = GuestAddress;

class MessageTextTest : public ScreensTest {
protected:
    MessageTextTest() {
        // Line spacings 2 (double-byte) and 1 (single-byte), the tight
        // spacing 0.5, the prompt gap 6.
        StoreFloat(0x82003F88, 2.0f);
        StoreDouble(0x8200B9D8, 1.0);
        StoreDouble(0x82010B10, 0.5);
        StoreFloat(0x82006808, 6.0f);
        StoreFloat(0x820007D0, 0.5f);
        StoreFloat(0x82010B2C, 1.5f);
        StoreFloat(0x8200883C, 2.0f);
        std::memcpy(HostPtr(0x8200E2C0), "%d", 3);
        Store32(kMessageEscapeTableAddress, PlaceString("<A>"));
        Store32(kMessageEscapeTableAddress + 4, PlaceString("<C>"));
        Store32(kMessageEscapeTableAddress + 8, 0);  // @E not set
        Store32(kMessageEscapeTableAddress + 12, PlaceString("<S>"));
        first_ = PlaceString("YES");
        second_ = PlaceString("NO!!");
        lookup_.Invokes([this](uint32_t id, int32_t) {
            return id == kFirstPromptText ? first_ : id == kSecondPromptText ? second_ : A{0x20F20000};
        });
        const auto measure = [](A w, A h, A text) {
            StoreFloat(w, 10.0f * float(GuestString(text).size()));
            StoreFloat(h, 8.0f);
        };
        debugExtent_.Invokes(measure);
        screenExtent_.Invokes(measure);
        flow::GetGameState()->textLanguage = 0;
        layout_ = GuestPtr<MessageTextLayout>(Alloc(sizeof(MessageTextLayout) + 16));
        Store32(layout_.Address() + sizeof(MessageTextLayout), 0xC0FFEE00);  // past the record
    }
    A Sources(std::initializer_list<std::string> strings) {
        std::vector<A> words;
        for (const std::string& s : strings) words.push_back(PlaceBytes(s.c_str(), uint32_t(s.size() + 1)));
        const A list = Alloc(4 * uint32_t(words.size() + 1));
        for (size_t i = 0; i < words.size(); ++i) Store32(list + 4 * uint32_t(i), words[i]);
        return list;
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < kMessageLineSlots && layout_->lines[i] != 0u; ++i)
            out.push_back(GuestString(layout_->lines[i]));
        return out;
    }
    void Layout(uint32_t flags, std::initializer_list<std::string> strings, int32_t number = 0, A format = 0) {
        LayoutMessageText(layout_, flags, Sources(strings), number, format);
    }

    A first_ = 0, second_ = 0;
    GuestPtr<MessageTextLayout> layout_;
    FakeRoutine<A(uint32_t, int32_t)> lookup_{&text::LookupText};
    FakeRoutine<void(A, A, A)> debugExtent_{&render::DebugTextExtentText};
    FakeRoutine<void(A, A, A)> screenExtent_{&render::ScreenTextExtentText};
};

TEST_F(MessageTextTest, LookupOfAnEmptyIndexIsNull) {
    EXPECT_EQ(LookupTextOrNull(0x05000000), 0u);
    EXPECT_EQ(lookup_.callCount(), 0u);
    flow::GetGameState()->textLanguage = 3;
    EXPECT_EQ(LookupTextOrNull(0x05000002), 0x20F20000u);
    EXPECT_EQ(lookup_.calls()[0], std::make_tuple(0x05000002u, 3));
}

TEST_F(MessageTextTest, TheLowCountNoticeShowsForCountsZeroAndOneOnly) {
    FakeRoutine reset(&render::ResetDebugText);
    FakeRoutine style(&render::DebugPrintAlt);
    FakeRoutine notice(&render::ScreenDebugPrintfStyled);
    const struct {
        int32_t count;
        size_t shown;
    } cases[] = {{0, 1}, {1, 1}, {2, 0}, {-1, 0}, {0x10001, 0}};
    for (const auto& c : cases) {
        const size_t before = notice.callCount();
        ShowLowCountNotice(0xDEAD0000, c.count);  // the first argument is not read
        EXPECT_EQ(notice.callCount() - before, c.shown) << c.count;
    }
    ASSERT_EQ(reset.callCount(), 2u);
    EXPECT_EQ(std::get<0>(reset.calls()[0]), 0);
    ASSERT_EQ(style.callCount(), 2u);
    EXPECT_EQ(std::get<0>(style.calls()[0]), 0x820067C4u);
    EXPECT_EQ(std::get<4>(notice.calls()[0]), 0x82010AFCu);
    EXPECT_EQ(std::get<2>(notice.calls()[0]), 0xFFFFFFFFu);
}

TEST_F(MessageTextTest, EscapesAndLines) {
    const A twelve = PlaceString("%d");
    const A withComma = PlaceString("1,%d");
    const struct {
        const char* what;
        uint32_t flags;
        std::vector<std::string> sources;
        int32_t number;
        A format;
        std::vector<std::string> lines;
    } cases[] = {
        {"a literal @", 0, {"ab@@c"}, 0, 0, {"ab@c"}},
        {"an unknown escape", 0, {"x@Qy"}, 0, 0, {"xy"}},
        {"the escape strings; @E not set", 0, {"@A@C@E@S"}, 0, 0, {"<A><C><S>"}},
        {"a negative number prints 0", 0, {"n=@Z"}, -5, 0, {"n=0"}},
        {"a number single-byte", 0, {"@Z"}, 12, twelve, {"12"}},
        {"a number full-width", kMessageDoubleByte, {"@Z"}, 12, twelve, {"\x82\x50\x82\x51"}},
        {"a comma is dropped", 0, {"@Z"}, 234, withComma, {"1234"}},
        {"lines of newlines", 0, {"A\nB\n"}, 0, 0, {"A", "B"}},
        {"an empty line", 0, {"\n"}, 0, 0, {" "}},
        {"two strings", 0, {"one", "", "two"}, 0, 0, {"one", " ", "two"}},
        {"a lead byte and its trail", kMessageDoubleByte, {"\x82@x"}, 0, 0, {"\x82@x"}},
        {"a lone lead byte at the end", kMessageDoubleByte, {"ab\x82"}, 0, 0, {"ab"}},
        {"an @ at the end", 0, {"ab@"}, 0, 0, {"ab"}},
    };
    for (const auto& c : cases) {
        std::vector<A> words;
        for (const std::string& s : c.sources) words.push_back(PlaceBytes(s.c_str(), uint32_t(s.size() + 1)));
        const A list = Alloc(4 * uint32_t(words.size() + 1));
        for (size_t i = 0; i < words.size(); ++i) Store32(list + 4 * uint32_t(i), words[i]);
        LayoutMessageText(layout_, c.flags, list, c.number, c.format);
        EXPECT_EQ(Lines(), c.lines) << c.what;
        EXPECT_EQ(layout_->lineCount, c.lines.size()) << c.what;
    }
}

TEST_F(MessageTextTest, SizesSpacingAndTheLanguageRule) {
    Layout(0, {"abc\nde"});
    EXPECT_EQ(layout_->width, 30.0f);
    EXPECT_EQ(layout_->height, 18.0f);  // (8 + 1) twice
    EXPECT_EQ(layout_->lineHeight[0], 9.0f);
    EXPECT_EQ(screenExtent_.callCount(), 0u);
    Layout(kMessageTight, {"abc"});
    EXPECT_EQ(layout_->lineHeight[0], 8.5f);
    Layout(kMessageDoubleByte, {"abc"});
    EXPECT_EQ(layout_->lineHeight[0], 10.0f);
    EXPECT_EQ(layout_->flags, kMessageDoubleByte);
    EXPECT_GT(screenExtent_.callCount(), 0u);
    // Language 3 does not allow double-byte text: as without bit 31.
    flow::GetGameState()->textLanguage = 3;
    Layout(kMessageDoubleByte | kMessageCentred, {"@Z"}, 12, PlaceString("%d"));
    EXPECT_EQ(layout_->flags, kMessageCentred);
    EXPECT_EQ(Lines(), std::vector<std::string>{"12"});
    EXPECT_EQ(layout_->lineHeight[0], 9.0f);
}

TEST_F(MessageTextTest, AnEmptyListStillRefreshesThePromptMetrics) {
    StoreFloat(layout_.Address(), 99.0f);
    Layout(0, {});
    EXPECT_EQ(layout_->lineCount, 0u);
    EXPECT_EQ(layout_->lines[0], 0u);
    EXPECT_EQ(layout_->width, 0.0f);
    EXPECT_EQ(layout_->height, 0.0f);
    EXPECT_EQ(PromptMetrics()->gap, 6.0f);
    EXPECT_EQ(PromptMetrics()->firstWidth, 30.0f);
    EXPECT_EQ(PromptMetrics()->secondWidth, 40.0f);
    EXPECT_EQ(PromptMetrics()->height, 8.0f);
    GuestStackFrame frame(16);
    const A w = frame.Take(4, 4), h = frame.Take(4, 4);
    MeasureMessageText(layout_, w, h, 0);
    EXPECT_EQ(LoadFloat(w), 0.0f);
    MeasureMessageText(layout_, w, h, 1);
    EXPECT_EQ(LoadFloat(w), 76.0f);  // 6 + 40 + 30
    EXPECT_EQ(LoadFloat(h), 9.0f);   // 8 + 1
}

// Mended: the layout stops at 15 lines and 2,048 bytes, each line ended.
TEST_F(MessageTextTest, SixteenLinesAndLongTextAreCutToTheRecord) {
    std::string many;
    for (int i = 0; i < 16; ++i) many += "line" + std::to_string(i) + "\n";
    Layout(0, {many});
    EXPECT_EQ(layout_->lineCount, 15u);
    EXPECT_EQ(Lines().back(), "line14");
    EXPECT_EQ(layout_->lines[15], 0u);
    const std::string long1(1500, 'x'), long2(600, 'y');
    Layout(0, {long1, long2});
    ASSERT_EQ(layout_->lineCount, 2u);
    EXPECT_EQ(Lines()[0], long1);
    EXPECT_EQ(Lines()[1], std::string(2048 - 1501 - 1, 'y'));
    EXPECT_EQ(Load8(layout_.Address() + offsetof(MessageTextLayout, text) + 2047), 0u);
    EXPECT_EQ(Load32(layout_.Address() + sizeof(MessageTextLayout)), 0xC0FFEE00u);
    // A full buffer takes no further lines.
    Layout(0, {std::string(2047, 'z'), "more"});
    EXPECT_EQ(layout_->lineCount, 1u);
}

class MessageDrawTest : public MessageTextTest {
protected:
    // Each print's format and argument slots, read while it runs.
    struct Print {
        A format;
        std::vector<uint64_t> slots;
    };
    MessageDrawTest() {
        print_.Invokes([this](A format, A args, uint32_t n) {
            Print p{format, {}};
            for (uint32_t i = 0; i < n; ++i) p.slots.push_back(Load64(args + 8 * i));
            prints_.push_back(p);
        });
    }
    static double AsDouble(uint64_t bits) {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    std::vector<Print> prints_;
    FakeRoutine<void(A, A, uint32_t)> print_{&render::DebugPrintCounted};
    FakeRoutine<void(float, float, uint32_t, uint32_t, A, A)> screenPrint_{&render::ScreenDebugVPrintfStyled};
    FakeRoutine<void(float, float, float, float, float, uint32_t, A)> cursor_{&frontend::DrawPulsingScreenQuad};
    FakeRoutine<void(float)> depth_{&render::SetDebugItemDepth};
    FakeRoutine<void(float)> screenDepth_{&render::SetScreenTextDepth};
};

TEST_F(MessageDrawTest, TheSelectedPromptBlinksUnderItsCursor) {
    Layout(0, {"abc\nde"});
    for (uint32_t prompt : {1u, 2u}) {
        for (uint32_t frame : {0u, 4u}) {
            Store32(frontend::kFrameCounterWord, frame);
            prints_.clear();
            const size_t quads = cursor_.callCount();
            DrawMessageText(layout_, 0, 320.0f, 200.0f, -1.0f, prompt, 0, 0.0f, 0.0f);
            // The style, two lines, two prompts.
            ASSERT_EQ(prints_.size(), 5u);
            ASSERT_EQ(cursor_.callCount(), quads + 1);
            const auto q = cursor_.calls().back();
            EXPECT_EQ(std::get<2>(q), 3.0f);  // 2.0 x the default scale 1.5
            // The cursor sits behind the selected prompt: 320 + 6, or 320 - 6 - 30.
            EXPECT_EQ(std::get<0>(q) + LoadFloat(0x8200091C), prompt == 1 ? 326.0f : 284.0f);
            const uint32_t blink = frame == 4 ? 0xFFFFFFFFu : 0xFFFF00FFu;
            EXPECT_EQ(uint32_t(prints_[3].slots[2]), prompt == 1 ? 0xFFFFFFFFu : blink);
            EXPECT_EQ(uint32_t(prints_[4].slots[2]), prompt == 1 ? blink : 0xFFFFFFFFu);
            EXPECT_EQ(prints_[3].slots[3], first_);
            EXPECT_EQ(prints_[4].slots[3], second_);
            EXPECT_EQ(prints_[3].format, 0x82010B18u);
        }
    }
    EXPECT_EQ(std::get<0>(depth_.calls().back()), 0.0f);
}

TEST_F(MessageDrawTest, LinesGoFromTheTopEdgeWithoutAPromptRow) {
    Layout(0, {"abc\nde"});
    DrawMessageText(layout_, 0, 320.0f, 200.0f, 1.0f, 0, 0, 0.0f, 0.0f);
    ASSERT_EQ(prints_.size(), 3u);
    EXPECT_EQ(cursor_.callCount(), 0u);
    EXPECT_EQ(prints_[0].format, 0x8200A314u);
    EXPECT_EQ(AsDouble(prints_[0].slots[0]), 2.0);
    // Block 30 x 18 centred on (320, 200): left 305, top 191.
    EXPECT_EQ(prints_[1].format, 0x8200E270u);
    EXPECT_EQ(AsDouble(prints_[1].slots[0]), 305.0);
    EXPECT_EQ(AsDouble(prints_[1].slots[1]), 191.0);
    EXPECT_EQ(GuestString(A(prints_[1].slots[2])), "abc");
    EXPECT_EQ(AsDouble(prints_[2].slots[1]), 200.0);
    EXPECT_EQ(GuestString(A(prints_[2].slots[2])), "de");
}

}  // namespace
}  // namespace game::frontend::lobby_testing
