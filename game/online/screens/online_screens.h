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

// Sets up a notice task of `kind` on `node` reading `padRecord`; its object at
// node +140. Also called StartNoticeTask, SetUpMessagePanelTask.
GuestAddress InitMessageDialog(GuestAddress node, GuestAddress padRecord, int32_t kind,
                               int32_t extra);  // guest 0x82192960
// Sets up the online screens on `node`; the word at `result` becomes 1 when
// they finish. Also called StartOnlineScreenTask.
void InitLeaderboardBrowser(GuestAddress node, GuestAddress result, int32_t user, GuestAddress residentData,
                            int32_t flag);  // guest 0x82194580

}  // namespace game::online
