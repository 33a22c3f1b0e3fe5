// Anchor objects (fighter points later objects attach to) and glow objects
// (short-lived coloured draw nodes that fade or decay).
#pragma once

#include "game/fight/objects/object_control.h"
#include "guest/kit.h"

namespace game::fight {

GuestPtr<AnchorObject> SpawnAnchorObject(GuestPtr<FighterRecord> fighter, int32_t pointId, int32_t follow,
                                         GuestAddress offset);
void UpdateAnchorPosition(GuestPtr<AnchorObject> anchor);
GuestAddress GetCurrentAnchor();
void ClearCurrentAnchor();
// Counts one more child on the current anchor; returns it or 0. Also called
// AcquireObjectAnchor.
GuestAddress CountAnchorChild();
void UpdateAnchorObject(GuestPtr<framework::TaskNode> node);
void EndAnchorObject(GuestPtr<framework::TaskNode> node);

// Also called FindOrSpawnTrackedObject (the driven spawned objects' tracked
// objects are its kind-4 glows).
GuestPtr<GlowObject> SpawnGlowObject(GuestAddress position, GuestAddress params, int32_t duration, int32_t kind,
                                     GuestPtr<FighterRecord> fighter, int32_t tracked, GuestAddress backRef);
void SpawnTrackedGlow(GuestPtr<FighterRecord> fighter, int32_t pointId, int32_t colourId, int32_t duration,
                      int32_t kind);
void ClearTrackedGlows();
void FadeOutGlowObject(GuestPtr<GlowObject> glow);
void UpdateGlowObject(GuestPtr<framework::TaskNode> node);
void EndGlowObject(GuestPtr<framework::TaskNode> node);

}  // namespace game::fight
