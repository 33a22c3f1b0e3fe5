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

// ---- lobby screens reached by the start menu (not built yet) ----
// Sets up a notice task of `kind` on `node` reading `padRecord`; its object at
// node +140. Also called StartNoticeTask, SetUpMessagePanelTask.
GuestAddress InitMessageDialog(GuestAddress node, GuestAddress padRecord, int32_t kind,
                               int32_t extra);  // guest 0x82192960
// Sets up the online screens on `node`; the word at `result` becomes 1 when
// they finish. Also called StartOnlineScreenTask.
void InitLeaderboardBrowser(GuestAddress node, GuestAddress result, int32_t user, GuestAddress residentData,
                            int32_t flag);  // guest 0x82194580

// ---- reached by the game's main routine (written with the lobby screens) ----
// Stops the movie service of the online screens.
void ShutdownMovieService();  // 0x82191560

// ---- reached by the match start and the scene task (not built yet) ----
// Also called HasSessionPeers.
uint32_t HasSessionOpponent(GuestAddress manager);    // guest 0x82187C00
GuestAddress GetSessionRecord(GuestAddress manager);  // guest 0x82187BC8
// Also called GetSessionRecordFlag.
uint32_t IsLocalSessionHost(GuestAddress manager);  // guest 0x82187BD8
// 1 when `peer` is one of the current session record's peer entries.
uint32_t IsSessionPeerEntry(GuestAddress manager, GuestAddress peer);  // guest 0x82187C40
// Constructs the online net match in an 80-byte block for the local side.
// Also called ConstructOnlineMatchObject.
GuestAddress CreateOnlineNetMatch(GuestAddress block, int32_t localSide);  // guest 0x82188EF0
// Sets up a player name plate task. Also called SetupPeerDisplay.
GuestAddress InitNamePlate(GuestAddress node, GuestAddress entry, GuestAddress floats, GuestAddress block, int32_t flag,
                           GuestAddress peer);  // guest 0x82196538

}  // namespace game::online
