// The map's grid in the fixture game: where its entry and cells lie and what
// its fights are (the layouts are built in grid_layouts.h), and the piece
// that adds the grid page's picture and the points bands (grid_files.cpp).
#pragma once

#include <cstdint>

#include "game/frontend/menu_flow/frontend_state.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The list layout's entry that opens the grid: category 0, entry 1.
inline constexpr int kGridCategory = 0;
inline constexpr int kGridEntry = 1;
// The group of map page 0 the entry names, and its cells in column 0 (a
// row is a step to the right on the page): the open start cell (kind 0),
// then two bookable fights (kinds 3 and 5), each linked to the next row.
inline constexpr int kGridGroup = 1;
inline constexpr int kGridCells = 3;
// Row 0's next columns (a step up on the page), linked from the start cell:
// column 1 a fight side 1 wins against two opponents in turn, the price
// choice's item held (not bookable: a won visit opens the next column), and
// column 2 the fight side 1 loses, the lessons running in it.
inline constexpr int kGridPriceFightRow = 0;
inline constexpr int kGridPriceFightColumn = 1;
inline constexpr int kGridLostFightRow = 0;
inline constexpr int kGridLostFightColumn = 2;
inline constexpr uint8_t kGridSecondOpponent = 5;
// Row 1's column 1, opened by a won visit of the price choice's fight (its
// link to the next row): a fight (not bookable) against named entry 73, whose
// character is the borrowing character (a placeholder the pick resolves: for
// entry 73, the boxer), which the borrowing fighter then takes as its
// borrowed character. The entry's first and second texts are what the
// fight's panels show for the computer's slot.
inline constexpr int kGridBorrowFightRow = 1;
inline constexpr int kGridBorrowFightColumn = 1;
inline constexpr uint8_t kNamedEntryPick = 0x51;  // a line-up member's code: the named entry its parameter gives
inline constexpr uint8_t kGridNamedEntry = 73;
inline constexpr uint8_t kGridBorrowingCharacter = 19;
inline constexpr uint8_t kGridBorrowedCharacter = 3;
// Its won visit unlocks status slot 87, whose entry is an item's (kind 8):
// the unlock scene's announcement shows it with the item pop-up.
inline constexpr int32_t kGridBorrowUnlockSlot = 87;
inline constexpr int32_t kGridBorrowUnlockKind = 8;
// That fight's cell is of level 1, which the map's grid attribute (a cell's
// level times kGridLevelScale) reads as 0.6: its borrowing character's glows
// each take a tracked sprite (an attribute above 0.5). Every other cell is of
// level 0, whose attribute stays 0 whatever the scale.
inline constexpr int8_t kGridBorrowFightLevel = 1;
inline constexpr float kGridLevelScale = 0.6f;
// A grid fight: the boxer against the kicker in rounds of 10 seconds, worth
// 1,200 points and 500 in currency when won.
inline constexpr uint8_t kGridOwnCharacter = 3;
inline constexpr uint8_t kGridOpponent = 4;
inline constexpr uint16_t kGridFightSeconds = 10;
inline constexpr int16_t kGridFightPoints = 1200;
inline constexpr uint16_t kGridFightFunds = 500;
inline constexpr uint8_t kGridBookable = 0x40;

// The grid page's picture, the points bands and the tracked sprites' task.
void AddGridFiles(FixtureGame& game);

// The map grid's host-side value, the scale of a cell's level, which the boot
// values set (ApplyBootValues, once it has found the fixture's image).
inline void ApplyGridValues() { game::frontend::g_frontEndImageData.gridLevelScale = kGridLevelScale; }

}  // namespace fixture
