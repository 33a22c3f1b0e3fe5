// Entry points of the lobby screens that the game's main routine and the
// scene flow reach.
#pragma once

#include "game/frontend/lobby/movie_task.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/player_cards.h"
#include "game/frontend/lobby/wait_panels.h"
#include "guest/kit.h"

namespace game::frontend {

// Makes `node` the leaderboard browser of pad `user`; the word at `result`
// (0: none) becomes 1 when it leaves; `flag` set when the system hub opens
// it. Departure: takes one argument more than the console's: the byte count of the
// texture data. Also called StartOnlineScreenTask.
void InitLeaderboardBrowser(GuestAddress node, GuestAddress result, int32_t user, GuestAddress residentData,
                            int32_t flag, uint32_t textureBytes);  // guest 0x82194580

}  // namespace game::frontend
