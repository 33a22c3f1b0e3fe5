// The character-bound effects that the sound and effect commands of a
// fighter's motions request: ground effects at its points, script effects,
// positional sound 23 and effect texts; and the release of the objects linked
// to a fighter.
#pragma once

#include <cstdint>

#include "game/doors/effects.h"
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
// One burst task at the point.
void SpawnParticleBurst(GuestPtr<framework::Float4> point, int32_t kind, int32_t count, float intensity,
                        int32_t templateIndex, float spread);  // 0x821224a8

// ---- dust commands, point tests and the script effect --------------------------------------

// EmitBodyDustAndShake, EmitDustAtBodyBones, EmitDustAtPoint, EmitDustAtPointGround, EmitTrackedPointDust,
// IsPointOffSurfaceKind12, PointPlaneDistance, SpawnScriptEffect, EmitFreeSlotParticles, EmitSurfaceParticles: in the
// effects door (game/doors/effects.h), which lower rooms call them through.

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
