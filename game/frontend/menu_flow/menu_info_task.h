// The information task's frame: the panel of its kind drawn every frame.
#pragma once

#include "game/frontend/menu_flow/frontend_flow.h"
#include "guest/kit.h"

namespace game::frontend {

// The information task's frame, on the running task: nothing while its
// delay counts down; then the panel of its kind (compared unsigned): 0 a
// category's name and counts, 1 an item, 2 the entry's two books (the book
// with the cursor scrolls), 3 points and currency, 4 the rank panel, 5
// nothing, 6 a paged guide (the page word 0x82575DAC follows it), 7 the
// notices, 8 and above (a negative kind too) the texts of block A.
void UpdateMenuInfoTask();  // guest 0x82139410
// The kind-4 panel: the profile's name, rank and character line; the
// picture panel's three sprites follow the panel. A character number outside
// 0..31 reads chosen item 0.
void DrawInfoListTexts();  // guest 0x821391B8
// The body text of book `book` of entry `item` of `category`: the second
// book's shared text, or the entry's text for the profile's character
// (the alternate one when its info record asks for it).
GuestAddress LookupCharacterMenuText(int32_t book, int32_t category, int32_t item);  // guest 0x82137388

}  // namespace game::frontend
