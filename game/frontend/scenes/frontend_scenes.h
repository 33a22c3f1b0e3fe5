// The start and end routines of the front-end scenes that run outside the menu flow.
#pragma once

#include "game/frontend/menu_flow/frontend_flow.h"
#include "guest/kit.h"

namespace game::frontend {

// The scenes' start routines: memory mode 1 (its main arena at the task's
// +112, the phase +104 := 1), the state block sealed over the settings
// block; the first also re-initialises the names, fades in and sets the
// scene's speeds; the second keeps names that carry their tag and starts no
// fade. The end routines restore the default speeds and free the menu
// sprites' set; the second also hands the front end back to the flow (state
// 0x100) and flags changed profile data.
void BeginFrontEndScene();           // guest 0x8213F2C0
void EndFrontEndScene();             // guest 0x8213F980
void BeginFrontEndSceneKeepNames();  // guest 0x8213F9E8
void EndFrontEndSceneToMenu();       // guest 0x8213FAA8

}  // namespace game::frontend
