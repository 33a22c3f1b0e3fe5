// Resetting a fighter in pieces: for a round, when its tasks start, the motion
// slots and their tracks, single fields and the per-frame bone ground cache.
#pragma once

#include <cstdint>

#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

// Back to the starting motion; nothing happens unless the character data is
// ready. `source` (or f when 0) names the record whose data block is used.
void ResetFighterForRound(GuestPtr<FighterRecord> f, GuestPtr<FighterRecord> source);
// Prepares the motion-bank block once and installs it on the fighter.
void InitFighterPartBlock(GuestPtr<FighterRecord> f, GuestAddress block);
void InitFighterMotionSlots(GuestPtr<FighterRecord> f);
void ResetFighterMotionSlots(GuestPtr<MotionSlot> s);
void ClearMotionSlotEvents(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s);
// Also called ResetFighterDataB.
void ResetMotionSlotHistory(GuestPtr<FighterRecord> f, int32_t slotIndex);
void ResetFighterQuadFloats(GuestPtr<FighterRecord> f);
// Works on the fighter's pose state (fighter +12320): the 32 floats at its
// +3444 and their mask at +3576.
void FillFighterFloatArray(GuestPtr<FighterPoseState> poseState, float value);  // also called EvaluateFighterFloat
// Also called ClearSharedFighterWord.
void ClearPendingThrowAttacker();
// Also called ClearPartResultEntries.
void InvalidateBoneGroundCache(GuestPtr<FighterRecord> f);
// The sound request handle and the fighter's shared sound word := 0. Also
// called ResetFighterForSession.
void ClearFighterSoundRequest(GuestPtr<FighterRecord> f);
// End routine of the pair task: the match-running guard := 0.
void ClearGameStateShort10();

}  // namespace game::fight
