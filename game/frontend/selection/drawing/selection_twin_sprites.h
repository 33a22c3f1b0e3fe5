// The twin sprite task's frame: two looping flip-books, a drifting colour pulse
// and a light band through each sprite.
#pragma once

#include <cstdint>

#include "game/frontend/selection/selection_records.h"
#include "guest/kit.h"

namespace game::frontend {

// The twin sprites' flip-books, colour pulse and light bands of the frame.
void UpdateTwinSpriteTask(GuestPtr<TwinSpriteTask> node);
// The two full-width gradient bands behind the twin sprites.
void DrawTwinSpriteBands(GuestPtr<TwinSpriteTask> node);

}  // namespace game::frontend
