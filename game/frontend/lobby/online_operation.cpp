// The online operation tasks, their launcher and their base frame routine.
// Departure: a wait panel, prompt, dialog or result list
// the pool could not give counts as closed; the peer's card is bounded before
// it reaches a fighter record (rating, counters, unlock bits, the pad map and
// the game-state word); the card's two spare bytes go out as zero; a chosen
// row past the result vector refuses the join; the card exchange's time-out
// and a lost peer reach OnOperationPeerLost (listener slot 7), which ends the
// step through the notices; the frame counter a new card exchange clears is
// the operation's own (the console cleared the running task's); besides the
// Mersenne Twister, the framework's generators (seeded from each console's
// clock at start-up) are seeded from the match seed when the match starts.
#include "game/fight/motion/pad_input.h"
#include "game/flow/match/online_hooks.h"
#include "game/framework/task_end.h"
#include "game/input/pad_state.h"
#include "game/frontend/lobby/online_operation.h"

#include <algorithm>
#include <cstring>

#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/modes/mode_control.h"
#include "game/framework/random.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/online_screens.h"
#include "game/frontend/lobby/screen_elements.h"
#include "game/frontend/lobby/search_results.h"
#include "game/frontend/lobby/wait_panels.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_support.h"
#include "game/online/session/listener_list.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/player_services.h"
#include "game/online/session/session_record.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/platform/mersenne_twister.h"
#include "game/progress/slot_maps.h"
#include "game/progress/storage_job.h"
#include "game/progress/system_jobs.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_card.h"
#include "game/sound/sound_requests.h"
#include "game/text/screens/button_assignments.h"
#include "game/text/text_tables.h"
#include "game/frontend/lobby/leaderboard_browser.h"

