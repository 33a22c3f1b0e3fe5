// The computer opponent's movement choice: walking toward or away from the opponent,
// sidestepping or standing, once per think step.
#pragma once

#include "guest/kit.h"

namespace game::opponent {

void ChooseCpuMovement(GuestAddress record);

}  // namespace game::opponent
