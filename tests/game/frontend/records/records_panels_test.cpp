// The records table panels: construction and column layout, the cells and
// row drawers, and the per-frame update with its scrolling.
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "game/fight/tasks/character_setup.h"
#include "game/flow/match/character_tables.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/records/records_panels.h"
#include "game/frontend/records/records_screens.h"
#include "game/input/pad_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_tables.h"
#include "records_fixture.h"
#include "support/fake_routine.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/menus/menu_screen_task.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using framework::TaskNode;
using game::frontend::testing::PrintCall;
using game::frontend::testing::RecordsDrawingTest;
using game::frontend::testing::TextAt;
using guest::testing::FakeRoutine;

namespace {

class RecordsPanelTest : public RecordsDrawingTest {
protected:
    void SetUp() override {
        RecordsDrawingTest::SetUp();
        panel_ = GuestPtr<RecordTablePanel>(Alloc(sizeof(TaskNode)));
        position_ = Alloc(16);
        StoreFloat(position_, 10.0f);
        StoreFloat(position_ + 4, 20.0f);
        panel_->position = position_;
        width_ = 16.0f;
        lookup_.Invokes([](uint32_t id, int32_t) { return 0x30000000u + (id & 0xFF) * 0x100; });
    }
    void TearDown() override {
        g_recordsTableImageData = RecordsTableImageData{};
        RecordsDrawingTest::TearDown();
    }
    // A panel laid out by hand: columns 40 wide from x 0, 50 apart; row height 12.
    void Geometry() {
        RecordTablePanel& p = *panel_;
        p.bodyX = 5.0f;
        p.bodyY = 30.0f;
        p.rowHeight = 12.0f;
        p.columnCount = 6;
        for (int j = 0; j < 6; ++j) {
            p.columnX[j] = 50.0f * static_cast<float>(j);
            p.columnWidth[j] = 40.0f;
            p.columnHeight[j] = 8.0f;
        }
    }

