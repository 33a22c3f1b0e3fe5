#include "game/sound/fighter_sounds.h"

namespace game::sound {

GUEST_PENDING(PlayFighterSound, (GuestAddress fighter, int32_t id, int32_t parameter, int32_t zero), fighter, id,
              parameter, zero);
GUEST_PENDING(QueueFighterVoice, (GuestAddress fighter, int32_t voice, int32_t variant, int32_t zero), fighter, voice,
              variant, zero);
GUEST_PENDING(CancelFighterVoice, (GuestAddress fighter, int32_t unused), fighter, unused);

}  // namespace game::sound
