// The menu hub's drawing and its backdrop task.
#pragma once

#include <cstdint>

#include "game/frontend/hub/menu_hub.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::frontend {

void MenuHubDrawEntry();                      // guest 0x8215F2F8
void DrawMenuHub(GuestPtr<MenuHubTask> hub);  // guest 0x8215E210

void StartHubBackdropTask(GuestPtr<framework::TaskNode> node);  // guest 0x8215F3C8
void EndHubBackdropTask(GuestPtr<framework::TaskNode> node);    // guest 0x8215F318

}  // namespace game::frontend
