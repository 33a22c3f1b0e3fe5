// Fighter resets.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::fight {

// Also called ResetFighterForSession.
void ClearFighterSoundRequest(GuestAddress fighter);  // guest 0x821C2E90
void ClearGameStateShort10();                         // guest 0x821C3F68

}  // namespace game::fight
