// The load screen modes: the front-end file's load, the match load screen and
// the end routines that free their pictures.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::flow {

// Reads the front-end file into arena 0 (memory mode 1); fades in from white
// after mode 7, from black after mode 13.
void StartFrontEndLoad(GuestPtr<framework::TaskNode> node);  // guest 0x821D1270
// Memory mode 4 (unless current), the stage load, the load-screen file into arena 1.
void StartMatchLoadScreen(GuestPtr<framework::TaskNode> node);  // guest 0x821D2840
// Shows the picture at the start of the loaded data until the show's length,
// then tears the online match down (the front end follows).
void UpdateLoadScreen(GuestPtr<framework::TaskNode> node);  // guest 0x821D2B18
void EndLoadScreen(GuestPtr<framework::TaskNode> node);     // guest 0x821D1350
// Frees the two pictures of mode 9.
void EndTextureSetPair(GuestPtr<framework::TaskNode> node);  // guest 0x821D1198

}  // namespace game::flow
