// Entry points of the lobby screens that the game's main routine and the
// scene flow reach.
#pragma once

#include "guest/kit.h"

namespace game::online {

void ClearRecentIds();  // guest 0x82191CE0
// Stops the movie service of the online screens.
void ShutdownMovieService();  // 0x82191560
// Sets up a player name plate task. Also called SetupPeerDisplay.
GuestAddress InitNamePlate(GuestAddress node, GuestAddress entry, GuestAddress floats, GuestAddress block, int32_t flag,
                           GuestAddress peer);  // guest 0x82196538

}  // namespace game::online