namespace game::frontend {

using framework::TaskNode;

namespace {

constexpr uint32_t kOperationPadRecordBytes = 136;
constexpr uint32_t kCloseKey = 0x40;
constexpr uint32_t kCancelKeys = 0x4020;
constexpr uint32_t kInviteKey = 0x200;
constexpr GuestAddress kMatchWordsAddress = 0x8251D70C;  // four words a reset clears
constexpr GuestAddress kScreenWordA = 0x824F7F4C, kScreenWordB = 0x824F806C, kScreenWordC = 0x824F814C;
constexpr uint32_t kCaptionTitle = 0, kPromptLayout = 1, kInvitePromptLayout = 2;
constexpr uint32_t kOperationPromptText = 0x0F00003E, kPromptSecond = 0x06000001, kPromptThird = 0x100000B1;
constexpr uint32_t kInvitePromptText = 0x0F00003B, kInvitePromptAltText = 0x0F000050;
constexpr int32_t kCancelSound = 3;
constexpr uint32_t kUnlockCharacters[8] = {15, 24, 20, 6, 2, 31, 30, 32};

struct Kind {
    int32_t kind;
    uint32_t title;      // a text id, or for kind 23 the address of a fixed string
    GuestAddress name;   // the spawn name word
    GuestAddress table;  // the kind table; 0 for the leaderboard browser
    int32_t screen;
};
constexpr Kind kKinds[] = {
    {17, 0x010000F8, image::kOnlineKind17Name, image::kOnlineKind17Table, 31},
    {18, 0x010000FC, image::kOnlineKind18Name, image::kOnlineKind18Table, 32},
    {19, 0x010000FD, image::kOnlineKind19Name, image::kOnlineKind19Table, 33},
    {20, 0x0F00004F, image::kOnlineKind20Name, image::kOnlineKind20Table, 34},
    {21, 0x0F00004A, image::kOnlineKind21Name, 0, 0},
    {22, 0x01000108, image::kOnlineKind22Name, image::kOnlineKind22Table, 34},
    {23, image::kAt82003C1B, image::kAt8200CE08, image::kOnlineKind23Table, 34},
};
constexpr int32_t kBrowserKind = 21, kFixedTitleKind = 23;

GuestPtr<OnlineOperationTask> Task(GuestAddress task) { return GuestPtr<OnlineOperationTask>(task); }
GuestAddress TaskOf(GuestAddress listener) { return listener - offsetof(OnlineOperationTask, listener); }

uint32_t FrameCount(GuestAddress task) { return Load32(task + offsetof(framework::TaskHeader, word44)); }
void SetFrameCount(GuestAddress task, uint32_t n) { Store32(task + offsetof(framework::TaskHeader, word44), n); }

GuestAddress PadRecord(uint32_t pad) { return input::kPadTimeStateAddress + kOperationPadRecordBytes * (pad & 3); }
uint32_t PadButtons(uint32_t pad) { return Load32(PadRecord(pad) + 4); }
bool InvitationAccepted() { return Load8(progress::kInvitationAcceptedAddress) != 0; }
void SetStep(int16_t code) { *OperationStepResult() = code; }

GuestAddress SpawnChild(GuestAddress name = 0) {
    return framework::SpawnTask(framework::Scheduler()->current, 0, 0, name, 0, 0, 0).Address();
}

// The panel's frame state (+100); a panel that was never made counts as closed.
uint32_t PanelState(GuestAddress panel) {
    return panel != 0 ? static_cast<uint32_t>(GuestPtr<WaitPanel>(panel)->frameState) : kWindowClosed;
}
void ClosePanel(GuestAddress panel) {
    if (panel != 0) CallRegistered<&frontend::RequestObjectClose>(GuestAddress(GuestPtr<WaitPanel>(panel)->frame));
}

void EndTask() {
    framework::Scheduler()->current->command = uint16_t{framework::kTaskCommandEnd};
    CallRegistered<&framework::EndCurrentTaskDescendants>();
}

// A begin routine's wait caption: `b` picks caption B.
void ShowWaitCaption(GuestAddress task, bool b) {
    GuestAddress node = SpawnChild();
    if (node != 0) node = b ? CallRegistered<&CreateWaitCaptionB>(node) : CallRegistered<&CreateWaitCaptionA>(node);
    Task(task)->panel = node;
    Task(task)->timedWait = 1;
}

void StartOrReport(GuestAddress manager, uint32_t started) {
    if (started == 0) CallRegistered<&online::PostOnlineEvent>(manager, online::kEventStateFailed);
}

void DrawPrompt(GuestAddress manager, bool invite) {
    if (!invite) {
        CallRegistered<&DrawScreenHeaderAndPrompts>(kCaptionTitle, int32_t(kPromptLayout), 0u, kOperationPromptText,
                                                    kPromptSecond, kPromptThird);
        return;
    }
    const bool alt = manager != 0 && GuestPtr<online::OnlineManager>(manager)->altFriendsUi != 0;
    CallRegistered<&DrawScreenHeaderAndPrompts>(kCaptionTitle, int32_t(kInvitePromptLayout),
                                                alt ? kInvitePromptAltText : kInvitePromptText, kOperationPromptText,
                                                kPromptSecond, kPromptThird);
}

bool CancelPressed(GuestAddress task) { return (PadButtons(Task(task)->pad) & kCancelKeys) != 0; }

void Cancel(GuestAddress manager) {
    CallRegistered<&sound::PlaySoundEffect>(kCancelSound, 0.0f);
    CallRegistered<&online::RequestOnlineStop>(manager);
    SetStep(5);
}

void CompleteToScreen(GuestAddress task, GuestAddress word) {
    ResetOnlineOperation(task);
    GuestPtr<OnlineOperationTask> t = Task(task);
    Store32(word, t->screenWord);
    CallRegistered<&frontend::CloseAllScreens>(static_cast<int32_t>(t->screenNumber));
    t->screen = CallRegistered<&frontend::OpenScreenForPad>(PadRecord(t->pad));
}

uint32_t ResultCount(GuestPtr<OnlineOperationTask> t) {
    const uint32_t begin = t->resultsBegin, end = t->resultsEnd;
    return end > begin ? (end - begin) / 4 : 0;
}

// Departure: the peer's card into the fighter record of `side`, bounded to what the
// local game itself would write there.
void TakePeerCard(GuestAddress manager, int32_t side, GuestPtr<MatchCardMessage> message) {
    GuestPtr<fight::FighterRecord> fighter = fight::GetFighterRecord(side);
    online::PlayerCardInfo& card = fighter->card;
    std::memcpy(&card, message->card, sizeof(online::PlayerCardInfo));
    card.name = CallRegistered<&online::GetSessionPeerName>(manager, side);
    card.figureA =
        std::min<uint32_t>(static_cast<uint32_t>(std::max<int32_t>(int32_t(card.figureA), 0)), kPeerRatingMost);
    card.figureB =
        std::min<uint32_t>(static_cast<uint32_t>(std::max<int32_t>(int32_t(card.figureB), 0)), kPeerCounterMost);
    card.figureC =
        std::min<uint32_t>(static_cast<uint32_t>(std::max<int32_t>(int32_t(card.figureC), 0)), kPeerCounterMost);
    card.specialUnlockMask = card.specialUnlockMask & 0xFFu;
    card.voice = card.voice != 0 ? 1 : 0;
    // The pad map: button numbers the local assignments use (below 8), else the defaults.
    bool mapValid = true;
    for (uint8_t b : message->padMap) mapValid = mapValid && b < 8;
    std::memcpy(fighter->keyConfig, mapValid ? message->padMap : text::kDefaultButtonAssignment, 8);
    std::memcpy(fighter->pad_10E64, (mapValid ? message->padMap : text::kDefaultButtonAssignment) + 8, 4);
    // The game-state word is the match rule both consoles share: only the local value is taken.
    const uint32_t local = flow::GetGameState()->wordF4;
    fighter->word10E68 = message->gameWord == local ? static_cast<uint32_t>(message->gameWord) : local;
}

void SendCard(GuestAddress task, GuestAddress manager, int32_t side) {
    GuestPtr<OnlineOperationTask> t = Task(task);
    GuestStackFrame frame(sizeof(MatchCardMessage));
    GuestPtr<MatchCardMessage> m(frame.Take(sizeof(MatchCardMessage)));  // zeroed: +2..+3 go out as 0
    GuestPtr<fight::FighterRecord> fighter = fight::GetFighterRecord(side);
    m->type = kCardMessage;
    m->side = static_cast<uint8_t>(side);
    m->seed = t->seed;
    std::memcpy(m->card, &fighter->card, sizeof(m->card));
    fighter->padNumber = static_cast<uint8_t>(t->pad);
    CallRegistered<&frontend::RefreshPlayerPadEntry>(Load32(fight::kPlayerPadObjectAddress), fighter.Address());
    std::memcpy(m->padMap, &*text::GetButtonAssignment(t->pad), sizeof(m->padMap));
    m->gameWord = flow::GetGameState()->wordF4;
    CallRegistered<&online::SendToOnlinePeer>(manager, m.Address(), sizeof(MatchCardMessage));
}

void RunOperation(GuestAddress task, GuestAddress manager) {
    GuestPtr<OnlineOperationTask> t = Task(task);
    switch (static_cast<uint32_t>(t->phase)) {
        case kPhaseStart:
            SetFrameCount(task, 0);
            t->timedOut = 0;
            t->phase = kPhaseBegun;
            CallVirtual<void>(task, kOperationBeginSlot, manager);
            return;
        case kPhaseWaiting:
            CallVirtual<void>(task, kOperationFrameSlot, manager);
            if (t->timedWait != 0) {
                if (FrameCount(task) >= static_cast<uint32_t>(kOperationTimeoutFrames)) {
                    CallRegistered<&online::RequestOnlineStop>(manager);
                    ClosePanel(t->panel);
                    t->timedOut = 1;
                    t->phase = kPhaseFinishing;
                }
                SetFrameCount(task, FrameCount(task) + 1);
            }
            return;
        case kPhaseCards: {
            if (t->side0 != 0) SendCard(task, manager, 0);
            else if (t->side1 != 0) SendCard(task, manager, 1);
            if (t->exchange == 3) {
                if (online::MatchState()->countsForStats != 0) {
                    online::MatchState()->waiting = 1;
                    CallRegistered<&progress::UploadOnlineRecord>();
                }
                CallRegistered<&flow::SetSystemSubState>(3);
                ClosePanel(t->panel);
                t->phase = kPhaseStorage;
            }
            SetFrameCount(task, FrameCount(task) + 1);
            if (FrameCount(task) > static_cast<uint32_t>(kCardExchangeTimeoutFrames) && t->phase == kPhaseCards)
                CallVirtual<void>(task + offsetof(OnlineOperationTask, listener), online::kListenerOnPeerLost,
                                  GuestAddress{0});
            return;
        }
        case kPhaseStorage:
            if (CallRegistered<&progress::IsStorageRequestPending>() == 0) t->phase = kPhaseFinishing;
            return;
        case kPhaseFinishing:
            if (PanelState(t->panel) != kWindowClosed) return;
            t->panel = 0;
            t->phase = kPhaseStart;
            if (t->timedOut != 0) {
                SetStep(2);
                return;
            }
            CallRegistered<&platform::SeedMersenneTwister>(static_cast<uint32_t>(online::MatchState()->seed));
            // The game's own generators were seeded from each console's clock at start-up: they too start
            // from the match seed, so both consoles draw the same numbers from here on.
            // (The TT800 generator keeps its read position through a seeding: it restarts too.)
            framework::MersenneTwisterSeed(static_cast<uint32_t>(online::MatchState()->seed));
            framework::Randoms().tt800Index = 0;
            framework::SeedRandomGenerators(static_cast<uint32_t>(online::MatchState()->seed));
            CallVirtual<void>(task, kOperationCompleteSlot, manager);
            return;
        default:
            return;
    }
}

void RunPrompt(GuestAddress task) {
    GuestPtr<OnlineOperationTask> t = Task(task);
    switch (static_cast<uint32_t>(t->phase)) {
        case 0: {
            GuestAddress node = SpawnChild();
            t->panel = node != 0 ? CallRegistered<&CreatePromptPanel>(node) : 0;
            t->phase = 2;
            return;
        }
        case 2:
            // A prompt the pool could not give counts as closed.
            if ((PadButtons(t->pad) & kCloseKey) != 0 || InvitationAccepted() || t->panel == 0u) {
                t->phase = 5;
                ClosePanel(t->panel);
            }
            return;
        case 5:
            if (PanelState(t->panel) != kWindowClosed) return;
            t->panel = 0;
            t->phase = 0;
            SetStep(5);
            return;
        default:
            return;
    }
}

void RunResultList(GuestAddress task) {
    GuestPtr<OnlineOperationTask> t = Task(task);
    switch (static_cast<uint32_t>(t->phase)) {
        case 0: {
            if (GuestAddress old = t->resultList) GuestPtr<TaskNode>(old)->state = framework::kTaskStateFinish;
            GuestAddress node = SpawnChild();
            t->resultList = node != 0
                                ? CallRegistered<&CreateSearchResultList>(
                                      node, static_cast<int32_t>(t->pad), GuestAddress(t->textureData),
                                      task + offsetof(OnlineOperationTask, resultsBegin), uint32_t(t->textureBytes))
                                : 0;
            t->phase = 2;
            return;
        }
        case 2: {
            const GuestAddress list = t->resultList;
            if (list == 0) {
                // No list could be shown: the step ends as if the player left it.
                SetStep(5);
                t->phase = 0;
                return;
            }
            const uint32_t result = Load32(list + 148);
            if (result == 0 || result == 1) {
                t->phase = 0;
                SetStep(1);
            } else if (result == 3) {
                t->phase = 5;
            }
            return;
        }
        case 5:
            if (t->resultList != 0) t->resultList = 0;
            return;
        default:
            return;
    }
}

bool Decisive(int32_t n) { return n == 8 || n == 13 || n == 14; }

void RunNotices(GuestAddress task) {
    GuestPtr<OnlineOperationTask> t = Task(task);
    switch (static_cast<uint32_t>(t->phase)) {
        case 0: {
            int32_t chosen = 0;
            while (IsRecentIdQueueEmpty() == 0) {
                const int32_t n = PeekRecentId();
                t->lastNotice = n;
                if (Decisive(n) || n == 9 || (n != 1 && (chosen == 0 || chosen == 1)) || (n == 1 && chosen == 0))
                    chosen = n;
                PopRecentId();
            }
            AddRecentId(chosen);
            GuestAddress node = SpawnChild();
            t->dialog = node != 0 ? CallRegistered<&InitMessageDialog>(node, PadRecord(t->pad), chosen, int32_t{0}) : 0;
            t->phase = 2;
            return;
        }
        case 2:
        case 3:
            if ((PadButtons(t->pad) & kCloseKey) != 0 || InvitationAccepted() || t->dialog == 0u) {
                t->phase = 5;
                if (t->dialog != 0)
                    CallRegistered<&frontend::RequestObjectClose>(
                        GuestAddress(GuestPtr<MessageDialogTask>(t->dialog)->window));
            }
            return;
        case 5: {
            const GuestAddress dialog = t->dialog;
            if (dialog != 0 && GuestPtr<MessageDialogTask>(dialog)->windowState != kWindowClosed) return;
            if (IsRecentIdQueueEmpty() == 0) {
                if (Decisive(PeekRecentId())) t->decisive = 1;
                PopRecentId();
            }
            t->phase = 0;
            if (IsRecentIdQueueEmpty() != 0) {
                t->dialog = 0;
                SetStep(t->decisive != 0 ? 6 : 5);
            }
            return;
        }
        default:
            return;
    }
}

}  // namespace

// ---- the launcher and the base ------------------------------------------------------------------

void DestroyOnlineOperation(GuestAddress task) {
    GuestPtr<OnlineOperationTask> t = Task(task);
    if (t->resultsBegin != 0) platform::OperatorDelete(t->resultsBegin);
    t->resultsBegin = 0;
    t->resultsEnd = 0;
    t->resultsCapacity = 0;
    t->listener = kBaseListenerVtable;
    Store32(task, framework::kGenericTaskDescriptorAddress);
}
GUEST_ROUTINE_AT(0x821924E8, DestroyOnlineOperation);

void DeleteOnlineOperationFromListener(GuestAddress listener, uint32_t flags) {
    DeleteOnlineOperation(TaskOf(listener), flags);
}
GUEST_ROUTINE_AT(0x82192548, DeleteOnlineOperationFromListener);

void DeleteOnlineOperation(GuestAddress task, uint32_t flags) {
    DestroyOnlineOperation(task);
    if ((flags & 1) != 0) {
        GuestPtr<TaskNode> node(task);
        node->state = framework::kTaskStateFinish;
        node->command = uint16_t{framework::kTaskCommandEnd};
    }
}
GUEST_ROUTINE_AT(0x82192550, DeleteOnlineOperation);

void LaunchOnlineOperation(GuestPtr<TaskNode> launcher) {
    *OperationResult() = -1;
    const int32_t kind = flow::GetGameState()->word24;
    const Kind* k = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const Kind& e) { return e.kind == kind; });
    if (k == std::end(kKinds)) return;
    GuestPtr<OutcomeWaitTask> wait(launcher.Address());
    wait->text = kind == kFixedTitleKind
                     ? k->title
                     : CallRegistered<&text::LookupText>(k->title, int32_t(flow::GetGameState()->textLanguage));
    const GuestAddress node = SpawnChild(k->name);
    if (node == 0) return;
    const int32_t pad = static_cast<int32_t>(wait->pad);
    if (kind == kBrowserKind) {
        CallRegistered<&InitLeaderboardBrowser>(node, GuestAddress{0}, pad, GuestAddress(wait->textureData), int32_t{0},
                                                uint32_t(wait->textureBytes));
        return;
    }
    CallRegistered<&InitOnlineOperationTask>(node, pad, k->screen, GuestAddress(wait->textureData),
                                             uint32_t(wait->textureBytes));
    GuestPtr<OnlineOperationTask> t(node);
    t->listener = image::kOperationListenerVtable;
    Store32(node, k->table);
}
GUEST_ROUTINE_AT(0x821925A8, LaunchOnlineOperation);

