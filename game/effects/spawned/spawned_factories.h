// The two object factories (emitter, particle system and renderer under one pool root), the
// set-ups that spawn them, the emitter's point and value sources, and the colour codes.
#pragma once

#include "game/doors/effects.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/spawned/spawned_records.h"
#include "guest/kit.h"

namespace game::effects {

// ColourCodeToHsva, ObjectFactoryA, ObjectFactoryB: in the effects door (game/doors/effects.h), which lower rooms call
// them through.

// Pools and set-ups.
GuestPtr<ObjectEmitter> AllocSpawnedObjectTask(GuestPtr<framework::TaskNode> poolRoot);
GuestPtr<ParticleSystem> SetUpParticleSystem(GuestPtr<framework::TaskNode> poolRoot, int32_t count, uint32_t flags);
GuestAddress SetUpGenericRenderer(GuestPtr<framework::TaskNode> poolRoot, int32_t count);
GuestAddress SetUpRendererType4(GuestPtr<framework::TaskNode> poolRoot, int32_t count);
GuestAddress SetUpRendererType10(GuestPtr<framework::TaskNode> poolRoot, int32_t count);
GuestAddress SetUpRendererType12(GuestPtr<framework::TaskNode> poolRoot, int32_t count);
GuestAddress SetUpRendererType17(GuestPtr<framework::TaskNode> poolRoot, int32_t count);
GuestAddress SetUpRendererType36(GuestPtr<framework::TaskNode> poolRoot, int32_t count);
GuestAddress SetUpRendererType37(GuestPtr<framework::TaskNode> poolRoot, int32_t count);
void InitPositionSource(GuestPtr<PositionSource> source, GuestAddress pointA, GuestAddress pointB);
void InitRandomValueSource(GuestPtr<RandomValueSource> source, float baseX, float baseW, float rangeX, float rangeW);
int32_t ComputeObjectColour(GuestPtr<framework::Float4> out, int32_t code, GuestPtr<framework::Float4> base,
                            GuestAddress owner);
// The point-source routines of a PositionSource are game/effects/point_sources.h's
// PointSourceFixed, PointSourceFixedPair and PositionSourceRandomOnSegment.
// Random values.
void DefaultRandomValueGenerator(GuestPtr<framework::Float4> out, GuestPtr<RandomValueSource> source);
uint32_t RandomCallback16(GuestAddress context, int32_t mode, GuestPtr<be<int16_t>> maximum);

}  // namespace game::effects
