// Effect globals that the game flow sets up once.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::effects {

// The routine at 0x82119468 (InitEffectGlobalsA) is SetUpEffectDrawLayers
// (effect_draw_layers.h).
void InitEffectGlobalsB();  // guest 0x82121F70
// Non-zero when the game state asks for the effects' variant.
uint32_t CheckGameStateForEffects();  // guest 0x82121C98
// Writes the current stage's four colour words into the surface colour
// table. Also called "SetStageSurfaceColours".
void ApplyStageEffectWords();  // guest 0x8211FD00

}  // namespace game::effects
