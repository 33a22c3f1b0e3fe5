// Routines the particle effect tasks share: the word task spawner, random emission counts and
// render-point picks, a plane distance, and the pooled particle arrays' start and end routines.
#pragma once

#include "game/effects/spawned/spawned_records.h"
#include "guest/kit.h"

namespace game::effects {

// Shared routines of the particle tasks.
// Also called SpawnPointPairEmitter.
GuestAddress SpawnWordTask(uint32_t word, GuestPtr<framework::TaskNode> parent);  // 0x82177e98
// Also called PickRandomPathPoint.
int32_t PickRandomRenderEntry(GuestPtr<framework::TaskNode> node);  // 0x82178a78
// Also called NextEmissionDelay.
int32_t RandomEmissionCount(GuestPtr<framework::TaskNode> node);  // 0x82179c20
// Also called SampleBandField.
float PlaneDistanceOverSpeed(GuestAddress ignoredA, GuestPtr<framework::Float4> plane, GuestAddress ignoredB,
                             GuestPtr<framework::Float4> point, float speed);  // 0x821799d8
// Also called EndQuadStripTask.
void EndFreeEntryBlock(GuestPtr<framework::TaskNode> node);  // 0x82178af0
void StartParticleArrays(GuestPtr<framework::TaskNode> node);
void EndFreeParticleArrays(GuestPtr<framework::TaskNode> node);
void EndFreeSizedBlock(GuestPtr<framework::TaskNode> node);
void NoOpTaskRoutine(GuestPtr<framework::TaskNode> node);

}  // namespace game::effects
