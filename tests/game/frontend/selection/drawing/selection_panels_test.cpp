// The member count and side level panels.
#include <cmath>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/selection/drawing/selection_panels.h"
#include "game/input/pad_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/text_tables.h"
#include "../selection_fixture.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using game::frontend::testing::SelectionTest;
using guest::testing::FakeRoutine;

namespace {

struct Print {
    float x, y;
    GuestAddress format;
    std::vector<int64_t> args;
};

class SelectionPanelsTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        SelectionImageData& d = g_selectionImageData;
        d.slideAngle = 0.25f;  // progress 1.0: a quarter turn
        d.slideDistance = 200.0f;
        d.slideMargin = 10.0f;
        d.slideRightEdge = 1280.0f;
        d.slideSpeed = 0.25f;
        d.levelSlideShift = 3.0f;
        d.countFieldWidth = 100.0f;
        d.countNumberGap = 2.0f;
        d.countLabelFormat = 0x8200A600;
        d.countMeasureFormat = 0x8200A610;
        d.countNumberFormat = 0x8200A620;
        for (int k = 0; k < 10; ++k) d.levelLabels[k] = 0x8200A700u + uint32_t(k) * 16;
        d.levelArrowFormats[0] = 0x8200A800;
        d.levelArrowFormats[1] = 0x8200A810;
        d.levelArrowFormats[2] = 0x8200A820;
        input::PadTime()->frameStep = 1.0f;
        input::PadTime()->frameCounter = 0;
        print_.Invokes([this](float x, float y, GuestAddress f, GuestAddress args, uint32_t n) {
            Print p{x, y, f, {}};
            for (uint32_t k = 0; k < n; ++k) p.args.push_back(int64_t(Load64(args + 8 * k)));
            prints_.push_back(p);
        });
        extent_.Invokes([](GuestAddress w, GuestAddress h, GuestAddress) {
            StoreFloat(w, 40.0f);
            StoreFloat(h, 10.0f);
        });
        measure_.Invokes(
            [](GuestAddress w, GuestAddress, GuestAddress, GuestAddress, uint32_t) { StoreFloat(w, 50.0f); });
        lookup_.Returns(0x8200A900);
    }
    std::vector<Print> prints_;
    FakeRoutine<void(float, float, GuestAddress, GuestAddress, uint32_t)> print_{&render::DebugPrintAtCounted};
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress)> extent_{&render::DebugTextExtentText};
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress, GuestAddress, uint32_t)> measure_{
        &render::DebugTextExtentCounted};
    FakeRoutine<GuestAddress(uint32_t, int32_t)> lookup_{&text::LookupText};
    FakeRoutine<float(int32_t)> mode_{&render::SetCommandListMode};
    FakeRoutine<void(float, float, float, float, float, uint32_t, uint32_t)> rect_{&render::DrawScreenRectAt};
};

