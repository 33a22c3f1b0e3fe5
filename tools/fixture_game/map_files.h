// The fixture game's map (game mode 14): the mode the hub's map entry asks
// for, in which the front end's own menu flow runs (its task's start, frame
// and end in the mode table), and the data that flow reads: the category
// table (each category's marker, entries and neighbours) and the books' list
// layouts (the resident data file's entries 4 and 8: each entry's cell and
// its line-ups). map_files.cpp writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/layout_builder.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/grid_layouts.h"

namespace fixture {

// The mode the hub's map record asks for (the game's code fixes it: a hub
// sub-screen's leave also asks for it with game mode 14): the map's set-up,
// which switches to the menu flow's mode (the game's code fixes it too: the
// set-up, the character grid scene and the unlock scene after a map fight
// ask for it).
inline constexpr int32_t kMapFlowMode = 24;
inline constexpr int32_t kMapMenuFlowMode = 28;

// The map's fight: category 0's entry 0, side 1's character against one
// opponent (fixture characters, fighter_files.cpp).
inline constexpr int32_t kMapFightCategory = 0;
inline constexpr int32_t kMapFightEntry = 0;
inline constexpr int32_t kMapFightCharacter = 3;
inline constexpr int32_t kMapFightOpponent = 4;
inline constexpr int32_t kMapFightSeconds = 10;

// The second category the map shows: one entry, reached from the grid's
// entry by its right link (which the grid's booked fight opens). The fixture
// leaves the categories' first entry words at 0 (the image's table of them
// is all zero), so every category's entries share the entry words from the
// first on: category 1's entry 0 is booked, and its links open, with
// category 0's entry 0. Its right link leads back to category 0's entry 0.
inline constexpr int32_t kSwitchCategory = 1;
inline constexpr int32_t kSwitchEntry = 0;
// Its entry is a fight side 1 loses: its own life drains, and side 1 holds
// match item 50, the option countdown (its seconds counted down from 6 in the
// fight, each of the last three marked by a cue); its line-up sets neither
// side's life for the round after (the health fields +14 and +16 flagged,
// adding 0).
inline constexpr int32_t kSwitchFightSeconds = 10;
inline constexpr uint8_t kOptionCountdownItem = 50;

// The purchase page's price list (the unlock items' list 0, the list of
// category 0, where the map's flow starts): two unlock slots of kind 1, each
// named by a text of its own; the first costs nothing (the profile's funds
// are 0 until a map fight earns some), the second more than a fight earns.
inline constexpr int32_t kShopFreeSlot = 84, kShopDearSlot = 85;
inline constexpr int32_t kShopItemKind = 1;
inline constexpr int32_t kShopDearPrice = 90000;
inline constexpr uint32_t kShopFreeNameText = 0x050000F4, kShopDearNameText = 0x050000F5;
// The price list's third item: a character's own item (kind 2), its owner the
// map fight's character, so the list prices it by the character's standing.
inline constexpr int32_t kShopCharacterSlot = 86;
inline constexpr int32_t kShopCharacterItemKind = 2;
inline constexpr int32_t kShopCharacterPrice = 500;
inline constexpr uint32_t kShopCharacterNameText = 0x050000F6;
const std::vector<NamedText>& MapShopTexts();
// The unlock items' list from `at` (sixteen groups, each ended by the item
// -1): group 0 the price list above, the others empty.
void PutUnlockItemGroups(FixtureGame& game, uint32_t at);

// The map's rows of the mode table from `at`; answers the address past them
// and adds their names to `names`.
uint32_t AddMapModes(FixtureGame& game, uint32_t at, std::string& names);
// The books' list layout file (the resident data file's entries 4 and 8), as
// it lies in the archive (little-endian).
inline Bytes MapListLayoutFile() {
    layout_test::LayoutPlan list = layout_test::LayoutPlan::List();
    // The fight entry's cell: its kind 1 (a fight; the book shows picture
    // element 0 for it).
    list.cells.resize(1);
    list.cells[0].bytes[0] = 1;
    MakeWinnableFight(list.cells[0], false);  // won by life, it opens the link to the grid's entry (grid_layouts.h)
    list.cellGrid[list.ListIndex(kMapFightCategory, kMapFightEntry)] = 0;
    // Its line-ups: side 1's character alone, one opponent; each list ends
    // with 0xFF.
    layout_test::OptionPlan fight, end;
    fight.itemA = static_cast<uint8_t>(kMapFightCharacter);
    fight.itemB = static_cast<uint8_t>(kMapFightOpponent);
    // The round's seconds (the option's +18, without its flag bit 0x4000);
    // the start healths (+10, +12) 0: the fighters' own; side 1's life for
    // the round after the computer falls (+16) flagged, adding 0: kept.
    fight.flaggedBoth = static_cast<uint16_t>(kMapFightSeconds);
    fight.flaggedB = 0x4000;
    end.itemA = 0xFF;
    end.itemB = 0xFF;
    list.options = {fight, end};
    list.optionGrid[list.ListIndex(kMapFightCategory, kMapFightEntry)] = 0;
    AddGridListEntry(list);  // the grid's entry (grid_layouts.h)
    // The second category's fight: a cell whose drain is side 1's own (the
    // drain item at position 1, side bit 1, at the slow rate: the countdown
    // needs a few seconds of fight), the countdown's item at position 2 on
    // side 1, without a status slot; the same characters, both life fields
    // flagged.
    layout_test::CellPlan lost;
    lost.bytes[0] = 1;
    MakeWinnableFight(lost, false);
    lost.bytes[3 + 1] = grid_detail::kPlayerSide;
    lost.words[2] = grid_detail::kOne;
    lost.bytes[2] = kOptionCountdownItem;
    lost.bytes[3 + 2] = grid_detail::kPlayerSide;
    list.cellGrid[list.ListIndex(kSwitchCategory, kSwitchEntry)] = static_cast<int16_t>(list.cells.size());
    list.cells.push_back(lost);
    layout_test::OptionPlan standing = fight;
    standing.flaggedA = 0x4000;
    standing.flaggedB = 0x4000;
    standing.flaggedBoth = static_cast<uint16_t>(kSwitchFightSeconds);
    list.optionGrid[list.ListIndex(kSwitchCategory, kSwitchEntry)] = static_cast<int16_t>(list.options.size());
    list.options.push_back(standing);
    list.options.push_back(end);
    return list.Build(false);
}
// The category table.
void AddMapFiles(FixtureGame& game);

}  // namespace fixture
