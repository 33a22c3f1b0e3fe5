// The two-list screen of game mode 5: both sides' team charts, the cursor over the
// rows and the tallies.
#pragma once

#include "game/frontend/results/result_screens.h"
#include "guest/kit.h"

namespace game::frontend {

// Side 0 (list A) shows the row's name box centred, side 1 (list B) at the
// left; the row's icon is shown and the previous row's hidden. A row past the
// list or another side: nothing.
void DrawTwoListNameBoxes(int32_t side, int32_t row, int32_t verticalMode);  // guest 0x821AD1A0
// The link of a row from slot `start` on the left to slot `end` on the right
// in its kind's colour (-1 grey, 1 red, every other kind the colour of 0) and
// the row's sound once. No link for end -1, a slot outside 0..7 or a row past
// list A; the last icon of a list the row has passed is hidden.
void DrawTwoListLinks(int32_t row, int32_t start, int32_t end);  // guest 0x821AD758
// Builds the charts, spawns each row's hidden icon and sets the cursor on the
// summary.
void StartTwoListScreen();  // guest 0x821AD928
// Reveals a row every 24 frames from frame 61; from frame 24 * m + 91 the
// cursor steps through the rows or rests on the summary of the three tallies.
void UpdateTwoListScreen(GuestPtr<framework::TaskNode> task);  // guest 0x821ADB18

// Also called BuildTwoListScreenLists. Both sides' charts from the fighters'
// team lists (at most 8 members and 16 rows a side) and side 0's tallies.
void BuildTeamResultCharts();
// Also called DrawTwoListRow (whose fourth argument, the icon slot, is not
// read). One chart row's bar and name on the slot's line; nothing for a row
// past the side's chart or a side other than 0 and 1.
void DrawTeamChartRow(int32_t side, int32_t slot, int32_t row, int32_t iconSlot);

void TwoListScreenStartEntry(GuestPtr<framework::TaskNode> task);   // guest 0x821AC860
void TwoListScreenUpdateEntry(GuestPtr<framework::TaskNode> task);  // guest 0x821AC868

}  // namespace game::frontend
