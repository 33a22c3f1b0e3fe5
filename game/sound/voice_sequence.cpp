// The voice sequence.
#include "game/sound/voice_sequence.h"

#include "game/sound/sound_loads.h"
#include "game/sound/sound_state.h"

namespace game::sound {

void ResetVoiceSequence() {
    GuestPtr<SoundFrontEndState> state = SoundState();
    state->setKey[0] = -1;
    state->setKey[1] = -1;
    SoundLoads()->voiceSequenceState = -1;
    state->voiceRetryCountdown = 0;
    state->voiceCountdown[0] = 0;
    state->voiceCountdown[1] = 0;
}
GUEST_ROUTINE(ResetVoiceSequence);

}  // namespace game::sound