TEST_F(SelectionPanelsTest, SlideInReachesExactlyOneThenRests) {
    GuestPtr<CountPanel> panel(Alloc(416));
    const float progress[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (int f = 0; f < 4; ++f) {
        UpdateCountPanel(panel);
        EXPECT_FLOAT_EQ(panel->progress, progress[f]);
        EXPECT_EQ(panel->shown, 1);
        EXPECT_EQ(panel->state, f < 3 ? 0 : 1);
    }
    EXPECT_NEAR(float(panel->x), 200.0f * std::sin(0.75f * 1.5707963f) + 10.0f, 1e-3f);
    // A progress above 1.0 is clamped for the position only.
    panel->state = 0;
    panel->progress = 1.5f;
    panel->side = 1;
    UpdateCountPanel(panel);
    EXPECT_NEAR(float(panel->x), 1280.0f - 200.0f - 10.0f, 1e-3f);
    EXPECT_FLOAT_EQ(panel->progress, 1.0f);
}

TEST_F(SelectionPanelsTest, SlideOutHidesAtZeroAndRestStaysHidden) {
    GuestPtr<CountPanel> panel(Alloc(416));
    panel->state = 2;
    panel->progress = 0.5f;
    UpdateCountPanel(panel);
    EXPECT_EQ(panel->shown, 1);
    UpdateCountPanel(panel);
    EXPECT_EQ(panel->state, 1);
    EXPECT_FLOAT_EQ(panel->progress, 0.0f);
    EXPECT_EQ(panel->shown, 0);
    UpdateCountPanel(panel);
    EXPECT_EQ(panel->shown, 0);
    panel->state = 7;  // any other state: nothing
    panel->x = 5.0f;
    UpdateCountPanel(panel);
    EXPECT_FLOAT_EQ(panel->x, 5.0f);
}

TEST_F(SelectionPanelsTest, LevelPanelShiftsWhileSlidingIn) {
    GuestPtr<SideLevelObject> panel(Alloc(416));
    for (int32_t side : {0, 1}) {
        panel->side = side;
        panel->state = 0;
        panel->progress = 0.0f;
        UpdateLevelPanel(panel);
        EXPECT_FLOAT_EQ(panel->x, side == 0 ? 9.0f : 1273.0f);
        panel->state = 2;
        panel->progress = 0.0f;
        UpdateLevelPanel(panel);
        EXPECT_FLOAT_EQ(panel->x, side == 0 ? 10.0f : 1270.0f);
    }
}

TEST_F(SelectionPanelsTest, CountPanelGlyphs) {
    GuestPtr<CountPanel> panel(Alloc(416));
    panel->shown = 1;
    panel->x = 300.0f;
    struct Case {
        int32_t number, maximum;
        uint32_t frame;
        int64_t left, right;
    } cases[] = {{1, 1, 0, 32, 32}, {1, 8, 0, 32, 150}, {8, 8, 0, 148, 32}, {4, 8, 0, 148, 150}, {4, 8, 0x10, 32, 32}};
    for (const Case& c : cases) {
        prints_.clear();
        panel->number = c.number;
        panel->maximum = c.maximum;
        input::PadTime()->frameCounter = c.frame;
        DrawCountPanel(panel);
        ASSERT_EQ(prints_.size(), 2u);
        EXPECT_EQ(prints_[0].format, 0x8200A600u);
        EXPECT_EQ(prints_[0].args, (std::vector<int64_t>{-1, 0x8200A900}));
        EXPECT_FLOAT_EQ(prints_[0].x, 100.0f + 30.0f);  // anchor 300 - 200, centred in 100
        EXPECT_EQ(prints_[1].args, (std::vector<int64_t>{0xFFFFFF, c.left, 0xFFFF00FF, c.number, 0xFFFFFF, c.right}));
        EXPECT_FLOAT_EQ(prints_[1].x, 130.0f + 50.0f + 2.0f);
    }
    EXPECT_EQ(std::get<0>(lookup_.calls()[0]), 0x3000008u);
    panel->shown = 0;
    prints_.clear();
    DrawCountPanel(panel);
    EXPECT_TRUE(prints_.empty());
}

TEST_F(SelectionPanelsTest, LevelPanelColoursArrowsAndBars) {
    GuestPtr<SideLevelObject> panel(Alloc(416));
    GuestAddress child = Alloc(256);
    panel->frameChild = child;
    panel->shown = 1;
    g_selectionImageData.frameSizeFactors[0] = 1.0f;
    g_selectionImageData.frameSizeFactors[1] = 2.0f;
    g_selectionImageData.frameSizeFactors[2] = 3.0f;
    input::PadTime()->frameCounter = 0x10;
    struct Case {
        int32_t level;
        int64_t colour;
        GuestAddress label, arrows;
        size_t rects;
        uint8_t childShown;
    } cases[] = {
        {0, 0x00FFFFFF, 0x8200A790, 0x8200A810, 1, 1},
        {9, 0xFF0000FF, 0x8200A780, 0x8200A820, 14, 1},
        {5, 0xFFFF00FF, 0x8200A740, 0x8200A800, 14, 1},
        {-1, 0xFFFF00FF, 0x8200A790, 0x8200A820, 14, 0},
    };
    for (const Case& c : cases) {
        prints_.clear();
        const size_t before = rect_.callCount();
        panel->level = c.level;
        DrawLevelPanel(panel);
        ASSERT_EQ(prints_.size(), 2u) << c.level;
        EXPECT_EQ(prints_[0].args[1], c.colour) << c.level;
        EXPECT_EQ(prints_[0].args[2], int64_t(c.label));
        EXPECT_EQ(prints_[1].format, c.arrows);
        EXPECT_EQ(rect_.callCount() - before, c.rects);
        EXPECT_EQ(Load8(child + 188), c.childShown);
        if (c.level >= 0) {
            EXPECT_FLOAT_EQ(LoadFloat(child + 128), float(c.level) * 2.0f + 3.0f);
        }
        EXPECT_EQ(mode_.calls().back(), std::make_tuple(1));
    }
    // Arrows only while bit 0x10 is set.
    input::PadTime()->frameCounter = 0;
    prints_.clear();
    DrawLevelPanel(panel);
    EXPECT_EQ(prints_.size(), 1u);
    // Hidden: the frame child too.
    panel->shown = 0;
    Store8(child + 188, 1);
    DrawLevelPanel(panel);
    EXPECT_EQ(Load8(child + 188), 0);
}

}  // namespace
