// The page routines the flow, its pages and its panels share.
#pragma once

#include "game/frontend/menu_flow/frontend_flow.h"
#include "guest/kit.h"

namespace game::frontend {

// The first open entry of the page record's current grid, rows then columns;
// the result words are written only when one is found.
void FindFirstOpenGridEntry(GuestAddress pageRecord, GuestAddress rowOut, GuestAddress columnOut);  // guest 0x82137308
// Copies the name of entry `item` of `category` into the shared name buffer,
// cut to the buffer and always ended.
void CopyMenuTextToBuffer(int32_t category, int32_t item);  // guest 0x82137430
// 1 when the holder's profile block carries its tag and its 560 bytes no
// longer sum to the holder's check sum, else 0.
int32_t HasNameBlockChanged(GuestAddress holder);  // guest 0x821374A0
// The band result of the value at +32 of the record the word designates.
int32_t FindValueBandEntry(GuestAddress recordWord);  // guest 0x82137518

}  // namespace game::frontend
