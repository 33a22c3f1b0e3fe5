// The map page cursor: links, steps in order, permissions, the marker's pulse.
#include "game/framework/math/math_angle.h"
#include "game/frontend/grid/map_cursor.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menus/markup_text.h"

#include "game/framework/math/math_routines.h"
#include "game/frontend/menus/menu_drawing.h"
#include "game/records/image_constants.h"
#include "game/sound/sound_requests.h"
#include "../pages/page_layer_fixture.h"
#include "support/fake_routine.h"

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;

class MapCursorTest : public PageLayerTest {
protected:
    MapCursorTest() {
        // A 2 x 2 block of cells at rows 3..4, columns 4..5, group 0, all
        // linked, every cell enterable; a cell at (0, 0) with links too.
        LayoutPlan plan = LayoutPlan::Map();
        auto place = [&](int r, int c) {
            CellPlan cell;
            cell.bytes[1] = 1;  // +19: linked to the next column
            cell.bytes[2] = 1;  // +20: linked to the next row
            plan.cellGrid[plan.MapIndex(0, r, c)] = static_cast<int16_t>(plan.cells.size());
            plan.cells.push_back(cell);
        };
        for (int r : {3, 4})
            for (int c : {4, 5}) place(r, c);
        place(0, 0);
        plan.options.push_back(MakeOption(1, true, true));
        BindMap(0, plan);
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 6; ++c) MapRecord(0)->movePermission[r][c] = 1;
        StoreFloat(kCursorDirections[0], 0.25f);
        StoreFloat(kCursorDirections[1], 0.5f);
        StoreFloat(kCursorDirections[2], 0.75f);
        words_ = Alloc(8);
    }
    GuestPtr<be<int32_t>> Row() { return GuestPtr<be<int32_t>>(words_); }
    GuestPtr<be<int32_t>> Column() { return GuestPtr<be<int32_t>>(words_ + 4); }
    void Move(int32_t row, int32_t column, uint32_t pressed, uint32_t hold = 0) {
        *Row() = row;
        *Column() = column;
        MovePageCursor(MapRecord(0), Row(), Column(), pressed, hold);
    }
    GuestAddress words_ = 0;
    FakeRoutine<int32_t(int32_t, float)> sound_{GUEST_ADDRESS_OF(sound::PlaySoundEffect)};
};

TEST_F(MapCursorTest, LinkMasks) {
    struct Case {
        int32_t row, column;
        uint32_t mask;
    } cases[] = {
        {3, 4, kLinkNextColumn | kLinkNextRow},
        {3, 5, kLinkNextRow | kLinkPreviousColumn},                     // column 5: no next column whatever +19 holds
        {4, 5, kLinkNextRow | kLinkPreviousColumn | kLinkPreviousRow},  // the link, not the cell beyond, counts
        {4, 4, kLinkNextColumn | kLinkNextRow | kLinkPreviousRow},
        {5, 4, kLinkPreviousRow},
        {0, 0, kLinkNextColumn | kLinkNextRow},
        {-1, 0, 0},
        {10, 0, 0},
        {0, 6, 0},
        {0, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetCellLinkMask(MapRecord(0), c.row, c.column), c.mask) << c.row << "," << c.column;
}

TEST_F(MapCursorTest, StepsInOrderIntoOpenCells) {
    Move(3, 4, 0x2000);
    EXPECT_EQ(*Column(), 5);
    EXPECT_EQ(MapRecord(0)->direction, 0.25f);
    EXPECT_EQ(std::get<0>(sound_.calls().back()), 25);
    Move(3, 5, 0x2000);
    EXPECT_EQ(*Column(), 5) << "column 5 never moves right";
    Move(3, 5, 0x1000);
    EXPECT_EQ(*Column(), 4);
    EXPECT_EQ(MapRecord(0)->direction, 0.0f);
    Move(4, 4, 0x800);
    EXPECT_EQ(*Row(), 3);
    EXPECT_EQ(MapRecord(0)->direction, 0.5f);
    Move(3, 4, 0x400);
    EXPECT_EQ(*Row(), 4);
    EXPECT_EQ(MapRecord(0)->direction, 0.75f);
    // Two bits at once: the first that succeeds.
    Move(3, 4, 0x2000 | 0x400);
    EXPECT_EQ(*Column(), 5);
    EXPECT_EQ(*Row(), 3);
    // A cleared move byte: no move, no sound, the next in the order is tried.
    const size_t sounds = sound_.callCount();
    MapRecord(0)->movePermission[3][5] = 0;
    Move(3, 4, 0x2000);
    EXPECT_EQ(*Column(), 4);
    EXPECT_EQ(sound_.callCount(), sounds);
    Move(3, 4, 0x2000 | 0x400);
    EXPECT_EQ(*Row(), 4);
    EXPECT_EQ(*Column(), 4);
    // Held: pressed bits are ignored.
    Move(3, 4, 0x400, 1);
    EXPECT_EQ(*Row(), 3);
    // Cursor words outside the grid: no move.
    Move(-2, 4, 0x400);
    EXPECT_EQ(*Row(), -2);
    EXPECT_EQ(sound_.callCount(), sounds + 1);
}

TEST_F(MapCursorTest, MarkerPulsePeriods) {
    FakeRoutine<void(GuestAddress, float, float, float)> place(GUEST_ADDRESS_OF(SetScreenObjectPlacement));
    MenuSpriteSlots()[0] = 0x1000;
    MenuSpriteSlots()[1] = 0x2000;
    StoreFloat(image::kCursorSpacing, 10.0f);
    StoreFloat(kCursorOriginX, 100.0f);
    StoreFloat(image::kCursorOriginY, 200.0f);
    StoreFloat(kCursorSpriteOffset, 2.0f);
    StoreFloat(kCursorPulseAngle, 0.0f);  // sin 0: size = D4
    Store32(kFrameCounterWord, 37);
    Move(3, 4, 0, 0);
    ASSERT_EQ(place.callCount(), 2u);
    EXPECT_EQ(place.calls()[0], std::make_tuple(0x1000u, 132.0f, 212.0f, 0.75f));
    EXPECT_EQ(place.calls()[1], std::make_tuple(0x2000u, 132.0f, 211.0f, 0.75f));
    // The phase: 37 mod 30 = 7 of 30, and 37 mod 8 = 5 of 8 while held.
    StoreFloat(kCursorPulseAngle, 3.0f);
    Move(3, 4, 0, 0);
    EXPECT_FLOAT_EQ(std::get<3>(place.calls()[2]), (1.0f + framework::SinF(3.0f * 7.0f / 30.0f)) * 0.75f);
    Move(3, 4, 0, 1);
    EXPECT_FLOAT_EQ(std::get<3>(place.calls()[4]), (1.0f + framework::SinF(3.0f * 5.0f / 8.0f)) * 0.75f);
}

TEST_F(MapCursorTest, CurrentCellLinksAndDirection) {
    State()->gridRow = 3;
    State()->gridColumn = 4;
    State()->bookIndex = 0;
    EXPECT_EQ(GetCurrentCellLinks(), kLinkNextColumn | kLinkNextRow);
    MapRecord(0)->direction = 0.5f;
    EXPECT_EQ(GetPageCursorDirection(), 0.5f);
    State()->bookIndex = 1;
    EXPECT_EQ(GetCurrentCellLinks(), 0u) << "page 1 has no layout";
    State()->bookIndex = 7;
    EXPECT_EQ(GetCurrentCellLinks(), 0u);
    EXPECT_EQ(GetPageCursorDirection(), 0.0f);
}

}  // namespace
}  // namespace game::frontend::testing
