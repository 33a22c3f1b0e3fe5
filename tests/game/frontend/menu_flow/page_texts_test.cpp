// The page heading band and its text for every page kind.
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/page_texts.h"
#include "game/frontend/settings/item_marks.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/menus/menu_drawing.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using guest::testing::FakeRoutine;
using guest::testing::GuestTest;

namespace {

class PageTextsTest : public GuestTest {
protected:
    PageTextsTest() {
        StoreFloat(0x820068E8, 10.0f);
        StoreFloat(0x82006BF4, 11.0f);
        StoreFloat(0x82009F24, 20.0f);
        StoreFloat(0x82006800, 21.0f);
        StoreFloat(0x82006FF8, 640.0f);
        StoreFloat(0x82006808, 48.0f);
        StoreFloat(0x82009F18, 32.0f);
        // Each text id looks up as its own address: LookupText is faked to answer the id.
        lookup_.Invokes([](uint32_t id, int32_t) { return GuestAddress(id); });
        lines_.Invokes([this](float x, float y, GuestAddress format) {
            GuestContext& c = CurrentContext();
            draws_.push_back(Draw{x, y, format, uint32_t(c.r4_31[2]), uint32_t(c.r4_31[3]), uint32_t(c.r4_31[4])});
            return 0.0f;
        });
    }
    struct Draw {
        float x, y;
        GuestAddress format;
        uint32_t a1, a2, a3;
    };
    std::vector<Draw> draws_;
    FakeRoutine<GuestAddress(uint32_t, int32_t)> lookup_{&text::LookupText};
    FakeRoutine<float(float, float, GuestAddress)> lines_{&text::DrawTextLines};
    FakeRoutine<void(float, float, float, float, int32_t)> quads_{&DrawMenuPanelQuad};
    FakeRoutine<void()> style_{&PrintDebugHeaderLine};
    FakeRoutine<void(GuestAddress)> print_{&render::DebugPrint};
};

TEST_F(PageTextsTest, TheSingleTextKinds) {
    const std::pair<int32_t, uint32_t> cases[] = {{0, 0x08000022}, {1, 0x08000023}, {2, 0x08000024},
                                                  {4, 0x08000025}, {6, 0x08000029}, {0x103, 0x0600000D}};
    for (auto [kind, id] : cases) {
        draws_.clear();
        DrawPageInfoTexts(kind, 3, 0);
        ASSERT_EQ(draws_.size(), 1u) << kind;
        EXPECT_EQ(draws_[0].format, id) << kind;
        EXPECT_EQ(draws_[0].x, 32.0f);
        EXPECT_EQ(draws_[0].y, kind == 4 ? 21.0f : 11.0f) << kind;
    }
}

TEST_F(PageTextsTest, TheBandIsTwoQuadsAndKindFourMovesIt) {
    DrawPageInfoTexts(7, 0, 0);  // any other kind: the band alone
    EXPECT_TRUE(draws_.empty());
    ASSERT_EQ(quads_.callCount(), 2u);
    EXPECT_EQ(quads_.calls()[0], (std::tuple{0.0f, 10.0f, 640.0f, 48.0f, 1}));
    EXPECT_EQ(quads_.calls()[1], (std::tuple{640.0f, 10.0f, 640.0f, 48.0f, 2}));
    EXPECT_EQ(style_.callCount(), 1u);
    ASSERT_EQ(print_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(print_.calls()[0]), 0x82009F1Cu);
    DrawPageInfoTexts(4, 0, 0);
    EXPECT_EQ(std::get<1>(quads_.calls()[2]), 20.0f);
}

TEST_F(PageTextsTest, CategoryHeadingsNameTheGroupTheNumberAndTheCategory) {
    struct Case {
        int32_t kind, index;
        uint32_t group;
        int32_t number;
    };
    const Case cases[] = {{3, 0, 0x08000002, 1},  {3, 9, 0x08000002, 10}, {0x104, 10, 0x08000003, 1},
                          {3, 13, 0x08000003, 4}, {3, 14, 0x08000004, 1}, {0x104, 15, 0x08000004, 2}};
    for (const Case& c : cases) {
        draws_.clear();
        DrawPageInfoTexts(c.kind, c.index, 0);
        ASSERT_EQ(draws_.size(), 1u);
        EXPECT_EQ(draws_[0].format, 0x82009F04u);
        EXPECT_EQ(draws_[0].a1, c.group) << c.index;
        EXPECT_EQ(int32_t(draws_[0].a2), c.number) << c.index;
        EXPECT_EQ(draws_[0].a3, 0x0C000001u + uint32_t(c.index)) << c.index;
    }
}

TEST_F(PageTextsTest, KindFiveNumbersTheFirstTen) {
    DrawPageInfoTexts(5, 9, 0);
    ASSERT_EQ(draws_.size(), 1u);
    EXPECT_EQ(draws_[0].format, 0x82009F10u);
    EXPECT_EQ(draws_[0].a1, 0x08000059u);
    EXPECT_EQ(draws_[0].a2, 10u);
    DrawPageInfoTexts(5, 10, 0);
    EXPECT_EQ(draws_[1].format, 0x0800005Au);
    DrawPageInfoTexts(5, 13, 0);
    EXPECT_EQ(draws_[2].format, 0x0800005Au);
    DrawPageInfoTexts(5, 14, 0);
    EXPECT_EQ(draws_[3].format, 0x0800005Bu);
}

TEST_F(PageTextsTest, TheGridPageNamesTheCategorysEntryAndAWildIndexNothing) {
    Store8(kMenuItemBaseIndexTable + 6, 20);
    DrawPageInfoTexts(0x105, 6, 3);
    ASSERT_EQ(draws_.size(), 1u);
    EXPECT_EQ(draws_[0].format, 0x0C000011u + 23);
    for (int32_t wild : {-1, 16, 100000}) DrawPageInfoTexts(0x105, wild, 0);
    EXPECT_EQ(draws_.size(), 1u);
    EXPECT_EQ(quads_.callCount(), 8u);
}

}  // namespace
