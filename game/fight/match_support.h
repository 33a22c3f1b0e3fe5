// Match support of the fighter and match tasks that the scene flow calls:
// fighter set-up steps, the bout number, the match tables and the
// per-character availability lookups.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::fight {

void ClearFighterBlock19272(GuestAddress fighter);                                 // guest 0x821C7108
void ClearFighterBlock19312(GuestAddress fighter);                                 // guest 0x821C7140
void SetFighterControlKind(GuestAddress fighter, int32_t kind);                    // guest 0x821C78C0
uint32_t IsVariantAvailable(int32_t character, int32_t column, int32_t override);  // guest 0x821C7F28
// One more than the index of the character's highest entry whose status exceeds 1.
int32_t FindLowestEntryWithStatus(int32_t character);  // guest 0x821C8D20
// Also called ResetFighterMatchData.
void ResetFighterFloatSlots(GuestAddress fighter);                                              // guest 0x821C92D0
void SetFighterCharacter(GuestAddress fighter, int32_t reload, int32_t first, int32_t second);  // guest 0x821C9E88
// Also called StepSceneKind: the per-frame step of the scene kind.
void UpdatePauseControl(GuestAddress kindWord);  // guest 0x821D6C38
void SetBoutNumber(int32_t value);               // guest 0x821D6F88
// Also called ResetSessionTables.
void ClearStageCooldowns();                      // guest 0x821D7860
void InitMatchTables();                          // guest 0x821DBE10
void MoveFighterToStartB(GuestAddress fighter);  // guest 0x821C5AE8
void MoveFighterToStartA(GuestAddress fighter);  // guest 0x821C5C10
// Sets the fighter's position, then its facing.
void ApplyFighterRoundParams(GuestAddress fighter, float x, float y, float z, float facing);  // guest 0x821CA5A0
// Turns the fighter by `angle` (turns) and refreshes it.
void SetFighterParamFloats(GuestAddress fighter, float angle);  // guest 0x821CD0A0
void ResetFighterMotion(GuestAddress fighter, int32_t flag);                                  // guest 0x821CD2A8

}  // namespace game::fight
