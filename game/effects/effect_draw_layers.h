// The lights the effects are lit by: the link pool of the light environment
// and six standard lights linked into every set.
#pragma once

#include "guest/kit.h"

namespace game::effects {

// The six standard lights, static data of the effects module.
inline constexpr GuestAddress kStandardLight0 = 0x82566608, kStandardLight1 = 0x825666E0, kStandardLight2 = 0x825667B8,
                              kStandardLight3 = 0x8256688C, kStandardLight4 = 0x82566960, kStandardLight5 = 0x82566A34;
inline constexpr GuestAddress kStandardLightAddresses[6] = {kStandardLight0, kStandardLight1, kStandardLight2,
                                                            kStandardLight3, kStandardLight4, kStandardLight5};

// Runs the camera set-up, gives the light environment a pool of 80 links and
// sets up and links the six standard lights. Also called SetupStandardLights
// and InitEffectGlobalsA.
void SetUpEffectDrawLayers();  // 0x82119468

}  // namespace game::effects
