// The menus' restart and the clearing of the entry links' new marks.
#pragma once

#include "game/frontend/menu_flow/frontend_flow.h"
#include "guest/kit.h"

namespace game::frontend {

// Clears the new-entry marks of the tested entries. Also called
// ClearTestedItemMarks.
void ClearNewEntryFlags();  // guest 0x82141538
// Moves 0x10F on to 0x109 and 0x10E to 0x100 and starts the menus over.
void RestartFrontEndMenus();  // guest 0x821454C8

}  // namespace game::frontend
