// The mode screens the scene flow shows when a game of modes 2, 4, 5 and 6
// ends: plain tasks whose routine words the spotlight state fills in, and the
// tests of whether a screen has finished. The count screen's words and
// IsCharacterCountScreenFinished are in result_count_screen.cpp, the two-list
// screen's in result_two_list.cpp, the item list's words and IsListResultDone
// in list_result_screen.cpp, the time result's words in time_result_screen.cpp.
#pragma once

#include <cstdint>

#include "game/framework/task.h"
#include "guest/kit.h"

namespace game::frontend {

void CharacterCountScreenStartEntry(GuestPtr<framework::TaskNode> task);   // guest 0x821ABB88
void CharacterCountScreenUpdateEntry(GuestPtr<framework::TaskNode> task);  // guest 0x821ABB90
// 1 once the character count screen has finished. Also called IsModeSixScreenReady.
uint32_t IsCharacterCountScreenFinished();                           // guest 0x821ABE30
void TwoListScreenStartEntry(GuestPtr<framework::TaskNode> task);    // guest 0x821AC860
void TwoListScreenUpdateEntry(GuestPtr<framework::TaskNode> task);   // guest 0x821AC868
void ItemListScreenStartEntry(GuestPtr<framework::TaskNode> task);   // guest 0x821AC870
void ItemListScreenUpdateEntry(GuestPtr<framework::TaskNode> task);  // guest 0x821AC878
// 1 once the item list screen's list result has shown its statistics line.
// Also called IsModeFourScreenReady, IsItemListScreenFinished.
uint32_t IsListResultDone();                                           // guest 0x821AC9E8
void SingleIconScreenStartEntry(GuestPtr<framework::TaskNode> task);   // guest 0x821AE2A0
void SingleIconScreenUpdateEntry(GuestPtr<framework::TaskNode> task);  // guest 0x821AE2A8

}  // namespace game::frontend
