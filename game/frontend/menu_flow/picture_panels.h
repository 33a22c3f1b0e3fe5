// The picture and item panels: an information task, its rectangle and the panel's
// pictures.
#pragma once

#include "game/frontend/menu_flow/frontend_flow.h"
#include "guest/kit.h"

namespace game::frontend {

// The picture panel (a kind-4 information task, the profile's character
// picture in three stacked sprites under a sprite group) and the item panel
// of the entry under the cursor (a kind-1 task by the entry's cell and its
// picture); each answers its rectangle's work area.
GuestAddress SpawnPictureInfoPanel();                              // guest 0x8213A5D8
GuestAddress SpawnItemInfoPanel(int32_t category, int32_t entry);  // guest 0x8213ACC8

}  // namespace game::frontend
