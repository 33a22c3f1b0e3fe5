// The task routines of the flutter (kind 4) and surface (kind 0) particle tasks, and of the
// particle bursts.
#pragma once

#include "game/effects/particles/particle_bursts.h"
#include "guest/kit.h"

namespace game::effects {

void StartFlutterParticleTask(GuestPtr<EffectKindTask> node);   // 0x8211fd90
void UpdateFlutterParticleTask(GuestPtr<EffectKindTask> node);  // 0x8211ff18
void EndFlutterParticleTask(GuestPtr<EffectKindTask> node);     // 0x821200e0
void StartSurfaceParticleTask(GuestPtr<EffectKindTask> node);   // 0x82120168
void UpdateSurfaceParticleTask(GuestPtr<EffectKindTask> node);  // 0x82120280
void EndSurfaceParticleTask(GuestPtr<EffectKindTask> node);     // 0x821203f0

// Particle set-up of the ground bursts (the spawner copied the template and
// the point).
void StartGroundBurst(GuestPtr<EffectKindTask> node);  // 0x821204e0
// Moves, fades and turns the particles; ends the burst when all have lived
// out their lifetime; raises the draw slot once per frame.
void UpdateParticleBurst(GuestPtr<EffectKindTask> node);  // 0x82120958
// Gives both arrays back and counts the burst down.
void EndParticleBurst(GuestPtr<EffectKindTask> node);  // 0x82120c48
// Particle set-up of the stage-ground bursts: a ring only.
void StartStageGroundBurst(GuestPtr<EffectKindTask> node);  // 0x82120df0

}  // namespace game::effects
