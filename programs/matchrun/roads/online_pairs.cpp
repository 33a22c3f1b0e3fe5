// The roads played by two programs (road_pair.h): a host and a joiner, each
// the whole game from the console start-up, signed in to the one online
// service their run shares.
#include "programs/matchrun/road_plan.h"

#include <cstddef>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "game/doors/online.h"
#include "game/framework/fade.h"
#include "game/flow/match/online_hooks.h"
#include "game/flow/scenes/round_states.h"
#include "game/framework/task.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/hub/menu_hub_lists.h"
#include "game/frontend/hub/start_menu.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/online_operation.h"
#include "game/frontend/results/online_result.h"
#include "game/main/game_main.h"
#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/progress/storage_job.h"
#include "game/records/game_modes.h"
#include "game/records/image_constants.h"
#include "programs/matchrun/road_pair.h"
#include "programs/matchrun/road_run.h"
#include "standins/xapi/content.h"
#include "standins/xapi/net.h"
#include "standins/xapi/notify.h"
#include "standins/xapi/online.h"
#include "standins/xapi/stats_service.h"
#include "tools/fixture_game/leaderboard_files.h"
#include "tools/fixture_game/online_menu_files.h"
#include "tools/fixture_game/start_menu_files.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
namespace fe = game::frontend;
using guest::GuestAddress;
using guest::GuestPtr;
using namespace zuk::input;

// The watch's memory: the session state and the operation's result last
// noted (each one more than its value; 0: nothing noted yet), the walk's
// step, the last press (its frame and buttons), the lines noted once, frames
// counted in a step, and the operation's modes and phases noted.
constexpr size_t kSessionState = 0, kOperationResult = 1, kStep = 2, kPressFrame = 3, kPressed = 4, kNoted = 5,
                 kWaitFrames = 6, kPhasesNoted = 7;
constexpr int32_t kNotedConnected = 1, kNotedStart = 2, kNotedSignIn = 4, kNotedList = 8, kNotedLaunch = 16,
                  kNotedListed = 32, kNotedEnded = 64, kNotedSelection = 128, kNotedNotice = 256,
                  kNotedWrapUpExchange = 512, kNotedResultSpawned = 1024, kNotedResultFinished = 2048;
// The walk's steps.
constexpr int32_t kAtTitle = 0, kToStartMenu = 1, kOnStartMenu = 2, kToOnline = 3, kWaitForHost = 4, kToEntry = 5,
                  kInOperation = 6, kAfterOperation = 7;
constexpr uint32_t kSettleFrames = 100;
constexpr int32_t kReadFrames = 30;
// The frames the joiner lets pass after the host's session is listed before
// it starts its own quick match.
constexpr int32_t kJoinerLateFrames = 60;
constexpr int32_t kHubInput = 2, kHubSignIn = 11, kHubNotices = 14, kHubWaitsForResult = 8;
constexpr int32_t kStartMenuIdle = 3;
// How far into the online wrap-up each side presses its skip (its result
// task settles in its first frames).
constexpr int32_t kWrapUpSkipFrame = 180;
constexpr uint32_t kNotifyLiveConnection = 0x02000001, kLiveConnected = 0x001510F0;

// The session's state (the context's), -1 without a context.
int32_t SessionState() {
    const GuestAddress manager = guest::Load32(game::online::kOnlineManagerWord);
    const GuestAddress context =
        manager != 0 ? guest::Load32(manager + offsetof(game::online::OnlineManager, context)) : 0;
    return context != 0 ? static_cast<int32_t>(GuestPtr<game::online::OnlineContext>(context)->state) : -1;
}

// What a side's online layer does, as it changes: the session's state and
// the online operation's result.
void WatchTheSession(RoadWatch& w) {
    const int32_t state = SessionState();
    if (state + 1 != w.memory[kSessionState]) {
        if (state >= 0) w.Note(fmt::format("online: session state {}", state));
        w.memory[kSessionState] = state + 1;
    }
    const int32_t result = *fe::OperationResult();
    if (result + 2 != w.memory[kOperationResult]) {
        if (w.memory[kOperationResult] != 0 || result != 0)
            w.Note(fmt::format("online: the operation's result {}", result));
        w.memory[kOperationResult] = result + 2;
    }
}