void SetOperationStepResult1() { SetStep(1); }
GUEST_ROUTINE_AT(0x82192EC8, SetOperationStepResult1);

void ResetOnlineOperation(GuestAddress task) {
    GuestPtr<OnlineOperationTask> t = Task(task);
    GuestPtr<TaskNode>(task)->wordC = 1;
    SetStep(-1);
    t->outcome = -1;
    CallRegistered<&online::ToggleValueInList>(online::GetOnlineManager(),
                                               task + offsetof(OnlineOperationTask, listener));
    t->screenWord = 1;
    for (uint32_t i = 0; i < 4; ++i) Store32(kMatchWordsAddress + 4 * i, 0);
    online::MatchState()->countsForStats = 0;
    online::MatchState()->seed = 0;
    t->seed = 0;
    t->exchange = 0;
    t->timedWait = 0;
    CallRegistered<&RefreshLobbyListCursors>();
}
GUEST_ROUTINE_AT(0x82192ED8, ResetOnlineOperation);

void UpdateOnlineOperation(GuestAddress task) {
    GuestPtr<OnlineOperationTask> t = Task(task);
    switch (const int16_t code = *OperationStepResult(); code) {
        case 0:
            break;
        case 4:
            CallRegistered<&flow::StartFightersForMatch>(2, static_cast<int32_t>(t->pad));
            return;
        case 1:
            t->outcome = 0;
            SetStep(0);
            return;
        case 2:
            t->outcome = 1;
            SetStep(0);
            return;
        case 3:
            t->outcome = 3;
            SetStep(0);
            return;
        case 5:
            SetOperationResult1();
            SetStep(0);
            EndTask();
            return;
        case 6:
            SetOperationResult2();
            SetStep(0);
            EndTask();
            return;
        default:
            SetStep(0);
            return;
    }
    if (CallRegistered<&frontend::FindScreenById>(int32_t(t->screen)) != 0) {
        if (t->outcome == 2) CallRegistered<&frontend::CloseScreenByIdB>(int32_t(t->screen));
        return;
    }
    const GuestAddress manager = online::GetOnlineManager();
    switch (static_cast<uint32_t>(t->outcome)) {
        case 0:
            RunOperation(task, manager);
            return;
        case 1:
            RunPrompt(task);
            return;
        case 2:
            RunNotices(task);
            return;
        case 3:
            RunResultList(task);
            return;
        default:
            SetStep(5);
            return;
    }
}
GUEST_ROUTINE_AT(0x82192F98, UpdateOnlineOperation);

