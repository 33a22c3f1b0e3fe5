// Character set-up and availability: which characters and entries a player may
// use, and the routines that put a character, entry and item on a fighter.
#pragma once

#include "game/doors/fight.h"
#include "guest/kit.h"

namespace game::fight {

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
// GetCharacterSoundByte: in the fight door (game/doors/fight.h), which the sound front end calls it through.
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

}  // namespace game::fight
