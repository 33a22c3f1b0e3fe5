// A fighter's numbered variables with their linked rules, the byte-variable
// writes queued on the opponent, the command leaves that set variables by
// number, and the fighter's input history ring.
//
// Byte variable 14 is the combined flag: the OR of byte variables 15..20, 45
// and 65 after any of them is written through SetFighterByteVariable.
#pragma once

#include <cstdint>

#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

// Who writes a variable: the setters take it as their fourth argument.
enum VariableSource : int32_t {
    kSourceSlot0Command = 1,
    kSourceSlot1Command = 2,
    kSourceCommand = 3,
    kSourceFighter = 4,
    kSourcePair = 8,
    kSourceReset = 15,
};

inline constexpr int kCombinedFlagVariable = 14;

int32_t SetFighterByteVariable(GuestPtr<FighterRecord> f, int32_t slot, int32_t value, int32_t source);
int32_t SetFighterShortVariable(GuestPtr<FighterRecord> f, int32_t slot, int32_t value, int32_t source);
// A negative rate sets the current value at once; any other rate (NaN too)
// sets the target that StepFighterFloatPairs approaches.
int32_t SetFighterFloatPair(GuestPtr<FighterRecord> f, int32_t slot, float value, int32_t source, float rate);
void StepFighterFloatPairs(GuestPtr<FighterRecord> f);
// Also called RequestOpponentByteVariable.
int32_t QueueOpponentByteVariable(GuestPtr<FighterRecord> f, int32_t slot, int32_t value);
// Applies the writes queued on f's opponent, in slot order, with source 15.
// Also called ApplyOpponentByteRequests.
void ApplyPendingByteVariables(GuestPtr<FighterRecord> f);
// Also called ResetFighterByteVariables.
void ClearFighterByteVariables(GuestPtr<FighterRecord> f);
// Zeroes the pending flags of the record that x's opponent word names.
void ClearOpponentPendingFlags(GuestPtr<FighterRecord> x);
int32_t SetFighterColourPair(GuestPtr<FighterRecord> f, int32_t colour);

// Command leaves: (fighter, word count, parameter words).
int32_t SetByteVariableCommand(GuestPtr<FighterRecord> f, int32_t wordCount, GuestPtr<be<int16_t>> p);
int32_t ClearByteVariableCommand(GuestPtr<FighterRecord> f, int32_t wordCount, GuestPtr<be<int16_t>> p);
int32_t SetShortVariableCommand(GuestPtr<FighterRecord> f, int32_t wordCount, GuestPtr<be<int16_t>> p);

// The input history: one snapshot of the fighter's input words per frame.
void ClearFighterHistory(GuestPtr<FighterRecord> f);
// Also called RecordFighterInputHistory.
void AppendFighterHistory(GuestPtr<FighterRecord> f);
void ClearFighterShortTable(GuestPtr<FighterRecord> f);
// The fighter's five action bits from a pad button word.
// Also called ConvertPadButtons.
uint32_t TranslatePadButtons(uint32_t buttons);

}  // namespace game::fight
