// The online result task: after an online match it settles both sides'
// ratings, shows the two rating cards, updates the local player's online
// record (wins, losses, points), awards the online achievements, reports the
// result to the online statistics and, when the online layer asks for it,
// shows a message panel to the answering pad. Its embedded object (node + 80)
// is one of the online manager's listeners while the task lives.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/records/task_header.h"
#include "guest/kit.h"

namespace game::frontend {

// Image data: the task's descriptor (start, update, end routines) and the
// class table of its embedded listener object.
// The finished flag the scene flow polls (byte).
inline constexpr GuestAddress kOnlineResultFinishedAddress = 0x8257D244;

// Image constants (floats): the rating base and slope, one half, and the two
// cards' positions.
inline constexpr GuestAddress kRatingBaseAddress = image::kAt82006F24;
inline constexpr GuestAddress kRatingSlopeAddress = image::kAt82003FE8;
inline constexpr GuestAddress kRatingHalfAddress = image::kHalf;
inline constexpr GuestAddress kRatingCardLeftXAddress = image::kAt82000928;
inline constexpr GuestAddress kRatingCardYAddress = image::kAt8200DECC;
// The entry of the rating cards' resource block.
inline constexpr int32_t kRatingCardResourceEntry = 1;

// The record's limits.
inline constexpr int32_t kOnlineWinsLimit = 99999;
inline constexpr int32_t kOnlinePointsLimit = 999999;

// States of the task (+120).
inline constexpr int32_t kOnlineResultReport = 0;
inline constexpr int32_t kOnlineResultReported = 1;
inline constexpr int32_t kOnlineResultSettling = 2;
inline constexpr int32_t kOnlineResultDone = 3;
inline constexpr int32_t kOnlineResultPanel = 4;
inline constexpr int32_t kOnlineResultPanelShown = 5;
inline constexpr int32_t kOnlineResultPanelClosing = 6;

// The event the online layer sends when the player must be told something,
// and the events that raise the online notice.
inline constexpr int32_t kOnlineResultMessageEvent = 20;
// The message panel's window state once it has closed, and the pad bit that
// answers it.
inline constexpr uint32_t kPanelClosedState = 5;
inline constexpr uint32_t kPanelAnswerBit = 0x40;

// Also called OnlineSessionObject. The node from its start; the embedded
// listener is the object at +80 (its offsets seen from there: latch +8, the
// saved record +16..+24, the state +40).
struct OnlineResultTask {
    framework::TaskHeader header;   // +0x000  the TaskNode header: +0 the descriptor, +28 end at release
    be<uint32_t> listener;          // +0x050  the listener's class table
    be<uint32_t> panel;             // +0x054  the message panel node, or 0
    be<int32_t> messageCode;        // +0x058  0, or the event that asked for the panel (the latch)
    uint8_t localWon;               // +0x05C  the controlling player's side won
    uint8_t pad_05D[3];             // +0x05D
    be<int32_t> pointsBefore;       // +0x060  the record as it was before the match
    be<int32_t> winsBefore;         // +0x064
    be<int32_t> lossesBefore;       // +0x068
    be<int32_t> points;             // +0x06C  the record after the match
    be<int32_t> wins;               // +0x070
    be<int32_t> losses;             // +0x074
    be<int32_t> state;              // +0x078
    uint8_t pad_07C[0x1A0 - 0x7C];  // +0x07C
};
static_assert(offsetof(OnlineResultTask, listener) == 80 && offsetof(OnlineResultTask, panel) == 84);
static_assert(offsetof(OnlineResultTask, messageCode) == 88 && offsetof(OnlineResultTask, localWon) == 92);
static_assert(offsetof(OnlineResultTask, pointsBefore) == 96 && offsetof(OnlineResultTask, lossesBefore) == 104);
static_assert(offsetof(OnlineResultTask, points) == 108 && offsetof(OnlineResultTask, losses) == 116);
static_assert(offsetof(OnlineResultTask, state) == 120);
static_assert(sizeof(OnlineResultTask) == sizeof(framework::TaskNode));

inline constexpr uint32_t kOnlineResultListenerOffset = offsetof(OnlineResultTask, listener);

// Both sides' rating changes for the ratings p0, p1 and the winning side
// (0, 1, or -1 for none): side 0's in `first`, side 1's in `second`.
struct RatingChanges {
    int32_t first;
    int32_t second;
};
RatingChanges ComputeRatingChanges(int32_t p0, int32_t p1, int32_t winner);

// Makes `node` the wrap-up screen of an online match: the descriptor and the
// listener's class table. Also called SetupWrapUpScreen.
void ConstructOnlineResultTask(GuestAddress node);  // guest 0x821AB3B8
// The start routine: registers the listener, settles the match (ratings,
// cards, record, achievements) and clears the finished flag.
void StartOnlineResultTask(GuestPtr<OnlineResultTask> task);  // guest 0x821AB3E0
// The per-frame routine: the report, the finished flag, the message panel.
void UpdateOnlineResultTask(GuestPtr<OnlineResultTask> task);  // guest 0x821AB898
// Non-zero (in the low byte) once the wrap-up screen may end. Also called
// IsWrapUpScreenReady.
uint32_t IsOnlineResultFinished();  // guest 0x821ABA80

// The listener's event callback (argument the listener, node + 80). Also
// called HandleOnlineResultEvent.
void OnOnlineSessionEvent(GuestAddress listener, int32_t event);
// The listener's ready callback: the task goes to state 2.
void MarkOnlineSessionReady(GuestAddress listener);
// The end routine: the listener leaves the online manager's list and a panel
// still open is asked to close. Also called EndOnlineResultTask.
void DetachOnlineSessionObject(GuestPtr<OnlineResultTask> task);

}  // namespace game::frontend
