// The voice sequence.
#include "game/sound/voice_sequence.h"

namespace game::sound {

GUEST_PENDING(ResetVoiceSequence, ());

}  // namespace game::sound
