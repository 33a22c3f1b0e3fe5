// The light environment of the stage: its per-frame step and the fog it hands
// to the views.
#pragma once

#include "guest/kit.h"

namespace game::framework {

// Hands the environment's fog to the current view; run by the view set-up of
// every enabled pass. Also called ApplyLayerViewStep.
void ApplyEnvironmentFog(GuestAddress env);

}  // namespace game::framework
