// The map's grid's layouts in the fixture game: the resident data file's map
// page 0 (with the grid's group), which fight_files.h's ResidentDataFile
// takes from here, and the grid's entry in the books' list layout
// (map_files.h's MapListLayoutFile adds it).
#pragma once

#include <cstdint>
#include <cstring>

#include "tests/support/layout_builder.h"
#include "tools/fixture_game/grid_files.h"

namespace fixture {

namespace grid_detail {

inline constexpr uint32_t kOne = 0x3F800000u;  // 1.0f: a cell's strengths leave the fight as it is

// A fight cell's match item: the computer's side (side 2) is drained of
// life every frame (item 29 at position 0, its side bit 2, the strength the
// life a frame), so a fight the pads cannot win by blows is won by life.
inline constexpr uint8_t kDrainItem = 29;
inline constexpr uint8_t kComputerSide = 2;
inline constexpr uint8_t kPlayerSide = 1;
// Match item 35 runs the lessons inside the fight for the side that holds it.
inline constexpr uint8_t kLessonsItem = 35;
inline constexpr float kDrainPerFrame = 0.5f;
// Row 0's fights drain faster: their rounds are short.
inline constexpr float kFastDrainPerFrame = 4.0f;

inline uint32_t FloatBits(float v) {
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

// A fight cell's countdown cue (item 50 at position 0 for side 1's player,
// strength 1.0): the option's six-second countdown runs through the fight and
// at each cue the idle fighters take the cue's reaction, which costs no life.
// The computer's life drains slower there, so the fight lasts past the cue.
inline constexpr uint8_t kCountdownCueItem = 50;
inline constexpr float kCueFightDrainPerFrame = 0.2f;

}  // namespace grid_detail

// Gives a map cell's fight the countdown cue (its item, sides and strength at
// item position 0).
inline void AddCountdownCue(layout_test::CellPlan& cell) {
    using namespace grid_detail;
    constexpr int kPosition = 0;
    cell.words[kPosition] = kOne;
    cell.bytes[4 + kPosition] = kCountdownCueItem;
    cell.bytes[7 + kPosition] = kPlayerSide;
    cell.words[kPosition + 1] = FloatBits(kCueFightDrainPerFrame);  // the drain's strength (position 1)
}

// Makes a fight's cell one side 1 wins by life: the computer's drain at
// item position 1 (the item, its sides and its strength: a map cell's items
// lie at +22, its sides at +25; a list cell's at +12 and +15), and no status
// slot for the win to unlock (a map cell's +16, a list cell's +24).
inline void MakeWinnableFight(layout_test::CellPlan& cell, bool mapCell) {
    using namespace grid_detail;
    constexpr int kPosition = 1;
    cell.words[kPosition] = FloatBits(kDrainPerFrame);
    cell.bytes[(mapCell ? 4 : 0) + kPosition] = kDrainItem;
    cell.bytes[(mapCell ? 7 : 3) + kPosition] = kComputerSide;
    cell.halves[2] = 0xFFFF;
}

// Match item 5 is the slide option: the side that holds it moves by its
// run and push velocities summed for the frame, and its motions' root
// movement is held against them.
inline constexpr uint8_t kSlideItem = 5;

// Match item 11 asks the side that holds it, after each round won with more
// to come, whether to take the round's price or double it.
inline constexpr uint8_t kPriceChoiceItem = 11;

// Gives side 1 the price choice's item at position 2 (strength 1).
inline void AddPriceChoice(layout_test::CellPlan& cell) {
    using namespace grid_detail;
    cell.words[2] = kOne;
    cell.bytes[4 + 2] = kPriceChoiceItem;
    cell.bytes[7 + 2] = kPlayerSide;
}

// Makes a fight's cell one side 1 loses by life, with the lessons on for it:
// side 1's own life drains (the drain item at position 1 on its side bit 1)
// and the lessons' item at position 0 is side 1's (strength 1).
inline void MakeLostLessonFight(layout_test::CellPlan& cell) {
    using namespace grid_detail;
    MakeWinnableFight(cell, true);
    cell.words[1] = FloatBits(kFastDrainPerFrame);
    cell.bytes[4 + 1] = kDrainItem;
    cell.bytes[7 + 1] = kPlayerSide;
    cell.words[0] = kOne;
    cell.bytes[4 + 0] = kLessonsItem;
    cell.bytes[7 + 0] = kPlayerSide;
}

namespace grid_detail {

inline layout_test::CellPlan GridCell(uint8_t flags, uint8_t linkRow, int16_t points, uint16_t funds) {
    layout_test::CellPlan c;
    for (uint32_t& w : c.words) w = kOne;
    if (flags != 0) MakeWinnableFight(c, true);
    c.halves[0] = funds;                          // +12 the currency a won fight gives
    c.halves[1] = static_cast<uint16_t>(points);  // +14 its points
    c.halves[2] = 0xFFFF;                         // +16 no status slot to unlock
    c.bytes[0] = flags;
    c.bytes[2] = linkRow;
    return c;
}

// A flagged option field of 0: no health or round time set, none added.
inline constexpr uint16_t kNothingFlagged = 0x4000;

// The line-up of a grid fight: side 0 `own`, side 1 `opponent`, each its
// variant 0 (the variant field 1), both at the default health (+10, +12 at
// most the default), neither life changed between rounds (+14, +16), a round
// of kGridFightSeconds (+18), the computer at its first style, level and
// behaviour (+20..+22), no match item (+23); then the ends of both lists.
inline int16_t AddLineUp(layout_test::LayoutPlan& plan, uint8_t own, uint8_t opponent) {
    const int16_t first = static_cast<int16_t>(plan.options.size());
    layout_test::OptionPlan member;
    member.itemA = own;
    member.itemB = opponent;
    member.wordA = 0x100;
    member.wordB = 0x100;
    member.flaggedA = kNothingFlagged;
    member.flaggedB = kNothingFlagged;
    member.flaggedBoth = kGridFightSeconds;
    plan.options.push_back(member);
    layout_test::OptionPlan end;
    end.itemA = 0xFF;
    end.itemB = 0xFF;
    plan.options.push_back(end);
    return first;
}

// A line-up of side 0 `own` against `first`, then `second`: list B runs one
// entry longer than list A.
inline int16_t AddTwoOpponentLineUp(layout_test::LayoutPlan& plan, uint8_t own, uint8_t first, uint8_t second) {
    const int16_t at = AddLineUp(plan, own, first);
    layout_test::OptionPlan next = plan.options[static_cast<size_t>(at)];
    next.itemA = 0xFF;
    next.itemB = second;
    plan.options.insert(plan.options.begin() + at + 1, next);
    return at;
}

// A line-up of side 0 `own` against named entry `entry` (the member's code
// the named-entry pick, its parameter the entry, no variant field: the
// variant is drawn).
inline int16_t AddNamedEntryLineUp(layout_test::LayoutPlan& plan, uint8_t own, uint8_t entry) {
    const int16_t at = AddLineUp(plan, own, kNamedEntryPick);
    plan.options[static_cast<size_t>(at)].wordB = entry;
    return at;
}

}  // namespace grid_detail

// Map page 0: group 0 as every other road's fights read it (one cell at row
// 0, column 0), group kGridGroup the grid.
inline layout_test::LayoutPlan GridMapPage() {
    using namespace grid_detail;
    layout_test::LayoutPlan map = layout_test::LayoutPlan::Map();
    map.cellGrid[0] = 0;
    map.cells.push_back(layout_test::MakeCell(1));
    // The start cell also links to the next column (row 0's fights).
    layout_test::CellPlan start = GridCell(0, 1, 0, 0);
    start.bytes[1] = 1;
    map.cells.push_back(start);
    map.cells.push_back(GridCell(kGridBookable | 3, 1, kGridFightPoints, kGridFightFunds));
    AddCountdownCue(map.cells.back());  // the grid's first fight
    map.cells.push_back(GridCell(kGridBookable | 5, 0, kGridFightPoints, kGridFightFunds));
    for (int row = 0; row < kGridCells; ++row)
        map.cellGrid[map.MapIndex(kGridGroup, row, 0)] = static_cast<int16_t>(1 + row);
    for (int row = 1; row < kGridCells; ++row)
        map.optionGrid[map.MapIndex(kGridGroup, row, 0)] = AddLineUp(map, kGridOwnCharacter, kGridOpponent);
    // Column 1 of row 0: a fight of two opponents in turn, side 1 asked for
    // the price choice after the first; not bookable, and linked to column 2.
    // Its won visit also opens the next row's cell (row 1, column 1).
    layout_test::CellPlan price = GridCell(3, 1, kGridFightPoints, kGridFightFunds);
    price.bytes[1] = 1;
    price.words[1] = FloatBits(kFastDrainPerFrame);
    AddPriceChoice(price);
    map.cellGrid[map.MapIndex(kGridGroup, kGridPriceFightRow, kGridPriceFightColumn)] =
        static_cast<int16_t>(map.cells.size());
    map.cells.push_back(price);
    map.optionGrid[map.MapIndex(kGridGroup, kGridPriceFightRow, kGridPriceFightColumn)] =
        AddTwoOpponentLineUp(map, kGridOwnCharacter, kGridOpponent, kGridSecondOpponent);
    // Column 2 of row 0: the fight side 1 loses, the lessons running in it.
    layout_test::CellPlan lost = GridCell(kGridBookable | 3, 0, kGridFightPoints, kGridFightFunds);
    MakeLostLessonFight(lost);
    map.cellGrid[map.MapIndex(kGridGroup, kGridLostFightRow, kGridLostFightColumn)] =
        static_cast<int16_t>(map.cells.size());
    map.cells.push_back(lost);
    map.optionGrid[map.MapIndex(kGridGroup, kGridLostFightRow, kGridLostFightColumn)] =
        AddLineUp(map, kGridOwnCharacter, kGridOpponent);
    // Row 1's column 1: a fight side 1 wins by life (not bookable) against
    // named entry 73, the borrowing character.
    layout_test::CellPlan borrow = GridCell(3, 0, kGridFightPoints, kGridFightFunds);
    borrow.words[1] = FloatBits(kFastDrainPerFrame);
    borrow.halves[2] = static_cast<uint16_t>(kGridBorrowUnlockSlot);  // +16 the status slot its win unlocks
    borrow.bytes[3] = static_cast<uint8_t>(kGridBorrowFightLevel);    // +21 the cell's level
    borrow.words[0] = kOne;                                           // side 1 slides (item position 0)
    borrow.bytes[4 + 0] = kSlideItem;
    borrow.bytes[7 + 0] = kPlayerSide;
    map.cellGrid[map.MapIndex(kGridGroup, kGridBorrowFightRow, kGridBorrowFightColumn)] =
        static_cast<int16_t>(map.cells.size());
    map.cells.push_back(borrow);
    map.optionGrid[map.MapIndex(kGridGroup, kGridBorrowFightRow, kGridBorrowFightColumn)] =
        AddNamedEntryLineUp(map, kGridOwnCharacter, kGridNamedEntry);
    return map;
}

// Adds the grid's entry (kind 15: a grid with picture file 248; its second
// byte the group) to a list layout plan.
inline void AddGridListEntry(layout_test::LayoutPlan& list) {
    layout_test::CellPlan entry;
    for (uint32_t& w : entry.words) w = grid_detail::kOne;
    entry.bytes[6] = 15;
    entry.bytes[7] = static_cast<uint8_t>(kGridGroup);
    entry.halves[2] = 0xFFFF;  // +24 no status slot
    list.cellGrid[list.ListIndex(kGridCategory, kGridEntry)] = static_cast<int16_t>(list.cells.size());
    list.cells.push_back(entry);
}

}  // namespace fixture
