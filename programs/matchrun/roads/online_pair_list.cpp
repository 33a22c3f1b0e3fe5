// Pair roads (road_pair.h) through the hub's HOST A MATCH and FIND A MATCH:
// both sides go from the title through the start menu's START (its sign-in
// job marks the player online) into list 0's ONLINE entry (the sign-in, the
// online list); the host starts HOST A MATCH (its session is made and listed
// in the service's folder, the wait behind the invitation prompt) and the
// joiner, once the host's session is listed and some frames later, FIND A
// MATCH (the list search with its probes of each host, then the search
// result list, a row a session):
//   - online-host-list-join: the joiner reads the host's row (its connection
//     bars, the host's name and rating), moves over the list and confirms
//     the row; the join of a listed session, the card exchange, and both
//     sides into the selection.
//   - online-list-leave: the host cancels its session while the joiner's
//     list shows it; the joiner confirms the row of a session that is gone,
//     the game tells it so, and both come back to the hub's online list with
//     no session left in the service's folder.
//   - online-list-card: the joiner opens the gamer card of the host's row
//     from the list, closes it and searches again (the list's refresh), then
//     backs out of the list; the host cancels once the joiner has left.
#include "programs/matchrun/road_plan.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "game/doors/online.h"
#include "game/framework/fade.h"
#include "game/framework/task.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/hub/menu_hub_lists.h"
#include "game/frontend/hub/start_menu.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/online_operation.h"
#include "game/frontend/lobby/search_results.h"
#include "game/main/game_main.h"
#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/session_record.h"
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

// What the joiner does with the search result list, and the host with its session.
enum class Ending : uint8_t { kJoin, kHostLeaves, kCardAndRefresh };

// The watch's memory: the session state and the operation's result last
// noted (each one more than its value; 0: nothing noted yet), the walk's
// step, the last press (its frame and buttons), the lines noted once, frames
// counted in a step, the operation's modes and phases noted, the lists the
// joiner has seen, and what it did on the list.
constexpr size_t kSessionState = 0, kOperationResult = 1, kStep = 2, kPressFrame = 3, kPressed = 4, kNoted = 5,
                 kWaitFrames = 6, kPhasesNoted = 7, kListsSeen = 8, kListDone = 9, kLastList = 10;
constexpr int32_t kNotedConnected = 1, kNotedStart = 2, kNotedSignIn = 4, kNotedList = 8, kNotedLaunch = 16,
                  kNotedListed = 32, kNotedEnded = 64, kNotedSelection = 128, kNotedNotice = 256, kNotedRow = 512,
                  kNotedGone = 1024, kNotedBack = 2048, kNotedCancel = 4096, kNotedOpNotice = 8192,
                  kNotedCardShown = 16384;
// The walk's steps.
constexpr int32_t kAtTitle = 0, kToStartMenu = 1, kOnStartMenu = 2, kToOnline = 3, kWaitForHost = 4, kToEntry = 5,
                  kInOperation = 6, kAfterOperation = 7;
// What the joiner has done on a list (kListDone).
constexpr int32_t kListMoved = 2, kListCard = 3, kListRefreshed = 4, kListLeft = 5;
constexpr uint32_t kSettleFrames = 100;
constexpr int32_t kReadFrames = 30;
// The frames the joiner lets pass after the host's session is listed
// before it starts its search.
constexpr int32_t kJoinerLateFrames = 60;
// The frames the host's session stays listed before it cancels on
// online-list-leave (the joiner's list is up by then, and reads the row
// for kReadFrames before it moves over it and waits for the session to go).
constexpr int32_t kHostLeavesAfter = 400;
constexpr int32_t kHubInput = 2, kHubSignIn = 11, kHubNotices = 14, kHubWaitsForResult = 8;
constexpr int32_t kStartMenuIdle = 3;
constexpr uint32_t kNotifyLiveConnection = 0x02000001, kLiveConnected = 0x001510F0;
// The search result list's buttons: Y asks for the host's gamer card, X
// searches again (the game's own button bits, as the list reads them).
constexpr uint16_t kCardButton = kButtonY, kRefreshButton = kButtonX;

