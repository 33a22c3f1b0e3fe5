// The fighters' contact with the ground between frames (the record the cameras
// and sounds read too is game/records/ground_contacts.h): contact points,
// heights, the surface kinds under them, the stage's zone markers and the
// surface level; the ground heights and impacts of a fighter and the tracking
// of its landings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/records/fighter_record.h"
#include "game/records/ground_contacts.h"
#include "guest/kit.h"

namespace game::fight {

struct FighterRecord;
using framework::Float4;

// The stages whose zone cue follows the high marker.
inline constexpr int32_t kHighMarkerCueStageA = 269;
inline constexpr int32_t kHighMarkerCueStageB = 782;
inline constexpr int32_t kSurfaceCueChannel = 24;
inline constexpr int32_t kSurfaceCueFrames = 70;

// ---- contact record and surface level --------------------------------------------------

// The ground's step for a fighter whose position the pair placement has just
// moved (not built yet).
void UpdateGroundForFighter(GuestPtr<GroundContactRecord> record, GuestPtr<FighterRecord> fighter);  // 0x821247D0

// Match start: both fighters on the ground, surface level 1.0, their contact
// points taken, the zone markers at their start values.
void InitGroundContactRecord(GuestPtr<GroundContactRecord> record, GuestPtr<FighterRecord> fighter0,
                             GuestPtr<FighterRecord> fighter1);  // 0x82125C68
// One fighter's surface level step, handed on to the environment block.
// Also called UpdateStageForFighter.
void UpdateFighterSurfaceLevel(GuestPtr<GroundContactRecord> record, GuestPtr<FighterRecord> fighter);  // 0x82126498
// The surface levels of the active fighters and the zone cue of channel 24.
void UpdateStageForFighters(GuestPtr<FighterRecord> fighter0, GuestPtr<FighterRecord> fighter1);  // 0x82126988

// ---- ground heights and impacts ------------------------------------------------------------

// The contact points' heights, their movement since the last call and bone
// 2's height above the ground.
void MeasureFighterGroundHeights(GuestPtr<GroundContactRecord> record, GuestPtr<FighterRecord> fighter);  // 0x82125E10
// Dust under the impact bones and the impact sound once the summed impact
// passes the threshold.
void EmitGroundImpactEffects(GuestPtr<GroundContactRecord> record, GuestPtr<FighterRecord> fighter);

// ---- ground tracking ---------------------------------------------------------------------

// 2 when the slot's contact point just landed, 3 when it just left the
// ground, else 0; keeps the slot's contact state.
int32_t ClassifyPointContact(GuestPtr<GroundContactRecord> record, GuestPtr<FighterRecord> fighter, int32_t slot);
// Landings with their sound and dust, the positions of points 21, 17, 5 and
// 2, and the surface-kind-10 effects of the stages that have them.
void TrackFighterPointsOnGround(GuestPtr<GroundContactRecord> record, GuestPtr<FighterRecord> fighter);  // 0x82125F50

}  // namespace game::fight
