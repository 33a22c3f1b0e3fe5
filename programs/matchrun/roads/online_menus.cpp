// The hub's online menus, one console alone on the online service: side 1
// goes from the title into the hub, confirms list 0's ONLINE entry (the
// online list and the sign-in of the console's profile, which the console
// has signed in to the service), and starts one entry of the online list:
//   - online-quick-alone: QUICK MATCH. Nobody hosts, so the search finds
//     nothing and the console hosts a session and waits for a player; side 1
//     cancels, the session is stopped and deleted, and the hub comes back on
//     the online list.
//   - online-host-cancel: HOST A MATCH. The session is made and listed in the
//     service's folder, the operation waits behind its invitation prompt;
//     side 1 cancels and the session is gone.
//   - online-list-empty: FIND A MATCH. The session list of a service where
//     nobody hosts comes back empty, the operation asks for a confirm (its
//     prompt panel), side 1 confirms and the hub comes back.
//   - online-leaderboards: LEADERBOARDS, the browser as the online list's
//     operation (a second way to it beside the start menu's): its first
//     board, then side 1 backs out and the hub comes back.
//   - online-ranked-alone: RANKED MATCH, the search with the player's rating;
//     as the quick match, it hosts and side 1 cancels.
//   - online-host-refused: HOST A MATCH with the service refusing to make the
//     session: the operation's notice, confirmed, and the hub comes back.
//   - online-quick-disconnected: QUICK MATCH, hosting, when the console's
//     connection to the service drops: the lost connection's notice ends the
//     operation with result 2 and the hub goes back to its list 0.
// The service's folder is one of the run's own, made fresh (0700) as the
// console starts and left empty when the road ends.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "game/doors/online.h"
#include "game/framework/fade.h"
#include "game/framework/framework_data.h"
#include "game/framework/task.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/hub/menu_hub_lists.h"
#include "game/frontend/hub/start_menu.h"
#include "game/frontend/lobby/leaderboard_browser.h"
#include "game/frontend/lobby/leaderboard_screen.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/online_operation.h"
#include "game/frontend/lobby/wait_panels.h"
#include "game/main/game_main.h"
#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/progress/storage_job.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "game/records/image_constants.h"
#include "game/records/system_hub.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "programs/matchrun/roads/online_walk.h"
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

// The watch's memory is laid out as the online walk's (online_walk.h):
// the step, the last press, the lines noted once, frames counted in a step
// and the operation's modes and phases noted.
using online_walk::CursorEntry;
using online_walk::GuestText;
using online_walk::HubTask;
using online_walk::kNoted;
using online_walk::kPhasesNoted;
using online_walk::kStep;
using online_walk::kWaitFrames;
using online_walk::Once;
using online_walk::OperationTable;
using online_walk::Press;
using online_walk::ShownNotice;
using online_walk::Still;
using online_walk::TaskOfClass;
constexpr int32_t kNotedStart = 8192, kNotedConnected = 16384, kNotedSignIn = 1, kNotedList = 2, kNotedLaunch = 4,
                  kNotedCaption = 8, kNotedHosted = 16, kNotedCancel = 32, kNotedCard = 32768, kNotedCardClosed = 65536,
                  kNotedResult = 64, kNotedBack = 128, kNotedGone = 256, kNotedPrompt = 512, kNotedBrowser = 1024,
                  kNotedNotice = 2048, kNotedSearched = 4096;
// The steps of the road.
constexpr int32_t kAtTitle = 0, kToStartMenu = 1, kOnStartMenu = 2, kToOnline = 3, kToEntry = 4, kInOperation = 5,
                  kBackInTheHub = 6, kDone = 7;
// Frames side 1 watches the operation wait before it cancels, and frames
// the card's task takes to end (the hub's and the title's settling frames,
// the frames a notice is read and the hub's states are the walk's).
constexpr int32_t kWatchWaitFrames = 90;
constexpr int32_t kCardEndFrames = 10;
using online_walk::kHubInput;
using online_walk::kHubNotices;
using online_walk::kHubSignIn;
using online_walk::kHubWaitsForResult;
using online_walk::kLiveConnected;
using online_walk::kNotifyLiveConnection;
using online_walk::kReadFrames;
using online_walk::kSettleFrames;
using online_walk::kStartMenuIdle;

