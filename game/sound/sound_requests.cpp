// Sound and music requests.
#include "game/sound/sound_requests.h"

namespace game::sound {

GUEST_PENDING_AT(0x8212B000, IsSoundQueueBusy, ());
GUEST_PENDING_AT(0x8212BC38, PlaySoundEffect, (int32_t sound, float parameter), sound, parameter);
GUEST_PENDING_AT(0x8212BE90, StopAllPlayerSounds, (int32_t flag), flag);
GUEST_PENDING_AT(0x8212BFB8, RestartCategory3Sound51, ());
GUEST_PENDING_AT(0x8212C010, ResetSoundChannels, ());
GUEST_PENDING_AT(0x8212C6A0, StopMusic, ());
GUEST_PENDING_AT(0x8212C708, SetEffectLevelClamped, (float level), level);
GUEST_PENDING_AT(0x8212D7C8, PlayPositionalSound,
                 (GuestAddress object, int32_t sound, int32_t third, int32_t fourth, float level), object, sound, third,
                 fourth, level);
GUEST_PENDING_AT(0x8212E308, StartCharacterSceneSound, ());
GUEST_PENDING_AT(0x8212E440, LoadSoundBank, (GuestAddress fighter, int32_t variant, GuestAddress buffer), fighter,
                 variant, buffer);
GUEST_PENDING_AT(0x8212E800, PlayMusicForMode, (int32_t choice, int32_t first, int32_t second), choice, first, second);
GUEST_PENDING_AT(0x8212EB40, PlayMusicTrack, (int32_t track, int32_t first, int32_t second, int32_t third), track,
                 first, second, third);
GUEST_PENDING_AT(0x8212F220, SetMusicVolume, (float start, float target, int32_t frames, int32_t flag), start, target,
                 frames, flag);
GUEST_PENDING(PlayGroundContactSound, (GuestAddress fighter, int32_t slot, int32_t kind, int32_t channel), fighter, slot,
              kind, channel);
GUEST_PENDING(FadeSoundChannel, (int32_t channel, int32_t frames, float start, float target), channel, frames, start,
              target);

}  // namespace game::sound
