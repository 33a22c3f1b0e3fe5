// The fighter event task: its update, the hit resolution and its steps, and
// the match's post step.
#pragma once

#include "game/fight/tasks/fighter_body.h"
#include "guest/kit.h"

namespace game::fight {

// The task routine of the event task.
void UpdateFighterEvents(GuestPtr<framework::TaskNode> task);  // guest 0x821CE320

// Steps the sway pulse and hands its angle and value to the pose.
void StepFighterSwayPulse(GuestPtr<FighterRecord> fighter);  // 0x821c34c0 (also called FighterEventStepB)
// The upper body's pitch and roll as sector codes, with hysteresis; byte
// variable 7 marks the body upside down.
void ClassifyFighterBodyOrientation(GuestPtr<FighterRecord> fighter);  // 0x821c35d0 (also called FighterEventStepA)
// 11 (states below 64) or 12 when the fighter's state catches a contact with
// attribute words `a` and `b`; 0 otherwise.
// Also called ClassifySpecialReaction.
int32_t EvaluateStateAgainstContact(GuestPtr<FighterRecord> fighter, uint32_t a, uint32_t b);  // 0x821c37b8
// The value of the contact the fighter receives.
float ComputeContactValue(GuestPtr<FighterRecord> fighter);  // 0x821c3a88 (also called ComputeHitChainScale)
// Spawns the effects of a contact on the fighter's parts; `params` are three
// 16-bit spawn parameters.
// Also called ApplyReactionVector.
void SpawnContactEffects(GuestPtr<FighterRecord> fighter, GuestPtr<be<int16_t>> params);  // 0x821c3ba0
// The match's post task update (priority 350).
void RunFighterPostStep();  // 0x821c3fa8
// Pins the limb-chain targets 4..7 to four bones.
void PinChainTargetsToBones(GuestPtr<FighterRecord> fighter);  // 0x821c4558 (also called RecordFighterBonePoints)
// Clears the hit-chain words and short variable 19; with `keepGuarded` set,
// a fighter whose attribute flags have any of bits 9..18 keeps them.
void ResetFighterHitChain(GuestPtr<FighterRecord> fighter, int32_t keepGuarded);  // 0x821c8b90

}  // namespace game::fight
