// The spawn groups, the object command handlers and the fighters' state
// objects: what spawns the fight's effect objects through the factories.
#pragma once

#include "game/fight/objects/object_control.h"
#include "guest/kit.h"

namespace game::fight {

// Each spawns the effect objects of one kind of hit or impact on the fighter;
// `value` is a part kind (A, B, C, D, G), a bone (H) or only recorded (E, F).
void SpawnEffectGroupA(GuestPtr<FighterRecord> fighter, int32_t value);  // 0x8218D2D8
void SpawnEffectGroupB(GuestPtr<FighterRecord> fighter, int32_t value);  // 0x8218CFC8
void SpawnEffectGroupC(GuestPtr<FighterRecord> fighter, int32_t value);  // 0x8218D838
void SpawnEffectGroupD(GuestPtr<FighterRecord> fighter, int32_t value);  // 0x8218D140
void SpawnEffectGroupE(GuestPtr<FighterRecord> fighter, int32_t value);  // 0x8218D578
void SpawnEffectGroupF(GuestPtr<FighterRecord> fighter, int32_t value);  // 0x8218D6D0
void SpawnEffectGroupG(GuestPtr<FighterRecord> fighter, int32_t value);  // 0x8218D470
void SpawnEffectGroupH(GuestPtr<FighterRecord> fighter, int32_t value);  // 0x8218CEA0
void PickCharacter19Variant(GuestPtr<FighterRecord> fighter, int32_t value);

void SetModeObjectRequest(GuestAddress ignored, int32_t value);  // 0x8218C098, also called SetObjectControlWord
void SpawnGroundObject(GuestPtr<FighterRecord> fighter);
// Answers the object's handle (0 for a selector other than 0 and 1, or when
// nothing was created).
GuestAddress SpawnSelectedObjectA(GuestPtr<FighterRecord> fighter, int32_t maskSelector, int32_t time, int32_t selector,
                                  int32_t secondIndex,
                                  uint32_t extraFlags);  // also called SpawnHeldObject
void SpawnSelectedObjectB(GuestPtr<FighterRecord> fighter, int32_t maskSelector, int32_t time, int32_t selector,
                          int32_t secondIndex, uint32_t extraFlags);
void SpawnObjectAtFighterPoint(GuestPtr<FighterRecord> fighter, int32_t objectIndex, int32_t pointId);
void SpawnHitSparks(GuestPtr<FighterRecord> target, int32_t attackerKind, int32_t targetKind);
void EndFighterObjectsAndReturn(GuestPtr<FighterRecord> fighter);
// A timed object for the fighter; `size` scales the kind's element count.
GuestAddress SpawnTimedObject(GuestPtr<FighterRecord> fighter, int32_t maskSelector, int32_t time, int32_t kind,
                              int32_t secondIndex, float size, uint32_t extraFlags);  // 0x8218DBA0
void StartIntensityFadeBurst(GuestPtr<FighterRecord> fighter);
void UpdateIntensityFade(GuestPtr<framework::TaskNode> node);

void UpdateFighterStateObjects(GuestPtr<FighterRecord> fighter);

}  // namespace game::fight
