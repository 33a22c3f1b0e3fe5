// The lights the effects are lit by: the link pool of the light environment
// and six standard lights linked into every set.
#pragma once

#include "guest/kit.h"

namespace game::effects {

// The six standard lights, static data of the effects module.
inline constexpr GuestAddress kStandardLightAddresses[6] = {0x82566608, 0x825666E0, 0x825667B8,
                                                            0x8256688C, 0x82566960, 0x82566A34};

// Runs the camera set-up, gives the light environment a pool of 80 links and
// sets up and links the six standard lights. Also called SetupStandardLights
// and InitEffectGlobalsA.
void SetUpEffectDrawLayers();  // 0x82119468

}  // namespace game::effects
