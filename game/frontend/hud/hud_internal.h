// What the HUD's sources share: image constants read in place, the unit
// corners, a side's slot count, the marker states.
#pragma once

#include <cstdint>

#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/records/image_constants.h"
#include "game/records/vectors.h"
#include "guest/kit.h"

namespace game::frontend::hud {

// Four unit corners (u, v, 1): (0, 0), (1, 0), (0, 1), (1, 1); the fourth
// word of each is left as it is.
void WriteUnitCorners(GuestPtr<framework::Float4> corners);
// The node's own unit corners at +0xC0, and its corner pointer at them.
void SetOwnUnitCorners(GuestPtr<SpriteTask> node);

// A side's slot count, within the eight slots.
inline int32_t Slots(GuestPtr<HudTask> hud, int32_t side) {
    const int32_t n = hud->markerSlots[side];
    return n < 0 ? 0 : (n > 8 ? 8 : n);
}

// Win-marker states.
inline constexpr int32_t kMarkerHidden = 0;
inline constexpr int32_t kMarkerShown = 1;
inline constexpr int32_t kMarkerLighting = 2;
inline constexpr int32_t kMarkerLightingRuns = 3;
inline constexpr int32_t kMarkerLit = 4;
inline constexpr int32_t kMarkerBurst = 5;
inline constexpr int32_t kMarkerDefeated = 7;
inline constexpr int32_t kMarkerRemove = 8;

}  // namespace game::frontend::hud
