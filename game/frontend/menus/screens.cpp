// The front end's screen manager.
#include "game/frontend/menus/screens.h"

namespace game::frontend {

// ---- reached by the match screens (not built yet) ----

// ---- reached by the match start (not built yet) ----

}  // namespace game::frontend
