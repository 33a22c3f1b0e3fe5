// Particles of the spawned objects: their animated channels, lanes and attachment points, and the
// particle-system task that moves them and owns the object.
#pragma once

#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/spawned/spawned_records.h"
#include "guest/kit.h"

namespace game::effects {

// Normalises in place when at least the minimum length (0), else leaves it
// (-1). Also called NormalizeIfLong.
int32_t NormalizeIfLongEnough(GuestPtr<framework::Float4> vector);
// Steps one animated channel {value, rate} and answers its new value. Also
// called StepObjectChannel.
float StepChannel(GuestAddress channel, GuestAddress descriptor, uint32_t wrapBits, uint32_t bounceBits, float step);
// Rebuilds the shared table of 16 random vectors. Also called BuildSharedScatterTable.
void InitDiscRimTable();
// The start routine that clears a new object's link word. Also called
// ClearObjectLinkWord.
void ResetObjectLink(GuestPtr<framework::TaskNode> node);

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
