// The effects' words that the fight reads too: the direction the force-field
// emitter publishes (EffectEmitterHelperA), the live force-field manager, and
// the display object shown when neither fighter is.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::effects {

struct ForceFieldManager;

// The last vector handed to EffectEmitterHelperA (all four lanes), and its
// unit direction, or (0, 0, 0, 1) when it was too short. The skeleton's
// particles read them as their force vector and direction.
inline constexpr GuestAddress kEffectDirectionUnitAddress = 0x8257600C;
inline constexpr GuestAddress kEffectDirectionRawAddress = 0x8257601C;

// The live force-field manager node, 0 when none.
inline constexpr GuestAddress kForceFieldManagerWord = 0x825672F4;
// The live manager, or a null pointer.
inline GuestPtr<ForceFieldManager> CurrentForceFieldManager() {
    return GuestPtr<ForceFieldManager>(Load32(kForceFieldManagerWord));
}

// The word holding the display object shown when neither fighter is.
inline constexpr GuestAddress kThirdDisplayObjectWord = 0x825A016C;

}  // namespace game::effects
