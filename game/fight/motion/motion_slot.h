// The fighter's two motion slots: motion lookup and scripts, the per-frame
// update with its due timed entries, motion start, end, follow-up and queued
// motions, the motion tracks and their bone weights, the action record and
// its window, frame values and motion switches, and the clock step.
//
// A motion id is (bank << 12) + entry; -1 is no motion, -2 a motion without a
// script step and -3 (as a follow-up) ends the slot. Ids whose bank bits name
// a bank past the four of a motion-bank block are treated as no motion.
#pragma once

#include <cstdint>

#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

using ParamWords = GuestPtr<be<int16_t>>;

// The motion id of no motion.
inline constexpr int32_t kNoMotion = -1;

// ---- command leaves and slot accessors ----------------------------------------------------
// Also called ClearMotionSlotLinkShorts.
void ClearQueuedMotion(GuestPtr<MotionSlot> s);
int32_t ClearQueuedMotionCommand(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords p);
int32_t SaveQueuedMotionCommand(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords p);
int32_t RestoreQueuedMotionCommand(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords p);
int32_t SetAltFollowUpCommand(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords p);
int32_t SetSlot0AltFollowUpCommand(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords p);
int32_t SetSlot1AltFollowUpCommand(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords p);
int32_t SetOtherSlotAltFollowUpCommand(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords p);
int32_t AddMotionEventCommand(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords p);
void ClearFollowUpMotions(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s);
// 1 while a throw attacker is recorded. Also called IsCommandGateSet.
int32_t IsThrowPending();
void SetSlotMark(GuestPtr<FighterRecord> f, int32_t value);
// Also called IsRecordLive. Inline: the motion commands ask it for every
// slot they touch.
inline int32_t SlotHasMotion(GuestPtr<MotionSlot> s) { return s && s->motionId != kNoMotion ? 1 : 0; }
float GetFighterMotionFloat8(GuestPtr<FighterRecord> f);
float GetFighterMotionFloat16(GuestPtr<FighterRecord> f);
// The end of the current action's window as a float, or -1.0 without an
// action record. Also called GetMotionDataFrame.
float GetFighterActionValue(GuestPtr<FighterRecord> f);

// ---- motion lookup and scripts ----------------------------------------------------------
// The motion's entry, or 0 for no motion (-1, or bank bits past the block).
GuestPtr<MotionEntry> GetMotionEntry(GuestPtr<FighterRecord> f, int32_t motion);
GuestAddress GetMotionScript(GuestPtr<FighterRecord> f, int32_t motion);
void RunSlotMotionScript(GuestPtr<FighterRecord> f, int32_t slotIndex);
void RunMotionExitScript(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s);
// Makes s the current slot of the command context.
void SelectMotionSlot(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s);

// ---- the slot update --------------------------------------------------------------------
void UpdateMotionSlot(GuestPtr<FighterRecord> f, int32_t slotIndex);
void RunDueMotionEvents(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s);
void LatchSlotTimes(GuestPtr<FighterRecord> f, int32_t slotIndex);
void RecordSlotHistory(GuestPtr<FighterRecord> f, int32_t slotIndex, int32_t value);

// ---- motion start -----------------------------------------------------------------------
void ResetMotionSlot(GuestPtr<FighterRecord> f, int32_t slotIndex, int32_t motion, int32_t unused, int32_t clip0,
                     int32_t clip1, int32_t clipFlag, int32_t noExit, float startTime);
void ApplySlotVariableOverride(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s);
void RestoreSlotVariableOverride(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s);

// ---- motion end, follow-up and queued motions -------------------------------------------
void ChainSlotMotion(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s);
void EndSlotMotion(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s);
int32_t StartQueuedMotion(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords p);
int32_t StopSlotMotion(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s, int32_t wordCount, ParamWords p);
int32_t StopCurrentSlotMotion(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords p);
int32_t StopSlotZeroMotion(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords p);
int32_t StopSlotOneMotion(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords p);
int32_t StopOtherSlotMotion(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords p);

// ---- frame values and motion switches ---------------------------------------------------
// Also called ComputeFighterScaleCurve.
float ResolveMotionFrameValue(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s, int32_t value);
void QueueMotionSwitch(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords w, int32_t slotIndex);
int32_t SwitchCurrentSlotMotion(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords w);
int32_t SwitchSlotZeroMotion(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords w);
int32_t SwitchSlotOneMotion(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords w);
int32_t SwitchOtherSlotMotion(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords w);
int32_t RunMotionScriptNow(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords w);
int32_t QueueMotionScriptSwitches(GuestPtr<FighterRecord> f, int32_t wordCount, ParamWords w);

// ---- the clock step ---------------------------------------------------------------------

// Float to integer as fighter code converts: toward zero, NaN and too small
// give INT32_MIN, too large INT32_MAX.
inline int32_t FrameToInt(float value) { return ConvertToS32Saturating(static_cast<double>(value)); }

}  // namespace game::fight
