// The side item task (the chosen image and the reset flash) and the twin
// sprite task's start routine.
#pragma once

#include <cstdint>

#include "game/frontend/selection/selection_records.h"
#include "guest/kit.h"

namespace game::frontend {

void StartSideItem(GuestPtr<SideItem> item);
void UpdateSideItem(GuestPtr<SideItem> item);
// The reset flash over the side's half of the screen.
void DrawSideItem(GuestPtr<SideItem> item);
void StartTwinSpriteTask(GuestPtr<TwinSpriteTask> node);

}  // namespace game::frontend
