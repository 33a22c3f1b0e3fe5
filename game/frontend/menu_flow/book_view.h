// The entry's book view: two side-by-side pages turned by sliding; and the return to the
// running menu.
#pragma once

#include "game/frontend/menu_flow/frontend_flow.h"
#include "guest/kit.h"

namespace game::frontend {

// The entry's book view: opens on the book the entry is due in (book 1
// once the second book is reachable and the entry is cleared in book 0);
// each frame turns between the books or ends the view (0 stays, 1 back, 2
// confirm); and the way back to the running menu's sub-state 0x105.
void OpenEntryBookView(int32_t category, int32_t entry, int32_t book);  // guest 0x8213DE38
int32_t RunEntryBookView();                                             // guest 0x8213E150
void ReturnToRunningMenu(uint32_t value);                               // guest 0x8213E3E0

}  // namespace game::frontend
