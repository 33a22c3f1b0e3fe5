// Ground effects of the character-bound effects that the fight and the stage
// ground ask for: the attachment tip's ground contact and the impact effects
// where a fighter meets ground of surface kind 4.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::fight {
struct FighterRecord;
}

namespace game::effects {

// The fighter's ground effect of the frame (the post step asks for it).
void EmitFighterGroundEffect(GuestAddress fighter);  // 0x82122f18
// The impact ring, square, two bursts and the sound at the fighter's bone 2
// (the stage ground's first contact with surface kind 4). Also called
// "StartKind4ContactEffect".
void SpawnGroundImpactEffects(GuestPtr<fight::FighterRecord> fighter);  // 0x821233A0

}  // namespace game::effects
