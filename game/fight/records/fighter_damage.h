// Moving a fighter's pending damage into its life, the damage rumble and the
// life units the motion commands add.
#pragma once

#include <cstdint>

#include "game/doors/fight.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

// GetCharacter19EffectScale: in the fight door (game/doors/fight.h), which lower rooms call it through.

// Also called UpdateFighterParamsFromData.
// Rumbles the fighter's pad (and for some kinds the opponent's) for a damage
// amount; the motion commands use kind 3. Also called StartFighterRumble.
void RumbleForDamage(GuestPtr<FighterRecord> fighter, int32_t kind, float amount);  // 0x821C8F80
// Moves up to `percent` of the current hit's damage from the pending amount
// into the life, and feeds the match record, the option score and the
// statistics.
void ApplyPendingDamage(GuestPtr<FighterRecord> fighter, int32_t percent, int32_t rumble);  // 0x821CA9D0
// Adds a signed number of life units. Also called ApplyFighterReaction.
void AddFighterHealth(GuestPtr<FighterRecord> fighter, int32_t units);  // 0x821CABA8
// Adds the damage to both statistics blocks' totals in scene state 2.
void AddDamageToMatchStats(GuestPtr<FighterRecord> fighter, float amount);  // 0x821D8DB8

// The 24-byte record handed to the pad's rumble pulse.
inline constexpr GuestAddress kDamageRumbleParamsAddress = 0x8252D0E0;

}  // namespace game::fight
