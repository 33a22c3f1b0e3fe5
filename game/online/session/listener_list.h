// Growable lists of 32-bit values kept at +4..+12 of their owner (the online
// manager's listeners).
#pragma once

#include "game/doors/online.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"

namespace game::online {

// The game image's base class table of the listeners (the online manager's
// and the system hub's), whose slots the online layer fills.
inline constexpr GuestAddress kListenerBaseClass = image::kAt8200B3C0;

// RemoveValueFromList, ToggleValueInList: in the online door (game/doors/online.h), which lower rooms call them
// through.

}  // namespace game::online
