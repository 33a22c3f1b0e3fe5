// The computer opponent's situation readers: the distance band, the state
// flags of both fighters, the opponent's motion changes, the frames to the
// opponent's window and whether the own fighter is still busy.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::opponent {

int32_t GetOpponentFramesToWindow(GuestAddress record);

}  // namespace game::opponent
