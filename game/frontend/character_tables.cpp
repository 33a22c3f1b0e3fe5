#include "game/frontend/character_tables.h"

namespace game::frontend {

// ---- reached by the unlocks and the save job ----
GUEST_PENDING_AT(0x82199F80, ApplyOptionRecords, ());

}  // namespace game::frontend
