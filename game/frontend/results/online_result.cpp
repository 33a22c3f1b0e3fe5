// The online result task and its listener's callbacks.
#include "game/frontend/results/online_result.h"

#include "game/flow/match/online_hooks.h"
#include "game/flow/match_records.h"
#include "game/framework/math/math_native.h"
#include "game/framework/offset_table.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/results/result_conditions.h"
#include "game/input/pad_state.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/online_operation.h"
#include "game/frontend/lobby/player_cards.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/online/session/listener_list.h"
#include "game/online/session/online_manager.h"
#include "game/records/image_constants.h"
#include "game/progress/unlocks/achievements.h"
#include "game/progress/storage_job.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/text/elements/captions.h"
#include "guest/machine.h"

namespace game::frontend {

namespace {

using framework::TaskNode;

constexpr uint32_t kPadRecordCount = input::kPadSlotCount + input::kPadPlayerCount;

GuestPtr<OnlineResultTask> TaskOfListener(GuestAddress listener) {
    return GuestPtr<OnlineResultTask>(listener - kOnlineResultListenerOffset);
}

GuestPtr<fight::FighterRecord> RecordOfSide(int32_t side) {
    return GuestPtr<fight::FighterRecord>(side == 0 ? fight::kFighterRecord0Address : fight::kFighterRecord1Address);
}

// The winning side byte.
// Departure: unlike the console, which indexed the
// fighter records with any value: a byte other than 0 and 1 counts as no
// winner (-1).
int32_t WinningSide() {
    const int32_t b = static_cast<int8_t>(flow::GetGameState()->byte1A);
    return b == 0 || b == 1 ? b : -1;
}

int32_t Rating(int32_t side) { return static_cast<int32_t>(RecordOfSide(side)->card.figureA); }

// G - d K as one fused operation, then truncated with saturation.
// Departure: the difference of two ratings a peer supplies is taken in 64 bits
// (the console subtracted in 32 and wrapped).
float RatingTerm(int64_t difference) {
    const float d = static_cast<float>(difference);
    return framework::native::Fnmsub(d, LoadFloat(kRatingSlopeAddress), LoadFloat(kRatingBaseAddress));
}

// Builds condition `construct` on the guest stack, tries it for `record` and
// destroys it.
void TryCondition(void (*construct)(GuestAddress), GuestAddress (*destroy)(GuestAddress, uint32_t),
                  GuestAddress record) {
    GuestStackFrame frame(16);
    const GuestAddress condition = frame.Alloc<progress::AchievementCondition>().Address();
    construct(condition);
    CallRegistered<&progress::TryAwardAchievement>(condition, record);
    destroy(condition, 0);
}

int32_t Clamp64(int64_t value, int64_t low, int64_t high) {
    return static_cast<int32_t>(value < low ? low : value > high ? high : value);
}

// One rating card under the running task; skipped when the pool is
// exhausted or the resource block is missing.
void StartRatingCard(GuestAddress block, GuestAddress xAddress, GuestAddress playerBlock, uint32_t won, uint32_t draw,
                     uint32_t sideFlag, int32_t change) {
    GuestPtr<TaskNode> node = framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, 0, 0, 0);
    if (!node) return;
    GuestStackFrame frame(16);
    const GuestAddress position = frame.Take(16, 16);
    StoreFloat(position, LoadFloat(xAddress));
    StoreFloat(position + 4, LoadFloat(kRatingCardYAddress));
    StoreFloat(position + 8, 1.0f);
    StoreFloat(position + 12, 1.0f);
    const GuestAddress texture = framework::GetOffsetTableEntry(block, kRatingCardResourceEntry);
    const uint32_t bytes = framework::GetOffsetTableEntrySize(block, kRatingCardResourceEntry);
    CallRegistered<&frontend::InitResultCard>(node.Address(), texture, position, playerBlock, won, draw, sideFlag,
                                              change, bytes);
}

// The record words +16, +20, +24 of the listener (the record as it was
// before the match) back into the online record.
void RestoreRecord(GuestPtr<OnlineResultTask> task) {
    online::OnlineMatchState& s = *online::MatchState();
    s.rating = static_cast<uint32_t>(int32_t(task->pointsBefore));
    s.wins = static_cast<uint32_t>(int32_t(task->winsBefore));
    s.losses = static_cast<uint32_t>(int32_t(task->lossesBefore));
}

}  // namespace

RatingChanges ComputeRatingChanges(int32_t p0, int32_t p1, int32_t winner) {
    const int64_t d = int64_t{p0} - int64_t{p1};
    if (winner == 0) {
        const int32_t c0 = ConvertToS32Saturating(RatingTerm(d));
        // The negation of INT32_MIN is taken in 64 bits and saturated.
        return {c0, Clamp64(-int64_t{c0}, INT32_MIN, INT32_MAX)};
    }
    if (winner == 1) {
        const int32_t c1 = ConvertToS32Saturating(RatingTerm(-d));
        return {Clamp64(-int64_t{c1}, INT32_MIN, INT32_MAX), c1};
    }
    const float half = LoadFloat(kRatingHalfAddress);
    return {ConvertToS32Saturating(half * RatingTerm(d)), ConvertToS32Saturating(half * RatingTerm(-d))};
}

