// The sound manager's queries.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::sound {

// 1 when the sound manager reports a value for the request handle, else 0.
int32_t IsSoundManagerReady(int32_t handle);  // 0x8212B8E8

// ---- reached by the game's main routine (written with the sound front-end) ----
// The sound front-end's per-frame service, run after every frame.
void RunSoundFrameService();
// Stops the sound system when the frame loop ends.
void StopSoundSystem();

}  // namespace game::sound
