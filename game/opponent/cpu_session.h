// The computer opponent: the set-up of each fighter's control record and the
// routines between it and the per-frame step (cpu_step.h) that writes a
// computer fighter's pad words.
#pragma once

#include <cstdint>

#include "game/doors/opponent.h"
#include "game/records/cpu_places.h"
#include "guest/kit.h"
#include "game/camera/view_sides.h"

namespace game::opponent {

struct CpuControlRecord;

// ---- set-up and work areas -------------------------------------------------------------

// Binds the fighter to its control record and preset block. Also called
// ResetCpuForSession.
void PrepareCpuForFighter(GuestAddress fighter);  // guest 0x820F5E38
void InitCpuModule(GuestAddress parent);          // guest 0x820FF500
void BindCpuPresetBlock(GuestAddress block, GuestAddress fighter);
void SetCpuBehaviour(GuestAddress record, int32_t n);
void ChooseCpuLevelForMode(GuestAddress record);
void FillCpuWorkArea1(GuestAddress record, GuestAddress area);
void FillCpuWorkArea2(GuestAddress record, GuestAddress area);
int32_t GetCpuEffectiveLevel1(GuestAddress record);
int32_t GetCpuEffectiveLevel2(GuestAddress record);
float GetCpuEase0(GuestAddress record);
float GetCpuEase1(GuestAddress record);
// Fills the directory's references from the common data block once its gate
// word is set. Also called LoadCpuData.
void ResolveCpuDataDirectory(GuestAddress directory);  // guest 0x820F5EC0
// Also called ClearCpuCounters.
void ClearCpuProgressWords(GuestAddress record);  // guest 0x820F5DF8
// Also called RaiseCpuCounter.
void CountCpuWin(GuestAddress record);  // guest 0x820F5E10
// Also called SetCpuRecordWord.
void SetCpuModeLevelOffset(GuestAddress record, int32_t offset);  // guest 0x820F5E30
// A float in [0, 1) from the four generators taken in turn.
float RandomRoundRobin();

// ---- controller reset ------------------------------------------------------------------

void ResetCpuControlRecord(GuestAddress record, GuestAddress fighter);
// The decision fields a think step starts from: the distance band, the
// buttons, both state-flag words, the decision result, the action-button
// switch and the opponent's motion-change flag, cleared.
void ClearCpuFrameDecision(CpuControlRecord& r);
// Those and the rest of the decision state (the sidestep, escape, tap, hold,
// reaction and tactic fields, the timers and counters, the move urge),
// cleared; the sequence state is left alone.
void ClearCpuDecisionFields(CpuControlRecord& r);

// ---- decision support ------------------------------------------------------------------

// Short variable 3 of the own fighter when it is a busy action, else 0.
int32_t GetOwnBusyActionCode(GuestAddress record);
// The address of row `row` of the opponent's block of the character level
// table (kCpuLevelRowFloats floats), or 0 without an opponent or when its base
// character id or the row lies outside the table.
GuestAddress CpuCharacterLevelRow(GuestAddress opponent, int32_t row);
void LinkCpuRecord(GuestAddress record, GuestAddress fighter);
void SelectCpuAction(GuestAddress record, int32_t n);
void MarkCpuSequenceRunning(GuestAddress record);

// ---- action sequences ------------------------------------------------------------------

void ClearCpuSequenceState(GuestAddress record);
int32_t GetCpuSequencePhase(GuestAddress record);
int32_t IsCpuSequenceIdle(GuestAddress record);
void NoteCpuSequenceInterrupt(GuestAddress record);
void ClearCpuSequenceInterrupt(GuestAddress record);

// ---- the think path's readers and choices ----------------------------------------------

// RandomIntRoundRobin, InitCpuController, ClearCpuDecisionWords, ResetCpuControlForRound, ResetCpuWorkAreas,
// SelectCpuBehaviourSet, SetCpuLevel, SetCpuProgressCounters: in the opponent door (game/doors/opponent.h), which
// lower rooms call them through.

}  // namespace game::opponent