void ConstructOnlineResultTask(GuestAddress node) {
    GuestPtr<OnlineResultTask> task(node);
    Store32(node, image::kOnlineResultDescriptor);
    task->listener = image::kOnlineResultListenerVtable;
}
GUEST_ROUTINE_AT(0x821AB3B8, ConstructOnlineResultTask);

void StartOnlineResultTask(GuestPtr<OnlineResultTask> task) {
    const GuestAddress manager = online::GetOnlineManager();
    // Departure: without an online manager there is no list to join (the console read
    // the null page's words).
    if (manager != 0) CallRegistered<&online::ToggleValueInList>(manager, task.Address() + kOnlineResultListenerOffset);
    GuestPtr<TaskNode>(task.Address())->wordC = 1;

    online::OnlineMatchState& s = *online::MatchState();
    task->pointsBefore = static_cast<int32_t>(uint32_t(s.rating));
    task->winsBefore = static_cast<int32_t>(uint32_t(s.wins));
    task->lossesBefore = static_cast<int32_t>(uint32_t(s.losses));

    const int32_t b = WinningSide();
    const GuestAddress controlling = flow::GetGameState()->controllingPlayer;
    task->localWon = b >= 0 && RecordOfSide(b).Address() == controlling ? 1 : 0;

    const RatingChanges c = ComputeRatingChanges(Rating(0), Rating(1), b);
    const int32_t u = CallRegistered<&online::IsLocalSessionHost>(manager) != 0 ? c.first : c.second;

    const uint32_t draw = b == -1 ? 1 : 0;
    if (uint32_t(s.countsForStats) != 0) {
        // Departure: without the resource block the cards
        // are skipped (their texture would be read from the null page).
        if (const GuestAddress block = Load32(flow::kOffsetTableBlockWordAddress)) {
            StartRatingCard(block, kRatingCardLeftXAddress,
                            RecordOfSide(0).Address() + offsetof(fight::FighterRecord, card), b == 0 ? 1 : 0, draw, 1,
                            c.first);
            StartRatingCard(block, image::kRatingCardRightX,
                            RecordOfSide(1).Address() + offsetof(fight::FighterRecord, card), b != 0 ? 1 : 0, draw, 0,
                            c.second);
        }
    }

    // The record, added to in 64 bits, then held to its limits.
    int64_t wins = static_cast<int32_t>(uint32_t(s.wins));
    int64_t losses = static_cast<int32_t>(uint32_t(s.losses));
    int64_t points = static_cast<int32_t>(uint32_t(s.rating));
    if (b == -1 || uint32_t(s.countsForStats) == 0) CallRegistered<&text::SpawnIntroCaptionUnbound>(1);
    const bool counts = uint32_t(s.countsForStats) != 0;
    if (b != -1) {
        if (task->localWon == 0) {
            if (counts) ++losses;
        } else {
            if (counts) ++wins;
            const GuestAddress winner = RecordOfSide(b).Address();
            TryCondition(&progress::ConstructAchievementCondition27, &DestroyOnlineCondition27, winner);
            TryCondition(&progress::ConstructAchievementCondition28, &DeleteOnlineCondition28, winner);
        }
    }
    if (counts) points += u;
    if (wins >= kOnlineWinsLimit) wins = kOnlineWinsLimit;
    if (points >= kOnlinePointsLimit) points = kOnlinePointsLimit;
    if (points <= 0) points = 0;
    // Departure: the losses count stops at the largest
    // word instead of wrapping to a negative one.
    const int32_t lossesWord = Clamp64(losses, INT32_MIN, INT32_MAX);
    s.wins = static_cast<uint32_t>(static_cast<int32_t>(wins));
    s.losses = static_cast<uint32_t>(lossesWord);
    s.rating = static_cast<uint32_t>(static_cast<int32_t>(points));
    task->points = static_cast<int32_t>(points);
    task->wins = static_cast<int32_t>(wins);
    task->losses = lossesWord;

    for (GuestAddress record : {fight::kFighterRecord0Address, fight::kFighterRecord1Address})
        TryCondition(&progress::ConstructAchievementCondition29, &DestroyOnlineCondition29, record);

    task->state = kOnlineResultReport;
    task->messageCode = 0;
    Store8(kOnlineResultFinishedAddress, 0);
}
GUEST_ROUTINE_AT(0x821AB3E0, StartOnlineResultTask);

