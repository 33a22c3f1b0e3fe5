// The sound door: the routines of game/sound/ that lower rooms call up. Each is
// declared here alone; the header of its source includes this door.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::sound {

// ---- game/sound/stage_ambience.h ----------------------------------------------------------------

// Code 181: pool 0 index 2 sound 30, panned by the screen position of the character-24 fighter on side `playerBit`
// & 1 (which counts in flow mode 10 or while its effect float is above the image's limit); 0 while muted, a pop-up is
// open or no fighter counts; -1 for another code. The node animation script's pulse plays it; its result is not
// used. Also called PlayPlayerSideSound.
int32_t PlayScreenPannedSound(int32_t code, int32_t unused, int32_t playerBit);

}  // namespace game::sound
