// Character code mode from the hub's extras: an entry whose record begins
// character code mode and names the code slot of the fixture's first
// character, so each start of the record steps that slot (locked, pending,
// then open). code_mode_files.cpp writes them.
#pragma once

#include <cstdint>

#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The code slot the record names: the first character slot, the code of the
// roster's first place (the fixture's first character).
inline constexpr int32_t kCodeModeSlot = 288;

// Adds the action record at the table's end.
void PutCodeModeAction(Bytes& table);
// Adds the entry at the extras list's end (after the action record).
void AppendCodeModeExtrasEntry(Bytes& list);
// What CONTENTS.txt says of them.
void NoteCodeModeEntry(FixtureGame& game);

}  // namespace fixture