// What side 1 does in the operation.
enum class Leave : uint8_t { kCancelTheWait, kConfirmThePrompt, kBackOutOfTheBrowser, kReadTheNotice };
// What goes wrong on the way, by the console's service: nothing, the
// service refuses to make the session, or the console's connection to the
// service drops while the operation waits.
enum class Trouble : uint8_t { kNone, kCreateRefused, kConnectionLost };

struct OnlineMenuRoad {
    const char* name;
    int32_t kind;  // the operation the online list's entry starts
    Leave leave;
    Trouble trouble;
    const char* about;
};

// ---- the service's folder ------------------------------------------------------------------

// The run's own folder of the online service: made fresh as the console
// starts, emptied and removed as the road ends.
std::string& ServiceFolder() {
    static std::string folder;
    return folder;
}

void CloseServiceFolder();

void OpenServiceFolder() {
    // A run set up again in the same process leaves no folder of the one before.
    CloseServiceFolder();
    std::string pattern = (std::filesystem::temp_directory_path() / "zuk-online-road-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp makes the folder 0700, the user's alone, as the service asks.
    if (mkdtemp(name.data()) == nullptr) {
        ServiceFolder().clear();
        return;
    }
    ServiceFolder() = name.data();
    xapi::SetOnlineServiceFolder(ServiceFolder());
}

void CloseServiceFolder() {
    if (ServiceFolder().empty()) return;
    xapi::SetOnlineServiceFolder("");
    std::error_code ignored;
    std::filesystem::remove_all(ServiceFolder(), ignored);
    ServiceFolder().clear();
}

// The sessions the service's folder lists now.
int32_t ListedSessions() {
    if (ServiceFolder().empty()) return 0;
    int32_t n = 0;
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator(ServiceFolder(), error))
        if (e.path().filename().string().rfind("session-", 0) == 0) ++n;
    return n;
}

constexpr uint32_t kRoadAddress = 0x7F000002;
constexpr uint64_t kSessionSeed = 0x6F6E6C696E65ull;
constexpr uint32_t kLiveDisconnected = 0x001510F1;
// The service's refusal of a call.
constexpr uint32_t kServiceRefused = 0x80004005;

// The console of every online menu road: its profile signed in locally and
// to the online service, the service in a folder of the run's own, and the
// service's boards empty but the first, which holds the console's own row.
// The player declines the start-up's new save (on a device, as a user-data
// folder gives one) and goes on without saving, so that the start menu's
// load after its START fails and the hub follows (a save read back would lead
// to the default modes instead); without a device the start-up's load fails
// at its first box and the start menu's box takes the second answer.
void SignInOnline() {
    xapi::SetProfiles({"Player"});
    xapi::ScriptMessageBoxAnswers({1, 0});
    xapi::SetOnlineProfiles({0});
    OpenServiceFolder();
    // The console's sockets on 127.0.0.2 at a port base of the process's own
    // (offset 8 of its stride: matchrun's two-process runs take 12), and the
    // sessions it hosts drawn from the road's number, so that a run repeats.
    xapi::SetOnlineNetwork(kRoadAddress, static_cast<uint16_t>(20000 + (getpid() % 2048) * 16 + 8));
    xapi::SeedOnlineSessionDraws(kSessionSeed);
    xapi::StatsBoardRow own;
    own.xuid = xapi::OnlineXuidOf(0);
    own.rating = 1'000;
    own.name = "Player";
    xapi::SetStatsBoard(fixture::kLeaderboardViewIds[0], {own});
    xapi::SetStatsBoard(fixture::kLeaderboardViewIds[1], {});
    xapi::SetStatsBoard(fixture::kLeaderboardViewIds[2], {});
}

// ---- the operation -------------------------------------------------------------------------

uint32_t ContextState() {
    const GuestAddress manager = game::online::GetOnlineManager();
    if (manager == 0) return 0;
    const GuestAddress context = GuestPtr<game::online::OnlineManager>(manager)->context;
    return context == 0 ? 0u : uint32_t(GuestPtr<game::online::OnlineContext>(context)->state);
}

