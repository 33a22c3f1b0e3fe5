// Particles of the spawned objects: their animated channels, lanes and attachment points, and the
// particle-system task that moves them and owns the object.
#pragma once

#include "game/doors/effects.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/spawned/spawned_records.h"
#include "guest/kit.h"

namespace game::effects {

// InitDiscRimTable, NormalizeIfLongEnough, ResetObjectLink, StepChannel: in the effects door (game/doors/effects.h),
// which lower rooms call them through.

GuestPtr<Particle> TakeParticle(GuestPtr<ParticleSystem> system, float life, float spawnValue, float bounceCount);
void InitParticleChannels(GuestPtr<Particle> particle, GuestPtr<ParticleChannelBlock> block, uint32_t flags,
                          float life);
void NextParticleLane(GuestPtr<Particle> particle, GuestPtr<be<uint32_t>> laneMask, GuestPtr<be<uint32_t>> laneCursor);
void SetSpriteEntryRgb(GuestPtr<GenericRenderer> renderer, int32_t index, float r, float g, float b);
// The bone and two-ended record of attachment point `point`; record 0 (and
// bone -1) when the point cannot be resolved.
GuestAddress ResolveAttachPoint(GuestPtr<fight::FighterRecord> owner, int32_t point, GuestPtr<be<int32_t>> bone);

// Common object routines (ResetObjectLink above).
uint32_t PickStyleVariant(GuestPtr<StyleRecord> style);

// The particle-system task.
void UpdateParticleSystem(GuestPtr<framework::TaskNode> node);
void EndParticleSystem(GuestPtr<framework::TaskNode> node);
float ComputeDriftAndDamping(GuestPtr<DriftParams> drift, GuestPtr<framework::Float4> out, float step);
void OffsetPosition(GuestPtr<framework::Float4> out, GuestPtr<framework::Float4> from,
                    GuestPtr<framework::Float4> velocity, GuestPtr<framework::Float4> drift, float step);
// An attached particle's move for the frame: towards the point at `f` from
// the record's second end to its first (on the owner's current bone `bone`),
// by the fraction `f` of the way from `from`.
void FollowBonePoint(GuestPtr<fight::FighterRecord> owner, int32_t bone, GuestAddress record, float f,
                     GuestPtr<framework::Float4> out, GuestPtr<framework::Float4> from);

}  // namespace game::effects
