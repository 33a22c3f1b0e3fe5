// The voice sequence of the sound block: the queue of voice lines played one
// after another.
#pragma once

#include "guest/kit.h"

namespace game::sound {

// Makes the voice sequence idle and forgets both players' set keys, so the next load reloads; clears the
// three countdowns. Also called ResetSoundSetKeys.
void ResetVoiceSequence();
void ClearSceneVoiceState();  // also known as ClearSharedTableState

}  // namespace game::sound
