// The fighter pair's set-up, the fighter name banner and the deletion of the
// match link objects.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

// Binds the two fighter records to each other once, at the game flow's start.
void InitFighterPairRecords();  // guest 0x821B6B38

}  // namespace game::flow
