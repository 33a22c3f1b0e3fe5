// Render set entries and the effects' small frame routines: the entry copy
// and the start-up's language set-up node.
#pragma once

#include "game/effects/effect_globals.h"
#include "guest/kit.h"

namespace game::effects {

// Copies entry `index` of the set into two vectors and answers its address;
// a missing entry leaves both outputs as they are and answers 0.
GuestAddress PrepareRenderEntry(GuestPtr<RenderSet> set, int32_t index, GuestPtr<framework::Float4> first,
                                GuestPtr<framework::Float4> second);  // guest 0x821188F0
// The start-up's step into the effects: spawns the node the text language
// set-up takes over; answers it, or 0 when the pool is exhausted. Also
// called InitEffectSystem.
GuestPtr<framework::TaskNode> SpawnLanguageSetupTask();  // guest 0x82119778

}  // namespace game::effects
