// What goes over from one match to the next: the fighters' life, the saved
// selections, and the run and best times of the timed courses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::flow {

// Image floats of the life carry-over.
inline constexpr GuestAddress kMaxLifeAddress = image::kAt82007034;
inline constexpr GuestAddress kModeFiveBonusBaseAddress = image::kAt82003F90;
inline constexpr GuestAddress kModeFiveSideBonusAddress = image::kAt82004194;
inline constexpr GuestAddress kModeSixBonusBaseAddress = image::kAt82000934;
inline constexpr GuestAddress kModeSixBonusFixedAddress = image::kAt820040F4;
inline constexpr GuestAddress kModeFiveLifeBonusAddress = 0x8252E540;  // bytes

// A time of a timed course.
struct RunTimeSlot {
    uint8_t byte0;       // +0x00  0
    uint8_t minutes;     // +0x01
    uint8_t seconds;     // +0x02
    uint8_t hundredths;  // +0x03  99 when the timer overflowed
};
static_assert(sizeof(RunTimeSlot) == 4);
inline constexpr GuestAddress kRunTimesAddress = 0x825A0B38;   // slot n: step n of the current run
inline constexpr GuestAddress kBestTimesAddress = 0x825A0918;  // the best times of every course's steps
inline constexpr int kTimedCourses = 6;

// t = the seconds left on the clock (word 0x825A0258) / the round's seconds
// (word 0x825A038C); returns b + t * (a - b). A negative or zero denominator
// gives t = 0.5.
float InterpolateByModeProgress(float a, float b);  // guest 0x821D82D0
// Refills or raises the fighter's life for the next match, never above the maximum.
void CarryOverFighterLife(GuestAddress fighter);  // guest 0x821D8510
// Also called StepFightersAtMatchEnd.
void CarryOverBothFightersLife();  // guest 0x821D8608
// The player's life bonus of a mode 6 step. Also called BookModeSixBoutWin.
void RecoverPlayerLifeForStep();  // guest 0x821D8450
// Also called ClampFighterHealth.
void ClampFighterLife(GuestAddress fighter);  // guest 0x821D82A8
// Keeps both fighters' character, entry and item, the stage and the mode.
// Also called BuildModeTableB.
void SaveMatchSelections();  // guest 0x821DB490
// Puts the saved selections back (non-zero `swap`: each fighter gets the
// other's). Also called SetupBout.
void RestoreMatchSelections(int32_t swap);  // guest 0x821DB528
// Gives a computer fighter the selections saved in `source`.
void ApplySavedSelection(GuestAddress fighter, GuestAddress source);  // guest 0x821D86D8
// Stores the fighter's timer as the run time of step `step` (-1: the sub-mode).
void CopyRecordBytesToTable(GuestAddress fighter, int32_t step);  // guest 0x821D8EB8
// The run time of step `step` (-1: the sub-mode). Also called GetSlotTimeEntry.
GuestAddress GetRunTimeSlot(int32_t step);  // guest 0x821D8E90
// The best time of step `step` (-1: the sub-mode) of course `course` (-1: the
// course word). Also called GetGroupSlotTimeEntry.
GuestAddress GetCourseRecordSlot(int32_t step, int32_t course);  // guest 0x821D8E30
// Keeps the run's times as the course's best when the current step beat it.
// Also called EndSpotlightModeTwo.
void UpdateCourseRecord();  // guest 0x821D8F38
// The default best times of the timed courses. Also called InitMatchTables.
void ResetCourseRecords();  // guest 0x821DBE10
// Clears a 56-byte statistics record (13 counters and a float). Also called ResetFighterSubRecord.
void ClearTimeRecord(GuestAddress record);  // guest 0x821D8B18

}  // namespace game::flow