    GuestPtr<RecordTablePanel> panel_;
    GuestAddress position_ = 0;
    FakeRoutine<void(int32_t)> reset_{GUEST_ADDRESS_OF(render::ResetDebugText)};
};

// ---- layout and construction -------------------------------------------------------------

TEST_F(RecordsPanelTest, ColumnLayout) {
    panel_->bodyWidth = 200.0f;
    struct Case {
        std::vector<std::string> captions, samples;  // "" = a zero pointer
        std::vector<float> x;
    } cases[] = {
        {{"AB"}, {"ABCDE"}, {180.0f}},                 // one column: at the right edge
        {{"AB", "ABCD"}, {"A", "A"}, {0.0f, 184.0f}},  // widths 8 and 16
        {{"AB", "AB", "AB"}, {"AAAAA", "AAAAA", "AAAAA"}, {0.0f, 90.0f, 180.0f}},
        {{"AB", "AB", "AB"}, {"AAAAA", "", "AAAAA"}, {180.0f}},  // a zero sample ends the row
        {{"AB", "", "AB"}, {"AAAAA", "AAAAA", "AAAAA"}, {180.0f}},
    };
    for (const Case& c : cases) {
        const GuestAddress captions = Alloc(48);
        for (size_t i = 0; i < c.captions.size(); ++i)
            if (!c.captions[i].empty()) Store32(captions + 4 * i, PlaceString(c.captions[i]));
        for (size_t i = 0; i < c.samples.size(); ++i)
            if (!c.samples[i].empty()) Store32(captions + 24 + 4 * i, PlaceString(c.samples[i]));
        LayoutRecordTableColumns(panel_, captions, captions + 24);
        ASSERT_EQ(panel_->columnCount, int32_t(c.x.size()));
        for (size_t i = 0; i < c.x.size(); ++i) EXPECT_FLOAT_EQ(panel_->columnX[i], c.x[i]) << i;
        EXPECT_EQ(panel_->captions, captions);
        EXPECT_FLOAT_EQ(panel_->columnHeight[0], 8.0f);
    }
}

class PanelConstructionTest : public RecordsPanelTest {
protected:
    void SetUp() override {
        RecordsPanelTest::SetUp();
        element_ = Alloc(64);
        StoreFloat(element_ + 16, 300.0f);
        StoreFloat(element_ + 20, 250.0f);
        spawnElement_.Returns(element_);
        RecordsTableImageData& d = g_recordsTableImageData;
        d.sideMargin = 20.0f;
        d.headerMarginX = 8.0f;
        d.headerMarginY = 4.0f;
        d.headerStyle = PlaceString("header");
        d.oneTitleFormat = PlaceString("%s");
        d.twoTitleFormat = PlaceString("%s-%s");
        d.captionFormat = PlaceString("%s");
        d.baseDescriptor = 0x8200E390;
        for (uint32_t id = 0; id < 0x100; ++id) Store8(0x30000000u + id * 0x100, 0);
    }
    GuestAddress element_ = 0;
    FakeRoutine<decltype(SpawnScreenElementTask)> spawnElement_{&SpawnScreenElementTask};
    FakeRoutine<decltype(fight::IsVariantAvailable)> variants_{&fight::IsVariantAvailable};
};

TEST_F(PanelConstructionTest, RowCountsAndGeometry) {
    ResetRecordsBlock(Records());
    struct Case {
        int32_t kind;
        int32_t unlocked;
        int32_t variants;
        int32_t lastScroll;
    } cases[] = {
        {14, 25, 1, 14}, {16, 25, 1, 14}, {15, 25, 0, 11}, {0, 25, 0, 11}, {3, 6, 0, -4}, {5, 25, 1, 5}, {13, 0, 1, 5},
    };
    for (const Case& c : cases) {
        LockFrom(c.unlocked);
        variants_.Returns(c.variants);
        std::memset(HostPtr(panel_.Address() + 80), 0, sizeof(TaskNode) - 80);
        InitRecordTablePanel1(panel_.Address(), position_, 0, c.kind);
        EXPECT_EQ(panel_->lastScroll, c.lastScroll) << c.kind;
        EXPECT_EQ(panel_->visibleRows, 10);
        EXPECT_EQ(panel_->ready, 1);
        EXPECT_EQ(panel_->kind, c.kind);
        EXPECT_EQ(Load32(panel_.Address()), 0x8200E3C0u);
    }
    EXPECT_EQ(panel_->element, element_);
    EXPECT_FLOAT_EQ(panel_->headerWidth, 280.0f);
    EXPECT_FLOAT_EQ(panel_->headerLineHeight, 6.0f);
    EXPECT_FLOAT_EQ(panel_->bodyY, 14.0f);
    EXPECT_FLOAT_EQ(panel_->bodyHeight, 250.0f - 4.0f - 6.0f - 8.0f);
    EXPECT_FLOAT_EQ(panel_->rowHeight, (250.0f - 18.0f) / 10.0f);
    EXPECT_EQ(panel_->captions, kRecordColumnTextTableAddress + 48);
}

TEST_F(PanelConstructionTest, TitlesAndCaptionsAreFormattedWithinTheirBuffers) {
    const std::string longText(200, 'T');
    std::memcpy(HostPtr(0x30000000u + 0x02 * 0x100), longText.c_str(), longText.size() + 1);  // text 0x1000002
    std::memcpy(HostPtr(0x30000000u + 0x04 * 0x100), "TIME", 5);
    std::memcpy(HostPtr(0x30000000u + 0x05 * 0x100), "ONE", 4);
    std::memcpy(HostPtr(0x30000000u + 0x91 * 0x100), std::string(60, 'C').c_str(), 61);
    std::memset(HostPtr(kRecordTitleBuffersAddress + 128), 0x55, 128);
    InitRecordTablePanel0(panel_.Address(), position_, 1, 14);
    EXPECT_EQ(TextAt(kRecordTitleBuffersAddress), std::string(127, 'T'));
    EXPECT_EQ(TextAt(kRecordTitleBuffersAddress + 128), "TIME-ONE");
    EXPECT_EQ(TextAt(kRecordCaptionBuffersAddress), std::string(31, 'C'));
    // Row 2's six caption pointers and row 0's four.
    EXPECT_EQ(Load32(kRecordColumnTextTableAddress + 96 + 20), kRecordCaptionBuffersAddress + 32 * 9);
    EXPECT_EQ(Load32(kRecordColumnTextTableAddress + 16), 0u);
    EXPECT_EQ(Load32(kRecordColumnTextTableAddress + 4 * 48 + 12), kRecordCaptionBuffersAddress + 32 * 11);
    EXPECT_EQ(Load32(panel_.Address()), 0x8200E3A8u);
    // The element flag 1 gives the sixth parameter 0.
    EXPECT_EQ(std::get<6>(spawnElement_.calls()[0]), 0.0f);
}

// ---- cells -------------------------------------------------------------------------------

TEST_F(RecordsPanelTest, NumberCells) {
    Geometry();
    RecordsTableImageData& d = g_recordsTableImageData;
    d.numberMeasureFormat = PlaceString("%d");
    d.numberFormat = PlaceString("%d");
    d.numberCentredFormat = PlaceString("c%d");
    FakeRoutine<void(float, float, GuestAddress, GuestAddress, uint32_t)> printAt(
        GUEST_ADDRESS_OF(render::DebugPrintAtCounted));
    struct Case {
        int32_t value, alignment;
        uint64_t shown;
        float x;
    } cases[] = {
        {123456, 2, 99999, 10 + 5 + 100 + 40 - 16},
        {-5, 2, 0, 10 + 5 + 100 + 40 - 16},
        {7, 0, 7, 10 + 5 + 100},
        {7, 3, 7, 10 + 5 + 100},
    };
    for (const Case& c : cases) {
        prints_.clear();
        DrawNumberCell(panel_, 2, 0, c.value, c.alignment, 0, 99999);
        const auto p = PrintsOf(d.numberFormat);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].slots[2], c.shown);
        EXPECT_FLOAT_EQ(p[0].F(0), c.x);
    }
    DrawNumberCell(panel_, 2, 0, 7, 1, 0, 99999);
    EXPECT_EQ(printAt.callCount(), 1u);
    DrawNumberCell(panel_, 7, 0, 7, 2, 0, 99999);  // no seventh column
    EXPECT_EQ(printAt.callCount(), 1u);
}