// A press on pad 0 held two frames, then ten frames of nothing before the next.
bool Press(RoadWatch& w, uint16_t buttons) {
    const int32_t since = static_cast<int32_t>(w.now.frame) - w.memory[kPressFrame];
    w.pads[0] = Gamepad{};
    w.pads[1] = Gamepad{};
    if (w.memory[kPressFrame] != 0 && since < 12) {
        if (since < 2) w.pads[0].buttons = static_cast<uint16_t>(w.memory[kPressed]);
        return false;
    }
    w.pads[0].buttons = buttons;
    w.memory[kPressFrame] = static_cast<int32_t>(w.now.frame);
    w.memory[kPressed] = buttons;
    return true;
}
void Still(RoadWatch& w) { Press(w, 0); }

void Once(RoadWatch& w, int32_t bit, bool now, const std::string& line) {
    if ((w.memory[kNoted] & bit) != 0 || !now) return;
    w.memory[kNoted] |= bit;
    w.Note(line);
}

// The task of class `descriptor` while one runs, else 0.
GuestAddress TaskOfClass(GuestAddress descriptor) {
    const GuestAddress pool = guest::Load32(game::framework::kTaskPoolBlockWord);
    if (pool == 0) return 0;
    const GuestAddress first = pool + sizeof(game::framework::TaskNode);
    for (uint32_t i = 0; i < game::main::kMainTaskNodeCount; ++i) {
        const GuestPtr<game::framework::TaskNode> node(
            first + i * static_cast<GuestAddress>(sizeof(game::framework::TaskNode)));
        if (!game::framework::IsFreeTask(*node) && node->descriptor.Address() == descriptor) return node.Address();
    }
    return 0;
}

GuestPtr<fe::MenuHubTask> HubTask() {
    const GuestPtr<game::framework::TaskNode> task = flow::GetModeControl()->modeTask;
    return GuestPtr<fe::MenuHubTask>(task ? task.Address() : 0);
}

GuestPtr<fe::MenuHubEntry> CursorEntry() {
    const GuestPtr<fe::MenuHubList> list(fe::Hub()->currentList);
    if (!list || list->entryTable == 0u || list->cursor < 0) return GuestPtr<fe::MenuHubEntry>(GuestAddress{0});
    return GuestPtr<fe::MenuHubEntry>(list->entryTable) + list->cursor;
}

// The notice at the head of the queue (the one a notice box shows).
int32_t ShownNotice() {
    const GuestPtr<fe::NoticeQueue> q(fe::kNoticeQueueAddress);
    return q->head == q->tail ? -1 : int32_t(q->ring[uint32_t(q->head) % fe::kNoticeQueueSlots]);
}

// The sessions of other consoles the shared service lists now.
int32_t OthersSessions() {
    int32_t n = 0;
    for (const xapi::OnlineSessionView& v : xapi::ListOnlineSessions())
        if (v.hostAddress != xapi::OnlineLocalAddress()) ++n;
    return n;
}

// The console of each side of the quick match: its profile signed in locally
// and to the online service (the pair road gives the service, its address
// and ports), the service's boards empty.
void SignInForTheQuickMatch() {
    xapi::SetProfiles({"Player"});
    xapi::ScriptMessageBoxAnswers({0});
    xapi::SetOnlineProfiles({0});
    for (const uint32_t board : fixture::kLeaderboardViewIds) xapi::SetStatsBoard(board, {});
}

void NoteTheOperation(RoadWatch& w, GuestPtr<fe::OnlineOperationTask> op) {
    const uint32_t phase = op->phase;
    const int32_t outcome = op->outcome;
    const int32_t bit = outcome >= 0 && outcome < 4 && phase < 6 ? 1 << (6 * outcome + int32_t(phase)) : 0;
    if (bit != 0 && (w.memory[kPhasesNoted] & bit) == 0) {
        w.memory[kPhasesNoted] |= bit;
        w.Note(fmt::format("online: the operation's mode {}, phase {} (session state {})", outcome, phase,
                           SessionState()));
    }
}

