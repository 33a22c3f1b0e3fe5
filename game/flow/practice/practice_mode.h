// The practice mode (game mode 7): its one state record, the resets, the
// frame update that applies the dummy's chosen behaviour, the damage and
// hit-count readouts with their popups, and the damage panel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/flow/move_list/move_list_record.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::flow {

using fight::FighterRecord;

inline constexpr GuestAddress kPracticeModeStateAddress = 0x825659B0;

// Colours are 0xRRGGBBAA words.
struct PracticeModeState {
    be<int32_t> blinkTimerA;         // +0x000  frames
    be<uint32_t> colourA;            // +0x004
    be<int32_t> blinkA;              // +0x008  non-zero while blinking
    be<int32_t> blinkTimerB;         // +0x00C  120 frames after a control choice
    be<uint32_t> colourB;            // +0x010
    be<int32_t> blinkB;              // +0x014
    be<uint32_t> watchedFighter;     // +0x018  the player's FighterRecord, or 0
    be<uint32_t> dummy;              // +0x01C  its opponent
    be<int32_t> dummySetting;        // +0x020  copied into the dummy's word +6216
    be<int32_t> dummyStateFlag;      // +0x024  1 while a dummy byte variable 16..20 is set
    be<int32_t> displayMode;         // +0x028  2: the damage panel; 0: no popups, no markers
    be<int32_t> freezePhase;         // +0x02C  input freeze 0..3; other code starts one with 1
    be<int32_t> dummyAction;         // +0x030  the chosen action option 0..30
    MoveListRecord moveLists[2];     // +0x034  one per fighter
    be<int32_t> moveListActive;      // +0x25C  1 while the watched fighter's move list is not in its menu
    uint8_t pad_260[4];              // +0x260
    be<int32_t> controlMode;         // +0x264  requested: 0 action option, 1 computer level
    be<int32_t> appliedControlMode;  // +0x268
    be<float> lastHit;               // +0x26C  damage of the last hit
    be<float> comboDamage;           // +0x270  summed since the last combo end
    be<float> lastCombo;             // +0x274  damage of the last ended combo
    be<float> lastFactor;            // +0x278  1.0 = normal
    be<int32_t> comboShowFrames;     // +0x27C  frames left to show lastCombo
    be<int32_t> levelChoice;         // +0x280  0..5 used
    be<int32_t> appliedLevel;        // +0x284
    be<int32_t> appliedBehaviour;    // +0x288
    be<int32_t> hitCount;            // +0x28C  at most 9999
    be<int32_t> framesSinceHit;      // +0x290
    be<int32_t> lastHitId;           // +0x294
    uint8_t pad_298[4];              // +0x298
    be<int32_t> savedStyle;          // +0x29C  the watched fighter's style word during a freeze
    be<int32_t> freezeCountdown;     // +0x2A0
    be<uint32_t> markerResources;    // +0x2A4  the hit markers' holder while it runs, else 0
    be<int32_t> popupRow;            // +0x2A8  row of the next damage popup, 0..2
    be<int32_t> perFighterWord[2];   // +0x2AC  cleared when the move list screen starts
};
static_assert(offsetof(PracticeModeState, watchedFighter) == 24 && offsetof(PracticeModeState, dummyAction) == 48);
static_assert(offsetof(PracticeModeState, moveLists) == 52 && offsetof(PracticeModeState, moveListActive) == 604);
static_assert(offsetof(PracticeModeState, controlMode) == 612 && offsetof(PracticeModeState, lastHit) == 620);
static_assert(offsetof(PracticeModeState, comboShowFrames) == 636 && offsetof(PracticeModeState, levelChoice) == 640);
static_assert(offsetof(PracticeModeState, hitCount) == 652 && offsetof(PracticeModeState, lastHitId) == 660);
static_assert(offsetof(PracticeModeState, savedStyle) == 668 && offsetof(PracticeModeState, markerResources) == 676);
static_assert(offsetof(PracticeModeState, popupRow) == 680 && offsetof(PracticeModeState, perFighterWord) == 684);
static_assert(sizeof(PracticeModeState) == 692);
inline GuestPtr<PracticeModeState> GetPracticeModeState() {
    return GuestPtr<PracticeModeState>(kPracticeModeStateAddress);
}
// The move list record of fighter number `fighterNumber` (its low bit).
inline GuestPtr<MoveListRecord> MoveListRecordOf(int32_t fighterNumber) {
    return GuestPtr<MoveListRecord>(kPracticeModeStateAddress + offsetof(PracticeModeState, moveLists) +
                                    kMoveListRecordStride * static_cast<uint32_t>(fighterNumber & 1));
}

