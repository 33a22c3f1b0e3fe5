// Unlocks and progress: what the game flow resets and requests.
#pragma once

#include <cstdint>

#include "game/progress/stage_load.h"
#include "game/progress/unlock_table.h"
#include "guest/kit.h"

namespace game::progress {

void ResetProgressForSession();  // guest 0x821DD730
// Requests the unlock scene (mode 16) with a 30-frame fade and scene kind 0;
// the scene leaves for mode `code` (sceneNextMode; 9 through the attract
// choice). Written in unlock_scene.cpp.
void RequestModeSixteen(int32_t code);  // guest 0x821DD7A0
void ClearStateFlag1AA();               // guest 0x821DDE38
// Marks the profile data changed (game-state byte +0x1AA := 1); answers the byte's address.
GuestAddress SetStateFlag1AA();  // guest 0x821DDE20
void ClearModeWord1560();        // guest 0x821DFE08

// ---- reached by the match start and the scene task (not built yet) ----
void SetPlayFlag();                                             // guest 0x821DD748
void BookSpecialCharacter(int32_t character, int32_t extra);    // guest 0x821DDFB0
void BookLook(int32_t character, int32_t look, int32_t extra);  // guest 0x821DE040
void BookModeEntryA(int32_t character, int32_t extra);          // guest 0x821DE080
void BookModeEntryB(int32_t character, int32_t extra);          // guest 0x821DE0A0
void ProgressStepA();                                           // guest 0x821DE1A8
void ProgressStepB(int32_t first, int32_t second);              // guest 0x821DF2F0
// Starts the pre-match task with a set-up kind; the task, or 0 when it already runs.
GuestAddress StartPreMatchTask(int32_t kind, int32_t extra);      // guest 0x821E1860
void StepFighterProgressA(GuestAddress fighter);                  // guest 0x821E0D68
void StepFighterProgressC(GuestAddress fighter, int32_t frames);  // guest 0x821E1510
// The fighter's progress step of the round reset, with a block of the game image.
void StepFighterProgressB(GuestAddress fighter, GuestAddress data);  // guest 0x821E0CE8
// Sets the stage-load mark word (0x8252EAD4) to 1.
void MarkStageLoadWord();  // guest 0x821E0C20

// ---- reached by the match session when the selection is left (not built yet) ----
// Registers the system hub's online listener again.
void RegisterOnlineHubListener();

// ---- the progress-ready word ----
// Non-zero once the start-up storage job has ended (whatever its outcome), so
// the match preparation may read the progress data.
inline constexpr GuestAddress kProgressReadyAddress = 0x825A0BA4;
int32_t IsProgressReady();  // guest 0x821E0F98

// ---- reached by the next match's transition loads (not built yet) ----
// The music request word.
int32_t GetMusicRequest();  // guest 0x821DFDF8

}  // namespace game::progress
