// The trails' style and colours, chosen when a trail is armed and again when a following trail's
// fighter changes its trail state.
#pragma once

#include "game/effects/trails/trails.h"
#include "guest/kit.h"

namespace game::effects {

// The trail's style and colours: from the start arguments when armed (init
// 1), or, with flag 0x2 while alive, from the fighter's trail state whenever
// it changed (some states add held objects).
void RefreshTrailStyle(GuestPtr<TrailObject> trail, GuestPtr<fight::FighterRecord> fighter, uint32_t flags,
                       int32_t init, int32_t style, int32_t hueCode);
void ComputeTrailColours(GuestPtr<TrailObject> trail, GuestPtr<fight::FighterRecord> fighter, int32_t styleNumber,
                         int32_t hueCode, float saturationFactor, float alphaFactor);
// The slot's timed object code (TrailTimedTypeTable); 0 without a table.
int32_t TrailTimedType(GuestPtr<fight::FighterRecord> fighter, int32_t slot);

}  // namespace game::effects
