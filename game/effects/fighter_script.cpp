#include "game/effects/fighter_script.h"

namespace game::effects {

GUEST_PENDING_AT(0x821A4078, ResetObjectTable, ());
GUEST_PENDING_AT(0x821A4C80, SelectObjectTableRow, (GuestPtr<fight::FighterRecord> fighter, GuestAddress script),
                 fighter, script);
GUEST_PENDING_AT(0x821A4CC8, MarkScriptEnd, ());

}  // namespace game::effects
