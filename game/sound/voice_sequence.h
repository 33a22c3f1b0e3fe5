// The voice sequence of the sound block: the queue of voice lines played one
// after another.
#pragma once

#include "guest/kit.h"

namespace game::sound {

// Makes the voice sequence idle.
void ResetVoiceSequence();

}  // namespace game::sound
