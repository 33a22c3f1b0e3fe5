// Entry points of the lobby screens that the game's main routine and the
// scene flow reach.
#pragma once

#include "game/online/screens/movie_task.h"
#include "game/online/screens/notices.h"
#include "game/online/screens/wait_panels.h"
#include "guest/kit.h"

namespace game::online {

// Sets up a player name plate task. Also called SetupPeerDisplay.
GuestAddress InitNamePlate(GuestAddress node, GuestAddress entry, GuestAddress floats, GuestAddress block, int32_t flag,
                           GuestAddress peer);  // guest 0x82196538
// Sets up the online screens on `node`; the word at `result` becomes 1 when
// they finish. Also called StartOnlineScreenTask.
void InitLeaderboardBrowser(GuestAddress node, GuestAddress result, int32_t user, GuestAddress residentData,
                            int32_t flag);  // guest 0x82194580

// ---- reached by the menu hub (not built yet) ----
// Also called UpdateOnlineListState.
void ClosePlayerStatsCard(GuestAddress card);  // guest 0x821957B8
// Also called OpenOnlineDialog.
GuestAddress InitPlayerStatsCard(GuestAddress node, GuestAddress textureData, GuestAddress position, GuestAddress info,
                                 int32_t iconFlag, uint32_t iconWord);  // guest 0x82195C40
// The scene sub-screen (no description yet): its eleven arguments as the hub passes them.
void StartSceneSubScreen(GuestAddress parent, int32_t a, int32_t b, GuestAddress scratch, uint32_t scratchSize,
                         GuestAddress padRecord, GuestAddress result, GuestAddress record, int32_t c, int32_t d,
                         int32_t e);  // guest 0x8218BF28

}  // namespace game::online
