#include "game/sound/sound_manager.h"

namespace game::sound {

GUEST_PENDING_AT(0x8212B8E8, IsSoundManagerReady, (int32_t handle), handle);

GUEST_PENDING(RunSoundFrameService, ());
GUEST_PENDING(StopSoundSystem, ());

}  // namespace game::sound
