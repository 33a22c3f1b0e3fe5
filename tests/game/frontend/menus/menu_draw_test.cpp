// Measuring and placing pages, drawing their rows, the message band, the
// highlight bar, the panels, screen elements and the menu text routines.
#include <cstring>

#include "game/render/debugtext/debug_items.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/screen_text.h"
#include "game/framework/math/math_angle.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/list_records.h"
#include "game/frontend/menus/menu_draw.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_support.h"
#include "game/input/pad_state.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/text_lines.h"
#include "menu_fixture.h"
#include "support/fake_routine.h"

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;

// A drawn command as it was when its handler ran or it was filed.
struct Drawn {
    uint32_t kind;
    std::vector<uint8_t> bytes;  // the payload
    float F(uint32_t offset) const {
        uint32_t v = (uint32_t{bytes[offset]} << 24) | (uint32_t{bytes[offset + 1]} << 16) |
                     (uint32_t{bytes[offset + 2]} << 8) | bytes[offset + 3];
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    uint32_t W(uint32_t offset) const {
        return (uint32_t{bytes[offset]} << 24) | (uint32_t{bytes[offset + 1]} << 16) |
               (uint32_t{bytes[offset + 2]} << 8) | bytes[offset + 3];
    }
};

class MenuDrawTest : public MenuTest {
protected:
    MenuDrawTest() {
        // Immediate-mode commands (list mode 0) run at once: keep a copy.
        handler_.Invokes([this](GuestAddress payload) { immediate_.push_back(Snap(payload)); });
    }
    static Drawn Snap(GuestAddress payload) {
        Drawn d{KindOf(payload - 16), std::vector<uint8_t>(256)};
        std::memcpy(d.bytes.data(), HostPtr(payload), d.bytes.size());
        return d;
    }
    // The width the debug text layer gives `text`.
    float Width(const std::string& text) {
        GuestStackFrame frame(16);
        GuestAddress extent = frame.Take(8);
        render::DebugTextExtentText(extent, extent + 4, PlaceString(text));
        return LoadFloat(extent);
    }
    // Every command of `kind` drawn since the last ClearList, run at once or filed.
    std::vector<Drawn> OfKind(uint32_t kind) const {
        std::vector<Drawn> out;
        for (const Drawn& d : immediate_)
            if (d.kind == kind) out.push_back(d);
        for (const auto& f : Committed())
            if (KindOf(f.header) == kind) out.push_back(Snap(PayloadOf(f.header)));
        return out;
    }
    void ClearList() {
        render::InitCommandList(render::CommandList());
        immediate_.clear();
    }
    std::vector<Drawn> immediate_;
};

// ---- measuring and placing ------------------------------------------------------------------

TEST_F(MenuDrawTest, AutomaticWidthAndComputedHeight) {
    GuestPtr<MenuSpinnerItem> spinner = Item<MenuSpinnerItem>();
    spinner->lowest = 0;
    spinner->highest = 100;
    GuestAddress spacer = Alloc(4);
    StoreFloat(spacer, 3.0f);
    GuestPtr<ScreenDescriptor> page = Page({{kRowBack, Item<MenuBackItem>().Address(), TextOf(3)},  // "Charlie"
                                            {kRowSpinner, spinner.Address(), TextOf(1)},            // "Alpha"
                                            {kRowSpacer, spacer},
                                            {kRowBlank}});
    page->width = 0.5f;  // below the threshold: computed
    int32_t id = OpenScreen(page, 0, 0, 0);
    GuestPtr<ScreenWork> w = WorkOfId(id);
    const float value = Width("100");
    EXPECT_EQ(w->valueColumnWidth, value);
    const float withValue = value + Width("ALPHA") + 10.0f + 4.0f;
    const float plain = Width("CHARLIE") + 4.0f;
    EXPECT_EQ(w->panelWidth, std::max(withValue, plain));
    EXPECT_EQ(page->rowCount, 4);
    // 16 + (4 rows x 20 + (3 x 2 - 20)).
    EXPECT_EQ(w->panelHeight, 16.0f + 4 * 20.0f + (6.0f - 20.0f));
}

TEST_F(MenuDrawTest, FixedSizesThresholdsAndStoredCounts) {
    struct Case {
        float width, height;
        int32_t storedRows;
        float panelWidth, panelHeight;
        int32_t rows;
    } cases[] = {
        {200.0f, 100.0f, 0, 200.0f, 16.0f + 2 * 20.0f, 2},
        {1.0f, 0.5f, 0, -1.0f, 0.5f, 2},  // the threshold itself is fixed; a small height stays
        {200.0f, 100.0f, 5, 200.0f, 16.0f + 5 * 20.0f, 5},
    };
    for (const Case& c : cases) {
        GuestPtr<ScreenDescriptor> page = Page(
            {{kRowBack, Item<MenuBackItem>().Address(), TextOf(1)}, {kRowSwitch, Item<MenuValueItem>().Address()}});
        page->width = c.width;
        page->height = c.height;
        page->rowCount = c.storedRows;
        int32_t id = OpenScreen(page, 0, 0, 0);
        EXPECT_EQ(WorkOfId(id)->panelWidth, c.panelWidth < 0 ? c.width : c.panelWidth);
        EXPECT_EQ(WorkOfId(id)->panelHeight, c.panelHeight);
        EXPECT_EQ(WorkOfId(id)->valueColumnWidth, 30.0f) << "the switch width";
        EXPECT_EQ(page->rowCount, c.rows);
    }
}

TEST_F(MenuDrawTest, OptionWidthsCountTheirArrowsAndNoWrap) {
    struct Case {
        int32_t noWrap;
        float arrows;  // on the widest option, the last of three
    } cases[] = {{0, 16.0f}, {1, 8.0f}};
    for (const Case& c : cases) {
        GuestPtr<MenuOptionItem> o = Item<MenuOptionItem>();
        o->count = 3;
        o->optionText = TextOf(1);  // Alpha, Bravo, Charlie
        o->noWrap = c.noWrap;
        o->type = 7;
        int32_t id = OpenScreen(Page({{kRowOption, o.Address()}}), 0, 0, 0);
        EXPECT_EQ(WorkOfId(id)->valueColumnWidth, Width("CHARLIE") + c.arrows);
    }
    GuestPtr<MenuOptionItem> compact = Item<MenuOptionItem>();
    compact->flags = 0x80;
    compact->type = 7;
    int32_t id = OpenScreen(Page({{kRowOption, compact.Address()}}), 0, 0, 0);
    EXPECT_EQ(WorkOfId(id)->valueColumnWidth, 40.0f);
}

TEST_F(MenuDrawTest, PlacementsRelativeToTheScreenBelow) {
    GuestPtr<ScreenDescriptor> base = Page({{kRowBlank}});
    OpenScreen(base, 0, 0, 0);  // at (100, 50), 200 x 100
    struct Case {
        uint32_t kind;
        float x, y;
    } cases[] = {
        {0, 10.0f, 20.0f},
        {2, 110.0f, 70.0f},
        {4, 110.0f - 60.0f, 70.0f},
        {5, 110.0f + 200.0f, 70.0f},
        // Lifted by its two rows, then by its own height.
        {6, 110.0f - 60.0f, 20.0f - 2 * 20.0f - (16.0f + 2 * 20.0f)},
        {7, 10.0f, 20.0f},
    };
    for (const Case& c : cases) {
        GuestPtr<ScreenDescriptor> page = Page({{kRowBlank}, {kRowBlank}});
        page->placementKind = c.kind;
        page->anchorX = 10.0f;
        page->anchorY = 20.0f;
        page->width = 60.0f;
        GuestPtr<ScreenWork> w(Alloc(sizeof(ScreenWork)));
        w->below = GuestPtr<TaskNode>(NodeOf(0));
        PlaceMenuScreen(w, page, w);
        EXPECT_EQ(w->x, c.x) << c.kind;
        EXPECT_EQ(w->y, c.y) << c.kind;
        EXPECT_EQ(StateOf(page), kScreenOpening);
    }
}

TEST_F(MenuDrawTest, LabelColumnWidth) {
    GuestPtr<MenuSpinnerItem> fixed = Item<MenuSpinnerItem>();
    fixed->column = 1.0f;  // the threshold itself: used as it is
    GuestPtr<MenuOptionItem> bare = Item<MenuOptionItem>();
    struct Case {
        const char* name;
        std::vector<Row> rows;
        float width;
    } cases[] = {
        {"headings and commands do not count", {{kRowHeading, 0, TextOf(3)}, {kRowCommand, 0, TextOf(3)}}, 10.0f},
        {"a fixed width", {{kRowSpinner, fixed.Address(), TextOf(3)}}, 1.0f + 10.0f},
        {"a measured spinner label",
         {{kRowSpinner, Item<MenuSpinnerItem>().Address(), TextOf(3)}},
         Width("CHARLIE") + 10.0f},
        {"an option without text adds an arrow to the width before",
         {{kRowSpinner, Item<MenuSpinnerItem>().Address(), TextOf(1)}, {kRowOption, bare.Address()}},
         Width("ALPHA") + 8.0f + 10.0f},
    };
    for (const Case& c : cases) {
        GuestPtr<ScreenDescriptor> page = Page({});
        GuestAddress entries = Alloc(32 * static_cast<uint32_t>(c.rows.size() + 1), 16);
        for (size_t i = 0; i < c.rows.size(); ++i) {
            GuestPtr<MenuEntry> e(entries + 32 * static_cast<uint32_t>(i));
            e->kind = c.rows[i].kind;
            e->item = c.rows[i].item;
            e->text = c.rows[i].text;
        }
        GuestPtr<MenuEntry>(entries + 32 * static_cast<uint32_t>(c.rows.size()))->kind = kRowEnd;
        page->entries = entries;
        page->rowCount = static_cast<int32_t>(c.rows.size());
        GuestPtr<ScreenWork> w(Alloc(sizeof(ScreenWork)));
        w->descriptor = page;
        EXPECT_EQ(MeasureMenuLabelColumn(w), c.width) << c.name;
    }
    GuestPtr<ScreenDescriptor> empty = Page({}, kPageExtraWidth);
    empty->extraWidth = 7.0f;
    GuestPtr<ScreenWork> w(Alloc(sizeof(ScreenWork)));
    w->descriptor = empty;
    EXPECT_EQ(MeasureMenuLabelColumn(w), 17.0f);
}

// ---- drawing the rows -------------------------------------------------------------------------

using PrintFake = FakeRoutine<void(GuestAddress, uint64_t, uint64_t, uint32_t, GuestAddress)>;

struct Label {
    GuestAddress format;
    float x, y;
    uint32_t colour;
    std::string text;
};
// Fakes the debug printer and keeps each print with its text as it was then
// (the prepared texts share one buffer).
class Printer {
public:
    Printer() : fake_(GUEST_ADDRESS_OF(render::DebugPrint)) {
        fake_.Invokes([this](GuestAddress format, uint64_t x, uint64_t y, uint32_t colour, GuestAddress text) {
            double dx, dy;
            std::memcpy(&dx, &x, 8);
            std::memcpy(&dy, &y, 8);
            std::string shown;
            if (text >= 0x00100000u && text < 0xE0000000u)
                for (uint32_t i = 0; i < 64 && Load8(text + i) != 0; ++i)
                    shown.push_back(static_cast<char>(Load8(text + i)));
            all_.push_back({format, static_cast<float>(dx), static_cast<float>(dy), colour, shown});
        });
    }
    std::vector<Label> Of(GuestAddress format = 0x82006920) const {
        std::vector<Label> out;
        for (const Label& l : all_)
            if (l.format == format) out.push_back(l);
        return out;
    }
    size_t count() const { return all_.size(); }
    const std::vector<Label>& all() const { return all_; }

private:
    PrintFake fake_;
    std::vector<Label> all_;
};

TEST_F(MenuDrawTest, RowColoursFollowKindCursorBlinkAndAvailability) {
    struct Case {
        uint32_t frameCounter, steady;
        uint32_t cursorColour;
    } cases[] = {{0, 0, 0xFFFF00FFu}, {4, 0, 0xFFFFFFFFu}, {0, 1, 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        GuestPtr<ScreenDescriptor> page = Page({{kRowHeading2, 0, TextOf(1)},
                                                {kRowBack, Item<MenuBackItem>().Address(), TextOf(2)},
                                                {kRowBack, Item<MenuBackItem>().Address(), TextOf(3)},
                                                {kRowBack, Item<MenuBackItem>().Address(), TextOf(4), 0}});
        int32_t id = OpenScreen(page, 0, 0, 0);
        GuestPtr<ScreenWork> w = WorkOfId(id);
        w->cursor = 1;
        w->frameCounter = c.frameCounter;
        w->steadyHighlight = c.steady;
        Printer print;
        DrawMenuScreen(w);
        std::vector<Label> heading = print.Of(0x82006964);
        ASSERT_EQ(heading.size(), 1u);
        EXPECT_EQ(heading[0].colour, 0xF16131FFu);
        EXPECT_EQ(heading[0].text, "ALPHA");
        std::vector<Label> labels = print.Of();
        ASSERT_EQ(labels.size(), 3u);
        EXPECT_EQ(labels[0].colour, c.cursorColour);
        EXPECT_EQ(labels[1].colour, 0xF8F8F8FFu);
        EXPECT_EQ(labels[2].colour, 0x8F8F8FFFu) << "unavailable";
        EXPECT_EQ(labels[1].y - labels[0].y, 20.0f);
        EXPECT_EQ(labels[0].x, 100.0f + 10.0f) << "the panel position and the screen's offset";
    }
}

TEST_F(MenuDrawTest, ValuesAndArrows) {
    GuestPtr<MenuValueItem> on = Item<MenuValueItem>();
    on->shown = 1;
    GuestPtr<MenuOptionItem> option = Item<MenuOptionItem>();
    option->count = 3;
    option->optionText = TextOf(5);
    option->current = 1;
    option->defaultValue = 0;
    option->type = 7;
    // On its last index: only the left arrow.
    GuestPtr<ListRecord> list = Item<ListRecord>();
    list->lastIndex = 2;
    list->index = 2;
    list->textTable = PlaceVtable({PlaceString("one"), PlaceString("two"), PlaceString("item")});
    GuestPtr<ScreenDescriptor> page = Page({{kRowSwitch, on.Address(), TextOf(1)},
                                            {kRowOption, option.Address(), TextOf(2)},
                                            {kRowList, list.Address(), TextOf(3)}});
    int32_t id = OpenScreen(page, 0, 0, 0);
    GuestPtr<ScreenWork> w = WorkOfId(id);
    option->current = 1;
    struct Case {
        int32_t cursor;
        size_t left, right;
    } cases[] = {{0, 2, 1}, {1, 2, 1}, {2, 1, 0}};  // the list's own left arrow on every row
    for (const Case& c : cases) {
        w->cursor = c.cursor;
        Printer print;
        DrawMenuScreen(w);
        EXPECT_EQ(print.Of(0x82006790).size(), c.left) << c.cursor;
        EXPECT_EQ(print.Of(0x82006780).size(), c.right) << c.cursor;
        std::vector<Label> switches = print.Of(0x820069A0);
        ASSERT_EQ(switches.size(), 1u);
        EXPECT_EQ(switches[0].text, "ON");
        std::vector<Label> labels = print.Of();
        // Label, option text (not at its default: white), in that order.
        ASSERT_GE(labels.size(), 3u);
        EXPECT_EQ(labels[2].text, "FOXTROT");
        EXPECT_EQ(labels[2].colour, 0xFFFFFFFFu);
        std::vector<Label> listed = print.Of(0x82006978);
        ASSERT_EQ(listed.size(), 2u);
        EXPECT_EQ(listed[1].text, "ITEM");
    }
}

TEST_F(MenuDrawTest, APageWithNoRowsPrintsNoText) {
    int32_t id = OpenScreen(Page({}), 0, 0, 0);
    Printer print;
    DrawMenuScreen(WorkOfId(id));
    EXPECT_EQ(print.count(), 0u);
}

TEST_F(MenuDrawTest, ScreenTextRowsPrintTheirLabelAsText) {
    FakeRoutine<void(float, float, GuestAddress, GuestAddress)> screenPrint(
        GUEST_ADDRESS_OF(render::ScreenDebugPrintf));
    InstallTexts(2, 0, {"100%s%n"});
    int32_t id = OpenScreen(Page({{kRowScreenText, 0, 0x02000001}}), 0, 0, 0);
    DrawMenuScreen(WorkOfId(id));
    ASSERT_EQ(screenPrint.callCount(), 1u);
    EXPECT_EQ(std::get<2>(screenPrint.calls()[0]), render::LiteralFormat());
    GuestAddress buffer = std::get<3>(screenPrint.calls()[0]);
    (void)buffer;  // the stack buffer is gone; the format is what matters
}

// ---- message band --------------------------------------------------------------------------

TEST_F(MenuDrawTest, TheBandFollowsTheLineCount) {
    const std::pair<GuestAddress, float> band[] = {
        {0x820068E4, 600.0f},  {0x820068E8, 30.0f},  {0x820068EC, 605.0f}, {0x8200DEC8, 580.0f},
        {0x820068F0, 50.0f},   {0x820068F4, 560.0f}, {0x820068F8, 70.0f},  {0x820068FC, 565.0f},
        {0x82003EA4, 1280.0f}, {0x820068C4, 18.0f},  {0x820068D0, 40.0f},
    };
    for (const auto& [a, v] : band) StoreFloat(a, v);
    FakeRoutine<float(float, float, GuestAddress, GuestAddress)> lines(GUEST_ADDRESS_OF(text::DrawTextLines));
    struct Case {
        uint32_t t1, t2, t3;
        float y, height;
        std::vector<float> textY;
    } cases[] = {
        {TextOf(1), 0, 0, 600.0f, 30.0f, {605.0f}},
        {TextOf(13), 0, 0, 580.0f, 50.0f, {580.0f}},                 // one newline
        {TextOf(14), 0, 0, 560.0f, 70.0f, {565.0f}},                 // two newlines: three lines
        {TextOf(1), TextOf(2), 0, 580.0f, 50.0f, {580.0f, 598.0f}},  // two texts
        {TextOf(1), 0, TextOf(3), 560.0f, 70.0f, {}},                // first and third: no message
    };
    for (const Case& c : cases) {
        ClearList();
        size_t before = lines.callCount();
        DrawInfoPanelText(c.t1, c.t2, 0, c.t3);
        auto rects = OfKind(2);
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_EQ(rects[0].F(4), c.y);
        EXPECT_EQ(rects[0].F(36) - rects[0].F(4), c.height);
        std::vector<float> ys;
        for (size_t i = before; i < lines.callCount(); ++i) ys.push_back(std::get<1>(lines.calls()[i]));
        EXPECT_EQ(ys, c.textY);
    }
    // Nothing without a first text or while texts are off.
    ClearList();
    DrawInfoPanelText(0x01000000, TextOf(1), 1, 0);
    frontend::HudLayout()->textEnable = 0u;
    DrawInfoPanelText(TextOf(1), 0, 1, 0);
    EXPECT_TRUE(OfKind(2).empty());
}

TEST_F(MenuDrawTest, PromptKindsReadTheLowSixteenBits) {
    Printer print;
    struct Case {
        uint32_t kind;
        GuestAddress format;  // 0: no prompt line
    } cases[] = {{0x10001, 0x82006838}, {2, 0x8200685C}, {4, 0x82006874}, {6, 0x8200688C}, {5, 0}, {0, 0}, {0xFFFF, 0}};
    for (const Case& c : cases) {
        size_t before = c.format != 0 ? print.Of(c.format).size() : 0;
        render::SetDebugItemDepth(3.0f);
        DrawInfoPanelText(TextOf(1), 0, c.kind, 0);
        if (c.format != 0) {
            EXPECT_EQ(print.Of(c.format).size() - before, 1u) << std::hex << c.kind;
        }
        // The shared text depth is set back to 0.0 only after a prompt line.
        EXPECT_EQ(render::DebugItems()->depthOverride == 0.0f, c.format != 0) << std::hex << c.kind;
    }
}

// ---- highlight bar and panels ------------------------------------------------------------------

TEST_F(MenuDrawTest, PulsingQuadSweepsItsBrightLine) {
    struct Case {
        float rate;
        uint32_t frame;
    } cases[] = {{0.0f, 0}, {16384.0f, 1}, {16384.0f, 3}, {90.0f, 1}, {90.0f, 3}};
    for (const Case& c : cases) {
        ClearList();
        StoreFloat(0x82006910, c.rate);
        input::PadTime()->frameCounter = c.frame;
        DrawPulsingScreenQuad(10.0f, 20.0f, 5.0f, 80.0f, 12.0f, 2, 0);
        auto polys = OfKind(3);
        ASSERT_EQ(polys.size(), 1u);
        const Drawn& p = polys[0];
        ASSERT_EQ(p.W(4), 6u);
        // The bright line sits amplitude x sine of the phase off the middle.
        const float sweep = 50.0f + 0.25f * 80.0f * framework::AngleSin(c.rate * static_cast<float>(c.frame));
        const float xs[6] = {10.0f, 10.0f, sweep, sweep, 90.0f, 90.0f};
        for (uint32_t i = 0; i < 6; ++i) EXPECT_NEAR(p.F(16 + 16 * i), xs[i], 1e-3f) << i;
        EXPECT_EQ(p.W(16 + 12), p.W(16 + 16 * 5 + 12)) << "both ends alike";
        EXPECT_NE(p.W(16 + 12), p.W(16 + 32 + 12)) << "the bright line differs";
    }
}

TEST_F(MenuDrawTest, CursorBarAndPanelDepthsFollowTheScreenId) {
    EXPECT_EQ(ScreenPanelDepth(17), 100.0f);
    EXPECT_EQ(ScreenPanelDepth(16), 102.0f);
    EXPECT_EQ(ScreenPanelDepth(0), 134.0f);
    int32_t id = OpenScreen(Page({{kRowBlank}}), 0, 0, 0);
    GuestPtr<ScreenWork> w = WorkOfId(id);
    w->rowHeight = 20.0f;
    ClearList();
    DrawScreenCursorBar(w, 110.0f, 56.0f);
    auto polys = OfKind(3);
    ASSERT_EQ(polys.size(), 1u);
    const Drawn& p = polys[0];
    EXPECT_EQ(p.F(16), 109.0f);
    EXPECT_EQ(p.F(20), 55.0f);
    EXPECT_EQ(p.F(16 + 16 * 5), 109.0f + 200.0f - 3.0f - 2.0f);
    EXPECT_EQ(p.F(16 + 16 * 1 + 4), 55.0f + 19.0f);
}

TEST_F(MenuDrawTest, APanelThroughTheFramedPanelCoversItsRectangle) {
    struct Case {
        uint32_t placement, flags;
    } cases[] = {{0, 0}, {1, 0}, {0, kPageTranslucent}};
    for (const Case& c : cases) {
        GuestPtr<ScreenDescriptor> page = Page({{kRowBlank}}, c.flags);
        page->placementKind = c.placement;
        int32_t id = OpenScreen(page, 0, 0, 0);
        GuestPtr<ScreenWork> w = WorkOfId(id);
        const float width = w->panelWidth, height = w->panelHeight;
        const float left = c.placement == 1 ? 100.0f - width / 2 : 100.0f;
        const float top = c.placement == 1 ? 50.0f - height / 2 : 50.0f;
        ClearList();
        const uint32_t mode = render::GetCommandDepthMode();
        DrawScreenPanel(w);
        auto polys = OfKind(3);
        ASSERT_EQ(polys.size(), 1u);
        const Drawn& fill = polys[0];
        // The framed panel's arithmetic (spread 2.0) puts the fill one unit
        // inside the rectangle on every side.
        const float corners[4][2] = {{left + 1, top + 1},
                                     {left + width - 1, top + 1},
                                     {left + 1, top + height - 1},
                                     {left + width - 1, top + height - 1}};
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(fill.F(16 + 16 * i), corners[i][0]) << i;
            EXPECT_EQ(fill.F(20 + 16 * i), corners[i][1]) << i;
            EXPECT_EQ(fill.F(24 + 16 * i), ScreenPanelDepth(id));
        }
        EXPECT_EQ(render::GetCommandDepthMode(), mode) << "the list mode is given back";
    }
}

TEST_F(MenuDrawTest, OpeningAndClosingTransitions) {
    GuestPtr<ScreenDescriptor> page = Page({{kRowBlank}});
    page->openKind = 1;
    page->openFrames = 4;
    page->closeKind = 1;
    page->closeFrames = 2;
    int32_t id = OpenScreen(page, 0, 0, 0);
    GuestPtr<ScreenWork> w = WorkOfId(id);
    std::vector<uint32_t> results;
    std::vector<float> widths;
    for (int i = 0; i < 4; ++i) {
        results.push_back(RunScreenOpening(w));
        widths.push_back(w->currentWidth);
    }
    EXPECT_EQ(results, (std::vector<uint32_t>{1, 1, 1, 0}));
    EXPECT_EQ(widths, (std::vector<float>{50.0f, 100.0f, 150.0f, 200.0f}));
    EXPECT_EQ(w->currentHeight, w->panelHeight.get());
    EXPECT_EQ(RunScreenClosing(w), 1u);
    EXPECT_EQ(w->currentWidth, 100.0f);
    EXPECT_EQ(RunScreenClosing(w), 0u);
    EXPECT_EQ(w->currentWidth, 0.0f);
    struct Case {
        uint32_t kind;
        uint32_t result;
    } closes[] = {{2, 0}, {4, 0}, {8, 0}, {3, 1}, {0, 1}};
    for (const Case& c : closes) {
        w->closeKind = c.kind;
        w->panelWidth = 200.0f;
        EXPECT_EQ(RunScreenClosing(w), c.result) << c.kind;
        if (c.kind == 2) {
            EXPECT_EQ(w->panelWidth, 0.0f);
        }
    }
    for (uint32_t kind : {2u, 4u, 8u}) {
        w->openKind = kind;
        EXPECT_EQ(RunScreenOpening(w), 0u);
    }
    w->openKind = 0;
    EXPECT_EQ(RunScreenOpening(w), 1u);
}

// ---- screen elements -------------------------------------------------------------------------------

TEST_F(MenuDrawTest, AnElementGrowsStaysAndShrinksWithItsOwnerSeeingItsState) {
    GuestAddress status = Variable(0);
    GuestAddress work = SpawnScreenElementTask(root_, 10.0f, 20.0f, 3.0f, 100.0f, 50.0f, 10.0f, 5.0f, 0, 0, status, 0);
    ASSERT_NE(work, 0u);
    GuestPtr<ScreenElement> e(work);
    EXPECT_EQ(Load32(status), kElementOpening);
    EXPECT_EQ(e->bottomColour.y, 0.3f);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(e->currentWidth, 50.0f);
    EXPECT_EQ(e->currentHeight, 25.0f);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(e->state, kElementOpen);
    EXPECT_EQ(e->currentWidth, 100.0f);
    EXPECT_EQ(Load32(status), kElementOpening) << "one frame behind";
    Frame();
    EXPECT_EQ(Load32(status), kElementOpen);
    RequestObjectClose(work);
    EXPECT_EQ(Load32(status), kElementClosing);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(e->state, kElementClosed);
    EXPECT_EQ(e->currentWidth, 0.0f);
    Frame();
    EXPECT_EQ(Load32(status), kElementClosed);
    GuestPtr<TaskNode> node(work - kScreenWorkOffset);
    EXPECT_EQ(node->command, framework::kTaskCommandEnd);
}

TEST_F(MenuDrawTest, ElementColoursAndFrameFloor) {
    GuestPtr<framework::Float4> top(Alloc(16));
    top->x = 0.1f, top->y = 0.2f, top->z = 0.3f, top->w = 0.4f;
    for (uint32_t mode : {0u, 2u}) {
        GuestAddress work = SpawnScreenElementTask(root_, 0, 0, 5, 40, 20, 0.0f, 0.0f, top.Address(), 0, 0, mode);
        GuestPtr<ScreenElement> e(work);
        EXPECT_EQ(e->openFrames, 1.0f) << "raised to the floor";
        EXPECT_EQ(e->topColour.w, 0.4f);
        EXPECT_EQ(e->bottomColour.w, 0.75f) << "the default";
        ClearList();
        UpdateScreenElement(GuestPtr<TaskNode>(work - kScreenWorkOffset));
        auto polys = OfKind(3);
        ASSERT_EQ(polys.size(), 1u);
        uint32_t colour = polys[0].W(16 + 12);
        // Mode 0 draws opaque whatever alpha was given.
        EXPECT_EQ(colour & 0xFF, mode == 0 ? 0xFFu : static_cast<uint32_t>(0.4f * 255.0f)) << mode;
    }
}

// ---- text and sprite routines ----------------------------------------------------------------------

TEST_F(MenuDrawTest, PrepareMenuTextInItsLanguages) {
    struct Case {
        int32_t language;
        std::string in, out;
    } cases[] = {
        {0, "abc #xyz \xE9\xE7\xFE", "ABC #xYZ \xC9\xC7\xFE"},
        {4, "\xE9\xE7\xE0\xF1\xF6\xFC\xE5", "ECANOU\xC5"},
        {1, "GO AT ONCE AT ", "GO at ONCE at "},
        {2, "AT HOME", "AT HOME"},
        {0, "GO AT ONCE", "GO AT ONCE"},
    };
    GuestPtr<ScreenDescriptor> page = Page({});
    GuestPtr<ScreenWork> w(Alloc(sizeof(ScreenWork)));
    w->descriptor = page;
    for (const Case& c : cases) {
        flow::GetGameState()->textLanguage = c.language;
        GuestAddress out = PrepareMenuText(w, PlaceString(c.in));
        EXPECT_EQ(out, kMenuTextBufferAddress);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(out))), c.out) << c.language;
    }
    std::string longText(300, 'a');
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(HostPtr(PrepareMenuText(w, PlaceString(longText))))), 255u);
    page->flags = kPageTextAsIs;
    GuestAddress own = PlaceString("keep");
    EXPECT_EQ(PrepareMenuText(w, own), own);
}

