// The practice mode's hit marker.
#include "game/fight/records/practice_marker.h"

#include "game/fight/records/fighter_records.h"

namespace game::fight {

// Reached by the contact effects.
GUEST_PENDING_AT(0x82109778, ShowPracticeHitMarker,
                 (GuestAddress practiceState, GuestPtr<FighterRecord> fighter, int32_t partId), practiceState, fighter,
                 partId);

// ---- reached by the damage step (not built yet) ----
GUEST_PENDING_AT(0x82108B70, IsMoveListBusy, (GuestAddress fighter), fighter);
GUEST_PENDING_AT(0x821090C0, RecordPracticeDamage, (GuestAddress practiceState, float damage, float factor),
                 practiceState, damage, factor);

// 1 when either move list record's placement flag is set.
GUEST_PENDING_AT(0x82108B98, AnyMoveListFlag, ());
GUEST_PENDING_AT(0x821094B8, InitPracticeModeState, (GuestAddress practiceState), practiceState);
GUEST_PENDING_AT(0x821095D0, SetPracticeFighter, (GuestAddress practiceState, GuestAddress fighter), practiceState,
                 fighter);
GUEST_PENDING_AT(0x82109DD0, UpdatePracticeMode, (GuestAddress practiceState), practiceState);

}  // namespace game::fight
