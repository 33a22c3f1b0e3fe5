// The move list screen's drawing: glyphs and their colours, the description
// markup and its bound, a row's pieces, what a page draws, the scroll bars
// and panels, the hint line, the frame's labels and marks, and the legend's
// counters and rows.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "game/flow/move_list/move_list_draw.h"
#include "game/flow/move_list/move_list_screen.h"
#include "game/flow/practice/practice_mode.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/screen_text.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/draw/panels.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::flow {
namespace {

using framework::Float4;
using guest::testing::FakeRoutine;
using A = GuestAddress;
using U = uint64_t;

std::string GuestString(A a) {
    std::string s;
    while (uint8_t c = Load8(a++)) s.push_back(char(c));
    return s;
}
double AsDouble(U bits) { return std::bit_cast<double>(bits); }

class MoveListDrawTest : public guest::testing::GuestTest {
protected:
    MoveListDrawTest() {
        r_ = MoveListRecordOf(0);
        g_moveListRefSizes[0] = {};
        p_->fighterIndex = 0;
        r_->fighter = p_.Address();
        Store32(0x825A0308, 1);  // language 1
        print_.Invokes([this](A format, U a, U b, U c, U d, U e, U f, U g) {
            Print p{format, {a, b, c, d, e, f, g}, {}};
            // The texts of the name and description prints, read while they run.
            const int text = format == 0x82006920 ? 3 : format == 0x82006BF8 ? 5 : format == 0x82006820 ? 0 : -1;
            if (text >= 0) p.text = GuestString(A(p.slots[text]));
            prints_.push_back(p);
        });
        // Widths: 10 per glyph or byte of the first text argument.
        extent_.Invokes([](A w, A, A, U first, U) { StoreFloat(w, 10.0f * float(first < 0x10000 ? 1 : 2)); });
        literal_.Invokes([](A w, A, A text) { StoreFloat(w, 8.0f * float(GuestString(text).size())); });
        lookup_.Invokes([](uint32_t id, int32_t) { return A(0x83000000 + (id & 0xFFFF) * 16); });
        for (auto [a, v] : std::initializer_list<std::pair<A, float>>{{0x82006C68, 300.0f},
                                                                      {0x820067B8, 10.0f},
                                                                      {0x82003F68, 1.0f},
                                                                      {0x82003F2C, 2.0f},
                                                                      {0x8200091C, 4.0f},
                                                                      {0x820068D0, 30.0f},
                                                                      {0x82003F64, 4.0f},
                                                                      {0x82003FB4, 0.5f}})
            StoreFloat(a, v);
    }
    // The pools and tables of one language-1 move set.
    struct Move {
        std::string command, name, description;
        std::string marks[3];
    };
    void Moves(const std::vector<Move>& moves) {
        const A pool = Alloc(4096), names = Alloc(4096);
        uint32_t poolAt = 1, nameAt = 1;
        Store8(pool, 0), Store8(names, 0);
        const uint32_t n = uint32_t(moves.size());
        const A commandOffsets = Alloc(2 * n), nameOffsets = Alloc(2 * n), descOffsets = Alloc(2 * n);
        A marks[3] = {Alloc(2 * n), Alloc(2 * n), Alloc(2 * n)};
        auto put = [](A base, uint32_t& at, const std::string& s) {
            const uint32_t offset = at;
            std::memcpy(HostPtr(base + at), s.c_str(), s.size() + 1);
            at += uint32_t(s.size()) + 1;
            return offset;
        };
        for (uint32_t b = 0; b < n; ++b) {
            const Move& m = moves[b];
            Store16(commandOffsets + 2 * b, m.command.empty() ? 0 : uint16_t(put(pool, poolAt, m.command)));
            for (int k = 0; k < 3; ++k)
                Store16(marks[k] + 2 * b, m.marks[k].empty() ? 0 : uint16_t(put(pool, poolAt, m.marks[k])));
            Store16(nameOffsets + 2 * b, uint16_t(put(names, nameAt, m.name)));
            Store16(descOffsets + 2 * b, uint16_t(put(names, nameAt, m.description)));
        }
        auto ref = [&](int32_t k, A at, uint32_t size) {
            r_->dataRefs[k] = at;
            g_moveListRefSizes[0].refs[k] = size;
        };
        ref(kMoveListCommandPoolRef, pool, poolAt);
        ref(kMoveListNamePoolRef + 1, names, nameAt);
        ref(kMoveListNameOffsetsRef + 1, nameOffsets, 2 * n);
        ref(kMoveListCommandOffsetsRef, commandOffsets, 2 * n);
        ref(kMoveListDescriptionRef + 1, descOffsets, 2 * n);
        for (int k = 0; k < 3; ++k) ref(kMoveListMarkRef + k, marks[k], 2 * n);
    }
    struct Print {
        A format;
        U slots[7];
        std::string text;
    };
    std::vector<const Print*> Find(A format) const {
        std::vector<const Print*> out;
        for (const Print& p : prints_)
            if (p.format == format) out.push_back(&p);
        return out;
    }

