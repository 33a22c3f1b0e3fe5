// Particle arrays: the set effect pair and its attractor zone, the particle array, the spray
// emitter that revives its particles, and the band tables and zone tests the motion uses.
#pragma once

#include "game/effects/particles/particle_effects.h"
#include "guest/kit.h"

namespace game::effects {

// Particle arrays and their spray.
void RandomizeBytePair(GuestPtr<uint8_t> bytes);             // 0x82177940
void SetUpBandTables(GuestPtr<framework::TaskNode> caller);  // 0x82179498
void AddArrayParticle(GuestPtr<framework::TaskNode> array, GuestPtr<framework::Float4> position,
                      GuestPtr<framework::Float4> direction);                                        // 0x821796f0
int32_t IsOverSurfaceZone(GuestPtr<framework::TaskNode> caller, GuestPtr<framework::Float4> point);  // 0x821798c8
int32_t TestBandRow(GuestPtr<framework::TaskNode> caller, GuestPtr<framework::Float4> axis,
                    GuestPtr<framework::Float4> origin, GuestPtr<framework::Float4> point);  // 0x82179a30
void ShadeArrayParticles(GuestPtr<framework::TaskNode> array);                               // 0x82179aa0
// Also called SetUpSetScaleChild.
void InitSprayEmitterTask(GuestPtr<framework::TaskNode> node, GuestPtr<RenderSet> set, float rate);  // 0x82179ca0
void StartSprayEmitterTask(GuestPtr<framework::TaskNode> node);                                      // 0x82179cf0
void UpdateSprayEmitterTask(GuestPtr<framework::TaskNode> node);                                     // 0x82179ec0
void EndSprayEmitterTask(GuestPtr<framework::TaskNode> node);                                        // 0x8217a010
void EmptyTaskRoutineB(GuestPtr<framework::TaskNode> node);                                          // 0x8217a034
void UpdateAttractorZone(GuestPtr<framework::TaskNode> node);                                        // 0x8217a038
int32_t IsInAttractorZone(GuestPtr<framework::TaskNode> node, GuestPtr<framework::Float4> point);    // 0x8217a1d8
// Also called SetUpSetAnimSprite.
void InitParticleArrayTask(GuestPtr<framework::TaskNode> node, GuestPtr<RenderSet> set, float a1, float a2, float a3,
                           float a4, float a5, float a6, float a7);  // 0x8217cd28
void UpdateParticleArrayTask(GuestPtr<framework::TaskNode> node);    // 0x8217cfd8
// Also called InitParticleMasterTask; answers the node.
GuestPtr<framework::TaskNode> SetUpSetEffectPair(GuestPtr<framework::TaskNode> node,
                                                 GuestPtr<RenderSet> set);  // 0x8217d510
// Also called SpawnFighterPuffEmitter.
void StartParticleArrayTasks(GuestPtr<RenderSet> set, GuestPtr<framework::TaskNode> parent);  // 0x8217dc88

}  // namespace game::effects
