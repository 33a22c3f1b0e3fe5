// The fighter trail objects: started and re-armed by the trail commands, grown, faded out and
// detached by the release commands.
#pragma once

#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/trails/trails.h"
#include "guest/kit.h"

namespace game::effects {

// A fighter trail (commands 1000 and 1024): answers its ribbon's task node,
// or 0 (a timed object for modes from 8 on, a refused slot, full pools).
// Also called SpawnCommandObject.
GuestAddress StartTrail(GuestPtr<fight::FighterRecord> fighter, int32_t slot, int32_t life, int32_t target,
                        int32_t mode, int32_t hueCode, int32_t flags, float scale);
// Lets go of one of the fighter's trails: it fades out from its next update.
// Also called ReleaseFighterLinkedObject.
void DetachTrail(GuestPtr<fight::FighterRecord> fighter, int32_t slot);
// The same for all 15 slots. Also called ReleaseFighterLinkedObjects.
void DetachAllTrails(GuestPtr<fight::FighterRecord> fighter);

// The trail objects. A trail object is a child of its slot's history; its
// ribbon is its child.
GuestPtr<framework::TaskNode> StartEdgeRibbonTrail(GuestPtr<fight::FighterRecord> fighter, int32_t slot, int32_t life,
                                                   int32_t target, int32_t style, int32_t hueCode, int32_t flags,
                                                   float scale);
GuestPtr<framework::TaskNode> StartBandRibbonTrail(GuestPtr<fight::FighterRecord> fighter, int32_t slot, int32_t life,
                                                   int32_t target, int32_t style, int32_t hueCode, int32_t flags,
                                                   float scale, float width);
GuestPtr<framework::TaskNode> CreateTrailObject(GuestPtr<fight::FighterRecord> fighter, int32_t slot, int32_t life,
                                                int32_t target, int32_t style, int32_t hueCode, int32_t flags,
                                                float scale);
void ArmTrail(GuestPtr<framework::TaskNode> objectNode, int32_t life, int32_t target, int32_t style, int32_t hueCode,
              int32_t flags, float scale);
void UpdateTrailObject(GuestPtr<framework::TaskNode> node);
void EndTrailObject(GuestPtr<framework::TaskNode> node);

}  // namespace game::effects
