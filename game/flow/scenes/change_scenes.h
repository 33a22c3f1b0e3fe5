// The scenes between bouts: the character scene (state 10), the fighter change
// (12), the special bout (13) and the preset entrance.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

int32_t SceneStateCharacterScene();  // guest 0x821B8138, state 10
int32_t SceneStateFighterChange();   // guest 0x821BA3F8, state 12
int32_t SceneStateSpecialBout();     // guest 0x821BAC80, state 13
int32_t SceneStatePresetEntrance();  // guest 0x821BD1A8 (its id is the table's)

// Departure: puts back the light environment's fog switch that the fighter change turned
// off, once, on whichever way state 12 is left: its own end, a state change or
// the match phase's reset (the console put it back only at the state's end).
void PutBackFighterChangeFog();

}  // namespace game::flow