// ---- the kinds' routines -------------------------------------------------------------------------

void OnMatchSetupMessage(GuestAddress listener, GuestAddress peer, GuestAddress data, uint32_t length) {
    const GuestAddress task = TaskOf(listener);
    GuestPtr<OnlineOperationTask> t = Task(task);
    if (t->phase != kPhaseCards || data == 0) return;
    const GuestAddress manager = online::GetOnlineManager();
    const uint8_t type = Load8(data);
    if (type == kCardMessage && length == sizeof(MatchCardMessage)) {
        GuestPtr<MatchCardMessage> m(data);
        const uint8_t side = m->side;
        if (side >= 2) return;
        if (Load16(task + offsetof(OnlineOperationTask, side0) + 2 * side) == 0) TakePeerCard(manager, side, m);
        t->exchange = static_cast<uint8_t>(t->exchange | 1);
        // The host's seed wins.
        if (peer != 0) {
            const GuestAddress record = Load32(peer);
            if (record != 0 && GuestPtr<online::SessionRecord>(record)->host == peer)
                online::MatchState()->seed = m->seed;
        }
        GuestStackFrame frame(8);
        GuestPtr<MatchCardAcknowledgement> ack(frame.Take(sizeof(MatchCardAcknowledgement)));
        ack->type = kCardAcknowledgement;
        ack->side = side;
        CallRegistered<&online::SendToOnlinePeer>(manager, ack.Address(), sizeof(MatchCardAcknowledgement));
    } else if (type == kCardAcknowledgement && length == sizeof(MatchCardAcknowledgement)) {
        t->exchange = static_cast<uint8_t>(t->exchange | 2);
    }
}
GUEST_ROUTINE_AT(0x821935D0, OnMatchSetupMessage);