int32_t SessionState() {
    const GuestAddress manager = guest::Load32(game::online::kOnlineManagerWord);
    const GuestAddress context =
        manager != 0 ? guest::Load32(manager + offsetof(game::online::OnlineManager, context)) : 0;
    return context != 0 ? static_cast<int32_t>(GuestPtr<game::online::OnlineContext>(context)->state) : -1;
}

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

int32_t ShownNotice() {
    const GuestPtr<fe::NoticeQueue> q(fe::kNoticeQueueAddress);
    return q->head == q->tail ? -1 : int32_t(q->ring[uint32_t(q->head) % fe::kNoticeQueueSlots]);
}

// The string at `text` (at most 64 bytes), or empty.
std::string GuestText(GuestAddress text) {
    std::string out;
    for (uint32_t i = 0; text != 0 && i < 64; ++i) {
        const char c = static_cast<char>(guest::Load8(text + i));
        if (c == 0) break;
        out += c;
    }
    return out;
}

// The sessions of other consoles the shared service lists now, and all it lists.
int32_t OthersSessions() {
    int32_t n = 0;
    for (const xapi::OnlineSessionView& v : xapi::ListOnlineSessions())
        if (v.hostAddress != xapi::OnlineLocalAddress()) ++n;
    return n;
}
// The user id of the host console's first profile (user ids differ between
// consoles by their address, as the service has it).
uint64_t HostsUser() {
    return (xapi::OnlineXuidOf(0) & ~(uint64_t{0x00FFFFFF} << 8)) | uint64_t{kPairHostAddress & 0x00FFFFFFu} << 8;
}
int32_t AllSessions() { return static_cast<int32_t>(xapi::ListOnlineSessions().size()); }

// Each side's console: its profile signed in locally and to the online
// service (the pair road gives the service, its address and ports), the
// service's boards empty.
void SignInForTheList() {
    xapi::SetProfiles({"Player"});
    xapi::ScriptMessageBoxAnswers({0});
    xapi::SetOnlineProfiles({0});
    for (const uint32_t board : fixture::kLeaderboardViewIds) xapi::SetStatsBoard(board, {});
}

GuestAddress OperationTable(bool host) {
    return host ? game::image::kOnlineKind20Table : game::image::kOnlineKind19Table;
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
    if (outcome == 2 && op->dialog != 0u)
        Once(w, kNotedOpNotice, true,
             fmt::format("online: the notice \"{}\" is shown",
                         GuestText(GuestPtr<fe::MessageDialogTask>(op->dialog)->message)));
}

// The host's part in its operation: on online-list-leave it cancels its
// session some frames after the service lists it; on online-list-card once
// the joiner has left the list (the joiner's search ends: its probe of the
// host's session has come and gone, and the list is no longer in front of it;
// the host counts the frames as the joiner does).
void HostInTheOperation(RoadWatch& w, Ending ending, GuestPtr<fe::OnlineOperationTask> op) {
    const bool waiting = op->outcome == 0 && op->phase == 2;
    if (!waiting || ending == Ending::kJoin) return Still(w);
    if (AllSessions() == 0) return Still(w);
    const int32_t after = ending == Ending::kHostLeaves ? kHostLeavesAfter : kHostLeavesAfter + 400;
    if (++w.memory[kWaitFrames] < after) return Still(w);
    if (Press(w, kButtonB)) Once(w, kNotedCancel, true, "online: the host cancels its session");
}

