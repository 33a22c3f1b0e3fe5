// The fighters' sounds and voices that the motion commands request, and the
// sound choices kept per fighter for a recorded fight.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::sound {

// The choice of the last fighter sound per fighter index: while a fight is
// recorded PlayFighterSound stores it here, and a replay takes it from here.
struct RecordedSoundChoices {
    be<float> level[2];       // +0x00  RecordedSoundLevel
    be<int32_t> variant[2];   // +0x08  RecordedSoundVariant
    be<int32_t> selector[2];  // +0x10  RecordedSoundSelector
};
static_assert(offsetof(RecordedSoundChoices, variant) == 8 && offsetof(RecordedSoundChoices, selector) == 16);
static_assert(sizeof(RecordedSoundChoices) == 24);

inline constexpr GuestAddress kRecordedSoundChoicesAddress = 0x8256A658;
inline GuestPtr<RecordedSoundChoices> RecordedSounds() {
    return GuestPtr<RecordedSoundChoices>(kRecordedSoundChoicesAddress);
}

// ---- image constants (host memory, filled by the image loader or a test) ----

struct FighterSoundImageData {
    float levelEncodeScale = 0.0f;  // SoundLevelEncodeScale: level to its 16-bit record value
    float levelDecodeScale = 0.0f;  // SoundLevelDecodeScale: the record value back to a level
};
inline FighterSoundImageData g_fighterSoundImageData;

void ResetVoiceSlot(GuestAddress fighter, int32_t unused);  // guest 0x8212AAA0
// Requests sound `id` of category 3 unless it is muted.
void PlayCategory3Sound(int32_t id, int32_t zero);  // guest 0x8212BD08
// Stops the channels of player slot `player` and resets its voice slot.
void StopPlayerSounds(int32_t player, int32_t second, int32_t third);  // guest 0x8212BF38
// Address unknown.
void PlayFighterSound(GuestAddress fighter, int32_t id, int32_t parameter, int32_t zero);
// `variant` -1: any.
void QueueFighterVoice(GuestAddress fighter, int32_t voice, int32_t variant, int32_t zero);
void CancelFighterVoice(GuestAddress fighter, int32_t unused);

// The mouth shape and level of the voice line the fighter plays (0 and 0.0
// when none), advancing the line by one step.
void ReadFighterMouthShape(GuestAddress fighter, GuestAddress shapeOut, GuestAddress levelOut);

}  // namespace game::sound