void PollCancelKeepOperation(GuestAddress task, GuestAddress manager) {
    DrawPrompt(manager, false);
    if (CancelPressed(task)) Cancel(manager);
    else if (InvitationAccepted()) SetStep(5);
}
GUEST_ROUTINE_AT(0x82193738, PollCancelKeepOperation);

void EndOperationTask(GuestAddress task) {
    CallRegistered<&online::RemoveValueFromList>(online::GetOnlineManager(),
                                                 task != 0 ? task + offsetof(OnlineOperationTask, listener) : 0);
}
GUEST_ROUTINE_AT(0x821937D8, EndOperationTask);

void OnOperationEvent(GuestAddress listener, uint32_t code) {
    GuestPtr<OnlineOperationTask> t = Task(TaskOf(listener));
    if (t->outcome != 2) {
        const GuestAddress panel = t->panel;
        if (panel != 0) {
            const uint32_t state = PanelState(panel);
            if (state == 2 || state == 3) ClosePanel(panel);
        }
        t->phase = kPhaseStart;
        t->outcome = 2;
    }
    AddRecentId(static_cast<int32_t>(code));
    CallRegistered<&online::RequestOnlineStop>(online::GetOnlineManager());
}
GUEST_ROUTINE_AT(0x82193818, OnOperationEvent);

