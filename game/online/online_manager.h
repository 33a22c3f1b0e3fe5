// The online manager as the game flow reaches it.
#pragma once

#include "guest/kit.h"

namespace game::online {

// The online manager object, or 0 when there is none.
GuestAddress GetOnlineManager();                  // guest 0x82187B58
void ClearManagerWords(GuestAddress manager);     // guest 0x82187CA0
void FindOnlinePeerRecord(GuestAddress manager);  // guest 0x82188648
// Also called RunOnlineManagerFrame: the manager's frame routine.
void UpdateOnlineManager(GuestAddress manager);  // guest 0x82188990
void ClearRecentIds();                           // guest 0x82191CE0

// ---- reached by the game's main routine (written with the lobby screens) ----
// Stops the movie service of the online screens.
void ShutdownMovieService();  // 0x82191560

}  // namespace game::online
