// The grid cursor, the cursor mark and the variant steps.
#include <set>

#include "game/frontend/selection/selection_grid.h"
#include "game/input/pad_state.h"
#include "selection_fixture.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using game::frontend::testing::SelectionTest;
using guest::testing::FakeRoutine;

namespace {

constexpr GuestAddress kGridCheckAddress = 0x9FFF1000;

class SelectionGridTest : public SelectionTest {
protected:
    void Lock(int32_t row, std::initializer_list<int> locked) {
        table_->rows[row].variantCheckRoutine = kGridCheckAddress;
        for (int v : locked) locked_.insert(v);
    }
    std::set<int> locked_;
    FakeRoutine<int32_t(int32_t, int32_t)> check_{kGridCheckAddress};
    void SetUp() override {
        SelectionTest::SetUp();
        check_.Invokes([this](int32_t, int32_t v) { return locked_.count(v) ? 0 : 1; });
    }
};

TEST_F(SelectionGridTest, CursorCases) {
    struct Case {
        int from;
        uint32_t bits;
        int unusable;
        int want;
    } cases[] = {
        {2, 0x2000, -1, 17},  // 2 - 5 + 19 + 1
        {17, 0x1000, -1, 2},
        {9, 0x400, -1, 5},  // column 4 -> column 0 of the row
        {5, 0x800, -1, 9},
        {9, 0x400, 5, 6},             // 5 passed over
        {7, 0x2000, 2, 17},           // an empty row passed over upwards too
        {7, 0x1000 | 0x400, -1, 13},  // diagonal: vertical first
        {7, 0, -1, 7},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < kGridCells; ++i) table_->rows[i].rowId = int16_t(i == c.unusable ? -1 : i + 1);
        panel_->current = int16_t(c.from);
        EXPECT_EQ(MoveGridCursor(panel_, 0, c.bits), c.want) << c.from << " " << c.bits;
        EXPECT_EQ(panel_->current, c.want);
    }
}

TEST_F(SelectionGridTest, CursorWithoutAnyOtherUsableCellStays) {
    for (int i = 0; i < kGridCells; ++i) table_->rows[i].rowId = -1;
    panel_->current = 7;
    for (uint32_t bits : {0x2000u, 0x1000u, 0x800u, 0x400u}) EXPECT_EQ(MoveGridCursor(panel_, 0, bits), 7);
}

// A first or last cell outside the grid is brought into it, and a cell
// whose node failed to spawn takes no mark.
TEST_F(SelectionGridTest, CursorBoundsAndMissingCells) {
    panel_->first = -1;
    panel_->second = 45;
    panel_->current = 2;
    EXPECT_EQ(MoveGridCursor(panel_, 0, 0x2000), 27);  // the grid of 30 cells
    SetCellNode(22, 0);
    Cell(27)->markBits = 1;
    Cell(27)->state = kGridCellMarked;
    EXPECT_EQ(MoveGridCursor(panel_, 0, 0x2000), 22);
    EXPECT_EQ(Cell(27)->state, kGridCellUnmarked);
}

TEST_F(SelectionGridTest, CursorMovesItsMark) {
    panel_->current = 7;
    Cell(7)->markBits = 0b11;
    Cell(7)->state = kGridCellMarked;
    EXPECT_EQ(MoveGridCursor(panel_, 1, 0x400), 8);
    EXPECT_EQ(Cell(7)->markBits, 0b01);
    EXPECT_EQ(Cell(7)->state, kGridCellMarked);  // the other side's mark stays
    EXPECT_EQ(Cell(8)->markBits, 0b10);
    EXPECT_EQ(Cell(8)->state, kGridCellMarked);
    MoveGridCursor(panel_, 0, 0);  // no move: no mark change
    EXPECT_EQ(Cell(8)->markBits, 0b10);
}

TEST_F(SelectionGridTest, HiddenCursorOnlyTakesItsMark) {
    panel_->active = 0;
    panel_->current = 7;
    Cell(7)->markBits = 0b01;
    Cell(7)->state = kGridCellMarked;
    EXPECT_EQ(MoveGridCursor(panel_, 0, 0x400), 7);
    EXPECT_EQ(panel_->current, 7);
    EXPECT_EQ(Cell(7)->markBits, 0);
    EXPECT_EQ(Cell(7)->state, kGridCellUnmarked);
    Cell(8)->state = kGridCellAppearing;
    Cell(8)->markBits = 1;
    panel_->current = 8;
    MoveGridCursor(panel_, 0, 0);
    EXPECT_EQ(Cell(8)->markBits, 1);  // an appearing cell keeps its marks
}

