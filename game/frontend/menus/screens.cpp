// The front end's screen manager.
#include "game/frontend/menus/screens.h"

namespace game::frontend {}  // namespace game::frontend
