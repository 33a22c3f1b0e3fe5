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
// Constructs the online net match in an 80-byte block for the local side.
// Also called ConstructOnlineMatchObject.
GuestAddress CreateOnlineNetMatch(GuestAddress block, int32_t localSide);  // guest 0x82188EF0
// Sets up a player name plate task. Also called SetupPeerDisplay.
GuestAddress InitNamePlate(GuestAddress node, GuestAddress entry, GuestAddress floats, GuestAddress block, int32_t flag,
                           GuestAddress peer);  // guest 0x82196538


// ---- reached by the menu hub (not built yet) ----
void RemoveValueFromList(GuestAddress owner, uint32_t value);  // guest 0x82187FF8
void ToggleValueInList(GuestAddress owner, uint32_t value);    // guest 0x82188070
// Starts the online sign-in of `pad`; the manager's first word reports it.
// Also called StartOnlineSignIn.
void SignInOnline(GuestAddress manager, int32_t pad);  // guest 0x821883A0
// Fills the 32-byte record at `record`; 0 when there is nothing to show.
// Also called QueryOnlineLinkWord76.
uint32_t GetSessionSummary(GuestAddress manager, GuestAddress record);  // guest 0x82188818
// Starts a task from the notice lobby on `node`. Also called OpenOnlineLobbyScreen.
void InitOutcomeWaitTask(GuestAddress node, GuestAddress outcome, int32_t wordAt92,
                         GuestAddress wordAt80);  // guest 0x82191D00
// The recent-id ring of notices.
void AddRecentId(int32_t id);      // guest 0x82191BE0
void PopRecentId();                // guest 0x82191C68
int32_t PeekRecentId();            // guest 0x82191CA0
// Also called IsRecentRingEmpty.
uint32_t IsRecentIdQueueEmpty();  // guest 0x82191CC0
// Also called UpdateOnlineListState.
void ClosePlayerStatsCard(GuestAddress card);  // guest 0x821957B8
// Also called OpenOnlineDialog.
GuestAddress InitPlayerStatsCard(GuestAddress node, GuestAddress textureData, GuestAddress position,
                                 GuestAddress info, int32_t iconFlag, uint32_t iconWord);  // guest 0x82195C40
// Also called OpenWaitDialog.
GuestAddress CreateWaitCaptionC(GuestAddress node);  // guest 0x821998B0
// The scene sub-screen (no description yet): its eleven arguments as the hub passes them.
void StartSceneSubScreen(GuestAddress parent, int32_t a, int32_t b, GuestAddress scratch, uint32_t scratchSize,
                         GuestAddress padRecord, GuestAddress result, GuestAddress record, int32_t c, int32_t d,
                         int32_t e);  // guest 0x8218BF28

}  // namespace game::online