void NoteTheOperation(RoadWatch& w, GuestPtr<fe::OnlineOperationTask> op) {
    const uint32_t phase = op->phase;
    const int32_t outcome = op->outcome;
    const int32_t bit = outcome >= 0 && outcome < 4 && phase < 6 ? 1 << (6 * outcome + int32_t(phase)) : 0;
    if (bit != 0 && (w.memory[kPhasesNoted] & bit) == 0) {
        w.memory[kPhasesNoted] |= bit;
        w.Note(fmt::format("online: the operation's mode {}, phase {} (session state {})", outcome, phase,
                           ContextState()));
    }
    if (op->panel != 0u && outcome == 0) {
        const GuestPtr<fe::WaitPanel> panel(op->panel);
        Once(w, kNotedCaption, panel->caption != 0u,
             fmt::format("online: the wait caption {:08X} is up", uint32_t(panel->caption)));
    }
    Once(w, kNotedHosted, ListedSessions() > 0,
         fmt::format("online: the service lists {} session(s) (session state {})", ListedSessions(), ContextState()));
    Once(w, kNotedPrompt, outcome == 1 && op->panel != 0u, "online: the operation asks for a confirm");
    if (outcome == 2 && op->dialog != 0u)
        Once(w, kNotedNotice, true,
             fmt::format("online: the notice \"{}\" is shown (notice {})",
                         GuestText(GuestPtr<fe::MessageDialogTask>(op->dialog)->message), int32_t(op->lastNotice)));
}

// Side 1 in the operation.
void WalkTheOperation(RoadWatch& w, const OnlineMenuRoad& road) {
    if (road.leave == Leave::kBackOutOfTheBrowser) {
        const GuestPtr<fe::LeaderboardBrowser> b(TaskOfClass(game::image::kLeaderboardBrowserDescriptor));
        if (!b) return Still(w);
        const GuestPtr<fe::LeaderboardScreen> s(b->board);
        if (b->state != fe::kBrowsing || !s || s->state != fe::kBoardBrowsing) return Still(w);
        Once(w, kNotedBrowser, true,
             fmt::format("online: the leaderboard browser is up for pad {} (board {}, {} rows)", int32_t(b->pad),
                         int32_t(s->board), int32_t(s->shown)));
        if (++w.memory[kWaitFrames] < kReadFrames) return Still(w);
        if (Press(w, kButtonB)) Once(w, kNotedCancel, true, "online: side 1 backs out of the browser");
        return;
    }
    const GuestPtr<fe::OnlineOperationTask> op(TaskOfClass(OperationTable(road.kind)));
    if (!op) return Still(w);
    NoteTheOperation(w, op);
    if (op->outcome == 2 && op->dialog != 0u) {
        // A notice: read, then closed.
        if (++w.memory[kWaitFrames] >= kReadFrames) Press(w, kButtonA);
        else Still(w);
        return;
    }
    if (road.trouble == Trouble::kConnectionLost && op->outcome == 0 && op->phase == 2) {
        if (++w.memory[kWaitFrames] < kWatchWaitFrames) return Still(w);
        if ((w.memory[kNoted] & kNotedCancel) == 0) {
            xapi::PostNotification(kNotifyLiveConnection, kLiveDisconnected);
            Once(w, kNotedCancel, true,
                 fmt::format("online: the connection to the service drops ({} session(s) listed)", ListedSessions()));
            w.memory[kWaitFrames] = 0;
        }
        return Still(w);
    }
    if (road.leave == Leave::kCancelTheWait && op->outcome == 0 && op->phase == 2) {
        if (++w.memory[kWaitFrames] < kWatchWaitFrames) return Still(w);
        if (Press(w, kButtonB))
            Once(w, kNotedCancel, true,
                 fmt::format("online: side 1 cancels the wait ({} session(s) listed)", ListedSessions()));
        return;
    }
    if (road.leave == Leave::kConfirmThePrompt && op->outcome == 1 && op->phase == 2) {
        Once(w, kNotedSearched, true,
             fmt::format("online: the search found {} session(s)",
                         (uint32_t(op->resultsEnd) - uint32_t(op->resultsBegin)) / 4u));
        if (++w.memory[kWaitFrames] < kReadFrames) return Still(w);
        Press(w, kButtonA);
        return;
    }
    Still(w);
}

// ---- the hub -------------------------------------------------------------------------------

