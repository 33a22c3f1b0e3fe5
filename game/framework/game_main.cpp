// The game's main routine.
#include "game/framework/game_main.h"

namespace game::framework {

GUEST_PENDING(GameMain, ());

}  // namespace game::framework