// The joiner on the search result list.
void JoinerOnTheList(RoadWatch& w, Ending ending, GuestPtr<fe::OnlineOperationTask> op) {
    const GuestPtr<fe::SearchResultList> list(op->resultList);
    if (op->outcome != 3 || !list || list->result != 2u) return Still(w);
    if (w.memory[kLastList] != static_cast<int32_t>(list.Address())) {
        w.memory[kLastList] = static_cast<int32_t>(list.Address());
        ++w.memory[kListsSeen];
        w.memory[kWaitFrames] = 0;
        const uint32_t begin = list->entriesBegin, end = list->entriesEnd;
        w.Note(fmt::format("online: the search result list is up ({} row(s), list {})",
                           end > begin ? (end - begin) / 4 : 0, w.memory[kListsSeen]));
    }
    const GuestPtr<fe::SearchResultRow> row(list->rows[0]);
    if (row && (w.memory[kNoted] & kNotedRow) == 0 && row->name != 0u)
        Once(w, kNotedRow, true,
             fmt::format("online: the host's row: {} bar(s), \"{}\", rating {}, highlight {}", uint32_t(row->barCount),
                         GuestText(row->name), int32_t(row->rating), uint32_t(row->highlight)));
    if (++w.memory[kWaitFrames] < kReadFrames) return Still(w);
    switch (ending) {
        case Ending::kJoin:
            if (w.memory[kListDone] < kListMoved) {
                // Down over a list of one row moves nothing; up again.
                if (w.memory[kListDone] > 0 && w.now.frame == uint32_t(w.memory[kPressFrame]) + 1)
                    w.Note(fmt::format("online: the cursor is on row {}", int32_t(list->selected)));
                if (Press(w, w.memory[kListDone] == 0 ? kDpadDown : kDpadUp)) ++w.memory[kListDone];
                return;
            }
            if (Press(w, kButtonA)) w.Note(fmt::format("online: the joiner confirms row {}", int32_t(list->selected)));
            return;
        case Ending::kHostLeaves:
            // The host's session goes while the list shows it; then the row is confirmed.
            if (OthersSessions() != 0) return Still(w);
            Once(w, kNotedGone, true, "online: the host's session is gone from the service; the list still shows it");
            if (Press(w, kButtonA)) w.Note(fmt::format("online: the joiner confirms row {}", int32_t(list->selected)));
            return;
        case Ending::kCardAndRefresh: {
            const std::vector<xapi::SystemScreenCall> screens = xapi::GetSystemScreenCalls();
            Once(w, kNotedCardShown, !screens.empty() && screens.back().kind == xapi::SystemScreenCall::kGamerCard,
                 fmt::format("online: the system shows the gamer card of {:016X} for user {} (the host's: {})",
                             screens.empty() ? 0 : screens.back().xuid, screens.empty() ? 0 : screens.back().user,
                             !screens.empty() && screens.back().xuid == HostsUser() ? "yes" : "no"));
            if (w.memory[kListDone] < kListCard) {
                if (Press(w, kCardButton)) {
                    w.memory[kListDone] = kListCard;
                    w.Note("online: the joiner asks for the host's gamer card");
                }
                return;
            }
            if (w.memory[kListsSeen] < 2) {
                if (w.memory[kListDone] < kListRefreshed && Press(w, kRefreshButton)) {
                    w.memory[kListDone] = kListRefreshed;
                    w.Note("online: the joiner searches again");
                }
                return;
            }
            if (Press(w, kButtonB)) {
                w.memory[kListDone] = kListLeft;
                w.Note("online: the joiner backs out of the list");
            }
            return;
        }
    }
}

// One side's walk: the title, the start menu's START, list 0's ONLINE entry
// (the sign-in, the online list), its entry (the joiner only once the host's
// session is listed, and some frames later), the operation to its end, then
// whatever the game shows.
void WalkTheList(RoadWatch& w, bool host, Ending ending) {
    WatchTheSession(w);
    const RoadFrame& now = w.now;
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
            const int index = fixture::OnlineMenuEntryIndex(host ? fixture::kHostKind : fixture::kSessionListKind);
            Press(w, entry->action != fixture::kOnlineMenuEntries[index].action ? kDpadDown : kButtonA);
            break;
        }
        case kInOperation: {
            const GuestPtr<fe::OutcomeWaitTask> wait(TaskOfClass(game::image::kOutcomeWaitDescriptor));
            Once(w, kNotedLaunch, wait && wait->text != 0u,
                 fmt::format("online: the hub starts operation kind {}", int32_t(flow::GetGameState()->word24)));
            const GuestPtr<fe::OnlineOperationTask> op(TaskOfClass(OperationTable(host)));
            if (op) {
                NoteTheOperation(w, op);
                if (op->outcome == 2 && op->dialog != 0u) {
                    // A notice: read, then closed.
                    if (++w.memory[kWaitFrames] >= kReadFrames) Press(w, kButtonA);
                    else Still(w);
                } else if (host) {
                    HostInTheOperation(w, ending, op);
                } else {
                    JoinerOnTheList(w, ending, op);
                }
            } else {
                Still(w);
            }
            if ((w.memory[kNoted] & kNotedLaunch) != 0 && !op && !wait) {
                Once(w, kNotedEnded, true, fmt::format("online: the operation has ended (mode {})", now.mode));
                w.memory[kStep] = kAfterOperation;
            }
            break;
        }
        case kAfterOperation: {
            Once(w, kNotedSelection, now.mode == flow::kFlowModeSelection, "online: the selection starts");
            const GuestPtr<fe::MenuHubTask> hub = HubTask();
            if (now.mode == flow::kFlowModeFrontEndEntry && hub && hub->state == kHubInput &&
                game::framework::IsFadeActive() == 0)
                Once(w, kNotedBack, true,
                     fmt::format("online: the hub is back (depth {}, result {}), the service lists {} session(s)",
                                 int32_t(fe::Hub()->depth), int32_t(hub->result), AllSessions()));
            break;
        }
        default:
            break;
    }
}

