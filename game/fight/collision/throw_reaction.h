// The opponent's side of a throw: once a throw has been set up, the pair
// update starts the opponent's reaction motion in step with the attacker's
// and gives the reaction the damage it carries, scaled by the players'
// match set-up options and limited for character 19.
#pragma once

#include <cstdint>

#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

// Starts the reaction a pending throw asks of the attacker's opponent, on
// its slot 1; nothing while no throw is pending. Also called
// StartPendingPairMotion.
void StartPendingThrowReaction();  // 0x821C1F08
// The factor the players' set-up options put on damage dealt to `fighter`
// (1.0 with no option on). Also called GetOptionDamageFactor.
float GetPlayerSetupScale(GuestPtr<FighterRecord> fighter);  // 0x821C2B60
// `value` limited to what character 19 may still take while the limit is on;
// unchanged for any other character. Also called LimitCharacter19Damage.
float LimitCharacter19Value(GuestPtr<FighterRecord> fighter, float value);  // 0x821BDEB8

}  // namespace game::fight
