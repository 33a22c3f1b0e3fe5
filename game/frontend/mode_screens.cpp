// The mode screens' routine words not written yet.
#include "game/frontend/mode_screens.h"

namespace game::frontend {

}  // namespace game::frontend
