// Each fighter's side, every frame: its caption or join prompt and the hand-over
// of a computer fighter to a player who presses start.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

void UpdateFighterSideCaption(GuestAddress fighter);  // guest 0x821D3978

}  // namespace game::flow