TEST_F(RecordsPanelTest, TheNameCellDrawsCapitals) {
    Geometry();
    FakeRoutine<uint32_t(int32_t)> info(GUEST_ADDRESS_OF(flow::GetCharacterInfoWord));
    info.Returns(PlaceString("Mixed case-9"));
    g_recordsTableImageData.nameFormat = PlaceString("%s");
    DrawCharacterNameCell(panel_, 1, 3, 2, 0);
    ASSERT_EQ(prints_.size(), 1u);
    EXPECT_EQ(prints_[0].text, "MIXED CASE-9");
    // Centred: x0 + w / 2, y0 + R / 2; rows place by i = r - scroll.
    EXPECT_FLOAT_EQ(prints_[0].F(0), 10 + 5 + 50 + 20);
    EXPECT_FLOAT_EQ(prints_[0].F(1), 20 + 30 + 3 * 12 + 2 - 1 + 6);
    panel_->scroll = 3;
    prints_.clear();
    DrawCharacterNameCell(panel_, 1, 3, 2, 1);
    ASSERT_EQ(PrintsOf(g_recordsTableImageData.nameFormat).size(), 1u);
    EXPECT_FLOAT_EQ(PrintsOf(g_recordsTableImageData.nameFormat)[0].F(1), 20 + 30 + 0 + 2 - 1 + 2);
    EXPECT_EQ(std::get<0>(info.calls()[0]), flow::GetCharacterCode(2));
}

TEST_F(RecordsPanelTest, TextCellsTrimTrailingSpacesButMeasureThem) {
    Geometry();
    DrawListTextCell(panel_, 0, 0, PlaceString("AB  "), 1);
    ASSERT_EQ(measuredTexts_.size(), 1u);
    EXPECT_EQ(measuredTexts_[0], "AB  ");
    const auto p = PrintsOf(0x8200555C);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(TextAt(static_cast<GuestAddress>(p[0].slots[2])), "AB");
    EXPECT_FLOAT_EQ(p[0].F(0), 10 + 5 + 0 + 40 - 16);
    prints_.clear();
    DrawListTextCell(panel_, 0, 0, PlaceString("50% off"), 0);
    ASSERT_EQ(prints_.back().text, "50% off");  // plain text
}

