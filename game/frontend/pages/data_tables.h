// The binding of the front end's records to the resident data block.
#pragma once

#include <cstdint>

#include "game/framework/offset_table.h"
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

// Entry `index` of the resident block (named arena 5's base, also the word
// flow::kOffsetTableBlockWordAddress), located within the bytes the arena has
// taken for it; {0, 0} when there is no block or it does not hold the entry
// (logged). Not a console routine: the readers of the block's other entries
// take them through it.
framework::OffsetTableEntry LocateResidentEntry(int32_t index);

}  // namespace game::frontend
