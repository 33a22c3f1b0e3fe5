// The computer opponent's condition tests, band index and action-sequence
// interpreter.
#pragma once

#include <cstdint>

#include "game/doors/opponent.h"
#include "guest/kit.h"
#include "game/opponent/cpu_session.h"

namespace game::opponent {

// 1 when condition n (0..34) holds for the fighter, else 0; the record is
// read by condition 30 only.
int32_t TestCpuCondition(GuestAddress record, GuestAddress fighter, int32_t n);
// The band index 0..7 of the fighter's band value.
int32_t GetFighterBandIndex(GuestAddress record, GuestAddress fighter);
int32_t GetOwnBandIndex(GuestAddress record);
// CountOpponentMotionKinds: in the opponent door (game/doors/opponent.h), which lower rooms call it through.

void ExecuteCpuSequenceWord(GuestAddress record);
void SampleCpuSequenceConditions(GuestAddress record);
void ApplyCpuSequenceInput(GuestAddress record);
int32_t IsCpuSequenceWindDownDone(GuestAddress record);
// Also called StartCpuScript.
void SelectCpuSetupSequence(GuestAddress fighter, int32_t n);  // guest 0x820FB558
// Also called StepCpuScript.
int32_t RunCpuSetupSequence(GuestAddress fighter);  // guest 0x820FBC60

// The fighter's current motion record, 0 when it has none (or its place is
// not known), and a signed 16-bit field of it at `offset` (0 for an unknown
// offset of -1).
GuestAddress CpuCurrentMotion(GuestAddress fighter);
int16_t CpuMotionShort(GuestAddress motion, int32_t offset);

// The most words one step of a sequence runs.
inline constexpr int32_t kCpuSequenceWordBudget = 256;

int32_t RunCpuSequence(GuestAddress record);

}  // namespace game::opponent
