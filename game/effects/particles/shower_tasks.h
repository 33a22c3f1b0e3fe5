// The shower host (the sprite trio) and its showers: the host's frame values, the showers'
// blocks, their three populations of sprites and their colours.
#pragma once

#include "game/effects/particles/particle_effects.h"
#include "guest/kit.h"

namespace game::effects {

// The shower host and its showers.
void UpdateShowerHostTask(GuestPtr<framework::TaskNode> node);  // 0x8217f7c8
// A shower host over the set; the node or 0.
GuestPtr<framework::TaskNode> SpawnSpriteTrio(GuestPtr<RenderSet> set, GuestPtr<framework::TaskNode> parent);
// The host's start: one shower per texture entry of its set, at most three.
// Also called SpawnShowerTasks.
void StartSpriteTrio(GuestPtr<framework::TaskNode> node);  // 0x82180f08
// Also called InitShowerTask.
void SetUpTrioSprite(GuestPtr<framework::TaskNode> node, GuestPtr<RenderSet> set, int32_t index, float size,
                     float parameter, float rateA, float rateB, float fifth, GuestAddress listTable,
                     GuestPtr<framework::TaskNode> parent);  // 0x82180620
// A shower's start, its two per-frame routines and its end.
void StartShowerTask(GuestPtr<framework::TaskNode> node);      // 0x82180788 (also called StartRingSwarm)
void UpdateShowerTask(GuestPtr<framework::TaskNode> node);     // 0x821810e8 (also called UpdateRingSwarm)
void FinishShowerColours(GuestPtr<framework::TaskNode> node);  // 0x8217fae0
void EndShowerTask(GuestPtr<framework::TaskNode> node);        // 0x8217fa50
int32_t SeedShowerParticleA(GuestPtr<framework::TaskNode> node, GuestPtr<ParticleRecord> sprite,
                            GuestPtr<ShowerParticleState> state);  // 0x8217fbe0
int32_t SeedShowerParticleB(GuestPtr<framework::TaskNode> node, GuestPtr<ParticleRecord> sprite,
                            GuestPtr<ShowerParticleState> state);  // 0x8217fd08
// The populations' steps.
void ShowerEmitterA(GuestPtr<framework::TaskNode> node);    // 0x8217fe40 (also called SteerRingGroupA)
void ShowerEmitterB(GuestPtr<framework::TaskNode> node);    // 0x82180b90 (also called SteerRingGroupB)
void UpdateRingGroupC(GuestPtr<framework::TaskNode> node);  // 0x821800e0 (also called StepShowerThirdPopulation)

}  // namespace game::effects
