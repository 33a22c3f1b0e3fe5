// Object control.
#include "game/fight/object_control.h"

#include "game/fight/fighter_records.h"

namespace game::fight {

GUEST_PENDING_AT(0x8218DBA0, SpawnTimedObject,
                 (GuestPtr<FighterRecord> fighter, int32_t maskSelector, int32_t time, int32_t kind,
                  int32_t secondIndex, int32_t extraFlags, float size),
                 fighter, maskSelector, time, kind, secondIndex, extraFlags, size);
GUEST_PENDING_AT(0x8218DFE8, InitObjectControl, ());
GUEST_PENDING(SpawnEffectGroupA, (GuestPtr<FighterRecord> fighter, int32_t value), fighter, value);
GUEST_PENDING(SpawnEffectGroupB, (GuestPtr<FighterRecord> fighter, int32_t value), fighter, value);
GUEST_PENDING(SpawnEffectGroupC, (GuestPtr<FighterRecord> fighter, int32_t value), fighter, value);
GUEST_PENDING(SpawnEffectGroupD, (GuestPtr<FighterRecord> fighter, int32_t value), fighter, value);
GUEST_PENDING(SpawnEffectGroupE, (GuestPtr<FighterRecord> fighter, int32_t value), fighter, value);
GUEST_PENDING(SpawnEffectGroupF, (GuestPtr<FighterRecord> fighter, int32_t value), fighter, value);
GUEST_PENDING(SpawnEffectGroupG, (GuestPtr<FighterRecord> fighter, int32_t value), fighter, value);
GUEST_PENDING(SpawnEffectGroupH, (GuestPtr<FighterRecord> fighter, int32_t value), fighter, value);

// Reached by the contact effects.
GUEST_PENDING_AT(0x8218DFD8, ReturnZeroFloat, ());

GUEST_PENDING_AT(0x8218E510, ClearSpawnedObjects, (GuestAddress fighter), fighter);
GUEST_PENDING_AT(0x8218E1B0, SpawnModeObjectSet, (GuestAddress fighter), fighter);
GUEST_PENDING_AT(0x8218EC78, BindFighterAuxObject, (GuestAddress object, GuestAddress fighter), object, fighter);
GUEST_PENDING_AT(0x8218EFB0, SetFighterAuxMode, (GuestAddress fighter, int32_t mode, int32_t flag), fighter, mode,
                 flag);
GUEST_PENDING_AT(0x8218F040, ResetFighterAuxObject, (GuestAddress object), object);

// ---- reached by the fighter sounds (the face controller, not built yet) ----
GUEST_PENDING_AT(0x8218ED80, SetFighterAuxPattern, (GuestAddress fighter, int32_t pattern), fighter, pattern);
GUEST_PENDING(SetFighterAuxScale, (GuestAddress fighter, float scale), fighter, scale);

}  // namespace game::fight
