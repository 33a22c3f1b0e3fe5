// Entry points of the lobby screens that the game's main routine and the
// scene flow reach.
#pragma once

#include "game/frontend/lobby/movie_task.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/player_cards.h"
#include "game/frontend/lobby/wait_panels.h"
#include "guest/kit.h"

namespace game::frontend {}  // namespace game::frontend
