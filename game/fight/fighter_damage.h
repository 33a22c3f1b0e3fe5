// Moving a fighter's pending damage into its life.
#pragma once

#include <cstdint>

#include "game/fight/fighter_records.h"
#include "guest/kit.h"

namespace game::fight {

// Also called UpdateFighterParamsFromData.
// Rumbles the fighter's pad (and for some kinds the opponent's) for a damage
// amount; the motion commands use kind 3. Also called StartFighterRumble.
void RumbleForDamage(GuestPtr<FighterRecord> fighter, int32_t kind, float amount);          // 0x821C8F80
void ApplyPendingDamage(GuestPtr<FighterRecord> fighter, int32_t percent, int32_t rumble);  // 0x821CA9D0

}  // namespace game::fight