    GuestPtr<MoveListRecord> r_;
    GuestPtr<FighterRecord> p_ = fight::GetFighterRecord(0);
    std::vector<Print> prints_;
    FakeRoutine<void(A, U, U, U, U, U, U, U)> print_{GUEST_ADDRESS_OF(render::DebugPrint)};
    FakeRoutine<void(A, A, A, U, U)> extent_{GUEST_ADDRESS_OF(render::DebugTextExtent)};
    FakeRoutine<decltype(render::DebugTextExtentText)> literal_{&render::DebugTextExtentText};
    FakeRoutine<decltype(text::LookupText)> lookup_{&text::LookupText};
    FakeRoutine<decltype(render::DrawScreenRectColour)> rect_{&render::DrawScreenRectColour};
    FakeRoutine<decltype(render::DrawGradientPanel)> panel_{&render::DrawGradientPanel};
    FakeRoutine<decltype(frontend::DrawPulsingScreenQuad)> quad_{&frontend::DrawPulsingScreenQuad};
};

TEST_F(MoveListDrawTest, GlyphsAndTheirColours) {
    const char* from = "BDGIKLMPSTUAz";
    const char* to = "bauiklmswthAz";
    for (int i = 0; from[i]; ++i) EXPECT_EQ(MapCommandGlyph(0, uint8_t(from[i])), uint8_t(to[i])) << from[i];
    const struct {
        char letter;
        A word;
    } colours[] = {{'a', 0x824F8B00}, {'A', 0x824F8B00}, {'k', 0x824F8AF8}, {'w', 0x824F8AF0},
                   {'h', 0x824F8AE0}, {'z', 0x824F8AE0}, {'@', 0x824F8AE0}};
    for (const auto& c : colours) {
        Store32(c.word, 0x11000000u + uint32_t(c.letter));
        EXPECT_EQ(GetCommandLetterColour(0, uint8_t(c.letter)), 0x11000000u + uint32_t(c.letter)) << c.letter;
    }
}

std::vector<uint8_t> Convert(const std::string& in, uint32_t capacity = 256) {
    std::vector<uint8_t> out(capacity);
    const uint32_t n =
        ConvertMoveDescription(reinterpret_cast<const uint8_t*>(in.data()), uint32_t(in.size()), out.data(), capacity);
    out.resize(n);
    return out;
}

TEST_F(MoveListDrawTest, TheDescriptionMarkupBecomesCodes) {
    const char escape[] = "ESCAPESTRING14";
    std::memcpy(HostPtr(image::kMoveDescriptionEscape), escape, 14);
    std::vector<uint8_t> expected = {0x24, 0x6D, 0x24, 0x50, 0x30, 0x15, 0x0C};
    expected.insert(expected.end(), escape, escape + 14);
    expected.insert(expected.end(), {0x06, 0x24, 0x6D, 0x24, 0x55, 0x34, 0x24, 0x73, 0x24, 0x50, 0x31});
    EXPECT_EQ(Convert("[1-2a]"), expected);
    EXPECT_EQ(Convert("a;b"), (std::vector<uint8_t>{'a', 0x0A, 0x24, 0x44, 0x33, 'b'}));
    // A minus sign last stands alone; the one before it consumes it.
    EXPECT_EQ(Convert("[K-"), (std::vector<uint8_t>{0x24, 0x6D, 0x24, 0x50, 0x30, 0x88}));
    EXPECT_EQ(Convert("[-"), (std::vector<uint8_t>{0x24, 0x6D, 0x24, 0x50, 0x30, '-'}));
    // Every character followed by a minus sign consumes it, N unchanged then.
    EXPECT_EQ(Convert("[N-n-nNx-"), (std::vector<uint8_t>{0x24, 0x6D, 0x24, 0x50, 0x30, 'N', 0x0D, 'n', 0x19, 'x'}));
    // Input that expands past the buffer stops before its last byte, with no
    // wrapped glyph cut in two.
    const std::string wide = "[" + std::string(255, 'a');
    std::vector<uint8_t> out(256, 0xEE);
    const uint32_t n =
        ConvertMoveDescription(reinterpret_cast<const uint8_t*>(wide.data()), uint32_t(wide.size()), out.data(), 256);
    EXPECT_LE(n, 255u);
    EXPECT_EQ((n - 5) % 20, 0u) << "whole wrapped glyphs only";
    for (uint32_t i = n; i < 256; ++i) EXPECT_EQ(out[i], 0) << i;
}

TEST_F(MoveListDrawTest, ARowShowsItsPieces) {
    Moves({{"BDGIKLMPSTUBDGIKLMPSTU", "Name", "Hit;hard", {"K", "", "P"}}, {"", "Wide name", "", {}}});
    DrawMoveListRow(r_.Address(), 0, 0, 0, 7, 100.0f, 50.0f);
    // Twenty glyphs at most, each printed in two parts.
    EXPECT_EQ(Find(0x82006C20).size(), 20u);
    ASSERT_EQ(Find(0x82006C34).size(), 20u);
    EXPECT_EQ(Find(0x82006C34)[0]->slots[1], U('b'));
    ASSERT_EQ(Find(0x82006C08).size(), 1u);
    EXPECT_EQ(Find(0x82006C08)[0]->slots[4], 7u) << "the number as shown";
    // The name fits before the commands: printed plainly.
    ASSERT_EQ(Find(0x82006920).size(), 1u);
    EXPECT_EQ(Find(0x82006920)[0]->text, "Name");
    // The description with its line break, and two marks.
    ASSERT_EQ(Find(0x82006820).size(), 1u);
    EXPECT_EQ(Find(0x82006820)[0]->text, "Hit\n$D3hard");
    ASSERT_EQ(Find(0x82006BA4).size(), 2u);
    EXPECT_EQ(Find(0x82006BA4)[0]->slots[5], U('k'));
    EXPECT_EQ(Find(0x82006BA4)[1]->slots[5], U('s'));

    // No command string: the name may reach the right edge; a name exactly
    // as wide as its space is compressed.
    prints_.clear();
    StoreFloat(0x82006C68, 30.0f + 4.0f + 72.0f + 10.0f);  // space left for the name: 72 = "Wide name"
    DrawMoveListRow(r_.Address(), 0, 0, 1, 2, 0.0f, 0.0f);
    EXPECT_TRUE(Find(0x82006C20).empty());
    EXPECT_TRUE(Find(0x82006920).empty());
    ASSERT_EQ(Find(0x82006BF8).size(), 1u);
    EXPECT_EQ(AsDouble(Find(0x82006BF8)[0]->slots[2]), 1.0);
    EXPECT_TRUE(Find(0x82006820).empty()) << "no description";
}

TEST_F(MoveListDrawTest, AMoveOutsideTheTablesOrALanguageTheLoaderLeftDrawsEmpty) {
    Moves({{"B", "Name", "Text", {"K"}}});
    for (int32_t b : {1, 500, -3}) {
        prints_.clear();
        DrawMoveListRow(r_.Address(), 0, 0, b, 1, 0.0f, 0.0f);
        EXPECT_TRUE(Find(0x82006C20).empty()) << b;
        EXPECT_TRUE(Find(0x82006BA4).empty()) << b;
        ASSERT_EQ(Find(0x82006920).size(), 1u) << b;
        EXPECT_EQ(Find(0x82006920)[0]->text, "") << b;
    }
    // Language 0 has no tables; language 12 does not exist.
    for (uint32_t language : {0u, 12u}) {
        Store32(0x825A0308, language);
        prints_.clear();
        DrawMoveListRow(r_.Address(), 0, 0, 0, 1, 0.0f, 0.0f);
        EXPECT_EQ(Find(0x82006920).at(0)->text, "") << language;
        EXPECT_EQ(Find(0x82006C20).size(), 1u) << "the command string is the same in every language";
    }
    // A name that runs to the pool's end is cut there.
    Store32(0x825A0308, 1);
    const A names = r_->dataRefs[kMoveListNamePoolRef + 1];
    const uint32_t size = g_moveListRefSizes[0].refs[kMoveListNamePoolRef + 1];
    Store8(names + size - 1, 'X');  // the description's terminator
    Store16(r_->dataRefs[kMoveListDescriptionRef + 1], uint16_t(size - 1));
    prints_.clear();
    DrawMoveListRow(r_.Address(), 0, 0, 0, 1, 0.0f, 0.0f);
    ASSERT_EQ(Find(0x82006820).size(), 1u);
    EXPECT_EQ(Find(0x82006820)[0]->text, "X");
}

TEST_F(MoveListDrawTest, APageDrawsOnlyTheItemsItHas) {
    FakeRoutine<decltype(DrawMoveListRow)> row(&DrawMoveListRow);
    FakeRoutine<decltype(DrawMoveListFrame)> frame(&DrawMoveListFrame);
    FakeRoutine<decltype(DrawPageScrollBar)> bar(&DrawPageScrollBar);
    const A table = Alloc(4 + 4 * 6);
    Store16(table, 6);
    for (uint32_t i = 0; i < 6; ++i) Store16(table + 6 + 4 * i, uint16_t(40 + i));
    r_->page = 2, r_->pageTables[2] = table;
    const struct {
        int32_t first;
        uint32_t tableBytes;
        std::vector<int32_t> moves;
    } cases[] = {{0, 28, {40, 41, 42, 43}}, {4, 28, {44, 45}}, {0, 12, {40, 41}}, {0, 0, {}}};
    for (const auto& c : cases) {
        r_->firstItem[2] = c.first;
        g_moveListRefSizes[0].pages[2] = c.tableBytes;
        const size_t before = row.callCount();
        DrawMoveListPage(r_.Address());
        std::vector<int32_t> moves;
        for (size_t i = before; i < row.callCount(); ++i) moves.push_back(std::get<3>(row.calls()[i]));
        EXPECT_EQ(moves, c.moves) << c.first << " " << c.tableBytes;
    }
    EXPECT_EQ(frame.callCount(), 4u);
    EXPECT_EQ(bar.callCount(), 4u);
}

TEST_F(MoveListDrawTest, ScrollBarsPanelsAndRowBoxes) {
    StoreFloat(0x82006E5C, 520.0f);  // the track
    StoreFloat(0x82006E54, 100.0f);
    std::vector<std::pair<float, float>> thumbs;  // top and height
    rect_.Invokes([&](float, float y, float, float, float h, GuestPtr<Float4>, uint32_t) { thumbs.push_back({y, h}); });
    DrawScrollBar(0, 43, 52, 9);
    ASSERT_EQ(thumbs.size(), 1u);
    EXPECT_FLOAT_EQ(thumbs[0].first + thumbs[0].second, 100.0f + 520.0f) << "the thumb ends with the track";
    DrawScrollBar(0, 0, 0, 9);
    EXPECT_EQ(thumbs.size(), 1u) << "no thumb without rows";
    // A blend of 0 makes the fill opaque and keeps the border's alpha.
    const A fill = Alloc(16), centre = Alloc(16), border = Alloc(16);
    *GuestPtr<Float4>(fill) = {0.1f, 0.2f, 0.3f, 0.4f};
    *GuestPtr<Float4>(centre) = {0.5f, 0.5f, 0.5f, 0.2f};
    *GuestPtr<Float4>(border) = {1.0f, 1.0f, 1.0f, 0.3f};
    std::vector<render::PanelDescription> panels;
    std::vector<uint32_t> flags;
    panel_.Invokes([&](GuestPtr<render::PanelDescription> p, uint32_t flag, int32_t) {
        panels.push_back(*p);
        flags.push_back(flag);
    });
    for (int32_t blend : {0, 3}) DrawFramedPanel(fill, centre, border, blend, 1, 2, 3, 4, 5, 6, 7);
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(float(panels[0].topLeftColour.w), 1.0f);
    EXPECT_EQ(float(panels[0].bottomRightColour.w), 1.0f);
    EXPECT_EQ(float(panels[0].centreColour.w), 1.0f);
    EXPECT_EQ(float(panels[0].borderColour.w), 0.3f);
    EXPECT_EQ(float(panels[1].topLeftColour.w), 0.4f);
    EXPECT_EQ(flags, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(float(panels[0].sideBorder), 6.0f);
    // A highlighted row box takes the second colour set.
    std::vector<A> colours;
    rect_.Invokes(
        [&](float, float, float, float, float, GuestPtr<Float4> c, uint32_t) { colours.push_back(c.Address()); });
    DrawRowBox(0, 0, 0, 0, 1, 0, 0, 0);
    DrawRowBox(0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(colours, (std::vector<A>{0x824F8AA0, 0x824F8AD0, 0x824F8AA0, 0x824F8A60, 0x824F8A90, 0x824F8A60}));
}

TEST_F(MoveListDrawTest, TheHintNamesTheOverlayState) {
    for (auto [overlay, text] : {std::pair{0, 0x04000002u}, std::pair{1, 0x04000003u}}) {
        prints_.clear();
        r_->rowOverlay = overlay;
        DrawMoveListHint(r_.Address());
        ASSERT_EQ(Find(0x82006C8C).size(), 1u);
        EXPECT_EQ(Find(0x82006C8C)[0]->slots[3], U(0x83000000 + (text & 0xFFFF) * 16)) << overlay;
        EXPECT_EQ(Find(0x82006C8C)[0]->slots[4], U(0x83000000 + 4 * 16));
    }
}

TEST_F(MoveListDrawTest, TheFrameMarksThePageAndItsHint) {
    StoreFloat(0x82005080, 100.0f);  // the label width
    for (uint32_t r = 0; r < 9; ++r) StoreFloat(0x824F8B10 + 16 * r, 1000.0f * float(r + 1));
    flow::GetGameState()->gameMode = 7;
    // A move page: the hint with both texts, row boxes and the two cursor quads.
    r_->page = 2, r_->extraPage = 0;
    DrawMoveListFrame(r_.Address());
    EXPECT_EQ(Find(0x82006838).size(), 1u);
    EXPECT_TRUE(Find(0x8200685C).empty());
    EXPECT_EQ(quad_.callCount(), 2u);
    EXPECT_EQ(AsDouble(Find(0x82006ED4).at(0)->slots[0]), 3000.0 - 10.0) << "the mark at page 2's row";
    const uint32_t cursor = uint32_t(Find(0x82006ED4)[0]->slots[3]);
    EXPECT_EQ(cursor >> 24, 0u);
    EXPECT_EQ(cursor & 0xFF, 0xFFu);
    EXPECT_TRUE(Find(0x82006EBC).empty()) << "page 4 offered";
    // The extra page: the marks on row 8, no row boxes, the hint alone.
    prints_.clear();
    const size_t quads = quad_.callCount(), rects = rect_.callCount();
    r_->page = 7, r_->extraPage = 1;
    p_->colourA = 18;
    DrawMoveListFrame(r_.Address());
    EXPECT_EQ(AsDouble(Find(0x82006ED4).at(0)->slots[0]), 9000.0 - 10.0);
    EXPECT_EQ(quad_.callCount() - quads, 1u);
    EXPECT_EQ(rect_.callCount() - rects, 1u) << "only the rectangle under the rows";
    EXPECT_TRUE(Find(0x82006838).empty());
    EXPECT_EQ(Find(0x8200685C).size(), 1u);
    // Page 4 not offered: its label grey with the red mark.
    ASSERT_EQ(Find(0x82006EBC).size(), 1u);
    std::vector<const Print*> centred = Find(0x82006DC4);
    ASSERT_EQ(centred.size(), 6u);  // rows 3..8
    EXPECT_EQ(centred[1]->slots[2], 0x999999FFu);
    EXPECT_EQ(centred[2]->slots[2], 0xFFFFFFFFu);
    // Labels 20 wide are centred in rows 3..7 and start at the row in row 8.
    EXPECT_EQ(AsDouble(centred[0]->slots[0]), 4000.0 + 40.0);
    EXPECT_EQ(AsDouble(centred[5]->slots[0]), 9000.0);
}

TEST_F(MoveListDrawTest, TheLegendCountsItsCallsAndDrawsNineRows) {
    FakeRoutine<decltype(render::SetScreenTextDepth)> depth(&render::SetScreenTextDepth);
    FakeRoutine<decltype(render::DrawGradientPanel)> panels(&render::DrawGradientPanel);
    for (uint32_t e = 0; e < 52; ++e) Store32(0x824F8BA0 + 8 * e + 4, e == 20 ? 1 : 0x04001000 + e);
    std::memset(HostPtr(r_.Address() + 4), 0, 12);
    r_->extraScroll = 0;
    r_->extraScroll = 1;  // rows 1..9
    prints_.clear();
    DrawMoveListLegend(r_.Address());
    std::vector<const Print*> glyphs = Find(0x82006DD4);
    ASSERT_EQ(glyphs.size(), 9u);
    EXPECT_EQ(glyphs[8]->slots[5], 16u) << "0xFF at step 0";
    for (int i = 1; i < 31; ++i) DrawMoveListLegend(r_.Address());
    EXPECT_EQ(r_->extraCounters[1], 1);
    prints_.clear();
    DrawMoveListLegend(r_.Address());
    EXPECT_EQ(Find(0x82006DD4)[8]->slots[5], 13u) << "0xFF at step 1";
    for (int i = 32; i < 248; ++i) DrawMoveListLegend(r_.Address());
    EXPECT_EQ(r_->extraCounters[1], 0);
    EXPECT_EQ(r_->extraCounters[2], 8);
    for (int i = 248; i < 279; ++i) DrawMoveListLegend(r_.Address());
    EXPECT_EQ(r_->extraCounters[2], 0);
    // Rows 43..51 at the end of the scroll; rows 13 and 26 print a space and no text.
    prints_.clear();
    r_->extraScroll = 43;
    DrawMoveListLegend(r_.Address());
    EXPECT_EQ(Find(0x82006DD4).size(), 9u);
    EXPECT_EQ(Find(0x82006B78).size(), 9u);
    prints_.clear();
    r_->extraScroll = 12;  // rows 12..20
    DrawMoveListLegend(r_.Address());
    glyphs = Find(0x82006DD4);
    EXPECT_EQ(glyphs[1]->slots[5], U(' ')) << "row 13";
    EXPECT_EQ(glyphs[3]->slots[5], U('h')) << "row 15";
    EXPECT_EQ(glyphs[3]->slots[0], 3u);
    // Descriptions for rows 12, 15..19 (20 has no text); headings for 14.
    EXPECT_EQ(Find(0x82006B78).size(), 6u);
    EXPECT_EQ(Find(0x82006DE4).size(), 1u);
}

}  // namespace
}  // namespace game::flow
