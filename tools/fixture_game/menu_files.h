// The game modes' menu of the fixture game: the hub's sub-list that holds
// the road's game mode, versus, and the hub's action table with the record
// that starts it. The hub's list 0 opens this sub-list through an entry whose
// action id is the sub-list's id; its versus entry names the versus record.
#pragma once

#include <cstdint>

#include "game/records/game_modes.h"

namespace fixture {

// The sub-list id of the game modes' list (a sub-list id is 12 or below: its
// table is the word of the hub's sub-list tables at 4 x the id).
inline constexpr int16_t kGameModesList = 2;
// The versus record's index in the action table (an action id above 12).
inline constexpr int16_t kVersusAction = 13;
// The versus record: game mode 3 with argument 0, no variable, a match from
// the hub (mode -1), no unlock slot.
inline constexpr int16_t kVersusModeArgument = 0;
inline constexpr int16_t kMatchFromHub = -1;
// The labels of the game modes' list and of its versus entry: texts of the
// main text file's first table (kind 1).
inline constexpr uint32_t kGameModesLabel = 0x01000002;
inline constexpr uint32_t kVersusLabel = 0x01000003;
// A fixture value, by role: the availability routine of an entry that is
// always open. Such a routine answers 1 and reads nothing, and the image
// keeps one leaf of that body for every routine that has it: the one the
// game names is the byte-order query of the data files (console address
// 0x822C9130), which answers 1.
inline constexpr uint32_t kEntryAlwaysOpen = 0x822C9130;

}  // namespace fixture
