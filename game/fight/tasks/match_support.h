// Match support of the fighter and match tasks that the scene flow calls:
// fighter set-up steps, the bout number, the match tables and the
// per-character availability lookups.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::fight {

struct FighterRecord;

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
// Also called ResetSessionTables.
void ClearStageCooldowns();                      // guest 0x821D7860
void InitMatchTables();                          // guest 0x821DBE10
// Places the fighter at a point: root, reference point and collision centre,
// motion floats cleared, attached objects and stage cells refreshed.
void SetFighterPosition(GuestAddress fighter, float x, float y, float z);  // guest 0x821CA490
void SetFighterFacing(GuestAddress fighter, float angle);                  // guest 0x821CA558
// Sets the fighter's position, then its facing.
void ApplyFighterRoundParams(GuestAddress fighter, float x, float y, float z, float facing);  // guest 0x821CA5A0
// Turns the fighter by `angle` (turns) and refreshes it.
void SetFighterParamFloats(GuestAddress fighter, float angle);  // guest 0x821CD0A0
// Resets: the full reset and its entry points (which clear the pose frame
// counter first).
void ResetFighterShort19Group(GuestAddress fighter);               // guest 0x821CB0D0
void ResetFighterAll(GuestAddress fighter);                        // guest 0x821CB7D0
void ClearFighterWordAndReset(GuestAddress fighter);               // guest 0x821CD298
void ResetFighterMotion(GuestAddress fighter, int32_t startPose);  // guest 0x821CD2A8
// Also called ResetOpponentFighter.
void ResetFighterMotionNoStartPose(GuestAddress fighter);  // guest 0x821CD320
void ResetFighterForReload(GuestAddress fighter);          // guest 0x821CD9A0

// ---- neighbours of the fighter and match tasks not built yet ---------------------------

// Settles the fighter's character (23 when the requested one is unavailable),
// entry number and data keys.
void SetFighterCharacterEx(GuestAddress fighter, int32_t character, int32_t entry, int32_t item);  // guest 0x821C9D30
// Applies the mode's defaults to both fighter records.
void LoadModeDefaultsFromTable();                    // guest 0x821D80E0
void ChooseBorrowedCharacter(GuestAddress fighter);  // guest 0x821DAE18
// Task routines of the event and pair tasks.
void UpdateFighterEvents(GuestPtr<framework::TaskNode> task);  // guest 0x821CE320
void UpdateFighterPair(GuestPtr<framework::TaskNode> task);    // guest 0x821CC5C8
void UpdateSingleFighter(GuestPtr<framework::TaskNode> task);  // guest 0x821C9720
// The fighter's per-frame steps run by its update task.
void UpdateFacingFlags(GuestAddress fighter);            // guest 0x821CA5E8
void UpdateMatchProgressVariable(GuestAddress fighter);  // guest 0x821C8460
// The two terms of the progress value, each already times the weight.
float ComputeModeProgress(GuestPtr<FighterRecord> fighter, float weight);    // guest 0x821C8158
float ComputeGapAndTimeTerm(GuestPtr<FighterRecord> fighter, float weight);  // guest 0x821C83B8
void UpdateFighterFacing(GuestAddress fighter);          // guest 0x821CD410
void UpdateRunMovement(GuestAddress fighter);            // guest 0x821C7C90
void IntegrateFighterMotion(GuestAddress fighter);       // guest 0x821C5ED8
void UpdateTimedStatusEffect(GuestAddress fighter);      // guest 0x821CB288
void UpdatePartLevelChannel(GuestAddress fighter);       // guest 0x821C8DF0
void UpdateFighterPose(GuestAddress fighter);            // guest 0x821C98B0
void UpdateStyleSwapScale(GuestAddress fighter);         // guest 0x821CE0B8
int32_t IsForcedLookSceneState();                        // guest 0x821D81E8

// ---- reached by the sign-in job ----
void UpdateUserPresenceContexts(int32_t first, int32_t second);  // guest 0x821D9620

// ---- reached by the match start and the scene task (not built yet) ----
// The per-frame rules of the game modes. Also called StepMatchFrame.
void UpdateGameModeRules();  // guest 0x821D9A00
// The game mode's start rules. Also called SetupFightersForGameMode.
void ApplyModeStartRules();                    // guest 0x821D6FA0
void BuildModeTable();                         // guest 0x821DA948
void BuildModeTableB();                        // guest 0x821DB490
void LoadModeResources(int32_t preset);        // guest 0x821D7B50
void RefreshModeParameters();                  // guest 0x821DC0F0; also called RunMatchRule
void ShowFighterStatsA(GuestAddress fighter);  // guest 0x821C7240
void ShowFighterStatsB(GuestAddress fighter);  // guest 0x821C7248

// ---- reached by the player hand-over and the match progress reset (not built yet) ----
// Zeroes the borrow cooldown row of the fighter whose index byte is given.
// Also called ClearFighterSelectionRow.
void ClearBorrowCooldowns(GuestAddress fighterIndexByte);  // guest 0x821D76F0
// Restarts a team match for a continue. Also called ResetForContinue.
void ResetTeamProgress();  // guest 0x821DC038

// Resets the team members' flags of a fighter. Also called RefreshFighterProgress.
void ResetTeamMemberFlags(GuestAddress fighter);  // guest 0x821D9068

// ---- reached by the transition state's hold check (not built yet) ----
// 0, or a non-zero condition code (2, 3, ...) from the game mode and the
// fighter's state while the fighter keeps the transition waiting.
int32_t GetFighterHoldCondition(GuestAddress fighter);  // guest 0x821C8D68

// ---- reached by the next match's set-up and the match restart (not built yet) ----
// Resets the fighter's sub-record (the address of fighter +16540).
void ResetFighterSubRecord(GuestAddress subRecord);  // guest 0x821D8B18
void RunFighterSelectStep(GuestAddress fighter);     // guest 0x821CD388
// Stores the game mode and its flag and resets the per-mode fields. Also
// called StartGameMode and SetGameMode.
void BeginGameMode(int32_t mode, int32_t flag);  // guest 0x821DC148

}  // namespace game::fight
