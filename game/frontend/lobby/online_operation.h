// The online operation tasks: one online step of the lobby for one player
// (quick match, hosting, the session list, joining a listed or an invited
// session), with a wait caption, the manager's notifications through an
// embedded listener, cancelling, the match-card exchange and the step's
// result; the launcher that spawns them by operation kind; and the base frame
// routine that runs their modes (the operation, a confirmation prompt, the
// result list, the queued notices).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/records/online_match_state.h"
#include "game/records/task_header.h"
#include "guest/kit.h"

namespace game::frontend {

// ---- shared words ------------------------------------------------------------------------------

// The step result the kind routines and listeners leave for the base frame
// routine: -1 after a reset, 1..6 (0: nothing pending).
inline constexpr GuestAddress kOperationStepResultAddress = 0x82577888;
inline GuestPtr<be<int16_t>> OperationStepResult() { return GuestPtr<be<int16_t>>(kOperationStepResultAddress); }

// ---- the task ----------------------------------------------------------------------------------

inline constexpr GuestAddress kBaseListenerVtable = image::kAt8200B3C0;
// The kind tables (image data): descriptor slots 0..3, then begin (5),
// per-frame (6) and complete (7).
inline constexpr uint32_t kOperationBeginSlot = 5;
inline constexpr uint32_t kOperationFrameSlot = 6;
inline constexpr uint32_t kOperationCompleteSlot = 7;
inline constexpr int32_t kOperationTimeoutFrames = 3600;
inline constexpr int32_t kCardExchangeTimeoutFrames = 1800;

// Phases.
inline constexpr uint32_t kPhaseStart = 0, kPhaseBegun = 1, kPhaseWaiting = 2, kPhaseCards = 3, kPhaseStorage = 4,
                          kPhaseFinishing = 5;

struct OnlineOperationTask {
    // The task node's own words: the descriptor is the kind table, wordC the end-at-release word, word44 the wait
    // frame counter.
    framework::TaskHeader header;  // +0x000  the task node's own words
    be<uint32_t> listener;         // +80   the embedded listener's class table
    be<uint32_t> pad;              // +84
    be<uint32_t> screenNumber;     // +88   for CloseAllScreens
    uint8_t timedWait;             // +92
    uint8_t pad_5D[3];             // +93
    be<uint32_t> textureData;      // +96
    be<int32_t> outcome;           // +100  the mode: 0 operation, 1 prompt, 2 notices, 3 result list
    be<uint32_t> word68;           // +104
    be<uint32_t> phase;            // +108
    be<uint32_t> panel;            // +112  the wait or prompt panel, 0 none
    be<int32_t> screen;            // +116  the screen the complete routine opened
    be<int16_t> side0;             // +120  the local player holds side 0
    be<int16_t> side1;             // +122  the local player holds side 1
    be<uint32_t> seed;             // +124
    be<uint32_t> screenWord;       // +128
    be<uint32_t> dialog;           // +132  the notice dialog, 0 none
    uint8_t decisive;              // +136  a decisive notice was shown
    uint8_t timedOut;              // +137
    uint8_t exchange;              // +138  bit 0 the peer's card arrived, bit 1 ours was acknowledged
    uint8_t pad_8B;                // +139
    be<int32_t> lastNotice;        // +140
    be<uint32_t> resultList;       // +144  the SearchResultList, 0 none
    be<uint32_t> resultsBegin;     // +148  the result vector: 32-bit entries
    be<uint32_t> resultsEnd;       // +152
    be<uint32_t> resultsCapacity;  // +156
    be<uint32_t> textureBytes;     // +160  the byte count of the texture data
    uint8_t inviteShown;           // +164
    uint8_t pad_A5[0x1A0 - 0xA5];  // +165
};
static_assert(offsetof(OnlineOperationTask, header) == 0);
static_assert(offsetof(OnlineOperationTask, listener) == 80 && offsetof(OnlineOperationTask, pad) == 84);
static_assert(offsetof(OnlineOperationTask, timedWait) == 92 && offsetof(OnlineOperationTask, textureData) == 96);
static_assert(offsetof(OnlineOperationTask, outcome) == 100 && offsetof(OnlineOperationTask, phase) == 108);
static_assert(offsetof(OnlineOperationTask, panel) == 112 && offsetof(OnlineOperationTask, screen) == 116);
static_assert(offsetof(OnlineOperationTask, side0) == 120 && offsetof(OnlineOperationTask, seed) == 124);
static_assert(offsetof(OnlineOperationTask, dialog) == 132 && offsetof(OnlineOperationTask, decisive) == 136);
static_assert(offsetof(OnlineOperationTask, exchange) == 138 && offsetof(OnlineOperationTask, lastNotice) == 140);
static_assert(offsetof(OnlineOperationTask, resultList) == 144 && offsetof(OnlineOperationTask, resultsBegin) == 148);
static_assert(offsetof(OnlineOperationTask, inviteShown) == 164);
static_assert(sizeof(OnlineOperationTask) == sizeof(framework::TaskNode));

// The match-card messages on the game-data channel.
inline constexpr uint8_t kCardMessage = 0xC0;
inline constexpr uint8_t kCardAcknowledgement = 0xC1;
struct MatchCardMessage {
    uint8_t type;           // +0   0xC0
    uint8_t side;           // +1
    uint8_t pad_02[2];      // +2   zero
    uint8_t card[32];       // +4   the sender's PlayerCardInfo
    be<uint32_t> seed;      // +36
    uint8_t padMap[12];     // +40  the sender's button assignment
    be<uint32_t> gameWord;  // +52  GameState +0xF4
};
static_assert(offsetof(MatchCardMessage, card) == 4 && offsetof(MatchCardMessage, seed) == 36);
static_assert(offsetof(MatchCardMessage, padMap) == 40 && offsetof(MatchCardMessage, gameWord) == 52);
static_assert(sizeof(MatchCardMessage) == 56);
struct MatchCardAcknowledgement {
    uint8_t type;  // +0  0xC1
    uint8_t side;  // +1
};
static_assert(sizeof(MatchCardAcknowledgement) == 2);

// Limits of what a peer's card may put into a fighter record.
inline constexpr uint32_t kPeerRatingMost = 999999;
inline constexpr uint32_t kPeerCounterMost = 99999;

// ---- the launcher and the base (the kind routines below call the base) -------------------------

// The launching task's routine: spawns the operation of GameState +0x24 (17..23).
void LaunchOnlineOperation(GuestPtr<framework::TaskNode> launcher);             // guest 0x821925A8
void SetOperationStepResult1();                                                 // guest 0x82192EC8
void ResetOnlineOperation(GuestAddress task);                                   // guest 0x82192ED8
void DestroyOnlineOperation(GuestAddress task);                                 // guest 0x821924E8
void DeleteOnlineOperationFromListener(GuestAddress listener, uint32_t flags);  // guest 0x82192548
void DeleteOnlineOperation(GuestAddress task, uint32_t flags);                  // guest 0x82192550
void UpdateOnlineOperation(GuestAddress task);                                  // guest 0x82192F98

// ---- the kinds' routines -----------------------------------------------------------------------

void PollCancelKeepOperation(GuestAddress task, GuestAddress manager);    // guest 0x82193738
void EndOperationTask(GuestAddress task);                                 // guest 0x821937D8
void OnOperationEvent(GuestAddress listener, uint32_t code);              // guest 0x82193818
void BeginMatchSetup(GuestAddress listener);                              // guest 0x821938A0
void OnOperationStarted(GuestAddress listener);                           // guest 0x821939A8
void CompleteToScreenA(GuestAddress task, GuestAddress manager);          // guest 0x821939B8
void UpdateWatchingInvite(GuestAddress task);                             // guest 0x82193A28
void BeginQuickMatch(GuestAddress task, GuestAddress manager);            // guest 0x82193A78
void PollCancel(GuestAddress task, GuestAddress manager);                 // guest 0x82193B58
void CompleteWithResult1(GuestAddress task, GuestAddress manager);        // guest 0x82193C00
void UpdateOperationTask(GuestAddress task);                              // guest 0x82193C30
void BeginQuickMatchDefault(GuestAddress task, GuestAddress manager);     // guest 0x82193C38
void CompleteToScreenB(GuestAddress task, GuestAddress manager);          // guest 0x82193CD8
void PollCancelUnlessListShown(GuestAddress task, GuestAddress manager);  // guest 0x82193D38
void CompleteToScreenC(GuestAddress task, GuestAddress manager);          // guest 0x82193DF8
void BeginHostSession(GuestAddress task, GuestAddress manager);           // guest 0x82193E58
void PollInviteFriends(GuestAddress task, GuestAddress manager);          // guest 0x82193F40
void BeginInviteJoin(GuestAddress task, GuestAddress manager);            // guest 0x82194040
void CompleteWithResult4(GuestAddress task, GuestAddress manager);        // guest 0x821940E8
void CompleteWithNotice(GuestAddress task, GuestAddress manager);         // guest 0x821940F8
void EndBrowseTask(GuestAddress task);                                    // guest 0x82194148
void BeginListOrJoin(GuestAddress task, GuestAddress manager);            // guest 0x821941A0
void CompleteBrowse(GuestAddress task, GuestAddress manager);             // guest 0x821942C8
// The card exchange's receiver (listener slot 9).
void OnMatchSetupMessage(GuestAddress listener, GuestAddress peer, GuestAddress data,
                         uint32_t length);  // guest 0x821935D0
// Departure: takes one argument more than the console's: the texture data's byte count.
GuestAddress InitOnlineOperationTask(GuestAddress node, int32_t pad, int32_t screenNumber, GuestAddress textureData,
                                     uint32_t textureBytes);       // guest 0x821943B0
void OnResultsReady(GuestAddress listener, GuestAddress records);  // guest 0x82194528

// Listener slot 7: the peer went away (or the card exchange timed out):
// the notice of a lost connection is queued, the session stopped and the
// task shows the notices (outcome 2).
void OnOperationPeerLost(GuestAddress listener, GuestAddress entry);

}  // namespace game::frontend
