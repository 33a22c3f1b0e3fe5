// What a landed hit does to the receiver's body: the launch velocity, the
// spin axis and the frozen root matrix.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/fight/records/fighter_records.h"
#include "guest/kit.h"

namespace game::fight {

// A reaction of a hit, in table units.
struct ReactionVector {
    be<int16_t> speed;  // +0x0
    be<int16_t> yaw;    // +0x2  offset from the opponent's root yaw
    be<int16_t> pitch;  // +0x4
};
static_assert(sizeof(ReactionVector) == 6);

// The hit data record of a landed hit, as far as the launch and the contact
// effect read it.
struct HitDataRecord {
    uint8_t pad_00[4];            // +0x00
    be<uint32_t> contactFlags;    // +0x04  which part of the body was struck
    ReactionVector reactions[7];  // +0x08
    uint8_t pad_32[2];            // +0x32
    be<int16_t> directionRow;     // +0x34  low four bits: the row of the direction tables
    uint8_t pad_36[42];           // +0x36
};
static_assert(offsetof(HitDataRecord, contactFlags) == 4 && offsetof(HitDataRecord, reactions) == 8);
static_assert(offsetof(HitDataRecord, directionRow) == 52);
static_assert(sizeof(HitDataRecord) == 96);

// The planar spin directions, 16 rows of (x, y).
inline constexpr GuestAddress kSpinDirectionTableAddress = 0x8252D230;
// Launch modes of SetHitLaunchVelocity below 0 (0 and above name a row of the
// fighter tuning table's launch adjustments).
inline constexpr int32_t kLaunchPushApart = -2;
inline constexpr int32_t kLaunchPlain = -1;

// Sets the launch velocity from a reaction vector; mode -2 pushes both
// fighters apart, -1 is plain, 0 or more also picks a row of the adjustment table.
void SetHitLaunchVelocity(GuestPtr<FighterRecord> fighter, GuestAddress reactionVector, int32_t mode,
                          float scale);                                          // 0x821C6530
// Spins the fighter about an axis across the opponent's facing (result code 6).
void SetHitSpinAxis(GuestPtr<FighterRecord> fighter, GuestAddress hitData);     // 0x821C89F0
// Keeps the root matrix and position of this frame (result codes 6, 13, 14;
// motion command 56). Also called ApplyFighterRootRotation.
void FreezeFighterRootMatrix(GuestPtr<FighterRecord> fighter);                   // 0x821CAF78

}  // namespace game::fight