// One side's walk: the title, the start menu's START (its sign-in job marks
// the player online), list 0's ONLINE entry (the sign-in, the online list),
// QUICK MATCH (the joiner only once the host's session is listed, and some
// frames later), the operation to its end, then whatever the game shows.
void WalkToTheQuickMatch(RoadWatch& w, bool host, int32_t kind) {
    WatchTheSession(w);
    const RoadFrame& now = w.now;
    // The connection to the service comes up once the online manager
    // listens for it (a notification reaches the listeners there are).
    if ((w.memory[kNoted] & kNotedConnected) == 0 && game::online::GetOnlineManager() != 0) {
        xapi::PostNotification(kNotifyLiveConnection, kLiveConnected);
        w.memory[kNoted] |= kNotedConnected;
    }
    switch (w.memory[kStep]) {
        case kAtTitle:
            if (now.mode != flow::kFlowModeTitle) break;
            if (now.inMode >= kSettleFrames && Press(w, kBack)) w.memory[kStep] = kToStartMenu;
            break;
        case kToStartMenu: {
            if (now.mode == fixture::kStartMenuMode) {
                w.memory[kStep] = kOnStartMenu;
                break;
            }
            if (now.mode != flow::kFlowModeFrontEndEntry || now.inMode < kSettleFrames) break;
            const GuestPtr<fe::MenuHubTask> hub = HubTask();
            if (!hub || hub->state != kHubInput || fe::Hub()->depth != 0) break;
            const GuestPtr<fe::MenuHubEntry> entry = CursorEntry();
            if (entry) Press(w, entry->action != fixture::kStartMenuAction ? kDpadDown : kButtonA);
            break;
        }
        case kOnStartMenu: {
            if (now.mode == flow::kFlowModeFrontEndEntry) {
                Once(w, kNotedStart, true,
                     fmt::format("online: the start menu's START signs the player in (online flag {})",
                                 uint32_t(guest::Load8(game::progress::kOnlineFlagAddress))));
                w.memory[kStep] = kToOnline;
                break;
            }
            if (now.mode != fixture::kStartMenuMode) break;
            const GuestPtr<fe::StartMenuTask> menu(TaskOfClass(game::image::kStartMenuDescriptor));
            if (!menu || menu->state != kStartMenuIdle || game::framework::IsFadeActive() != 0) return Still(w);
            const GuestPtr<fe::MenuHubList> list = fe::StartMenuListAt(0);
            const GuestPtr<fe::StartMenuEntry> table(list->entryTable);
            int32_t target = -1;
            for (int32_t i = list->firstIndex; i <= list->lastIndex && table[i].text != 0u; ++i)
                if (table[i].action == fixture::kStartMenuStartAction) target = i;
            if (target < 0) return Still(w);
            Press(w, list->cursor != target ? (list->cursor < target ? kDpadDown : kDpadUp) : kButtonA);
            break;
        }
        case kToOnline: {
            if (now.mode != flow::kFlowModeFrontEndEntry || now.inMode < kSettleFrames) break;
            const GuestPtr<fe::MenuHubTask> hub = HubTask();
            if (!hub) break;
            if (hub->state == kHubSignIn) {
                Once(w, kNotedSignIn, true, "online: the ONLINE entry starts the sign-in");
                break;
            }
            if (hub->state == kHubNotices) {
                Once(w, kNotedNotice, true, fmt::format("online: the hub shows notice {}", ShownNotice()));
                if (++w.memory[kWaitFrames] >= kReadFrames && Press(w, kButtonA)) w.memory[kWaitFrames] = 0;
                break;
            }
            if (hub->state != kHubInput || game::framework::IsFadeActive() != 0) break;
            if (fe::Hub()->depth == 1 && (w.memory[kNoted] & kNotedSignIn) != 0) {
                Once(w, kNotedList, true, "online: signed in; the online list is up");
                w.memory[kStep] = host ? kToEntry : kWaitForHost;
                w.memory[kWaitFrames] = 0;
                break;
            }
            if (fe::Hub()->depth != 0) {
                Press(w, kButtonB);
                break;
            }
            const GuestPtr<fe::MenuHubEntry> entry = CursorEntry();
            if (entry) Press(w, entry->action != fixture::kOnlineList ? kDpadDown : kButtonA);
            break;
        }
        case kWaitForHost:
            if (OthersSessions() == 0) break;
            Once(w, kNotedListed, true, "online: the service lists the host's session");
            if (++w.memory[kWaitFrames] >= kJoinerLateFrames) w.memory[kStep] = kToEntry;
            break;
        case kToEntry: {
            const GuestPtr<fe::MenuHubTask> hub = HubTask();
            if (!hub) break;
            if (hub->state == kHubWaitsForResult) {
                w.memory[kStep] = kInOperation;
                w.memory[kWaitFrames] = 0;
                break;
            }
            if (hub->state != kHubInput) break;
            const GuestPtr<fe::MenuHubEntry> entry = CursorEntry();
            if (!entry) break;
            const int index = fixture::OnlineMenuEntryIndex(kind);
            Press(w, entry->action != fixture::kOnlineMenuEntries[index].action ? kDpadDown : kButtonA);
            break;
        }
        case kInOperation: {
            const GuestPtr<fe::OutcomeWaitTask> wait(TaskOfClass(game::image::kOutcomeWaitDescriptor));
            Once(w, kNotedLaunch, wait && wait->text != 0u,
                 fmt::format("online: the hub starts operation kind {}", int32_t(flow::GetGameState()->word24)));
            const GuestPtr<fe::OnlineOperationTask> op(TaskOfClass(
                kind == fixture::kRankedMatchKind ? game::image::kOnlineKind17Table : game::image::kOnlineKind18Table));
            if (op) NoteTheOperation(w, op);
            if ((w.memory[kNoted] & kNotedLaunch) != 0 && !op && !wait) {
                Once(w, kNotedEnded, true, fmt::format("online: the operation has ended (mode {})", now.mode));
                w.memory[kStep] = kAfterOperation;
            }
            Still(w);
            break;
        }
        case kAfterOperation: {
            // From here the road's script presses: the selection's presses, the bout's script.
            Once(w, kNotedSelection, now.mode == flow::kFlowModeSelection, "online: the selection starts");
            if (now.sceneState != flow::kSceneStateOnlineWrapUp) break;
            Once(w, kNotedWrapUpExchange, guest::Load8(flow::kSceneSyncFlagsAddress) == 3,
                 "online: the wrap-up's result exchange is done (sync flags 3)");
            const GuestAddress result = guest::Load32(flow::kDecisionTaskWordAddress);
            Once(w, kNotedResultSpawned, result != 0 && guest::Load32(result) == game::image::kOnlineResultDescriptor,
                 "online: the wrap-up spawns the online result task");
            Once(w, kNotedResultFinished, guest::Load8(game::frontend::kOnlineResultFinishedAddress) != 0,
                 "online: the online result task has finished");
            break;
        }
        default:
            break;
    }
}

