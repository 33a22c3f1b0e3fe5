// Match support of the fighter and match tasks.
#include "game/fight/match_support.h"

namespace game::fight {

GUEST_PENDING_AT(0x821C5AE8, MoveFighterToStartB, (GuestAddress fighter), fighter);
GUEST_PENDING_AT(0x821C5C10, MoveFighterToStartA, (GuestAddress fighter), fighter);
GUEST_PENDING_AT(0x821C7108, ClearFighterBlock19272, (GuestAddress fighter), fighter);
GUEST_PENDING_AT(0x821C7140, ClearFighterBlock19312, (GuestAddress fighter), fighter);
GUEST_PENDING_AT(0x821C78C0, SetFighterControlKind, (GuestAddress fighter, int32_t kind), fighter, kind);
GUEST_PENDING_AT(0x821C7F28, IsVariantAvailable, (int32_t character, int32_t column, int32_t override), character,
                 column, override);
GUEST_PENDING_AT(0x821C8D20, FindLowestEntryWithStatus, (int32_t character), character);
GUEST_PENDING_AT(0x821C92D0, ResetFighterFloatSlots, (GuestAddress fighter), fighter);
GUEST_PENDING_AT(0x821C9E88, SetFighterCharacter, (GuestAddress fighter, int32_t reload, int32_t first, int32_t second),
                 fighter, reload, first, second);
GUEST_PENDING_AT(0x821CA5A0, ApplyFighterRoundParams, (GuestAddress fighter, float x, float y, float z, float facing),
                 fighter, x, y, z, facing);
GUEST_PENDING_AT(0x821CD0A0, SetFighterParamFloats, (GuestAddress fighter, float angle), fighter, angle);
GUEST_PENDING_AT(0x821CD2A8, ResetFighterMotion, (GuestAddress fighter, int32_t flag), fighter, flag);
GUEST_PENDING_AT(0x821D6C38, UpdatePauseControl, (GuestAddress kindWord), kindWord);
GUEST_PENDING_AT(0x821D6F88, SetBoutNumber, (int32_t value), value);
GUEST_PENDING_AT(0x821D7860, ClearStageCooldowns, ());
GUEST_PENDING_AT(0x821DBE10, InitMatchTables, ());

}  // namespace game::fight
