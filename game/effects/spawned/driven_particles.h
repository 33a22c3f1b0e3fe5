// The driven objects' particle system: particles triggered by the request word or their lane,
// launched, resting, recycled and finally drawn to a bone point of the owner.
#pragma once

#include "game/effects/spawned/spawned_records.h"
#include "guest/kit.h"

namespace game::effects {

// The driven objects' update routine.
void UpdateDrivenParticleSystem(GuestPtr<framework::TaskNode> node);
DrivenWords DrivenEmission();
// The tracked object of a driven particle at `position` (nothing once 16 are live).
void SpawnDrivenTrackedObject(GuestPtr<framework::Float4> position, GuestPtr<fight::FighterRecord> owner);

}  // namespace game::effects