void UpdateOnlineResultTask(GuestPtr<OnlineResultTask> task) {
    online::OnlineMatchState& s = *online::MatchState();
    switch (int32_t(task->state)) {
        case kOnlineResultReport:
            if (uint32_t(s.countsForStats) != 0) {
                s.waiting = 0;
                task->state = kOnlineResultReported;
                const uint64_t won = task->localWon;
                CallRegistered<&online::WriteManagerMatchStats>(online::GetOnlineManager(), won, won,
                                                                uint64_t{uint32_t(s.rating)});
            } else {
                task->state = kOnlineResultDone;
            }
            break;
        case kOnlineResultReported:
            task->state = kOnlineResultSettling;
            break;
        case kOnlineResultSettling:
            task->state = kOnlineResultDone;
            break;
        case kOnlineResultDone:
            Store8(kOnlineResultFinishedAddress, 1);
            break;
        case kOnlineResultPanel: {
            // Departure: a side word outside the pad records
            // shows no panel (the task goes on as when no node was free).
            const uint32_t side = Load32(progress::kActiveUserIndexAddress);
            GuestAddress panel = 0;
            if (side < kPadRecordCount) {
                GuestPtr<TaskNode> node = framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, 0, 0, 0);
                if (node)
                    panel = CallRegistered<&frontend::InitMessageDialog>(
                        node.Address(), input::kPadTimeStateAddress + sizeof(input::PadInputRecord) * side,
                        int32_t(task->messageCode), int32_t{0});
            }
            task->panel = panel;
            task->state = kOnlineResultPanelShown;
            break;
        }
        case kOnlineResultPanelShown: {
            // Departure: no panel could be shown: nothing to answer, the task goes back
            // to its finished state (the console read the null node's word).
            if (task->panel == 0u) {
                task->state = kOnlineResultDone;
                break;
            }
            if (CallRegistered<&progress::IsStorageRequestPending>() != 0) break;
            const uint32_t side = Load32(progress::kActiveUserIndexAddress);
            if (side >= kPadRecordCount) break;
            const GuestPtr<input::PadInputRecord> pad(input::kPadTimeStateAddress +
                                                      sizeof(input::PadInputRecord) * side);
            if ((uint32_t(pad->pressed) & kPanelAnswerBit) == 0) break;
            task->state = kOnlineResultPanelClosing;
            CallRegistered<&RequestObjectClose>(GuestPtr<frontend::MessageDialogTask>(task->panel)->window);
            break;
        }
        case kOnlineResultPanelClosing:
            if (task->panel != 0u &&
                uint32_t(GuestPtr<frontend::MessageDialogTask>(task->panel)->windowState) != kPanelClosedState)
                break;
            task->panel = 0;
            task->state = kOnlineResultDone;
            break;
        default:
            break;
    }
}
GUEST_ROUTINE_AT(0x821AB898, UpdateOnlineResultTask);

uint32_t IsOnlineResultFinished() { return Load8(kOnlineResultFinishedAddress); }
GUEST_ROUTINE_AT(0x821ABA80, IsOnlineResultFinished);

void OnOnlineSessionEvent(GuestAddress listener, int32_t event) {
    GuestPtr<OnlineResultTask> task = TaskOfListener(listener);
    switch (event) {
        case 8:
        case 9:
        case 13:
        case 14: {
            Store8(flow::kOnlineSessionEndedAddress, 1);
            if (const GuestAddress record = flow::GetGameState()->controllingPlayer)
                Store8(flow::kOnlineSessionEndPadAddress,
                       static_cast<uint8_t>(GuestPtr<fight::FighterRecord>(record)->padNumber));
            CallRegistered<&frontend::AddRecentId>(event);
            RestoreRecord(task);
            CallRegistered<&frontend::AddRecentId>(kOnlineResultMessageEvent);
            break;
        }
        case kOnlineResultMessageEvent:
            if (task->messageCode != 0) break;
            RestoreRecord(task);
            task->messageCode = kOnlineResultMessageEvent;
            task->state = kOnlineResultPanel;
            CallRegistered<&frontend::AddRecentId>(kOnlineResultMessageEvent);
            break;
        default:
            break;
    }
}
GUEST_ROUTINE(OnOnlineSessionEvent);

void MarkOnlineSessionReady(GuestAddress listener) { TaskOfListener(listener)->state = kOnlineResultSettling; }
GUEST_ROUTINE(MarkOnlineSessionReady);

void DetachOnlineSessionObject(GuestPtr<OnlineResultTask> task) {
    if (const GuestAddress manager = online::GetOnlineManager())
        CallRegistered<&online::RemoveValueFromList>(manager, task.Address() + kOnlineResultListenerOffset);
    if (task->panel != 0u)
        CallRegistered<&RequestObjectClose>(GuestPtr<frontend::MessageDialogTask>(task->panel)->window);
}
GUEST_ROUTINE(DetachOnlineSessionObject);

}  // namespace game::frontend
