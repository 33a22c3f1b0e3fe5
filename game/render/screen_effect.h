// The screen-transition effect task.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::render {

// Unless the effect already runs, spawns the screen-transition task over the
// image buffer at `image`.
void StartScreenEffectTask(GuestAddress image, float length);  // guest 0x821EB660

}  // namespace game::render
