// What a landed hit does to the receiver's body: the launch velocity, the
// spin axis and the frozen root matrix.
#pragma once

#include <cstdint>

#include "game/fight/records/fighter_records.h"
#include "guest/kit.h"

namespace game::fight {

// Sets the launch velocity from a reaction vector; mode -2 pushes both
// fighters apart, -1 is plain, 0 or more also picks a row of the adjustment table.
void SetHitLaunchVelocity(GuestPtr<FighterRecord> fighter, GuestAddress reactionVector, int32_t mode,
                          float scale);                                          // 0x821C6530
void SetHitSpinAxis(GuestPtr<FighterRecord> fighter, GuestAddress hitData);     // 0x821C89F0
void FreezeFighterRootMatrix(GuestPtr<FighterRecord> fighter);                   // 0x821CAF78

}  // namespace game::fight