RoadPlan ListSide(const char* road, bool host, Ending ending) {
    RoadPlan plan;
    plan.name = fmt::format("{}-{}", road, host ? "host" : "joiner");
    plan.about = fmt::format("the {}'s side of {}", host ? "host" : "joiner", road);
    plan.pairSideOnly = true;
    plan.gameMode = flow::kGameModeOnline;
    plan.match = MatchPads::kPeoplesSides;
    plan.consoleSettings = SignInForTheList;
    plan.watch = [host, ending](RoadWatch& w) { WalkTheList(w, host, ending); };
    if (ending == Ending::kJoin) {
        plan.stop = [](const RoadResult& r, const RoadFrame&) { return Noted(r, "online: the selection starts"); };
        plan.stopLine = "the selection starts";
        plan.stopGoal = "the selection";
    } else if (host == (ending == Ending::kCardAndRefresh)) {
        // The side that comes back last ends the road (the joiner after the
        // host's cancel, the host after the joiner has left the list).
        plan.stop = [](const RoadResult& r, const RoadFrame&) {
            return Noted(r, "online: the hub is back") && AllSessions() == 0;
        };
        plan.stopLine = "the hub is back and the service lists no session";
        plan.stopGoal = "the hub back with no session listed";
    }
    plan.frameBound = 6'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry};
    plan.expect.notes = {"online: the ONLINE entry starts the sign-in", "online: signed in"};
    plan.expect.notes.push_back(host ? "online: the hub starts operation kind 20"
                                     : "online: the hub starts operation kind 19");
    if (!host) plan.expect.notes.push_back("online: the search result list is up (1 row(s)");
    return plan;
}

void AddListRoad(RoadList& roads, const char* name, Ending ending, const char* about) {
    roads.Add(ListSide(name, true, ending));
    roads.Add(ListSide(name, false, ending));
    RoadPlan pair;
    pair.name = name;
    pair.about = about;
    pair.pairHost = fmt::format("{}-host", name);
    pair.pairJoiner = fmt::format("{}-joiner", name);
    pair.stopGoal = ending == Ending::kJoin ? "the selection on one side" : "the hub back on one side";
    pair.pairUserData = false;
    pair.frameBound = 6'000;
    roads.Add(std::move(pair));
}

}  // namespace

void AddRoads_online_pair_list(RoadList& roads) {
    AddListRoad(roads, "online-host-list-join", Ending::kJoin,
                "two programs in lock step, each from the title through the start menu's START into the hub's ONLINE "
                "entry: the host's HOST A MATCH makes and lists its session and waits behind the invitation prompt; "
                "the joiner's FIND A MATCH searches the list, shows the host's row (bars, name, rating), moves over "
                "it and confirms it; the join, the card exchange, both into the selection");
    AddListRoad(roads, "online-list-leave", Ending::kHostLeaves,
                "as online-host-list-join, but the host cancels its session while the joiner's list shows it; the "
                "joiner confirms the row of a session that is gone, the game tells it so, and both come back to "
                "the hub with no session left in the service's folder");
    AddListRoad(roads, "online-list-card", Ending::kCardAndRefresh,
                "as online-host-list-join, but the joiner opens the host's gamer card from the list's row, searches "
                "again and backs out of the list; the host then cancels, both back in the hub, no session left");
}

}  // namespace matchrun
