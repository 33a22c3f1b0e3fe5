// The fixture game's start menu: an entry of the menu hub's list 0 whose
// record (kind 0) asks for the start menu's mode, that mode in the mode table
// (system job mode C, whose job is the start menu task; its end routine asks
// for mode 34), mode 34 (system job mode D: the load of the progress of the
// player the start menu chose, after the start menu's reset; its end goes on
// to the default modes after a load, or to the hub, which lays out its list 0
// anew after mode 34, when nothing was loaded), the start menu's task classes
// and its entry table. start_menu_files.cpp writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/extras_files.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/menu_files.h"

namespace fixture {

// The start menu's mode.
inline constexpr int32_t kStartMenuMode = 33;
// The load after it: the id the start menu's end asks for, and the one the
// hub's set-up names as a mode it follows (it then starts from list 0, as
// after the title).
inline constexpr int32_t kStartMenuLoadMode = 34;
// The hub's action record that asks for it: the one after the extras'.
inline constexpr int16_t kStartMenuAction = static_cast<int16_t>(kActionRecords + kExtrasEntryCount);
// The labels: list 0's entry, then the start menu's entries.
inline constexpr uint32_t kStartMenuLabelBase = 0x010000E0;
// The start menu's entries, in the table's order, by their actions.
inline constexpr int16_t kStartMenuStartAction = 0;
inline constexpr int16_t kStartMenuOnlineAction = 1;
inline constexpr int16_t kStartMenuAchievementsAction = 2;
inline constexpr int16_t kStartMenuLeaveAction = 4;

// The mode table's rows of the start menu's mode and of the load after it,
// from `at`; answers the next row's address and adds their names to `names`.
uint32_t AddStartMenuModes(FixtureGame& game, uint32_t at, std::string& names);
// The start menu's record of the hub's action table, the table grown to
// hold it.
void PutStartMenuAction(Bytes& table);
// list 0's entry for the start menu, in the list's first empty slot.
void PutStartMenuListZeroEntry(Bytes& list);
const std::vector<NamedText>& StartMenuTexts();
// The start menu's task classes, entry table and files.
void AddStartMenuFiles(FixtureGame& game);

}  // namespace fixture
