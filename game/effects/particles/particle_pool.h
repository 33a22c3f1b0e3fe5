// The fighters' puff emitter (the drifting particle pool): its task, the bursts a fighter's
// sounds ask for, and the puffs released from the fighter's body.
#pragma once

#include "game/doors/effects.h"
#include "game/effects/particles/particle_effects.h"
#include "guest/kit.h"

namespace game::effects {

// The fighters' puff emitter (the drifting particle pool). Also called
// InitStageSecondTask; answers the node.
GuestPtr<framework::TaskNode> SetUpFighterPuffEmitter(GuestPtr<framework::TaskNode> node,
                                                      GuestPtr<RenderSet> set);  // 0x8217a250
void StartParticlePoolTask(GuestPtr<framework::TaskNode> node);                  // 0x8217a298
void ShadePoolParticles(GuestPtr<framework::TaskNode> node);                     // 0x8217a4b0
void EndParticlePoolTask(GuestPtr<framework::TaskNode> node);                    // 0x8217a540
// Also called AddPoolEmissionsTo.
void AddPuffBurst(GuestPtr<framework::TaskNode> node, int32_t fighter);  // 0x8217a5b8
// AddPoolEmissions: in the effects door (game/doors/effects.h), which lower rooms call it through.

// Also called EmitPoolParticles.
void UpdateFighterPuffEmitters(GuestPtr<framework::TaskNode> node);  // 0x8217d9b0
void EmitFighterPuff(GuestPtr<framework::TaskNode> node, int32_t fighter);
// Also called UpdateFighterPuffs.
void UpdateParticlePoolTask(GuestPtr<framework::TaskNode> node);  // 0x8217dab0

}  // namespace game::effects
