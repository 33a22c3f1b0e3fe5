// What a landed hit does to the receiver's body: the launch velocity, the
// spin axis and the frozen root matrix.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

// The planar spin directions, 16 rows of (x, y).
inline constexpr GuestAddress kSpinDirectionTableAddress = 0x8252D230;
// Launch modes of SetHitLaunchVelocity below 0 (0 and above name a row of the
// fighter tuning table's launch adjustments).
inline constexpr int32_t kLaunchPushApart = -2;
inline constexpr int32_t kLaunchPlain = -1;

// Sets the launch velocity from a reaction vector; mode -2 pushes both
// fighters apart, -1 is plain, 0 or more also picks a row of the adjustment table.
void SetHitLaunchVelocity(GuestPtr<FighterRecord> fighter, GuestAddress reactionVector, int32_t mode,
                          float scale);  // 0x821C6530
// Spins the fighter about an axis across the opponent's facing (result code 6).
void SetHitSpinAxis(GuestPtr<FighterRecord> fighter, GuestAddress hitData);  // 0x821C89F0
// Keeps the root matrix and position of this frame (result codes 6, 13, 14;
// motion command 56). Also called ApplyFighterRootRotation.
void FreezeFighterRootMatrix(GuestPtr<FighterRecord> fighter);  // 0x821CAF78

}  // namespace game::fight