TEST_F(RecordsPanelTest, DecimalCells) {
    Geometry();
    std::memcpy(HostPtr(0x8200E2A4), "%.1f", 5);
    struct Case {
        float value, lowest, highest;
        std::string whole, fraction;
    } cases[] = {{5.0f, 0.0f, 3.0f, "3", "0"}, {5.0f, 10.0f, 30.0f, "10", "0"}, {2.5f, 0.0f, 9.0f, "2", "5"}};
    for (const Case& c : cases) {
        prints_.clear();
        DrawListDecimalCell(panel_, 1, 0, c.value, c.lowest, c.highest);
        const auto p = PrintsOf(0x8200E278);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(TextAt(static_cast<GuestAddress>(p[0].slots[2])), c.whole);
        EXPECT_EQ(TextAt(static_cast<GuestAddress>(p[0].slots[3])), c.fraction);
    }
    // No point in the first ten characters: no fraction part.
    std::memcpy(HostPtr(0x8200E2A4), "%012.1f", 8);
    prints_.clear();
    DrawListDecimalCell(panel_, 1, 0, 2.5f, 0.0f, 9.0f);
    const auto p = PrintsOf(0x8200E278);
    EXPECT_EQ(TextAt(static_cast<GuestAddress>(p[0].slots[2])), "0000000002.5");
    EXPECT_EQ(TextAt(static_cast<GuestAddress>(p[0].slots[3])), "");
}

TEST_F(RecordsPanelTest, RankLabels) {
    std::memcpy(HostPtr(0x8200552C), "%s", 3);
    std::memcpy(HostPtr(0x8200E250), "%s%s%s%d%s%s", 13);
    std::memcpy(HostPtr(0x8200E260), "<", 2);
    std::memcpy(HostPtr(0x8200E268), ">", 2);
    std::memcpy(HostPtr(0x82006C04), "", 1);
    struct Case {
        const char* text;
        std::string label;
    } cases[] = {{"1st", "<>1st"}, {"No.1", "<No.1>1"}, {"rank", "<rank>1"}, {"12", "<>1"}};
    for (const Case& c : cases) {
        const GuestAddress t = PlaceString(c.text);
        lookup_.Invokes([t](uint32_t, int32_t) { return t; });
        const GuestAddress out = Alloc(64);
        FormatRankLabel(0, out, 0);
        EXPECT_EQ(TextAt(out), c.label) << c.text;
    }
}

// ---- the per-frame update ----------------------------------------------------------------

class PanelUpdateTest : public RecordsPanelTest {
protected:
    void SetUp() override {
        RecordsPanelTest::SetUp();
        ResetRecordsBlock(Records());
        Geometry();
        element_ = Alloc(64);
        panel_->element = element_;
        panel_->ready = 1;
        panel_->kind = 0;
        panel_->lastScroll = 11;
        Store32(element_ + 24, 3);
        pad_ = GuestPtr<input::PadInputRecord>(Alloc(sizeof(input::PadInputRecord)));
        panel_->padRecord = pad_.Address();
        // The descriptor's sixth word (+20) is the row drawer.
        descriptor_ = Alloc(32);
        Store32(panel_.Address(), descriptor_);
        Store32(descriptor_ + 20, 0x82FF0100);
    }
    GuestAddress element_ = 0, descriptor_ = 0;
    GuestPtr<input::PadInputRecord> pad_;
    FakeRoutine<void(GuestAddress, GuestAddress, int32_t)> rows_{0x82FF0100};
    FakeRoutine<decltype(sound::PlaySoundEffect)> sound_{&sound::PlaySoundEffect};
    FakeRoutine<decltype(render::DrawScreenRectXY)> rects_{&render::DrawScreenRectXY};
};

TEST_F(PanelUpdateTest, DrawsTenRowsFromTheScroll) {
    panel_->scroll = 4;
    UpdateRecordTablePanel(panel_);
    ASSERT_EQ(rows_.callCount(), 10u);
    EXPECT_EQ(std::get<2>(rows_.calls()[0]), 4);
    EXPECT_EQ(std::get<2>(rows_.calls()[9]), 13);
    // The rule, nine separators and the grid (6 header cells and 60 body cells).
    EXPECT_EQ(rects_.callCount(), 1u + 9u + 6u + 60u);
    EXPECT_EQ(LoadFloat(element_), 10.0f);  // the element follows the position
}

