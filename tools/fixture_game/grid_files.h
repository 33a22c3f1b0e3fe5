// The map's grid in the fixture game: the layouts a grid page reads (the
// resident data file's map page 0 and list page 0, which fight_files.h's
// ResidentDataFile takes from here) and, in grid_files.cpp, the grid page's
// picture and the points bands the grid result counts against.
#pragma once

#include <cstdint>

#include "tests/support/layout_builder.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The list layout's entry that opens the grid: category 0, entry 1.
inline constexpr int kGridCategory = 0;
inline constexpr int kGridEntry = 1;
// The group of map page 0 the entry names, and its cells in row 0: the open
// start cell (kind 0), then two bookable fights (kinds 3 and 5), each linked
// to the next column.
inline constexpr int kGridGroup = 1;
inline constexpr int kGridCells = 3;
// A grid fight: the boxer against the kicker, worth 1,200 points and 500 in
// currency when won.
inline constexpr uint8_t kGridOwnCharacter = 3;
inline constexpr uint8_t kGridOpponent = 4;
inline constexpr int16_t kGridFightPoints = 1200;
inline constexpr uint16_t kGridFightFunds = 500;
inline constexpr uint8_t kGridBookable = 0x40;

namespace grid_detail {

inline constexpr uint32_t kOne = 0x3F800000u;  // 1.0f: a cell's strengths leave the fight as it is

inline layout_test::CellPlan GridCell(uint8_t flags, uint8_t linkColumn, int16_t points, uint16_t funds) {
    layout_test::CellPlan c;
    for (uint32_t& w : c.words) w = kOne;
    c.halves[0] = funds;                          // +12 the currency a won fight gives
    c.halves[1] = static_cast<uint16_t>(points);  // +14 its points
    c.halves[2] = 0xFFFF;                         // +16 no status slot to unlock
    c.bytes[0] = flags;
    c.bytes[1] = linkColumn;
    return c;
}

// A flagged option field of 0: no health or round time set, none added.
inline constexpr uint16_t kNothingFlagged = 0x4000;

// The line-up of a grid fight: side 0 `own`, side 1 `opponent`, each its
// variant 0 (the variant field 1), both at the default health (+10, +12 at
// most the default), neither life nor the round's time changed between
// rounds (+14, +16, +18), the computer at its first style, level and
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
    member.flaggedBoth = kNothingFlagged;
    plan.options.push_back(member);
    layout_test::OptionPlan end;
    end.itemA = 0xFF;
    end.itemB = 0xFF;
    plan.options.push_back(end);
    return first;
}

}  // namespace grid_detail

// Map page 0: group 0 as every other road's fights read it (one cell at row
// 0, column 0), group kGridGroup the grid.
inline layout_test::LayoutPlan GridMapPage() {
    using namespace grid_detail;
    layout_test::LayoutPlan map = layout_test::LayoutPlan::Map();
    map.cellGrid[0] = 0;
    map.cells.push_back(layout_test::MakeCell(1));
    map.cells.push_back(GridCell(0, 1, 0, 0));
    map.cells.push_back(GridCell(kGridBookable | 3, 1, kGridFightPoints, kGridFightFunds));
    map.cells.push_back(GridCell(kGridBookable | 5, 0, kGridFightPoints, kGridFightFunds));
    for (int column = 0; column < kGridCells; ++column)
        map.cellGrid[map.MapIndex(kGridGroup, 0, column)] = static_cast<int16_t>(1 + column);
    for (int column = 1; column < kGridCells; ++column)
        map.optionGrid[map.MapIndex(kGridGroup, 0, column)] = AddLineUp(map, kGridOwnCharacter, kGridOpponent);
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

// List page 0: entry (0, 0) as before, then the grid's entry.
inline layout_test::LayoutPlan GridListPage() {
    layout_test::LayoutPlan list = layout_test::LayoutPlan::List();
    list.cellGrid[0] = 0;
    list.cells.push_back(layout_test::MakeCell(2));
    AddGridListEntry(list);
    return list;
}

// The grid page's picture and the points bands.
void AddGridFiles(FixtureGame& game);

}  // namespace fixture
