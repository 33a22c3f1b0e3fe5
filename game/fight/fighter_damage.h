// Moving a fighter's pending damage into its life.
#pragma once

#include <cstdint>

#include "game/fight/fighter_records.h"
#include "guest/kit.h"

namespace game::fight {

// Also called UpdateFighterParamsFromData.
void ApplyPendingDamage(GuestPtr<FighterRecord> fighter, int32_t percent, int32_t rumble);  // 0x821CA9D0

}  // namespace game::fight
