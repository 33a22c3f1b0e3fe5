// Unlocks and progress: what the game flow resets, sets and requests.
#pragma once

#include <cstdint>

#include "game/progress/stage_load.h"
#include "game/progress/unlocks/unlock_table.h"
#include "guest/kit.h"

namespace game::progress {

// ---- the session and the match start ----
// A step of the game session's reset (not built yet).
void ResetProgressForSession();  // guest 0x821DD730
// Marks that players started a match of their own (game-state short +0x1AC := 1).
void SetPlayFlag();  // guest 0x821DD748

// ---- progress steps of the load screen and the scene task (not built yet) ----
void ProgressStepA();                               // guest 0x821DE1A8
void ProgressStepB(int32_t first, int32_t second);  // guest 0x821DF2F0

// ---- the music request word ----
// Non-zero while a music request is pending; the next match's transition
// waits for the stage while it is set.
inline constexpr GuestAddress kMusicRequestAddress = 0x825A1560;
// The music request word.
int32_t GetMusicRequest();  // guest 0x821DFDF8
// Clears the music request word.
void ClearModeWord1560();  // guest 0x821DFE08

// ---- the fighters' progress steps (not built yet) ----
// The fighter's progress step of the round reset, with a block of the game image.
void StepFighterProgressB(GuestAddress fighter, GuestAddress data);  // guest 0x821E0CE8
void StepFighterProgressA(GuestAddress fighter);                     // guest 0x821E0D68
void StepFighterProgressC(GuestAddress fighter, int32_t frames);     // guest 0x821E1510

// ---- the pre-match task ----
// Starts the pre-match task with a set-up kind (kept at the task's +0x50 and
// in the transition's kind word) unless the transition's state word is
// non-zero; answers the task, or 0. It is the transition screen's start
// (StartTransition with the mode file -1, answering its task), and it stays a
// call through the function table until the fighters' progress steps above
// are written: the transition waits for their progressStateB to reach 3, so a
// transition started now would never end and would hold every match.
GuestAddress StartPreMatchTask(int32_t kind, int32_t extra);  // guest 0x821E1860

// ---- the progress-ready word ----
// Non-zero once the start-up storage job has ended (whatever its outcome), so
// the match preparation may read the progress data.
inline constexpr GuestAddress kProgressReadyAddress = 0x825A0BA4;
int32_t IsProgressReady();  // guest 0x821E0F98

}  // namespace game::progress
