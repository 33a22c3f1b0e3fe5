// The grid cursors' sprites and their labels.
#include "game/fight/skeleton/drift_element.h"
#include "game/frontend/selection/selection_cursors.h"
#include "selection_fixture.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using game::fight::DriftElement;
using game::frontend::testing::SelectionTest;
using guest::testing::FakeRoutine;

namespace {

constexpr GuestAddress kGetCurrentAddress = 0x9FFF5000;

class SelectionCursorsTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        SelectionImageData& d = g_selectionImageData;
        d.cursorStart[0] = 1.0f;
        d.cursorStart[1] = 2.0f;
        d.cursorStart[2] = 3.0f;
        d.cursorVelocity[2] = 0.5f;
        d.cursorSpriteOffsetY = 40.0f;
        d.cursorLabelFactor = 0.75f;
        d.cursorDataWord = 0x8200F000;
        d.labelTopRowFactor = -1.0f;
        d.labelAlternateFactor = 2.0f;
        d.labelOffset1 = 11.0f;
        d.labelOffset2 = 22.0f;
        GuestAddress table = Alloc(64);
        Store32(table + 4 * frontend::kSidePanelGetCurrent, kGetCurrentAddress);
        current_.Invokes([](GuestAddress panel) { return int32_t(GuestPtr<GridSidePanel>(panel)->current); });
        for (auto& p : panels_) {
            p = GuestPtr<GridSidePanel>(Alloc(sizeof(GridSidePanel)));
            p->vtable = table;
            p->element = Alloc(256);
            GuestPtr<DriftElement>(p->element)->labelOffset = -5.0f;
        }
    }
    GuestPtr<DriftElement> Sprite(int k) { return GuestPtr<DriftElement>(panels_[k]->element); }
    FakeRoutine<int32_t(GuestAddress)> current_{kGetCurrentAddress};
    GuestPtr<GridSidePanel> panels_[2];
};

TEST_F(SelectionCursorsTest, SpawnCursorSprite) {
    FakeRoutine<GuestAddress(GuestAddress, int32_t, GuestAddress, GuestAddress, GuestAddress, int32_t, GuestAddress,
                             int32_t)>
        spawn(&fight::SpawnDriftTask);
    // The panel's shown flag becomes the sprite's visible byte; a refused
    // spawn leaves 0 at the panel.
    struct Case {
        uint8_t shown;
        bool refused;
        uint8_t visible;
    } cases[] = {
        {1, false, 1},
        {0, false, 0},
        {1, true, 0},
    };
    for (const Case& c : cases) {
        GuestAddress node = Alloc(256), entries = Alloc(80);
        GuestPtr<DriftElement>(node)->entries = entries;
        Store8(entries + 74, 0x05);
        spawn.Invokes([&](GuestAddress set, int32_t number, GuestAddress start, GuestAddress velocity, GuestAddress,
                          int32_t priority, GuestAddress, int32_t) {
            EXPECT_EQ(set, 0x8200B000u);
            EXPECT_EQ(number, 9);
            EXPECT_EQ(priority, 22);
            EXPECT_FLOAT_EQ(LoadFloat(start + 0), 1.0f);
            EXPECT_FLOAT_EQ(LoadFloat(start + 8), 3.0f);
            EXPECT_FLOAT_EQ(LoadFloat(velocity + 8), 0.5f);
            EXPECT_FLOAT_EQ(LoadFloat(velocity + 12), 1.0f);
            return c.refused ? GuestAddress(0) : node;
        });
        panel_->element = 0x12345678;
        panel_->active = c.shown;
        SpawnPanelCursorSprite(panel_, 0x8200B000, 9);
        if (c.refused) {
            EXPECT_EQ(panel_->element, 0u);
            EXPECT_EQ(Load8(entries + 74), 0x05);
            continue;
        }
        EXPECT_EQ(panel_->element, node);
        GuestPtr<DriftElement> e(node);
        EXPECT_EQ(Load16(node + 0x12), 8);
        EXPECT_EQ(e->message, 6u);
        EXPECT_FLOAT_EQ(e->offsetX, 0.0f);
        EXPECT_FLOAT_EQ(e->offsetY, 40.0f);
        EXPECT_EQ(e->byteBA, 4);
        EXPECT_FLOAT_EQ(e->red, 1.0f);
        EXPECT_FLOAT_EQ(e->alpha, 1.0f);
        EXPECT_EQ(e->placed, c.visible) << int(c.shown);
        EXPECT_EQ(e->labelMode, 2);
        EXPECT_FLOAT_EQ(e->labelFactor, 0.75f);
        EXPECT_EQ(e->motionHook, 0x8200F000u);
        EXPECT_EQ(Load8(entries + 74), 0xC5);  // 0xC0 set over the record's bits
    }
}

