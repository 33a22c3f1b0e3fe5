// Routines of the match flow that the mode routines call: the match phase,
// the player sides, the fight HUD word and the fighters' side captions.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

void ClearFightHudWord();                             // guest 0x821B0FC8
void AssignPlayerSides();                             // guest 0x821B2A70
void SetMatchPhase(int32_t phase);                    // guest 0x821B7A98
void UpdateFighterSideCaption(GuestAddress fighter);  // guest 0x821D3978

}  // namespace game::flow
