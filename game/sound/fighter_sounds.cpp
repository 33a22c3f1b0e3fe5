#include "game/sound/fighter_sounds.h"

namespace game::sound {

GUEST_PENDING_AT(0x8212AAA0, ResetVoiceSlot, (GuestAddress fighter, int32_t unused), fighter, unused);
GUEST_PENDING_AT(0x8212BD08, PlayCategory3Sound, (int32_t id, int32_t zero), id, zero);
GUEST_PENDING_AT(0x8212BF38, StopPlayerSounds, (int32_t player, int32_t second, int32_t third), player, second, third);
GUEST_PENDING(PlayFighterSound, (GuestAddress fighter, int32_t id, int32_t parameter, int32_t zero), fighter, id,
              parameter, zero);
GUEST_PENDING(QueueFighterVoice, (GuestAddress fighter, int32_t voice, int32_t variant, int32_t zero), fighter, voice,
              variant, zero);
GUEST_PENDING(CancelFighterVoice, (GuestAddress fighter, int32_t unused), fighter, unused);

// Reached by the face controller.
GUEST_PENDING(ReadFighterMouthShape, (GuestAddress fighter, GuestAddress shapeOut, GuestAddress levelOut), fighter,
              shapeOut, levelOut);

}  // namespace game::sound
