// The character count screen of game mode 6: its start, cells, frame and finished flag.
#pragma once

#include "game/frontend/results/result_screens.h"
#include "guest/kit.h"

namespace game::frontend {

void CharacterCountScreenStartEntry(GuestPtr<framework::TaskNode> task);   // guest 0x821ABB88
void CharacterCountScreenUpdateEntry(GuestPtr<framework::TaskNode> task);  // guest 0x821ABB90
// 1 once the character count screen has finished. Also called IsModeSixScreenReady.
uint32_t IsCharacterCountScreenFinished();  // guest 0x821ABE30

// Also called the game-mode-6 set-up's condition 7 destructor: the class
// table of condition 7, then the base destructor; freed when bit 0 of flags
// is set. Answers the condition.
GuestAddress DestroyModeSixCondition7(GuestAddress condition, uint32_t flags);

// The screen's start: the grid of every character with a count (hidden
// icons, in table order), the player's own icon shown, achievement 7 tried
// on the count in sub-mode 9, and the finished flag cleared.
void StartCharacterCountScreen();  // guest 0x821ABBF0

// One cell of the grid (column 0..7, row 0..2, entry 0..23): its frame, its
// icon shown, its count (999 for 1000 or more) and sound 25 the first time.
// An entry past the screen's count, or outside 0..23, draws nothing.
void DrawCharacterCountCell(int32_t column, int32_t row, int32_t index);  // guest 0x821ABE40

// One frame of the screen (the task's frame counter is its word +68): the
// backdrop, title, sub-caption and name box; from frame 61 one more cell
// every 7 frames; after frame 7 * count + 70 the total and ratio lines, sound
// 26 once and the finished flag.
void UpdateCharacterCountScreen(GuestPtr<framework::TaskNode> task);  // guest 0x821ABFD0

}  // namespace game::frontend