// The image's panel descriptors lie 24 bytes apart: the word after a
// descriptor's sixth is the next descriptor's start routine, never a row
// drawer.
TEST_F(PanelUpdateTest, TheRowDrawerIsTheDescriptorsSixthWordNotTheNextDescriptorsFirst) {
    FakeRoutine<void(GuestAddress, GuestAddress, int32_t)> next{0x82FF0200};
    Store32(descriptor_ + 24, 0x82FF0200);
    UpdateRecordTablePanel(panel_);
    EXPECT_EQ(rows_.callCount(), 10u);
    EXPECT_EQ(next.callCount(), 0u);
}

TEST_F(PanelUpdateTest, Scrolling) {
    struct Case {
        int32_t lastScroll, scroll;
        uint32_t buttons;
        int32_t after;
        uint32_t sounds;
    } cases[] = {
        {11, 3, 0x2000, 2, 1}, {11, 3, 0x1000, 4, 1}, {11, 0, 0x2000, 0, 0}, {11, 11, 0x1000, 11, 0},
        {-4, 0, 0x1000, 0, 0}, {-4, 0, 0x2000, 0, 0}, {11, 3, 0x3000, 3, 2}, {11, 0, 0x3000, 1, 1},
    };
    for (const Case& c : cases) {
        const size_t before = sound_.callCount();
        panel_->lastScroll = c.lastScroll;
        panel_->scroll = c.scroll;
        pad_->repeat = c.buttons;
        UpdateRecordTablePanel(panel_);
        EXPECT_EQ(panel_->scroll, c.after) << c.scroll << " " << c.buttons;
        EXPECT_EQ(sound_.callCount() - before, c.sounds) << c.scroll << " " << c.buttons;
    }
    EXPECT_EQ(std::get<0>(sound_.calls()[0]), 17);
}

TEST_F(PanelUpdateTest, WithoutAPadRecordItDrawsButNeverScrolls) {
    panel_->padRecord = 0;
    panel_->scroll = 2;
    UpdateRecordTablePanel(panel_);
    EXPECT_EQ(panel_->scroll, 2);
    EXPECT_EQ(rows_.callCount(), 10u);
}

TEST_F(PanelUpdateTest, ElementModes) {
    for (uint32_t mode : {0u, 1u, 2u, 4u}) {
        Store32(element_ + 24, mode);
        StoreFloat(position_, static_cast<float>(mode));
        UpdateRecordTablePanel(panel_);
        EXPECT_EQ(LoadFloat(element_), static_cast<float>(mode));
    }
    EXPECT_EQ(rows_.callCount(), 0u);
    Store32(element_ + 24, 5);
    UpdateRecordTablePanel(panel_);
    EXPECT_EQ(GuestPtr<TaskNode>(panel_.Address())->command, 1u);
    panel_->ready = 0;
    Store32(element_ + 24, 3);
    UpdateRecordTablePanel(panel_);
    EXPECT_EQ(rows_.callCount(), 0u);
}

TEST_F(PanelUpdateTest, TheRankingRowsDrawTheirCells) {
    std::vector<PrintCall> texts;
    rows_.Invokes([](GuestAddress panel, GuestAddress row, int32_t index) {
        DrawRankingRowA(GuestPtr<RecordTablePanel>(panel), row, index);
    });
    FakeRoutine<uint32_t(int32_t)> info(GUEST_ADDRESS_OF(flow::GetCharacterInfoWord));
    info.Returns(PlaceString("Name"));
    std::memcpy(GuestPtr<RecordEntry>(GetRecordTable(Records(), 0))->name, "ZZ", 3);
    UpdateRecordTablePanel(panel_);
    // Row 0's name is its entry's; the rows with the default name show it too.
    size_t names = 0, characters = 0;
    for (const PrintCall& c : prints_) {
        if (c.text == "ZZ") ++names;
        if (c.text == "NAME") ++characters;
    }
    EXPECT_EQ(names, 1u);
    EXPECT_EQ(characters, 10u);
}

}  // namespace