TEST_F(SelectionGridTest, CursorSpritePlacedAndPulsing) {
    SelectionImageData& d = g_selectionImageData;
    d.gridStepX = 10.0f;
    d.gridOffsetX = 3.0f;
    d.gridStepY = 20.0f;
    d.gridOffsetY = 5.0f;
    d.gridZ = 0.5f;
    d.cursorOffsetY = 2.0f;
    d.cursorPulseRate = 0.25f;
    d.cursorPulseScale = 0.5f;
    d.cursorPulseOffset = 0.25f;
    d.cursorPhaseRate = 0.5f;
    d.cursorPhaseAngle = 1.0f;
    d.cursorPhaseScale = 0.125f;
    d.cursorPhaseOffset = 0.75f;
    input::PadTime()->frameStep = 1.0f;
    input::PadTime()->frameCounter = 1;  // sin of a quarter turn: 1
    GuestPtr<fight::DriftElement> sprite(Alloc(sizeof(fight::DriftElement)));
    panel_->element = sprite.Address();
    panel_->current = 7;
    MoveGridCursor(panel_, 0, 0);
    EXPECT_FLOAT_EQ(float(sprite->x), 2 * 10.0f + 3.0f);
    EXPECT_FLOAT_EQ(float(sprite->y), 1 * 20.0f + 5.0f - 2.0f);
    EXPECT_FLOAT_EQ(float(sprite->red), 0.75f);
    EXPECT_FLOAT_EQ(float(sprite->green), 0.75f);
    EXPECT_FLOAT_EQ(float(sprite->blue), 0.75f);
    panel_->pulseMode = 1;
    panel_->pulsePhase = 0.75f;  // + 0.5 wraps to 0.25: a quarter turn
    MoveGridCursor(panel_, 0, 0);
    EXPECT_FLOAT_EQ(float(panel_->pulsePhase), 0.25f);
    EXPECT_FLOAT_EQ(float(sprite->red), 0.875f);
}

TEST_F(SelectionGridTest, VariantStepCases) {
    struct Case {
        int current;
        int skip;
        std::initializer_list<int> locked;
        int cell;
        int want;
        int result;
    } cases[] = {
        {3, -1, {}, 4, 0, 1},                            // wraps
        {1, 2, {}, 4, 3, 1},     {0, -1, {1}, 4, 0, 0},  // candidate 0 = current: nothing written
        {2, 0, {1, 3}, 4, 2, 0},                         // skip 0 with variant 1 locked: the console never ended
        {1, -1, {}, 22, 1, 0},                           // cell 22 stays
    };
    for (const Case& c : cases) {
        locked_.clear();
        Lock(c.cell, c.locked);
        panel_->current = int16_t(c.cell);
        panel_->currentVariant = int16_t(c.current);
        panel_->keptVariant = 9;
        EXPECT_EQ(StepVariantForward(panel_, c.skip), c.result) << c.current << " skip " << c.skip;
        EXPECT_EQ(panel_->currentVariant, c.want);
        EXPECT_EQ(panel_->keptVariant, c.result ? c.want : 9);
    }
}

TEST_F(SelectionGridTest, LowerAndClampedVariantCases) {
    panel_->current = 4;
    struct Lower {
        int kept, skip;
        std::initializer_list<int> locked;
        int want;
    } lower[] = {
        {3, 2, {}, 1},
        {0, 2, {}, 1},
        {3, 2, {1}, 0},
    };
    for (const Lower& c : lower) {
        locked_.clear();
        Lock(4, c.locked);
        panel_->keptVariant = int16_t(c.kept);
        PickLowerVariant(panel_, c.skip);
        EXPECT_EQ(panel_->currentVariant, c.want);
        EXPECT_EQ(panel_->keptVariant, c.kept);
    }
    struct Clamp {
        int kept, count;
        std::initializer_list<int> locked;
        int want;
    } clamp[] = {
        {7, 5, {}, 4},
        {7, 5, {4}, 3},
        {2, 0, {}, 1},
        {2, 5, {0, 1, 2}, 1},
    };
    for (const Clamp& c : clamp) {
        locked_.clear();
        Lock(4, c.locked);
        table_->rows[4].variantCount = int16_t(c.count);
        panel_->keptVariant = int16_t(c.kept);
        ClampVariantToUsable(panel_);
        EXPECT_EQ(panel_->currentVariant, c.want);
    }
}

TEST_F(SelectionGridTest, CursorMarkCases) {
    panel_->current = 3;
    Cell(3)->markBits = 0b11;
    Cell(3)->state = kGridCellMarked;
    Cell(4)->state = kGridCellAppearing;
    MoveCursorMark(panel_, 0, 4);
    EXPECT_EQ(Cell(3)->markBits, 0b10);
    EXPECT_EQ(Cell(3)->state, kGridCellMarked);
    EXPECT_EQ(Cell(4)->markBits, 0);  // still appearing: no mark
    EXPECT_EQ(panel_->current, 4);
    MoveCursorMark(panel_, 0, 40);  // outside the grid: no cell, the index is stored
    EXPECT_EQ(panel_->current, 40);
    MoveCursorMark(panel_, 1, 3);
    EXPECT_EQ(Cell(3)->markBits, 0b10);
    EXPECT_EQ(Cell(3)->state, kGridCellMarked);
}

}  // namespace
