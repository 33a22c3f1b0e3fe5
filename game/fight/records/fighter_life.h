// The fighter's life step and the fading of its model parts, run by the
// event task every frame the fighter is not held.
#pragma once

#include <cstdint>

#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

void UpdateFighterLife(GuestPtr<FighterRecord> fighter);        // 0x821CA6F8
uint32_t IsPartUpdateBlocked(GuestPtr<FighterRecord> fighter);  // 0x821C7878
void UpdateFighterPartFade(GuestPtr<FighterRecord> fighter);    // 0x821CAD10

}  // namespace game::fight
