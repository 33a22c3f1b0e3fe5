// The generic sprite renderer: one camera-facing sprite per particle, filled from the particle's
// position and animated values every frame.
#pragma once

#include "game/effects/spawned/spawned_records.h"
#include "guest/kit.h"

namespace game::effects {

// The sprite renderer's routines.
void InitSpriteListHeader(GuestPtr<GenericRenderer> renderer);
void InitSpriteEntries(GuestPtr<GenericRenderer> renderer);
void UpdateSpriteRenderer(GuestPtr<GenericRenderer> renderer);
void InitSpriteEntry(GuestPtr<GenericRenderer> renderer, GuestPtr<SpriteEntry> entry, GuestPtr<Particle> particle);
void IdleSpriteRenderer(GuestPtr<framework::TaskNode> node);
// A particle's channel k as the renderers read it: its value, or its
// descriptor's table entry at the truncated value.
float ChannelValue(GuestPtr<Particle> particle, GuestPtr<ParticleChannelBlock> block, int32_t k);

// Renderer routines.
void StartSpriteRenderer(GuestPtr<framework::TaskNode> node);
void RunSpriteRenderer(GuestPtr<framework::TaskNode> node);

}  // namespace game::effects
