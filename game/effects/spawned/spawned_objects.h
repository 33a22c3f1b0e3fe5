// The spawned effect objects: the two object factories, the preset object
// sets, the fighter trails and the small services the object control and the
// motion commands reach.
#pragma once

#include <cstdint>

#include "game/framework/math_routines.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {
struct FighterRecord;
}
namespace game::framework {
struct TaskNode;
}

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
// Normalises in place when at least the minimum length (0), else leaves it
// (-1). Also called NormalizeIfLong.
int32_t NormalizeIfLongEnough(GuestPtr<framework::Float4> vector);
// Steps one animated channel {value, rate} and answers its new value. Also
// called StepObjectChannel.
float StepChannel(GuestAddress channel, GuestAddress descriptor, uint32_t wrapBits, uint32_t bounceBits, float step);
// Rebuilds the shared table of 16 random vectors. Also called BuildSharedScatterTable.
void InitDiscRimTable();
// What was called SampleShapePoints is SweepPoints (spawned_records.h).
// The world position of a fighter's point code (bits 0..11 the point number,
// 12..15 flags that choose the special point record for points 21..29) into
// `out` (null: nothing is computed). Answers 0, except for point 35, which
// writes nothing and answers the current anchor (0 without one). Also called
// ComputeFighterPointPosition.
GuestAddress GetFighterPointCodePosition(GuestPtr<framework::Float4> out, int32_t code,
                                         GuestPtr<fight::FighterRecord> fighter);
// A colour code as hue, saturation, value and alpha (hue in sextants) into
// `out` (or nowhere when null): negative codes and codes from 256 take a
// colour table entry, codes 0..255 change the base (0, 1, 1, 1 when null).
// Answers 1 - code for a negative code, else -1. Also called LookupFloat4Entry.
int32_t ColourCodeToHsva(GuestPtr<framework::Float4> out, int32_t code, GuestPtr<framework::Float4> base,
                         GuestPtr<fight::FighterRecord> owner);
// The start routine that clears a new object's link word. Also called
// ClearObjectLinkWord.
void ResetObjectLink(GuestPtr<framework::TaskNode> node);
// What was called SpawnGlowCompanion is SpawnTrackedObjectSprite
// (companion_effects.h).

}  // namespace game::effects
