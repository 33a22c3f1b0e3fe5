// The practice mode's hit marker on a fighter's body part.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::fight {

struct FighterRecord;

// The practice mode state record.
inline constexpr GuestAddress kPracticeModeStateAddress = 0x825659B0;

// The fields of the practice mode state that the in-match mode choices and
// notices use (ModeChoiceBlock); the rest belongs to the fighter code.
struct ModeChoiceBlock {
    uint8_t pad_00[0x0C];         // +0x00
    be<int32_t> delay;            // +0x0C  120 frames after a choice
    uint8_t pad_10[4];            // +0x10
    be<int32_t> delayArmed;       // +0x14  1 after a choice
    be<uint32_t> recordInUse;     // +0x18  player record whose pad is in use, or 0
    uint8_t pad_1C[0x0C];         // +0x1C
    be<int32_t> noticeTextsShown; // +0x28  0: the text notices draw nothing
    be<int32_t> cameraRelinked;   // +0x2C  1 once the camera was put back: the notices end
    be<int32_t> chosenEntry;      // +0x30  0..30
};
static_assert(offsetof(ModeChoiceBlock, delay) == 0x0C && offsetof(ModeChoiceBlock, delayArmed) == 0x14);
static_assert(offsetof(ModeChoiceBlock, recordInUse) == 0x18 && offsetof(ModeChoiceBlock, noticeTextsShown) == 0x28);
static_assert(offsetof(ModeChoiceBlock, cameraRelinked) == 0x2C && offsetof(ModeChoiceBlock, chosenEntry) == 0x30);
inline GuestPtr<ModeChoiceBlock> GetModeChoiceBlock() { return GuestPtr<ModeChoiceBlock>(kPracticeModeStateAddress); }

// Shows a marker at the centre of the fighter's hit part, typed by the
// opponent's current action.
void ShowPracticeHitMarker(GuestAddress practiceState, GuestPtr<FighterRecord> fighter,
                           int32_t partId);  // 0x82109778

// ---- reached by the damage step (not built yet) ----
// Keeps the practice readouts of a hit's damage. Also called AddMatchRecordDamage.
void RecordPracticeDamage(GuestAddress practiceState, float damage, float factor);  // 0x821090C0
// 1 when either move list record's placement flag is set.
int32_t AnyMoveListFlag();  // 0x82108B98, also called IsFlagPairSet
// Non-zero while the fighter's move list record is busy. Also called
// IsPlayerSlotFlagSet.
int32_t IsMoveListBusy(GuestAddress fighter);  // 0x82108B70

// ---- reached by the game-mode start and the per-frame mode rules (not built yet) ----
// Resets the practice mode state for a new game mode; also sets scene kind 3.
// Also called ResetMatchRecord.
void InitPracticeModeState(GuestAddress practiceState);  // guest 0x821094B8
// Puts the player's fighter on the practice mode state at match start. Also
// called SetUpPlayerPanel.
void SetPracticeFighter(GuestAddress practiceState, GuestAddress fighter);  // guest 0x821095D0
// Steps the practice mode state by one frame. Also called UpdateMatchRecord.
void UpdatePracticeMode(GuestAddress practiceState);  // guest 0x82109DD0

}  // namespace game::fight