RoadPlan QuickMatchSide(bool host, bool ranked = false) {
    RoadPlan plan;
    const std::string road = ranked ? "online-ranked-match" : "online-quick-match";
    plan.name = road + (host ? "-host" : "-joiner");
    plan.about = (host ? "the host's side of " : "the joiner's side of ") + road;
    const int32_t kind = ranked ? fixture::kRankedMatchKind : fixture::kQuickMatchKind;
    plan.pairSideOnly = true;
    plan.gameMode = flow::kGameModeOnline;
    plan.match = MatchPads::kPeoplesSides;
    plan.consoleSettings = SignInForTheQuickMatch;
    plan.watch = [host, kind](RoadWatch& w) { WalkToTheQuickMatch(w, host, kind); };
    // Each console's player is on its pad 0: a confirm on the cell it stands
    // on, one on its level, then the stage's page and confirm.
    plan.selection = {
        {80, 1, 0, kButtonA, 0},   {100, 1, 0, kButtonA, 0}, {140, 1, 0, kButtonA, 0},
        {190, 1, 0, kDpadDown, 0}, {260, 1, 0, kButtonA, 0}, {320, 1, 0, kButtonA, 0},
    };
    // In the match each console's player plays its own side's script on its
    // pad 0 (the host side 1's, the joiner side 2's); nobody is at pad 1.
    plan.ownPresses = [host](const RoadResult&, const RoadFrame& now, Gamepad pads[2]) {
        if (now.mode != flow::kFlowModeMatch) return;
        if (!host) pads[0] = pads[1];
        pads[1] = Gamepad{};
        // The wrap-up: once its result is settled, each console's player skips
        // it with start, a press every few frames.
        if (now.sceneState == flow::kSceneStateOnlineWrapUp) {
            pads[0] = Gamepad{};
            if (now.stateFrames >= kWrapUpSkipFrame && now.stateFrames % 4 < 2) pads[0].buttons = kStart;
        }
    };
    // The road goes as far as the game goes today: after the online wrap-up
    // the match is torn down and the front end hands over to the mode the
    // teardown names.
    plan.stop = [](const RoadResult&, const RoadFrame& now) {
        return now.bouts > 0 && now.mode == flow::kFlowModeChallengerEntry;
    };
    plan.stopLine = "the mode after the online match's teardown starts";
    plan.stopGoal = "the online wrap-up, its result task and the mode after the teardown";
    plan.frameBound = 12'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch, flow::kFlowModeFrontEnd,      flow::kFlowModeChallengerEntry};
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFight, flow::kSceneStateRoundDecision,
                               flow::kSceneStateOnlineWrapUp};
    plan.expect.bouts = 1;
    plan.expect.resultScreens = 1;
    plan.expect.notes = {"online: the ONLINE entry starts the sign-in",
                         "online: signed in",
                         fmt::format("online: the hub starts operation kind {}", kind),
                         "online: session state 11",
                         "online: the operation has ended",
                         "online: the selection starts",
                         "online: the wrap-up's result exchange is done",
                         "online: the wrap-up spawns the online result task",
                         "online: the online result task has finished",
                         "online: session state 12"};
    return plan;
}