void BeginMatchSetup(GuestAddress listener) {
    const GuestAddress task = TaskOf(listener);
    GuestPtr<OnlineOperationTask> t = Task(task);
    const GuestAddress manager = online::GetOnlineManager();
    int32_t side = 1;
    if (CallRegistered<&online::IsLocalSessionHost>(manager) != 0) {
        t->side0 = 1;
        side = 0;
    } else {
        t->side1 = 1;
    }
    GuestPtr<fight::FighterRecord> fighter = fight::GetFighterRecord(side);
    CallRegistered<&online::GetSessionSummary>(manager, fighter.Address() + offsetof(fight::FighterRecord, card));
    uint32_t bits = 0;
    for (uint32_t i = 0; i < 8; ++i)
        bits |= static_cast<uint32_t>(
                    CallRegistered<&progress::GetCharacterUnlockStatus>(int32_t(kUnlockCharacters[i])) & 1)
                << i;
    fighter->card.specialUnlockMask = bits;
    const uint32_t seed = CallRegistered<&framework::RandomNextA>();
    online::MatchState()->seed = seed;
    t->seed = seed;
    t->phase = kPhaseCards;
    SetFrameCount(task, 0);
}
GUEST_ROUTINE_AT(0x821938A0, BeginMatchSetup);

void OnOperationStarted(GuestAddress listener) { Task(TaskOf(listener))->phase = kPhaseWaiting; }
GUEST_ROUTINE_AT(0x821939A8, OnOperationStarted);

void CompleteToScreenA(GuestAddress task, GuestAddress) {
    CompleteToScreen(task, kScreenWordA);
    online::MatchState()->countsForStats = 1;
}
GUEST_ROUTINE_AT(0x821939B8, CompleteToScreenA);

void UpdateWatchingInvite(GuestAddress task) {
    if (InvitationAccepted()) CallRegistered<&frontend::CloseScreenByIdB>(int32_t(Task(task)->screen));
    UpdateOnlineOperation(task);
}
GUEST_ROUTINE_AT(0x82193A28, UpdateWatchingInvite);

