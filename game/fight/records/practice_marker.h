// The practice mode's hit marker on a fighter's body part.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::fight {

struct FighterRecord;

// The practice mode state record.
inline constexpr GuestAddress kPracticeModeStateAddress = 0x825659B0;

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

}  // namespace game::fight
