// Object control of the fighters' motion events.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::fight {

struct FighterRecord;

// A timed object for the fighter (`maskSelector` 0..29 or a table row).
void SpawnTimedObject(GuestPtr<FighterRecord> fighter, int32_t maskSelector, int32_t time, int32_t kind,
                      int32_t secondIndex, int32_t extraFlags, float size);  // guest 0x8218DBA0
void InitObjectControl();                                                    // guest 0x8218DFE8
// A float query of the contact handling; always 0.0. Also called
// "QueryContactStrength".
float ReturnZeroFloat();  // guest 0x8218DFD8

// The spawn groups: each spawns the effect objects of one kind of hit or
// impact on the fighter; `value` is a part kind (A, B, C, D, G), a bone (H)
// or only recorded (E, F). Addresses unknown.
void SpawnEffectGroupA(GuestPtr<FighterRecord> fighter, int32_t value);
void SpawnEffectGroupB(GuestPtr<FighterRecord> fighter, int32_t value);
void SpawnEffectGroupC(GuestPtr<FighterRecord> fighter, int32_t value);
void SpawnEffectGroupD(GuestPtr<FighterRecord> fighter, int32_t value);
void SpawnEffectGroupE(GuestPtr<FighterRecord> fighter, int32_t value);
void SpawnEffectGroupF(GuestPtr<FighterRecord> fighter, int32_t value);
void SpawnEffectGroupG(GuestPtr<FighterRecord> fighter, int32_t value);
void SpawnEffectGroupH(GuestPtr<FighterRecord> fighter, int32_t value);

// The fighter's auxiliary sub-object (fighter +16408) and its spawned objects.
void ClearSpawnedObjects(GuestAddress fighter);                            // guest 0x8218E510
void SpawnModeObjectSet(GuestAddress fighter);                             // guest 0x8218E1B0
void BindFighterAuxObject(GuestAddress object, GuestAddress fighter);      // guest 0x8218EC78
void SetFighterAuxMode(GuestAddress fighter, int32_t mode, int32_t flag);  // guest 0x8218EFB0
void ResetFighterAuxObject(GuestAddress object);                           // guest 0x8218F040

// ---- reached by the fighter sounds (the face controller, not built yet) ----
void SetFighterAuxPattern(GuestAddress fighter, int32_t pattern);  // guest 0x8218ED80
// The voice scale of the fighter's auxiliary sub-object. Also called SetFighterAuxLevel.
void SetFighterAuxScale(GuestAddress fighter, float scale);  // address unknown

}  // namespace game::fight