namespace {

// Block A of the quick match.
GuestAddress QuickMatchBlock(GuestStackFrame& frame) {
    const GuestAddress block = frame.Take(12);
    GuestPtr<online::OnlineMatchState> s = online::MatchState();
    Store32(block, s->rating);
    const uint32_t mode = s->requestMode;
    Store32(block + 4, mode == 1 || mode == 2 ? mode : 0);
    Store8(block + 8, s->requestYesNo != 0 ? 1 : 0);
    return block;
}

}  // namespace

void BeginQuickMatch(GuestAddress task, GuestAddress manager) {
    ShowWaitCaption(task, false);
    GuestStackFrame frame(16);
    StartOrReport(manager,
                  CallRegistered<&online::RequestQuickMatch>(manager, Task(task)->pad, QuickMatchBlock(frame)));
}
GUEST_ROUTINE_AT(0x82193A78, BeginQuickMatch);

void PollCancel(GuestAddress task, GuestAddress manager) {
    DrawPrompt(manager, false);
    if (CancelPressed(task) || InvitationAccepted()) Cancel(manager);
}
GUEST_ROUTINE_AT(0x82193B58, PollCancel);

void CompleteWithResult1(GuestAddress task, GuestAddress) {
    ResetOnlineOperation(task);
    SetStep(1);
}
GUEST_ROUTINE_AT(0x82193C00, CompleteWithResult1);

void UpdateOperationTask(GuestAddress task) { UpdateOnlineOperation(task); }
GUEST_ROUTINE_AT(0x82193C30, UpdateOperationTask);

void BeginQuickMatchDefault(GuestAddress task, GuestAddress manager) {
    ShowWaitCaption(task, false);
    StartOrReport(manager, CallRegistered<&online::RequestQuickMatch>(manager, Task(task)->pad, GuestAddress{0}));
}
GUEST_ROUTINE_AT(0x82193C38, BeginQuickMatchDefault);

void CompleteToScreenB(GuestAddress task, GuestAddress) { CompleteToScreen(task, kScreenWordB); }
GUEST_ROUTINE_AT(0x82193CD8, CompleteToScreenB);

void PollCancelUnlessListShown(GuestAddress task, GuestAddress manager) {
    const GuestAddress list = Task(task)->resultList;
    if (list != 0 && Load32(list + 148) != 1) return;
    DrawPrompt(manager, false);
    if (CancelPressed(task)) Cancel(manager);
}
GUEST_ROUTINE_AT(0x82193D38, PollCancelUnlessListShown);

void CompleteToScreenC(GuestAddress task, GuestAddress) { CompleteToScreen(task, kScreenWordC); }
GUEST_ROUTINE_AT(0x82193DF8, CompleteToScreenC);

void BeginHostSession(GuestAddress task, GuestAddress manager) {
    ShowWaitCaption(task, true);
    GuestStackFrame frame(32);
    const GuestAddress block = frame.Take(24);
    GuestPtr<online::OnlineMatchState> s = online::MatchState();
    Store32(block + 4, s->rating);
    Store8(block + 8, 2);
    Store8(block + 9, s->inviteAtOnce != 0 ? 2 : 0);
    Store8(block + 10, s->requestYesNo != 0 ? 1 : 0);
    Store32(block + 12, s->requestWord24);
    Store32(block + 16, s->requestWord28);
    Store32(block + 20, s->requestWord32);
    StartOrReport(manager, CallRegistered<&online::RequestHostSession>(manager, Task(task)->pad, block));
}
GUEST_ROUTINE_AT(0x82193E58, BeginHostSession);

void PollInviteFriends(GuestAddress task, GuestAddress manager) {
    GuestPtr<OnlineOperationTask> t = Task(task);
    if (online::MatchState()->inviteAtOnce == 0) t->inviteShown = 1;
    DrawPrompt(manager, true);
    if (t->inviteShown == 0 || (PadButtons(t->pad) & kInviteKey) != 0) {
        CallRegistered<&online::ShowOnlineFriendsUI>(manager, t->pad);
        t->inviteShown = 1;
    }
    if (CancelPressed(task)) {
        Cancel(manager);
        return;
    }
    if (InvitationAccepted()) {
        CallRegistered<&online::RequestOnlineStop>(manager);
        SetStep(5);
    }
}
GUEST_ROUTINE_AT(0x82193F40, PollInviteFriends);

void BeginInviteJoin(GuestAddress task, GuestAddress manager) {
    ShowWaitCaption(task, true);
    StartOrReport(manager, CallRegistered<&online::RequestJoinInvitedSession>(
                               manager, Load8(progress::kInvitationUserAddress), progress::kInvitationRecordAddress));
}
GUEST_ROUTINE_AT(0x82194040, BeginInviteJoin);

