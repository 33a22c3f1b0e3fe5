// The fighter trail objects: started and re-armed by the trail commands, grown, faded out and
// detached by the release commands.
#pragma once

#include "game/doors/effects.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/trails/trails.h"
#include "guest/kit.h"

namespace game::effects {

// DetachAllTrails, DetachTrail, StartTrail: in the effects door (game/doors/effects.h), which lower rooms call them
// through.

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
