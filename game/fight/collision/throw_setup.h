// The set-up of a throw: the attacker takes hold of its opponent, both stand
// on one spot facing each other as the attacker's clip asks, and every slot
// clock of both fighters stands still until the throw is carried out.
#pragma once

#include <cstdint>

#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

// Motion command 26: `motion` is the opponent's reaction motion and `clip`
// the clip of its first track.
void SetUpThrow(GuestPtr<FighterRecord> attacker, int32_t motion, int32_t clip);  // 0x821BFE08
// The first three root-offset floats of tracks 0..3 := 0.0.
void ClearTrackVectors(GuestPtr<FighterRecord> fighter);  // 0x821C4F58

}  // namespace game::fight
