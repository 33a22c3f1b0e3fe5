// Effect globals that the game flow sets up once.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::framework {
struct Float4;
}  // namespace game::framework

namespace game::effects {

// The last vector handed to EffectEmitterHelperA (all four lanes), and its
// unit direction, or (0, 0, 0, 1) when it was too short. The skeleton's
// particles read them as their force vector and direction.
inline constexpr GuestAddress kEffectDirectionUnitAddress = 0x8257600C;
inline constexpr GuestAddress kEffectDirectionRawAddress = 0x8257601C;
// Publishes v and its unit direction in the two direction globals.
void EffectEmitterHelperA(GuestPtr<framework::Float4> v);  // 0x8211c0f0

// The routine at 0x82119468 (InitEffectGlobalsA) is SetUpEffectDrawLayers
// (effect_draw_layers.h).
void InitEffectGlobalsB();  // guest 0x82121F70
// Non-zero when the game state asks for the effects' variant.
uint32_t CheckGameStateForEffects();  // guest 0x82121C98
// Writes the current stage's four colour words into the surface colour
// table. Also called "SetStageSurfaceColours".
void ApplyStageEffectWords();  // guest 0x8211FD00

// ---- reached by the game's start-up and the frame driver (written with the effects' set-up) ----
// Sets the effect system up; the game's flow starts from here.
void InitEffectSystem();
// Appends a marker stamped with the performance counter now to the log.
void AppendTimingMarkerNow(GuestAddress log, uint32_t colour, uint32_t kind);

}  // namespace game::effects