// The user id of the console's first profile on the other side's console
// (user ids differ between consoles by their address, as the service has it).
uint64_t OtherSidesUser() {
    const uint32_t mine = xapi::OnlineInstance();
    const uint32_t other =
        (mine == (kPairHostAddress & 0x00FFFFFFu) ? kPairJoinerAddress : kPairHostAddress) & 0x00FFFFFFu;
    return (xapi::OnlineXuidOf(0) & ~(uint64_t{0x00FFFFFF} << 8)) | uint64_t{other} << 8;
}

// Each side's start-menu-online console sets the service's boards with its own
// player thirteenth; on the boards both share, the other side's player is
// twelfth, so each finds itself on the first board whichever wrote it last.
void BothPlayersOnTheFirstBoard() {
    std::vector<xapi::StatsBoardRow> rows = xapi::GetStatsBoard(fixture::kLeaderboardViewIds[0]);
    if (rows.size() < 12) return;
    rows[11].xuid = OtherSidesUser();
    rows[11].name = "Player";
    xapi::SetStatsBoard(fixture::kLeaderboardViewIds[0], std::move(rows));
}

}  // namespace

void AddRoads_online_pairs(RoadList& roads) {
    RoadPlan boards;
    boards.name = "online-pair-boards";
    boards.about =
        "two programs in lock step, each as start-menu-online: the title, the hub's start menu with the console's "
        "profile signed in to the online service they share, the leaderboard browser, START and the load; both "
        "sides' streams, the same every run";
    boards.pairHost = "start-menu-online";
    boards.pairJoiner = "start-menu-online";
    boards.stopGoal = "the mode after the start menu's load on one side";
    boards.consoleSettings = BothPlayersOnTheFirstBoard;
    boards.frameBound = 3'000;
    roads.Add(std::move(boards));

    roads.Add(QuickMatchSide(true));
    roads.Add(QuickMatchSide(false));
    RoadPlan quick;
    quick.name = "online-quick-match";
    quick.about =
        "two programs in lock step, each from the title through the start menu's START into the hub's ONLINE entry "
        "(the sign-in, the online list) and its QUICK MATCH: the host's search finds nothing and it hosts; the "
        "joiner, once the host's session is listed, starts its own quick match, finds the session and joins; the "
        "card exchange, the selection's online exchange, the bout in lock step to its outcome, the online "
        "wrap-up's result exchange, its result task (each side's start skips it), the match's teardown and the "
        "mode it names";
    quick.pairHost = "online-quick-match-host";
    quick.pairJoiner = "online-quick-match-joiner";
    quick.stopGoal = "the mode after the online match's teardown on one side";
    quick.pairUserData = false;
    quick.frameBound = 12'000;
    roads.Add(std::move(quick));

    // The same through RANKED MATCH: the ranked session registers both
    // players before the match.
    roads.Add(QuickMatchSide(true, true));
    roads.Add(QuickMatchSide(false, true));
    RoadPlan ranked;
    ranked.name = "online-ranked-match";
    ranked.about =
        "as online-quick-match through the online list's RANKED MATCH: the ranked search, hosting and joining, the "
        "registration of both players in the ranked session, the bout and the online result task";
    ranked.pairHost = "online-ranked-match-host";
    ranked.pairJoiner = "online-ranked-match-joiner";
    ranked.stopGoal = "the mode after the online match's teardown on one side";
    ranked.pairUserData = false;
    ranked.frameBound = 12'000;
    roads.Add(std::move(ranked));
}

}  // namespace matchrun
