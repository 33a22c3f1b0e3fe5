// The picture gallery's other two groups in the fixture game: two entries
// of the hub's extras' list whose action records (kind 0) write the game
// state's course word 12 and 13 and ask for element screen A, which opens
// the picture gallery on group 1 and group 2 (the picture table holds no
// cell of either). picture_group_files.cpp writes them.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The course words that choose groups 1 and 2.
inline constexpr uint32_t kPictureGroupWords[2] = {12, 13};
// The entries' labels (texts of kind 1 of the main text file).
inline constexpr uint32_t kPictureGroupLabels[2] = {0x010001F2, 0x010001F3};

// Appends the entries' action records at the action table's end.
void PutPictureGroupActions(Bytes& table);
// Appends the entries to the extras' list (after their records are put).
void AppendPictureGroupExtrasEntries(Bytes& list);
const std::vector<NamedText>& PictureGroupTexts();

}  // namespace fixture
