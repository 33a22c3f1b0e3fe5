// Per-fighter steps of the fight tasks that the motion slots and the action
// window call: the time scale, the hit-chain words, the contact effect and the
// match statistics.
#pragma once

#include <cstdint>

#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

// Writes the fighter's time scale and blend amount before a slot clock step.
// Also called UpdateFighterTimeScale.
void StepFighterLevelFloat(GuestPtr<FighterRecord> fighter, int32_t slotIndex);  // 0x821C7958
// Run when an action window opens. Also called OnActionWindowOpened.
void SpawnContactEffect(GuestPtr<FighterRecord> fighter, GuestAddress record);  // 0x821C87E8
// Run by the action start of a motion. Also called OnFighterActionStart.
void ComputeHitChainWords(GuestPtr<FighterRecord> fighter);  // 0x821C8BE0
// Run once an action window has been passed. Also called CountActionWindowEnd.
void AddMatchStat3(GuestPtr<FighterRecord> fighter);  // 0x821D8BF0
// Moves the hit-chain state on (motion command 46). Also called RunFighterEventStep.
void AdvanceHitChainState(GuestPtr<FighterRecord> fighter);  // 0x821CB150
// Counts a motion's achievement event (motion command 43). Also called CountFighterEvent.
void AddMatchStat6(GuestPtr<FighterRecord> fighter);  // 0x821D8C98
// Counts a throw whose reaction started. Also called CountThrowStart.
void AddMatchStat4(GuestPtr<FighterRecord> fighter);  // 0x821D8C38

// Match statistics the hit resolution and the event task count.
void AddMatchStat1(GuestPtr<FighterRecord> fighter);         // 0x821D8B60
void AddMatchStat2(GuestPtr<FighterRecord> fighter);         // 0x821D8BA8
void AddMatchStat5(GuestPtr<FighterRecord> fighter);         // 0x821D8C68
void AddReactionKindStats(GuestPtr<FighterRecord> fighter);  // 0x821D8CC8

// Asked by the fighter conditions.
// Recomputes byte variables 60, 53, 54 and 1 from the fighter's state flags
// (condition 45 with mode 2). Also called RefreshFighterFlagVariables.
void SetLatchedVariable53(GuestPtr<FighterRecord> fighter);  // 0x821C7698

}  // namespace game::fight
