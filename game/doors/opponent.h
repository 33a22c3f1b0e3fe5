// The opponent door: the routines of game/opponent/ that lower rooms call up. Each is
// declared here alone; the header of its source includes this door.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::opponent {

// ---- game/opponent/cpu_session.h ----------------------------------------------------------------

// An integer 0..n-1 from the opponent's round-robin random source.
int32_t RandomIntRoundRobin(int32_t n);

// Stores the style (0 means 3) and, in game mode 14, applies the style's
// behaviour or area adjustment; then loads the style's presets.
void InitCpuController(GuestAddress record, int32_t style);  // guest 0x820F3610

// Also called ResetCpuStateB.
void ClearCpuDecisionWords(GuestAddress record);  // guest 0x820F45B8

// The round reset of the record. Also called ResetCpuStateA.
void ResetCpuControlForRound(GuestAddress record);           // guest 0x820F81F8
void ResetCpuWorkAreas(GuestAddress record);                 // guest 0x820F62D0
void SelectCpuBehaviourSet(GuestAddress record, int32_t n);  // guest 0x820F3560
void SetCpuLevel(GuestAddress record, int32_t base);         // guest 0x820F34A8

// Also called SetCpuRange.
void SetCpuProgressCounters(GuestAddress record, int32_t a, int32_t b);  // guest 0x820F3838

// ---- game/opponent/cpu_step.h -------------------------------------------------------------------

// One step of the computer opponent for the fighter: `block` is its
// CpuPresetBlock. Also called StepCpuController.
void RunCpuStep(GuestAddress block, GuestAddress fighter);  // guest 0x820FC750

// ---- game/opponent/cpu_sequence.h ---------------------------------------------------------------

// Counts the opponent's current motion by kind. Also called NotifyCpuHitTaken.
void CountOpponentMotionKinds(GuestAddress record, GuestAddress fighter);  // guest 0x820F9200

}  // namespace game::opponent