TEST_F(SelectionCursorsTest, LabelPlacement) {
    struct Case {
        int a, b;
        float factorA, offsetA, factorB, offsetB;
    } cases[] = {
        {7, 2, 2.0f, -5.0f, -1.0f, -5.0f},   // A directly below B
        {12, 3, 1.0f, 11.0f, -1.0f, -5.0f},  // B in the top row
        {1, 3, 2.0f, -5.0f, -1.0f, -5.0f},   // both in the top row
        {14, 9, 1.0f, 22.0f, 1.0f, 11.0f},   // both below the top row
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 2; ++k) {
            Sprite(k)->labelMode = 2;
            Sprite(k)->labelOffset = -5.0f;
        }
        panels_[0]->current = int16_t(c.a);
        panels_[1]->current = int16_t(c.b);
        UpdatePanelHighlights(panels_[0], panels_[1]);
        EXPECT_EQ(Sprite(0)->labelMode, 1);
        EXPECT_EQ(Sprite(1)->labelMode, 1);
        EXPECT_FLOAT_EQ(Sprite(0)->labelFactor, c.factorA) << c.a << " " << c.b;
        EXPECT_FLOAT_EQ(Sprite(0)->labelOffset, c.offsetA);
        EXPECT_FLOAT_EQ(Sprite(1)->labelFactor, c.factorB);
        EXPECT_FLOAT_EQ(Sprite(1)->labelOffset, c.offsetB);
    }
}

TEST_F(SelectionCursorsTest, PanelWithoutSpriteIsSkipped) {
    // Which sprite is missing, the cells, and what the other sprite gets.
    struct Case {
        int missing;
        int a, b;
        float factor, offset;
        uint32_t cellsAsked;
    } cases[] = {
        {0, 12, 3, -1.0f, -5.0f, 1},  // no sprite on A: only B changes, A's cell not asked for
        {1, 12, 3, 1.0f, 11.0f, 2},   // no sprite on B: A still placed
        {0, 14, 9, 1.0f, 11.0f, 1},   // below the top row, no A: B takes offset 1
        {1, 14, 9, 1.0f, 22.0f, 1},   // below the top row, no B: A takes offset 2
    };
    const GuestAddress sprites[2] = {panels_[0]->element, panels_[1]->element};
    for (const Case& c : cases) {
        for (int k = 0; k < 2; ++k) {
            panels_[k]->element = k == c.missing ? 0 : sprites[k];
            GuestPtr<DriftElement>(sprites[k])->labelMode = 2;
            GuestPtr<DriftElement>(sprites[k])->labelFactor = 7.0f;
            GuestPtr<DriftElement>(sprites[k])->labelOffset = -5.0f;
        }
        panels_[0]->current = int16_t(c.a);
        panels_[1]->current = int16_t(c.b);
        const uint32_t asked = current_.callCount();
        UpdatePanelHighlights(panels_[0], panels_[1]);
        EXPECT_EQ(current_.callCount() - asked, c.cellsAsked);
        GuestPtr<DriftElement> missing(sprites[c.missing]), other(sprites[1 - c.missing]);
        EXPECT_EQ(missing->labelMode, 2);  // untouched
        EXPECT_FLOAT_EQ(missing->labelFactor, 7.0f);
        EXPECT_EQ(other->labelMode, 1);
        EXPECT_FLOAT_EQ(other->labelFactor, c.factor) << c.missing << " " << c.a << " " << c.b;
        EXPECT_FLOAT_EQ(other->labelOffset, c.offset);
    }
    panels_[0]->element = 0;
    panels_[1]->element = 0;
    UpdatePanelHighlights(panels_[0], panels_[1]);  // neither: nothing to write
}

}  // namespace
