// The item rules of the match set-up: a fighter's item by the game mode's
// rules, the random item draw, and the borrowed character of the borrowing
// characters (19 and 24) with its cooldowns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"
#include "game/records/player_setup.h"

namespace game::flow {

// One row of 33 cooldown bytes per fighter index.
inline constexpr GuestAddress kBorrowCooldownAddress = 0x825A1090;
inline constexpr GuestAddress kItemDrawRangeAddress = image::kAt8200CDA4;  // float
// The mode 14 option mask pairs: the same word of each player's set-up entry.
// Pairs 1 to 5 by index 0..4.
inline constexpr be<uint32_t> fight::PlayerSetupEntry::*kOptionPairWords[5] = {
    &fight::PlayerSetupEntry::modePair1, &fight::PlayerSetupEntry::modePair2, &fight::PlayerSetupEntry::modePair3,
    &fight::PlayerSetupEntry::modePair4, &fight::PlayerSetupEntry::modePair5};

// A random item number of `character` (items from 1) outside `exclude`, either
// unlocked or in `allow`; 1 while the extended sets are off. After
// kMaxSelectionDraws refused draws: the lowest item of `allow` outside `exclude`, else 1.
int32_t PickRandomByStatus(int32_t character, uint32_t allow, uint32_t exclude);  // guest 0x821D7648
// The item of the current mode for `character` (-1: the opponent's borrowed one).
int32_t SelectEntriesForMode(int32_t character);  // guest 0x821DAD10
int32_t GetCourseStepItem(int32_t step);          // guest 0x821D8DE8
// Stores the item of a borrowing fighter (characters 19 and 24) by the mode's rules.
void ChooseFighterItem(GuestAddress fighter);  // guest 0x821DAD90
int32_t ChooseItemForCharacter19();            // guest 0x821D94F0
// 3 when the special character's bit of the fighter's unlock mask is set (any
// other character: 3), else 0.
int32_t GetFighterSpecialUnlock(GuestAddress fighter, int32_t character);  // guest 0x821D7728
// Draws or derives the borrowed character of a character 19 or 24 fighter,
// with a cooldown per side. After kMaxSelectionDraws refused draws: the first
// id in order that passes but the cooldown, else 17.
void ChooseBorrowedCharacter(GuestAddress fighter);  // guest 0x821DAE18 (also called BuildModeEntryList)
// Zeroes the borrow cooldown row of the fighter whose index byte is given.
// Also called ClearFighterSelectionRow.
void ClearBorrowCooldowns(GuestAddress fighterIndexByte);  // guest 0x821D76F0

}  // namespace game::flow
