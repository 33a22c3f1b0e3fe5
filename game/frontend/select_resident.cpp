// The selection screens' resident block.
#include "game/frontend/select_resident.h"

namespace game::frontend {

GUEST_PENDING_AT(0x821523E0, InitSelectionRecords, (GuestAddress base), base);
GUEST_PENDING_AT(0x82152178, PreloadSelectResidentFile, ());

}  // namespace game::frontend
