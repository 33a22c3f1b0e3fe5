// The front-end menu flow: the flow task's routine and its state block, the
// binding of the resident data's tables, and the states the flow runs.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

// ---- the resident data's tables -------------------------------------------------

// The resident block is the base of named arena 5 (its loaded size the
// arena's consumed bytes).
inline constexpr int kResidentArenaIndex = 5;
// The entries of the resident block and what they are bound to.
inline constexpr int32_t kResidentVariantEntry = 2;
inline constexpr int32_t kResidentMapEntries[2] = {3, 7};
inline constexpr int32_t kResidentListEntries[2] = {4, 8};
// The image's table the variant record keeps, and the unlock item table the
// purchase list is indexed from; the latter runs to the item owner table
// that follows it in the image (488 records of 12 bytes).
inline constexpr GuestAddress kVariantValueTableAddress = 0x825139F0;
inline constexpr GuestAddress kUnlockItemTableAddress = 0x825141F0;
inline constexpr uint32_t kUnlockItemTableRecords = (0x825158D0 - kUnlockItemTableAddress) / 12;

// Binds the variant table, the two map page records and the two list records
// to entries 2, 3, 7, 4 and 8 of the resident block, indexes the unlock item
// list and points the state block at the settings block. Each entry is
// located within the block's loaded size and handed over with its own size;
// an entry the block does not hold leaves its record unbound (logged). Also
// called LoadFrontEndLayouts.
void BindFrontEndDataTables();  // guest 0x821408F8

}  // namespace game::frontend
