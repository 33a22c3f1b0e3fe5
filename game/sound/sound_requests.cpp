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

}  // namespace game::sound
