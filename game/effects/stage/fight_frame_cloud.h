// The fight frame between the fighters and the camera, and the cloud of sprites that wanders
// around them.
#pragma once

#include "game/effects/particles/particle_effects.h"
#include "guest/kit.h"

namespace game::effects {

// The fight frame and its cloud. Also called SpawnFightFrameTask.
void SpawnSwarmHost(uint32_t owner, GuestPtr<framework::TaskNode> parent);  // 0x8217e658
// Also called SetUpSwarmHost.
void InitFightFrameTask(GuestPtr<framework::TaskNode> node, uint32_t owner);  // 0x8217e340
void UpdateFightFrameTask(GuestPtr<framework::TaskNode> node);                // 0x8217e3c8
// The frame's start routine: spawns the cloud. Also called SpawnSwarm.
void StartFightFrameTask(GuestPtr<framework::TaskNode> node);  // 0x8217efd0
// Also called SetUpSwarm.
void InitCloudTask(GuestPtr<framework::TaskNode> node, GuestPtr<RenderSet> set, int32_t entry, float size, float speed,
                   float lifeScale, GuestPtr<framework::TaskNode> frame);  // 0x8217e778
void StartCloudTask(GuestPtr<framework::TaskNode> node);                   // 0x8217e8c8 (also called StartSwarm)
// Places one particle at a random anchor; 0 when the anchor drawn is hidden.
// Also called RespawnSwarmParticle.
int32_t SeedCloudParticle(GuestPtr<framework::TaskNode> node, GuestPtr<ParticleRecord> sprite,
                          GuestPtr<CloudParticleState> state);  // 0x8217e180
// The cloud's update: anchors, then both populations. Also called UpdateCloudTask.
void UpdateSwarm(GuestPtr<framework::TaskNode> node);         // 0x8217f678
void SteerSwarmGroupA(GuestPtr<framework::TaskNode> node);    // 0x8217f100 (also called StepCloudFirstPopulation)
void StepCloudParticles(GuestPtr<framework::TaskNode> node);  // 0x8217ec40 (also called SteerSwarmGroupB)
// Camera push, caps, hiding and colours. Also called RetireSwarmParticles.
void PushCloudFromCamera(GuestPtr<framework::TaskNode> node);  // 0x8217df68
void EndCloudTask(GuestPtr<framework::TaskNode> node);         // 0x8217e0f0
// The arena.
uint32_t SwarmRegionOf(GuestPtr<framework::Float4> point);  // 0x8217dd40 (also called ClassifyCloudRegion)
void BuildSwarmWallTable();                                 // 0x8217dde8 (also called SetUpCloudBoundaryPlanes)
// Also called SwarmWallDistance.
float MeasureBoundaryDistance(GuestPtr<framework::Float4> point, uint32_t region);  // 0x8217e6b8
// 0 far from both fighters .. 3 within 1.0 of one. Also called SwarmProximityMode.
int32_t ClassifyPointByFighterDistance(uint32_t unused, GuestPtr<framework::Float4> point);  // 0x8217e560
// Also called IsPointInFightFrame.
int32_t IsInsideHostBox(GuestPtr<framework::TaskNode> host, GuestPtr<framework::Float4> point);  // 0x8217f090
// Also called IsPointInShowerBox.
int32_t IsInsideRingHostBox(GuestPtr<framework::TaskNode> host, GuestPtr<framework::Float4> point);  // 0x821805a0

}  // namespace game::effects
