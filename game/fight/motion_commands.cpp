#include "game/fight/motion_commands.h"

namespace game::fight {

GUEST_PENDING_AT(0x820E25E8, RunFighterCommand,
                 (GuestPtr<FighterRecord> fighter, int32_t wordCount, GuestPtr<CommandRecord> command), fighter,
                 wordCount, command);
GUEST_PENDING_AT(0x8218C1A0, UpdateEffectiveAttackLevel, (GuestPtr<FighterRecord> fighter), fighter);

}  // namespace game::fight
