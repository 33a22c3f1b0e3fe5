// Match support of the fighter and match tasks that the scene flow calls:
// fighter set-up steps, the bout number, the match tables and the
// per-character availability lookups.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::fight {

struct FighterRecord;
struct FighterListBlock;

// Also called ResetFighterMatchData.
void ResetFighterFloatSlots(GuestAddress fighter);  // guest 0x821C92D0
// The pause control of every frame: the players' pause states, the
// controller-disconnect notices, the fighters' held bytes and the hold word,
// from the pause fields the scene-kind word at `block` starts. Also called
// StepSceneKind.
void UpdatePauseControl(GuestAddress block);  // guest 0x821D6C38
// Zeroes the stage cooldowns. Also called ResetSessionTables.
void ClearStageCooldowns();  // guest 0x821D7860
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

// ---- character set-up and availability ----------------------------------------------

// The availability byte (signed) of a character in a column (0..5) of the
// table the game state's switch picks; columns 1..3 also need the character
// unlocked unless `skipUnlock` is set. 0: unavailable.
int32_t IsVariantAvailable(int32_t character, int32_t column, int32_t skipUnlock);  // guest 0x821C7F28
int32_t IsSpecialCharacterA(int32_t character);                                     // guest 0x821C7FE0  15, 20, 24
int32_t IsAtLeast30(int32_t value);                                                 // guest 0x821C8008
// The next character code of the ring after `code` that the selection mode's
// class and the column accept; -1 when none does. Also called PickRelatedCharacter.
int32_t FindNextAvailableCharacter(int32_t code, int32_t mode, int32_t column);  // guest 0x821C8020
int32_t IsSpecialCharacterB(int32_t character);                                  // guest 0x821C8138  19, 24
// One more than the index of the character's highest entry whose status is 2
// or more; 0 when none is. Also called FindLowestEntryWithStatus.
int32_t CountEntriesToLastUnlocked(int32_t character);  // guest 0x821C8D20
// How the next match's set-up treats the fighter: 0 plain, 1 a borrowing
// character, 2 a computer fighter drawn at random, 3 the next team member.
// Also called GetFighterHoldCondition.
int32_t ClassifyFighterForSelect(GuestAddress fighter);  // guest 0x821C8D68
int32_t GetCharacterSoundByte(int32_t character);        // guest 0x821C9150
// Settles the fighter's character (23 when the requested one is unavailable),
// its info record and look defaults, entry number and item.
void SetFighterCharacterEx(GuestAddress fighter, int32_t character, int32_t entry, int32_t item);  // guest 0x821C9D30
// The three option words (-1: the first). Also called SetFighterCharacter.
void SetFighterOptionWords(GuestAddress fighter, int32_t first, int32_t second, int32_t third);  // guest 0x821C9E88
// Puts a character, entry and item (-1: the current one) on the fighter and
// asks for its data, unless that triple is the one applied last.
void SetFighterLook(GuestAddress fighter, int32_t character, int32_t entry, int32_t item);  // guest 0x821CB730
// For the borrowing characters 19 and 24: the borrowed character and its
// reload. Also called ReloadFighterData.
void CommitFighterLook(GuestAddress fighter);  // guest 0x821C5868
// Also called SetFighterLookAndReload.
void SetFighterLookAndCommit(GuestAddress fighter, int32_t character, int32_t entry);  // guest 0x821CCF00
void RunFighterSelectStep(GuestAddress fighter);                                       // guest 0x821CD388

// ---- setters for the scene flow and the match HUD ---------------------------------------

// Word k of the four block words at +10052.
void SetFighterWord10052(GuestAddress fighter, int32_t k, uint32_t value);  // guest 0x821C58E8
// Marks the life gauge of a fighter out of play; at life state 3 the gauge and
// the shown life empty. Also called ShowFighterRoundOver.
void MarkFighterLifeGaugeOut(GuestAddress fighter);  // guest 0x821C6FD8
// Moves the progress index and total by `n` and the HUD's progress display with them.
void AddFighterCounter(GuestAddress fighter, int32_t n);  // guest 0x821C7088
void ClearFighterBlock19272(GuestAddress fighter);        // guest 0x821C7108  list A, all of it
void ClearFighterBlock19312(GuestAddress fighter);        // guest 0x821C7140  list B, all of it
// List B's entries and entry count; its push count and the shorts beside it
// stay. Also called ClearFighterStatsPart.
void ClearFighterList19312Entries(GuestAddress fighter);  // guest 0x821C7178
// Shows the newest seven entries of a list on the HUD's history row.
void SendFighterListToHud(GuestAddress fighter, GuestPtr<FighterListBlock> list);  // guest 0x821C71A8
// Also called ShowFighterStatsA and ShowFighterStatsB.
void SendFighterListA(GuestAddress fighter);  // guest 0x821C7240
void SendFighterListB(GuestAddress fighter);  // guest 0x821C7248
// Who controls the fighter (0 a player); the control sides of the game state follow.
void SetFighterControlKind(GuestAddress fighter, int32_t kind);  // guest 0x821C78C0
// Pushes the opponent's character (a borrowing character's borrowed one) onto
// a list and shows the list.
void PushOpponentToFighterList(GuestAddress fighter, GuestPtr<FighterListBlock> list);  // guest 0x821CAC98
// Also called RecordFighterStatsA and RecordFighterStatsB.
void PushOpponentToListA(GuestAddress fighter);  // guest 0x821CAD00
void PushOpponentToListB(GuestAddress fighter);  // guest 0x821CAD08

// ---- the task routines and per-frame steps of the fighter and match tasks ----------------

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
void UpdateFighterFacing(GuestAddress fighter);                              // guest 0x821CD410
void UpdateRunMovement(GuestAddress fighter);                                // guest 0x821C7C90
void IntegrateFighterMotion(GuestAddress fighter);                           // guest 0x821C5ED8
void UpdateTimedStatusEffect(GuestAddress fighter);                          // guest 0x821CB288
void UpdatePartLevelChannel(GuestAddress fighter);                           // guest 0x821C8DF0
void UpdateFighterPose(GuestAddress fighter);                                // guest 0x821C98B0
void UpdateStyleSwapScale(GuestAddress fighter);                             // guest 0x821CE0B8
int32_t IsForcedLookSceneState();                                            // guest 0x821D81E8

}  // namespace game::fight
