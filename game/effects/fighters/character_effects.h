// The character-bound effects that the sound and effect commands of a
// fighter's motions request: ground effects at its points, script effects,
// positional sound 23 and effect texts; and the release of the objects linked
// to a fighter.
#pragma once

#include <cstdint>

#include "game/fight/ground/ground.h"
#include "game/framework/math/math_routines.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {
struct FighterRecord;
}

namespace game::effects {

// ---- effect-kind tasks, emitters and the burst spawner ------------------------------------

// Clears the effect-kind state as a scene is prepared. Also called
// InitEffectGlobalsB.
void ResetCharacterEffects();  // 0x82121F70
// Ends the kind's task (0..12) and spawns its replacement.
void RestartEffectKindTask(int32_t kind);  // 0x82122090
// Surface particles of effect kind 0 at the point. Also called
// EmitSurfaceEffect.
void EmitSurfaceParticles(GuestPtr<framework::Float4> point, int32_t kind, int32_t variant,
                          float intensity);  // 0x82122180
// One burst task at the point.
void SpawnParticleBurst(GuestPtr<framework::Float4> point, int32_t kind, int32_t count, float intensity,
                        int32_t templateIndex, float spread);  // 0x821224a8
// `count` flutter particles of effect kind 4 at the point. Also called
// SpawnSurfaceEffectAt.
void EmitFreeSlotParticles(GuestPtr<framework::Float4> point, int32_t count);  // 0x82122c88

// ---- dust commands, point tests and the script effect --------------------------------------

// 1 unless the ground under the fighter's point is of surface kind 12 (also
// when no face lies under it). Also called TestPointGroundKind.
int32_t IsPointOffSurfaceKind12(GuestPtr<fight::FighterRecord> fighter, int32_t point);  // 0x82121C20
// Surface particles at the eight body bones, set on the ground; a negative
// kind takes the one under the fighter. Also called
// EmitGroundEffectAtBodyPoints.
void EmitDustAtBodyBones(GuestPtr<fight::FighterRecord> fighter, int32_t kind, float intensity,
                         int32_t spare);  // 0x82122930
// The same dust, stronger, and a camera shake when `shake` >= 1. Also called
// EmitGroundImpactEffect.
void EmitBodyDustAndShake(GuestPtr<fight::FighterRecord> fighter, int32_t kind, int32_t shake, float intensity,
                          int32_t spare);  // 0x82122A50
// Surface particles at the fighter's point, coloured by the ground under the
// fighter. Also called EmitGroundEffectAtFighterPoint.
void EmitDustAtPoint(GuestPtr<fight::FighterRecord> fighter, int32_t point, int32_t spare);  // 0x82122E70
// The same, coloured by the ground under the point. Also called
// EmitGroundEffectUnderPoint.
void EmitDustAtPointGround(GuestPtr<fight::FighterRecord> fighter, int32_t point, int32_t spare);  // 0x82122ED0
// The ground tracking's dust at the fighter's point, lowered a little; a
// negative kind takes the one under the fighter. Also called
// EmitGroundEffectAtPoint.
void EmitTrackedPointDust(GuestPtr<fight::FighterRecord> fighter, int32_t point, int32_t kind);  // 0x82123AC8
// The effect command: bursts, surface particles, a force burst, a shake and
// a sound at a fighter point or point group. `pointWord` bit 12 keeps the
// fighter's own surface kind; `modeWord` holds the intensity percent (bits
// 0-11) and the mode (12-15).
void SpawnScriptEffect(GuestPtr<fight::FighterRecord> fighter, int32_t pointWord, int32_t modeWord,
                       int32_t spreadPercent, int32_t sound, int32_t shake, int32_t force);  // 0x82123B50
// (point - the plane's point) . the plane's normal (+48). Also called
// DistanceToFacePlane.
float PointPlaneDistance(GuestAddress plane, GuestPtr<framework::Float4> point);  // 0x82124038

// The fighters' target directions that mode 15 orients its bursts to (the
// stage block +2080).
inline constexpr GuestAddress kFighterTargetDirectionsAddress =
    fight::kStageRecordAddress + offsetof(fight::StageRecord, lastContactPlane);

// What was called ShowFighterEffectText is ShowFighterCaption and
// ShowCaptionCommand (fighter_captions.h).
// What was called ReleaseFighterLinkedObjects is DetachAllTrails
// (trail_objects.h).

// What was called PulseFighterVoiceActivity is AddPoolEmissions
// (particle_pool.h).

}  // namespace game::effects
