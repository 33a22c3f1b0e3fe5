// The option pages, the grid page's sprites and the grid marks that are not
// built yet.
#include "game/frontend/grid_pages.h"

namespace game::frontend {

GUEST_PENDING_AT(0x8213B408, SetUpCharacterGridPage, ());
GUEST_PENDING_AT(0x8213BA30, UpdateCharacterGridPage, (int32_t inScreen), inScreen);
GUEST_PENDING_AT(0x8213C180, SetUpCharacterItemPage, ());
GUEST_PENDING_AT(0x8213C5E8, RunCharacterItemPage, ());
GUEST_PENDING_AT(0x8213D2A8, RunItemPurchasePage, ());
GUEST_PENDING_AT(0x8213D830, RunLeaveConfirmBox, ());
GUEST_PENDING_AT(0x8213DB58, RunChoiceConfirmBox, ());
GUEST_PENDING_AT(0x8213EBD8, SpawnGridPageSprites, (GuestPtr<MapPageRecord> record), record);
GUEST_PENDING_AT(0x8213E850, SpawnGridCursorSprites, (GuestPtr<MapPageRecord> record, int32_t row, int32_t column),
                 record, row, column);
GUEST_PENDING_AT(0x8213E790, GetGridEntryMark, (GuestPtr<MapPageRecord> record, int32_t row, int32_t column), record,
                 row, column);
GUEST_PENDING_AT(0x8213EA38, ResetGridCellMarks, (GuestPtr<MapPageRecord> record, int32_t value), record, value);
GUEST_PENDING_AT(0x8213EB28, ResetGridCellCounters, (GuestPtr<MapPageRecord> record, int32_t value), record, value);
GUEST_PENDING_AT(0x8213E980, MarkGridNeighbours, (GuestPtr<MapPageRecord> record, int32_t row, int32_t column),
                 record, row, column);
GUEST_PENDING_AT(0x8213E490, MarkGridCellState,
                 (GuestPtr<ItemMarkHolder> states, int32_t category, int32_t entry, int32_t book, int32_t mode),
                 states, category, entry, book, mode);
GUEST_PENDING_AT(0x8213E558, BuildMatchRostersFromList,
                 (GuestPtr<ListLayoutRecord> record, GuestAddress unused, int32_t character, int32_t variant,
                  int32_t category, int32_t entry),
                 record, unused, character, variant, category, entry);
GUEST_PENDING_AT(0x8213EF80, BuildMatchRostersFromGrid,
                 (GuestPtr<MapPageRecord> record, GuestAddress unused, int32_t character, int32_t variant,
                  int32_t row, int32_t column),
                 record, unused, character, variant, row, column);

}  // namespace game::frontend