void CompleteWithResult4(GuestAddress, GuestAddress) { SetStep(4); }
GUEST_ROUTINE_AT(0x821940E8, CompleteWithResult4);

void CompleteWithNotice(GuestAddress task, GuestAddress) {
    ResetOnlineOperation(task);
    if (IsRecentIdQueueEmpty() != 0) AddRecentId(0);
    Task(task)->outcome = 2;
    GuestPtr<TaskNode>(task)->wordC = 1;
}
GUEST_ROUTINE_AT(0x821940F8, CompleteWithNotice);

void EndBrowseTask(GuestAddress task) {
    EndOperationTask(task);
    Store8(flow::kOnlineSessionEndedAddress, 0);
    Store8(flow::kOnlineSessionEndedAddress + 1, 0);
}
GUEST_ROUTINE_AT(0x82194148, EndBrowseTask);

void BeginListOrJoin(GuestAddress task, GuestAddress manager) {
    GuestPtr<OnlineOperationTask> t = Task(task);
    const GuestAddress list = t->resultList;
    if (list != 0 && Load32(list + 148) != 1) {
        ShowWaitCaption(task, true);
        const uint32_t index = Load32(list + 104);
        if (index >= ResultCount(t)) {
            // Departure: a row past the results names no session: the join is refused.
            StartOrReport(manager, 0);
            return;
        }
        GuestStackFrame frame(16);
        const GuestAddress block = frame.Take(16);
        Store32(block, Load32(t->resultsBegin + 4 * index));
        StartOrReport(manager, CallRegistered<&online::RequestJoinListedSession>(manager, t->pad, block));
        return;
    }
    ShowWaitCaption(task, false);
    GuestStackFrame frame(16);
    const GuestAddress block = frame.Take(16);
    Store8(block + 12, online::MatchState()->requestYesNo != 0 ? 1 : 0);
    StartOrReport(manager, CallRegistered<&online::RequestSessionList>(manager, t->pad, block));
}
GUEST_ROUTINE_AT(0x821941A0, BeginListOrJoin);

void CompleteBrowse(GuestAddress task, GuestAddress) {
    GuestPtr<OnlineOperationTask> t = Task(task);
    const GuestAddress list = t->resultList;
    if (list != 0 && Load32(list + 148) != 1) SetStep(4);
    else SetStep(ResultCount(t) == 0 ? 2 : 3);
}
GUEST_ROUTINE_AT(0x821942C8, CompleteBrowse);

GuestAddress InitOnlineOperationTask(GuestAddress node, int32_t pad, int32_t screenNumber, GuestAddress textureData,
                                     uint32_t textureBytes) {
    GuestPtr<OnlineOperationTask> t(node);
    t->listener = kBaseListenerVtable;
    Store32(node, image::kOperationBaseVtable);
    t->listener = image::kOperationListenerVtable;
    t->resultsBegin = 0;
    t->resultsEnd = 0;
    t->resultsCapacity = 0;
    t->pad = static_cast<uint32_t>(pad);
    t->screenNumber = static_cast<uint32_t>(screenNumber);
    t->textureData = textureData;
    t->textureBytes = textureBytes;
    t->timedWait = 0;
    return node;
}
GUEST_ROUTINE_AT(0x821943B0, InitOnlineOperationTask);

void OnResultsReady(GuestAddress listener, GuestAddress records) {
    GuestPtr<OnlineOperationTask> t = Task(TaskOf(listener));
    ClosePanel(t->panel);
    t->phase = kPhaseFinishing;
    // The result vector becomes a copy of the records' vector.
    if (t->resultsBegin != 0) platform::OperatorDelete(t->resultsBegin);
    t->resultsBegin = 0;
    t->resultsEnd = 0;
    t->resultsCapacity = 0;
    if (records == 0) return;
    const uint32_t begin = Load32(records), end = Load32(records + 4);
    const uint32_t bytes = end > begin ? (end - begin) & ~3u : 0;
    if (bytes == 0) return;
    const GuestAddress copy = platform::OperatorNew(bytes);
    if (copy == 0) return;
    std::memmove(HostPtr(copy), HostPtr(begin), bytes);
    t->resultsBegin = copy;
    t->resultsEnd = copy + bytes;
    t->resultsCapacity = copy + bytes;
}
GUEST_ROUTINE_AT(0x82194528, OnResultsReady);

void OnOperationPeerLost(GuestAddress listener, GuestAddress) {
    OnOperationEvent(listener, online::kEventConnectionLost);
}
GUEST_ROUTINE(OnOperationPeerLost);

}  // namespace game::frontend
