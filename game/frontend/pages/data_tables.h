// The binding of the front end's records to the resident data block.
#pragma once

#include "game/frontend/menu_flow/frontend_flow.h"
#include "guest/kit.h"

namespace game::frontend {

// Binds the variant table, the two map page records and the two list records
// to entries 2, 3, 7, 4 and 8 of the resident block, indexes the unlock item
// list and points the state block at the settings block. Each entry is
// located within the block's loaded size and handed over with its own size;
// an entry the block does not hold leaves its record unbound (logged). Also
// called LoadFrontEndLayouts.
void BindFrontEndDataTables();  // guest 0x821408F8

}  // namespace game::frontend
