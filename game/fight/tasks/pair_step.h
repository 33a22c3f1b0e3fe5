// The pair task's step: the two fighters related to each other every frame
// (push-out or hold, stage walls, placement, pair measures, facing angle,
// part collision), the placement routines it calls, and the contact decision
// that gives each fighter its hit result of the frame. The task routines
// themselves are declared in match_support.h.
#pragma once

#include <cstdint>

#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

// Bone 1 of a bone-matrix buffer; its translation row is the fighter's body
// point the pair step measures.
GuestPtr<Matrix44> BoneOne(GuestAddress buffer);

// Moves the fighter's position by minus (x, y, z) and keeps the travel
// bookkeeping; a component that is not a number counts as 0.0.
void ShiftFighterPosition(GuestPtr<FighterRecord> fighter, float x, float y, float z);  // 0x821C7250
// Bone 1's travel since the previous pose, its smoothed value and the drift.
void UpdateFighterRootDelta(GuestPtr<FighterRecord> fighter);  // 0x821C7300
// Pulls the fighter toward its opponent by its share of the distance over the
// pair limit.
void LimitPairSeparation(GuestPtr<FighterRecord> fighter);  // 0x821C73A8
// The fighter's push share factor (also float variable 1's target).
float SetFloatVariable1FromOpponent(GuestPtr<FighterRecord> fighter);  // 0x821C74D8

// Decides the fighter's hit result of the frame and marks its struck parts.
void ApplyFighterContacts(GuestPtr<FighterRecord> fighter);  // 0x821CBE28
// The contact reactions the player options start; returns the result code
// they decide, 0 none.
int32_t RunOptionReactions(GuestPtr<FighterRecord> fighter);  // 0x821CB490
// Starts option reaction `reaction` (sets short variable 30, marks both motion
// slots) and applies `amount` as a hit when it is above 0.0.
void StartFighterReaction(GuestPtr<FighterRecord> fighter, int32_t reaction, float amount);  // 0x821CB410

// The fighter's contact bytes (one per part) and their extent: the bytes
// before the fighter's reaction table word.
inline constexpr uint32_t kContactBytesOffset = 5856;
inline constexpr int32_t kContactByteCount = 60;
// Entries of the contact words.
inline constexpr int32_t kContactWordCount = kContactMaskCount;

}  // namespace game::fight