void WalkTheOnlineMenus(RoadWatch& w, const OnlineMenuRoad& road) {
    const RoadFrame& now = w.now;
    // The console's connection to the service comes up once the online
    // manager listens for it (a notification reaches the listeners there are).
    if ((w.memory[kNoted] & kNotedConnected) == 0 && game::online::GetOnlineManager() != 0) {
        xapi::PostNotification(kNotifyLiveConnection, kLiveConnected);
        w.memory[kNoted] |= kNotedConnected;
    }
    switch (w.memory[kStep]) {
        case kAtTitle:
            // A start-up load that failed goes to the hub without the title.
            if (now.mode == flow::kFlowModeFrontEndEntry) w.memory[kStep] = kToStartMenu;
            if (now.mode != flow::kFlowModeTitle) break;
            if (now.inMode >= kSettleFrames && Press(w, kBack)) w.memory[kStep] = kToStartMenu;
            break;
        case kToStartMenu: {
            // The player signs in through the start menu's START first, as
            // a player of the game does: its sign-in job marks the player
            // online for the hub's sign-in.
            if (now.mode == fixture::kStartMenuMode) {
                w.memory[kStep] = kOnStartMenu;
                break;
            }
            if (now.mode != flow::kFlowModeFrontEndEntry || now.inMode < kSettleFrames) break;
            const GuestPtr<fe::MenuHubTask> hub = HubTask();
            if (!hub || hub->state != kHubInput || fe::Hub()->depth != 0) break;
            const GuestPtr<fe::MenuHubEntry> entry = CursorEntry();
            if (!entry) break;
            Press(w, entry->action != fixture::kStartMenuAction ? kDpadDown : kButtonA);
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
            // The start menu's load failed: the title, or the hub at once.
            if (now.mode == flow::kFlowModeTitle) {
                if (now.inMode >= kSettleFrames) Press(w, kBack);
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
                const GuestPtr<fe::MenuHubList> list(fe::Hub()->currentList);
                Once(w, kNotedList, true,
                     fmt::format(
                         "online: signed in (manager status {}); the online list is up ({} entries)",
                         uint32_t(GuestPtr<game::online::OnlineManager>(game::online::GetOnlineManager())->status),
                         int32_t(list->lastIndex) - int32_t(list->firstIndex) + 1));
                w.memory[kStep] = kToEntry;
                break;
            }
            if (fe::Hub()->depth != 0) {
                Press(w, kButtonB);
                break;
            }
            const GuestPtr<fe::MenuHubEntry> entry = CursorEntry();
            if (!entry) break;
            Press(w, entry->action != fixture::kOnlineList ? kDpadDown : kButtonA);
            break;
        }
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
            const int index = fixture::OnlineMenuEntryIndex(road.kind);
            if (entry->action != fixture::kOnlineMenuEntries[index].action) {
                Press(w, kDpadDown);
            } else if (Press(w, kButtonA) && road.trouble == Trouble::kCreateRefused) {
                xapi::FailOnlineCall(xapi::OnlineCall::kCreate, kServiceRefused);
                w.Note("online: the service will refuse the session");
            }
            break;
        }
        case kInOperation: {
            const GuestPtr<fe::OutcomeWaitTask> wait(TaskOfClass(game::image::kOutcomeWaitDescriptor));
            if (wait && wait->text != 0u)
                Once(w, kNotedLaunch, true,
                     fmt::format("online: the hub starts operation kind {} (\"{}\")",
                                 int32_t(flow::GetGameState()->word24), GuestText(wait->text)));
            const GuestPtr<fe::MenuHubTask> hub = HubTask();
            if (hub && hub->state != kHubWaitsForResult) {
                w.memory[kWaitFrames] = 0;
                Once(w, kNotedResult, true,
                     fmt::format("online: the operation ends with result {} (hub state {})", int32_t(hub->result),
                                 int32_t(hub->state)));
                w.memory[kStep] = kBackInTheHub;
                break;
            }
            WalkTheOperation(w, road);
            break;
        }
        case kBackInTheHub: {
            const GuestPtr<fe::MenuHubTask> hub = HubTask();
            if (!hub || hub->state != kHubInput) break;
            Once(w, kNotedBack, true,
                 fmt::format("online: the hub is back on list {} (depth {}), session state {}",
                             fe::Hub()->depth == 0 ? 0 : 1, int32_t(fe::Hub()->depth), ContextState()));
            if (fe::Hub()->depth != 0) {
                // Back over an online entry, the hub shows the player's card
                // (the online dialog); side 1 goes back to list 0, which closes it.
                Once(w, kNotedCard, hub->onlineDialog != 0u, "online: the player's card is up over the online list");
                if (++w.memory[kWaitFrames] >= kReadFrames) Press(w, kButtonB);
                else Still(w);
                break;
            }
            // On list 0 the hub closes the card as it takes the next input.
            if ((w.memory[kNoted] & kNotedCard) != 0 && hub->onlineDialog != 0u) break;
            if ((w.memory[kNoted] & kNotedCard) != 0) {
                if ((w.memory[kNoted] & kNotedCardClosed) == 0) w.memory[kWaitFrames] = 0;
                Once(w, kNotedCardClosed, true, "online: on list 0 the card is closed");
                // The card's task ends as the task system releases it.
                if (++w.memory[kWaitFrames] < kCardEndFrames) break;
            }
            if (ListedSessions() == 0) {
                Once(w, kNotedGone, true, "online: the service lists no session");
                w.memory[kStep] = kDone;
            }
            break;
        }
        default:
            break;
    }
}

