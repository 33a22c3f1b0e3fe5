// The two object factories (emitter, particle system and renderer under one pool root), the
// set-ups that spawn them, the emitter's point and value sources, and the colour codes.
#pragma once

#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/spawned/spawned_records.h"
#include "guest/kit.h"

namespace game::effects {

// Creates one object of `typeId` (`position` three floats or 0, `point` three
// floats or 0 for the current anchor; `owner` a fighter record or 0).
void ObjectFactoryA(int32_t typeId, int32_t count, float lifetime, int32_t styleIndex, int32_t colourIndex,
                    GuestAddress position, GuestAddress point, uint32_t extraFlags, GuestAddress owner,
                    GuestAddress handleCell);
// The same for the second family; answers the object's handle or 0.
GuestAddress ObjectFactoryB(int32_t typeId, int32_t count, float lifetime, int32_t styleIndex, int32_t colourCode,
                            GuestAddress position, GuestAddress point, GuestAddress owner, int32_t laneIndex,
                            uint32_t extraFlags, float alphaScale, GuestAddress handleCell);
// A colour code as hue, saturation, value and alpha (hue in sextants) into
// `out` (or nowhere when null): negative codes and codes from 256 take a
// colour table entry, codes 0..255 change the base (0, 1, 1, 1 when null).
// Answers 1 - code for a negative code, else -1. Also called LookupFloat4Entry.
int32_t ColourCodeToHsva(GuestPtr<framework::Float4> out, int32_t code, GuestPtr<framework::Float4> base,
                         GuestPtr<fight::FighterRecord> owner);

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
