// The computer opponent's attack roll: a chance from the level's parameter row and the think
// step's situation, drawn against, and on success an action sequence started.
#pragma once

#include "guest/kit.h"

namespace game::opponent {

int32_t RollCpuAttackChance(GuestAddress record);

}  // namespace game::opponent
