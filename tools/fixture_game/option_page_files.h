// The selection's option pages in the fixture game: the hub's extras' entry
// that starts versus with the second per-mode value set (a match from the
// hub, the action's argument 1), under which the selection screen gives each
// side its information panel and takes each character through its option
// page before its level; and the panel's task class (its start, update, end
// and draw routines) and values in the selection's block; and the stage
// preview's drifting arrows' task class and values.
// option_page_files.cpp writes them.
#pragma once

#include <cstdint>
#include <vector>

#include "game/frontend/selection/selection_records.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The entry's label (a text of kind 1 of the main text file).
inline constexpr uint32_t kOptionPagesLabel = 0x010001F0;
// The argument the record hands to the game mode's start: the second value set.
inline constexpr int16_t kOptionPagesModeArgument = 1;

// Appends the entry's action record at the action table's end.
void PutOptionPagesAction(Bytes& table);
// Appends the entry to the extras' list (after its action record is put).
void AppendOptionPagesExtrasEntry(Bytes& list);
const std::vector<NamedText>& OptionPagesTexts();
// The information panel's task class and values, in the selection's block.
void AddOptionPagePanels(FixtureGame& game, game::frontend::SelectionImageData& d);
// The stage preview's arrows' task class and values, in the selection's block.
void AddStageArrows(FixtureGame& game, game::frontend::SelectionImageData& d);

}  // namespace fixture