// Text colours of the practice readouts.
inline constexpr uint32_t kPracticeIdleColourA = 0xFF9919FF, kPracticeIdleColourB = 0xFFFFFFFF;
inline constexpr int32_t kPracticeBlinkFrames = 120;
inline constexpr int32_t kPracticeComboShowFrames = 120;
inline constexpr int32_t kPracticeHitCountCap = 9999;
inline constexpr int32_t kPracticeHitCountTimeout = 180;
inline constexpr int32_t kDummyHitCountAction = 26;

// ---- the state and its resets ----
// Puts the whole record in its start state; also sets scene kind 3. Also
// called ResetMatchRecord.
void InitPracticeModeState(GuestAddress practiceState);  // guest 0x821094B8
// Puts the player's fighter on the record at match start and gives the dummy
// computer style 5. Also called SetUpPlayerPanel.
void SetPracticeFighter(GuestAddress practiceState, GuestAddress fighter);  // guest 0x821095D0
// The readouts and both move list records reset; the freeze and dummy flags
// of the record at 0x825659B0 cleared whatever record was given. The computer
// opponent's data load and the match session's start call it. Also called
// ResetBlendFloats.
void ResetPracticeDisplay(GuestAddress practiceState);  // guest 0x82109668
// A move list record back to its menu state; `fighter` (when not 0) becomes
// its subject.
void ResetMoveListRecord(GuestPtr<MoveListRecord> record, GuestAddress fighter);  // guest 0x821092C8
// The settings part of InitPracticeModeState.
void ResetPracticeModeSettings();  // guest 0x82108C38
// The move list screen's start: both records to their menu state.
void ResetMoveListStates();  // guest 0x82108AC8
// 1 while the fighter's move list record is not in its menu. Also called
// IsPlayerSlotFlagSet.
int32_t IsMoveListBusy(GuestAddress fighter);  // guest 0x82108B70
// 1 when either move list record's placement flag is set. Also called
// IsFlagPairSet.
int32_t AnyMoveListFlag();  // guest 0x82108B98

// ---- damage readouts ----
// Keeps the readouts of a hit's damage and floats its number. Also called
// AddMatchRecordDamage.
void RecordPracticeDamage(GuestAddress practiceState, float damage, float factor);  // guest 0x821090C0
void SpawnDamagePopup(GuestAddress practiceState, float amount, float factor);      // guest 0x82108EB0
// The damage popup task's update: draws, drifts, fades and ends after 36
// frames. Also called UpdatePlayerNoticeText.
void RunDamagePopupTask();  // guest 0x821067F0
// The hit-count popup task's update. Also called UpdatePlayerNoticeSlide.
void RunHitCountPopupTask();  // guest 0x82106980

// ---- the frame ----
// Steps the record by one frame. Also called UpdateMatchRecord.
void UpdatePracticeMode(GuestAddress practiceState);  // guest 0x82109DD0
// The dummy's behaviour from the chosen action option.
void ApplyDummyAction(GuestAddress practiceState);                          // guest 0x82107B58
void SpawnHitCountPopup(GuestAddress practiceState, GuestAddress fighter);  // guest 0x82109178
void DrawPracticePanels(GuestAddress practiceState);                        // guest 0x82109D68
void DrawDamagePanel(GuestAddress practiceState);                           // guest 0x821098E8

// Whether any of the fighter's byte variables 16..20 (its being-hit states)
// is set.
bool AnyByteVariable16To20(GuestPtr<FighterRecord> fighter);

// A practice readout rounded for display: truncated (from 2^31 up the
// largest int), plus one when the rest is above a half.
int32_t RoundPracticeValue(float value);

}  // namespace game::flow
