// The unlocks of the fixture game's game modes' list (locked_entries.cpp):
// the locked entries, the extra courses, options and pages a player earns,
// each named by the game's availability test of its unlock; and the unlock
// slots the game modes' records name.
#pragma once

#include <cstdint>
#include <string>

#include "game/records/game_modes.h"
#include "tools/fixture_game/bytes.h"

namespace fixture {

// How many locked entries follow the game modes' own in the list.
int LockedEntryCount();
// Writes the locked entries into `list` from its entry `first` on (the list
// holds room for them before its end entry).
void PutLockedEntries(Bytes& list, int first);
// What CONTENTS.txt says of them.
std::string LockedEntriesNote();

// The unlock slot the record of game mode `mode` names (-1: none), which the
// hub advances to pending as it starts the record: the arcade course's
// (unlock_files.h), a slot of the first eight for the team battle and an
// item's slot for the showcase.
inline constexpr int32_t kTeamUnlockSlot = 5;
inline constexpr int32_t kShowcaseUnlockSlot = 100;
int32_t RecordUnlockSlot(::game::flow::GameMode mode);
// What CONTENTS.txt says of them.
std::string RecordUnlocksNote();

}  // namespace fixture
