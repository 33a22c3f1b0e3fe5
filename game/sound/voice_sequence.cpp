// The voice sequence.
#include "game/sound/voice_sequence.h"

#include "game/records/game_state.h"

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

void ClearSceneVoiceState() {
    flow::GetGameState()->sceneBufferTurn = 0;
    sound::ResetVoiceSequence();
}
GUEST_ROUTINE_AT(0x821AFED8, ClearSceneVoiceState);

}  // namespace game::sound