TEST_F(MenuDrawTest, ValueArrowsPulseInGrey) {
    StoreFloat(0x82003FB4, 0.25f);
    StoreFloat(0x820007EC, 200.0f);
    input::PadTime()->frameCounter = 0;
    PrintFake print(GUEST_ADDRESS_OF(render::DebugPrint));
    DrawValueArrows(1, 2, 3, 4, 1, 0);
    ASSERT_EQ(print.callCount(), 1u);
    EXPECT_EQ(std::get<0>(print.calls()[0]), 0x82006790u);
    EXPECT_EQ(std::get<3>(print.calls()[0]), 0x646464FFu);
}

TEST_F(MenuDrawTest, WriteSpriteRowFillsItsRow) {
    GuestAddress object = Alloc(128);
    GuestAddress table = Alloc(80 * 3);
    Store32(object + 92, table);
    for (uint32_t i = 0; i < 16; ++i) Store8(0x8252EF80 + 16 * 2 + i, static_cast<uint8_t>(0x40 + i));
    WriteSpriteRow(object, 2, 1, 2, 3, 4, 5, 2, 7, 0x1234, 6, 7, 8, 9);
    GuestAddress row = table + 160;
    EXPECT_EQ(LoadFloat(row + 12), 1.0f);
    EXPECT_EQ(Load8(row + 32), 0x40);
    EXPECT_EQ(LoadFloat(row + 48), 4.0f);
    EXPECT_EQ(LoadFloat(row + 56), 8.0f);
    EXPECT_EQ(LoadFloat(row + 68), 7.0f);
    EXPECT_EQ(Load16(row + 72), 0x1234);
    EXPECT_EQ(Load8(row + 74), 4);
    EXPECT_EQ(Load8(row + 75), 9);
    EXPECT_EQ(Load8(row + 76), 7);
}

TEST_F(MenuDrawTest, PageWidthsFitTheMeasuredText) {
    FitPageWidthsToText();
    for (GuestAddress page : {0x824F7D68u, 0x824F2B10u, 0x824F2D18u})
        EXPECT_EQ(GuestPtr<ScreenDescriptor>(page)->width, 10.0f) << std::hex << page;
}

}  // namespace
}  // namespace game::frontend::testing

namespace game::frontend::testing {
namespace {

class MenuTextGuardTest : public MenuTest {};

TEST_F(MenuTextGuardTest, TheSpecialTextIdBeforeItsTextIsSetShowsTheEmptyText) {
    ASSERT_EQ(text::LookupText(text::kSpecialTextId, 0), 0u);
    GuestPtr<ListRecord> list = Item<ListRecord>();
    list->textIdBase = text::kSpecialTextId;
    GuestPtr<ScreenDescriptor> page = Page({{kRowBack, Item<MenuBackItem>().Address(), text::kSpecialTextId},
                                            {kRowList, list.Address(), text::kSpecialTextId}});
    ASSERT_EQ(Open(page), 0);
    Frames(3);
    EXPECT_EQ(StateOf(page), kScreenActive);
}

}  // namespace
}  // namespace game::frontend::testing
