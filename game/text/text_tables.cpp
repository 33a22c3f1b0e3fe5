// The text tables.
#include "game/text/text_tables.h"

namespace game::text {

GUEST_PENDING_AT(0x820E2460, ResetTextGlobals, ());
GUEST_PENDING_AT(0x820E6998, SplitTextLines, (GuestAddress text, GuestAddress lines), text, lines);
GUEST_PENDING_AT(0x820E6B70, InitTextTables, ());

}  // namespace game::text
