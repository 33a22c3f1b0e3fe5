// The map grid's fight against the borrowing character, on the fixture game
// from the image's entry point: as the map-grid-lost road to the price
// choice's fight, won, whose visit opens the next row's cell; there the
// line-up names a named entry whose character is the borrowing character, so
// the pick resolves it and keeps what it stands for in the page's slot words,
// and the borrowing fighter takes that as its borrowed character at the
// match's start. The road runs twice at once, one run per heap and stack
// fill, each in a process of its own, shared by the suite's checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_modes.h"
#include "game/records/layout_records.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"
#include "tools/fixture_game/grid_files.h"

namespace map_borrowed_road_testing {

namespace flow = game::flow;
namespace fe = game::frontend;
using namespace road_kit;

// What a child hands back (each frame's hash cut to its low 32 bits), with
// the grid page's words as the road ends.
struct RoadSeen : RunSeen<5'400>, BoutsSeen<4>, NotesSeen<64, 160> {
    int32_t layoutSlot = 0, progressSlot = 0;  // the page's slot words of the line-up's first member
    uint8_t borrowCellMark = 0;
    uint32_t menuState = 0, result = 0;
    int32_t gridRow = -1, gridColumn = -1;
    int32_t unlockStatus = 0;  // the status of the slot the fight's win unlocks
};

RoadSeen RunRoad(const char* name, int fill) {
    RoadSeen s;
    Keep(matchrun::RunRoad(RoadOptions(name, fill, static_cast<uint32_t>(std::size(s.hashes)))), s, "grid: ");
    const fe::MapPageRecord& page = *guest::GuestPtr<fe::MapPageRecord>(fe::kMapPageRecordsAddress);
    s.layoutSlot = page.layoutSlots[0];
    s.progressSlot = page.progressSlots[0];
    s.borrowCellMark = page.movePermission[fixture::kGridBorrowFightRow][fixture::kGridBorrowFightColumn];
    const fe::FrontEndState& state = *fe::FrontEndStateBlock();
    s.menuState = state.menuState;
    s.result = state.result;
    s.gridRow = state.gridRow;
    s.gridColumn = state.gridColumn;
    s.unlockStatus = game::progress::GetSlotStatus(fixture::kGridBorrowUnlockSlot, 0);
    return s;
}

class MapGridBorrowedRoad : public RoadSuite<RoadSeen, RunRoad> {
protected:
    static void SetUpTestSuite() { Run("map-grid-borrowed"); }
};

// The price choice's fight opens the cell, the cursor steps there and the
// fight starts from the grid; the borrowing character fights as the boxer,
// the character named entry 73 stands for.
TEST_F(MapGridBorrowedRoad, TheOpenedCellsFightIsAgainstTheBorrowingCharacterAsTheBoxer) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_TRUE(NotedInOrder(
        a, {"grid: back on the grid page after the price choice's fight (result 4",
            "grid: cursor at row 1, column 1 of group 1", "grid: the cursor is on the borrowing character's fight",
            "grid: the fight starts from the grid (source 1, cell row 1, column 1)",
            "grid: the borrowing character 19 fights as character 3",
            "grid: back on the grid page after the borrowing character's fight (result 4"}));
    // Its cell's level gives the glows' grid attribute above a half: each
    // glow's tracked sprite follows it and ends once it is gone.
    EXPECT_TRUE(NotedInOrder(
        a, {"grid: a glow's tracked sprite follows it", "grid: the tracked sprites have ended with their glows",
            "grid: back on the grid page after the borrowing character's fight"}));
    ASSERT_EQ(a.boutCount, 3u);
    const auto& fight = a.bouts[2];
    EXPECT_EQ(fight.characters[0], fixture::kGridOwnCharacter);
    EXPECT_EQ(fight.characters[1], fixture::kGridBorrowingCharacter);
    EXPECT_TRUE(fight.computer[1]);
    EXPECT_EQ(fight.gameMode, flow::kGameModeMap);
}

// The pick keeps the resolved character in the page's first layout slot and
// the named entry in its first progress slot (the slot texts' source); the
// won visit of a cell that is not bookable counts it (result 4), marks it
// visited and unlocks the cell's status slot (an item's, which the unlock
// scene announced), and the flow is back on the grid page at the cell.
TEST_F(MapGridBorrowedRoad, ThePageKeepsThePicksAndTheVisitIsCounted) {
    const RoadSeen& a = A();
    EXPECT_EQ(a.layoutSlot, fixture::kGridBorrowedCharacter);
    EXPECT_EQ(a.progressSlot, fixture::kGridNamedEntry);
    EXPECT_EQ(a.borrowCellMark & 3u, 3u);
    EXPECT_EQ(a.menuState, static_cast<uint32_t>(fe::kFlowGridPage));
    EXPECT_EQ(a.result, 4u);
    EXPECT_EQ(a.gridRow, fixture::kGridBorrowFightRow);
    EXPECT_EQ(a.gridColumn, fixture::kGridBorrowFightColumn);
    EXPECT_NE(a.unlockStatus, 0);
}

TEST_F(MapGridBorrowedRoad, TwoFillsHashAlikeEveryFrame) {
    ExpectTheFillsAgree(A(), B(), {.reachedEnd = true, .notes = true});
}

}  // namespace map_borrowed_road_testing
