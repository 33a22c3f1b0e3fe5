// The replay of a round's finishing blow (state 4), through a camera the
// winner's pad can steer.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

int32_t SceneStateReplay();  // guest 0x821B5498, state 4

}  // namespace game::flow