bool StopsWhenDone(const RoadResult& road, const RoadFrame&) {
    const bool done = Noted(road, "online: the service lists no session");
    if (done) CloseServiceFolder();
    return done;
}

constexpr OnlineMenuRoad kRoads[] = {
    {"online-quick-alone", fixture::kQuickMatchKind, Leave::kCancelTheWait, Trouble::kNone,
     "from the title into the hub's ONLINE entry (the online list and the sign-in) and its QUICK MATCH with "
     "nobody hosting: the search finds nothing, the console hosts and waits; side 1 cancels, the session is "
     "deleted and the hub comes back"},
    {"online-host-cancel", fixture::kHostKind, Leave::kCancelTheWait, Trouble::kNone,
     "from the title into the hub's ONLINE entry and its HOST A MATCH: the session is made and listed in the "
     "service's folder, the wait behind the invitation prompt; side 1 cancels and the session is gone"},
    {"online-list-empty", fixture::kSessionListKind, Leave::kConfirmThePrompt, Trouble::kNone,
     "from the title into the hub's ONLINE entry and its FIND A MATCH with nobody hosting: the session list "
     "comes back empty, the operation asks for a confirm, side 1 confirms and the hub comes back"},
    {"online-leaderboards", fixture::kLeaderboardsKind, Leave::kBackOutOfTheBrowser, Trouble::kNone,
     "from the title into the hub's ONLINE entry and its LEADERBOARDS: the leaderboard browser as the online "
     "list's operation, its first board, then side 1 backs out and the hub comes back"},
    {"online-ranked-alone", fixture::kRankedMatchKind, Leave::kCancelTheWait, Trouble::kNone,
     "from the title into the hub's ONLINE entry and its RANKED MATCH with nobody hosting: the ranked search "
     "(the player's rating) finds nothing, the console hosts and waits; side 1 cancels and the session is gone"},
    {"online-host-refused", fixture::kHostKind, Leave::kReadTheNotice, Trouble::kCreateRefused,
     "from the title into the hub's ONLINE entry and its HOST A MATCH, the service refusing to make the session: "
     "the operation shows the online notice of the failed session, side 1 confirms and the hub comes back"},
    {"online-quick-disconnected", fixture::kQuickMatchKind, Leave::kReadTheNotice, Trouble::kConnectionLost,
     "from the title into the hub's ONLINE entry and its QUICK MATCH, hosting and waiting, when the console's "
     "connection to the service drops: the notice of the lost connection, which ends the operation with result 2 "
     "and takes the hub back to its list 0"},
};

}  // namespace

void AddRoads_online_menus(RoadList& roads) {
    for (const OnlineMenuRoad& r : kRoads) {
        RoadPlan plan;
        plan.name = r.name;
        plan.about = r.about;
        plan.gameMode = flow::kGameModeOnline;
        plan.match = MatchPads::kPeoplesSides;
        plan.consoleSettings = SignInOnline;
        plan.watch = [r](RoadWatch& w) { WalkTheOnlineMenus(w, r); };
        plan.stop = StopsWhenDone;
        plan.stopLine = "the hub is back and the service lists no session";
        plan.stopGoal = "the hub back with no session listed";
        plan.frameBound = 3'000;
        plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry};
        plan.expect.notes = {"online: the ONLINE entry starts the sign-in",
                             "online: signed in",
                             "online: the hub starts operation kind",
                             "online: the operation ends with result",
                             "online: the hub is back on list",
                             "online: the service lists no session"};
        roads.Add(std::move(plan));
    }
}

}  // namespace matchrun
