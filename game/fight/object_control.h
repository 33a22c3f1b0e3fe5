// Object control of the fighters' motion events.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::fight {

struct FighterRecord;

void InitObjectControl();  // guest 0x8218DFE8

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

}  // namespace game::fight
