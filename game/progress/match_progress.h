// Counting a finished match towards the unlocks: a play and a result counter
// per game mode, each earning a menu-option slot at its threshold.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::progress {

void CountMatchProgress();
void ArmMatchProgress();
void DisarmMatchProgress();

}  // namespace game::progress
