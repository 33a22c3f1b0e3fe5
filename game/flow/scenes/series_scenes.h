// The scenes that close a game (the finale, the player spotlight) and the
// beaten-opponent series (states 16, 18, 17).
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

int32_t SceneStateFinale();           // guest 0x821B4640 (its id is the table's)
int32_t SceneStateOpponentWait();     // guest 0x821B4C38, state 16
int32_t SceneStateOpponentIntro();    // guest 0x821B4D70, state 18
int32_t SceneStateOpponentSetup();    // guest 0x821B52D0, state 17
int32_t SceneStatePlayerSpotlight();  // guest 0x821B5F60 (its id is the table's)

}  // namespace game::flow
