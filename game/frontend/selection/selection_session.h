// The match session task and the selection screen's end: the task that starts
// the selection and the fighters, the exit state and the end routines.
#pragma once

#include <cstdint>

#include "game/frontend/selection/selection_records.h"
#include "guest/kit.h"

namespace game::frontend {

void RunSelectionExitState(GuestPtr<SelectionScreenTask> task);

// The match session task's start: the selection screen task, both fighters'
// tasks, the scene's camera rigs.
void StartMatchSession(GuestPtr<MatchSessionTask> task);  // guest 0x82157B18
// Waits for the outcome: the fight (mode 7) once both fighters are ready, or
// back to the menus.
void UpdateMatchSession(GuestPtr<MatchSessionTask> task);  // guest 0x82157E68
// The selection screen task's start routine.
void StartSelectionScreen(GuestPtr<SelectionScreenTask> task);  // guest 0x82157FF8
// The selection screen task's end routine.
void EndSelectionScreen(GuestPtr<SelectionScreenTask> task);  // guest 0x8214D118
// The information panel task's end routine: its texture set.
void EndInfoPanel(GuestPtr<InfoPanelTask> panel);

}  // namespace game::frontend
