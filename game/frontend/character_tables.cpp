#include "game/frontend/character_tables.h"

namespace game::frontend {

GUEST_PENDING_AT(0x82135978, FillCharacterAppearance,
                 (int32_t character, int32_t selector, int32_t variant, GuestAddress block), character, selector,
                 variant, block);

// ---- reached by the fighter data loading ----
GUEST_PENDING_AT(0x82135908, GetIndexedTableEntry, (int32_t character, int32_t entry, int32_t item), character, entry,
                 item);

// ---- reached by the unlocks and the save job ----
GUEST_PENDING(GetItemTextId, (int32_t code, int32_t column, int32_t item), code, column, item);
GUEST_PENDING_AT(0x82135D18, FrontEndRecordNameMatches, ());
GUEST_PENDING_AT(0x82199F80, ApplyOptionRecords, ());

}  // namespace game::frontend
