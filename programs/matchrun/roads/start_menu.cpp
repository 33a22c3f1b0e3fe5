// The start menu: side 1 goes from the title into the hub and starts list
// 0's start menu entry, which asks for the start menu's mode. The start menu
// loads its files, sets up its background and its list and fades in; side 1
// confirms START on pad 0, so user 0 (the console's local profile) signs in
// through the sign-in job, the rating check lets the game go on, the menu
// fades out and ends; the mode's end asks for the load of the chosen player's
// progress (the start menu reset it), and the road ends as the mode after
// that load starts: without a device the load fails and the hub follows,
// starting from its list 0; with a save on the device the load reads it back
// and the default modes follow.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "game/framework/fade.h"
#include "game/framework/framework_data.h"
#include "game/framework/task.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/hub/menu_hub_lists.h"
#include "game/frontend/hub/start_menu.h"
#include "game/frontend/lobby/leaderboard_browser.h"
#include "game/frontend/lobby/leaderboard_screen.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/online_screens.h"
#include "game/main/game_main.h"
#include "game/progress/storage_job.h"
#include "game/records/game_modes.h"
#include "game/records/image_constants.h"
#include "game/records/system_hub.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "programs/matchrun/roads/online_walk.h"
#include "programs/matchrun/roads/storage_watch.h"
#include "standins/xapi/content.h"
#include "standins/xapi/online.h"
#include "standins/xapi/stats_service.h"
#include "tools/fixture_game/leaderboard_files.h"
#include "tools/fixture_game/start_menu_files.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
namespace fe = game::frontend;
using guest::GuestAddress;
using guest::GuestPtr;
using namespace zuk::input;

// The watch's memory: the step, the last press and the lines noted once
// where the online walk keeps them (online_walk.h), then the road's own.
using online_walk::kNoted;
using online_walk::kPressed;
using online_walk::kPressFrame;
using online_walk::kStep;
constexpr size_t kVisit = online_walk::kWalkWords, kNoticeFrames = kVisit + 1, kBrowserStep = kVisit + 2,
                 kBoardsNoted = kVisit + 3, kDialogFrames = kVisit + 4, kTaps = kVisit + 5, kTapHeld = kVisit + 6;
using online_walk::GuestText;
using online_walk::Once;
using online_walk::TaskOfClass;
constexpr int32_t kNotedIdle = 1, kNotedSignedIn = 2, kNotedRating = 4, kNotedFinished = 8, kNotedHub = 16,
                  kNotedViewer = 32, kNotedNotice = 64, kNotedNoticeClosed = 128, kNotedLaunch = 256,
                  kNotedViewerClosed = 512, kNotedSigninFailed = 1024, kNotedBrowser = 2048, kNotedBrowserLeft = 4096,
                  kNotedGamerCard = 8192;
// The start menu's states the road looks at.
constexpr int32_t kStartMenuIdle = 3, kStartMenuBrowser = 9, kStartMenuNotice = 11;
// Frames the hub and the title get before the road presses there (past
// their fade-in), and the notice before the road closes it.
constexpr uint32_t kSettleFrames = 100;
constexpr int32_t kNoticeReadFrames = 30;

// The user the console's achievements viewer was shown to (-1: not shown);
// the viewer's hook sets it.
int32_t g_viewerUser = -1;

// A press on pad `pad` (0 side 1's, 1 side 2's) held two frames, then ten
// frames of nothing on either before the next.
bool Press(RoadWatch& w, uint16_t buttons, int pad = 0) {
    const int32_t since = static_cast<int32_t>(w.now.frame) - w.memory[kPressFrame];
    w.pads[0] = Gamepad{};
    w.pads[1] = Gamepad{};
    if (w.memory[kPressFrame] != 0 && since < 12) {
        if (since < 2) w.pads[w.memory[kPressed] >> 16].buttons = static_cast<uint16_t>(w.memory[kPressed]);
        return false;
    }
    w.pads[pad].buttons = buttons;
    w.memory[kPressFrame] = static_cast<int32_t>(w.now.frame);
    w.memory[kPressed] = buttons | (pad << 16);
    return true;
}
void Still(RoadWatch& w) { Press(w, 0); }

// The start menu's task while one runs.
GuestPtr<fe::StartMenuTask> StartMenu() {
    return GuestPtr<fe::StartMenuTask>(TaskOfClass(game::image::kStartMenuDescriptor));
}

void NoteTheStartMenu(RoadWatch& w, GuestPtr<fe::StartMenuTask> menu) {
    Once(w, kNotedFinished, guest::Load8(game::frontend::kStartMenuFinishedAddress) != 0,
         fmt::format("start menu: finished through START ({} frames into mode {})", w.now.inMode, w.now.mode));
    const std::vector<std::string> launched = xapi::LaunchedTitles();
    Once(w, kNotedLaunch, !launched.empty(),
         fmt::format("start menu: the console is asked to launch {}", launched.empty() ? "" : launched.back()));
    Once(w, kNotedViewer, g_viewerUser >= 0,
         fmt::format("start menu: the achievements viewer is shown to user {}", g_viewerUser));
    if (!menu) return;
    Once(w, kNotedIdle, menu->state == kStartMenuIdle,
         fmt::format("start menu: its list is up ({} frames into mode {})", w.now.inMode, w.now.mode));
    Once(w, kNotedSigninFailed, menu->signinResult < 0,
         fmt::format("start menu: user {}'s sign-in failed (sign-in state {}); back on its list", uint32_t(menu->user),
                     guest::Load32(game::progress::kUserSigninStatesAddress + 4 * (uint32_t(menu->user) & 3))));
    Once(w, kNotedSignedIn, menu->signinResult > 0,
         fmt::format("start menu: user {} signed in (sign-in state {})", uint32_t(menu->user),
                     guest::Load32(game::progress::kUserSigninStatesAddress + 4 * (uint32_t(menu->user) & 3))));
    Once(w, kNotedRating, menu->ratingResult != 0, "start menu: the rating check lets the game go on");
    Once(w, kNotedViewerClosed, (w.memory[kNoted] & kNotedViewer) != 0 && menu->state == kStartMenuIdle,
         "start menu: back on its list after the viewer");
    Once(w, kNotedNotice, menu->state == kStartMenuNotice && menu->noticeNode != 0u,
         fmt::format("start menu: the online entry shows its notice (user {} is not signed in to the online "
                     "service)",
                     uint32_t(menu->user)));
    Once(w, kNotedNoticeClosed, (w.memory[kNoted] & kNotedNotice) != 0 && menu->state == kStartMenuIdle,
         "start menu: the notice closed; back on its list");
    Once(w, kNotedBrowserLeft, (w.memory[kNoted] & kNotedBrowser) != 0 && menu->state == kStartMenuIdle,
         "start menu: the browser left; back on its list");
}

// ---- the leaderboard browser ---------------------------------------------------------------

// A press of side 1's in the browser: what it presses, whether the online
// service refuses the statistics read the press asks for, and how many times
// (more than once: tapped, one frame held and one released, each a move).
struct BrowserPress {
    uint16_t buttons;
    bool refuseRead;
    int32_t times = 1;
};

// The downs on the second board that take its page to the last of the rows
// the first fetch counts in (a page moves one row a press, and the ring of 300
// rows counts as full after one fetch): from the cursor's third row to the
// page's last, 290 rows down, and one more, which fetches the rows after.
constexpr int32_t kDownsToTheFetchAfter = 7 + 290 + 1;

// Down the first board past its page and up again, the cursor row's gamer
// card, the filters round twice (the friends' read refused the first time:
// the browser's notice; the rows around the player's own rank, then up past
// the first of them, which fetches the rows before), the boards round to the
// right (down the second board past the rows its first fetch holds, which
// fetches the rows after) and back to the left, then back out.
constexpr BrowserPress kBrowserPresses[] = {
    {kDpadDown, false},  {kDpadDown, false},
    {kDpadDown, false},  {kDpadDown, false},
    {kDpadDown, false},  {kDpadDown, false},
    {kDpadDown, false},  {kDpadDown, false},
    {kDpadDown, false},  {kDpadDown, false},
    {kDpadDown, false},  {kDpadUp, false},
    {kDpadUp, false},    {kButtonY, false},
    {kButtonX, true},    {kButtonX, false},
    {kDpadUp, false},    {kDpadUp, false},
    {kButtonX, false},   {kButtonX, false},
    {kButtonX, false},   {kButtonX, false},
    {kDpadRight, false}, {kDpadDown, false},
    {kDpadDown, false},  {kDpadDown, false, kDownsToTheFetchAfter},
    {kDpadRight, false}, {kDpadRight, false},
    {kDpadLeft, false},  {kDpadLeft, false},
    {kButtonB, false},
};
constexpr size_t kBrowserPressCount = sizeof(kBrowserPresses) / sizeof(kBrowserPresses[0]);
// Frames a notice is read before the road closes it.
constexpr int32_t kDialogReadFrames = 30;
// The service's refusal of a statistics read.
constexpr uint32_t kReadRefused = 0x80004005;

// The board's rows: the page and the rows below it, or the rows of a board
// shorter than a page.
int32_t BoardRows(GuestPtr<fe::LeaderboardScreen> s) {
    return s->maxTop > 0 ? int32_t(s->maxTop) + int32_t(s->pageRows) : int32_t(s->shown);
}

void NoteTheBrowser(RoadWatch& w, GuestPtr<fe::LeaderboardBrowser> b) {
    Once(w, kNotedBrowser, true,
         fmt::format("leaderboard: the browser is up for pad {} ({} frames into mode {})", int32_t(b->pad),
                     w.now.inMode, w.now.mode));
    const GuestPtr<fe::LeaderboardScreen> s(b->board);
    if (s && b->state == fe::kBrowsing && s->state == fe::kBoardBrowsing) {
        const int32_t bit = 1 << (3 * s->board + s->filter);
        if ((w.memory[kBoardsNoted] & bit) == 0) {
            w.memory[kBoardsNoted] |= bit;
            w.Note(fmt::format("leaderboard: board {}, filter {}: {} rows, {} columns (top {}, cursor {})",
                               int32_t(s->board), int32_t(s->filter), BoardRows(s), int32_t(s->columnCount),
                               int32_t(s->top), int32_t(s->cursor)));
        }
    }
    if (s && s->state == fe::kBoardLoading && s->firstLoad == 0 && s->loadFrames == 0)
        w.Note(fmt::format("leaderboard: board {}, filter {} fetches {} rows from rank {} ({} the shown ones)",
                           int32_t(s->board), int32_t(s->filter), int32_t(s->rowCount), int32_t(s->rankStart),
                           s->direction != 0 ? "after" : "before"));
    if (b->noticeState == 2 && b->dialog != 0u && w.memory[kDialogFrames] == 0) {
        const GuestPtr<fe::MessageDialogTask> d(b->dialog);
        w.Note(fmt::format("leaderboard: the notice \"{}\" is shown", GuestText(d->message)));
    }
    const std::vector<xapi::SystemScreenCall> screens = xapi::GetSystemScreenCalls();
    Once(w, kNotedGamerCard, !screens.empty() && screens.back().kind == xapi::SystemScreenCall::kGamerCard,
         fmt::format("leaderboard: the gamer card of {:016X} is shown to user {}",
                     screens.empty() ? 0 : screens.back().xuid, screens.empty() ? 0 : screens.back().user));
}

// Side 1 in the browser: each press once the board it shows has its rows.
void WalkTheBrowser(RoadWatch& w) {
    const GuestPtr<fe::LeaderboardBrowser> b(TaskOfClass(game::image::kLeaderboardBrowserDescriptor));
    if (!b) return Still(w);
    NoteTheBrowser(w, b);
    if (b->noticeState == 2) {
        // The notice is read, then closed with a confirm.
        if (++w.memory[kDialogFrames] >= kDialogReadFrames) Press(w, kButtonA);
        else Still(w);
        return;
    }
    w.memory[kDialogFrames] = 0;
    const GuestPtr<fe::LeaderboardScreen> s(b->board);
    const size_t next = static_cast<size_t>(w.memory[kBrowserStep]);
    if (b->state != fe::kBrowsing || b->noticeState != 0 || !s || s->state != fe::kBoardBrowsing ||
        next >= kBrowserPressCount)
        return Still(w);
    const BrowserPress& press = kBrowserPresses[next];
    if (press.times > 1) {
        // Tapped: a frame held, a frame released, once the press before has
        // had its frames.
        if (w.now.frame - static_cast<uint32_t>(w.memory[kPressFrame]) < 12) {
            Press(w, 0);
            return;
        }
        w.pads[0] = Gamepad{};
        w.pads[1] = Gamepad{};
        if (w.memory[kTapHeld] != 0) {
            w.memory[kTapHeld] = 0;
            return;
        }
        w.pads[0].buttons = press.buttons;
        w.memory[kTapHeld] = 1;
        if (++w.memory[kTaps] < press.times) return;
        // The next press waits as after any press: the last tap's move may
        // start a fetch the browser's next frames must see first.
        w.memory[kTaps] = 0;
        w.memory[kPressFrame] = static_cast<int32_t>(w.now.frame);
        w.memory[kPressed] = 0;
        w.memory[kBrowserStep] = static_cast<int32_t>(next + 1);
        return;
    }
    if (!Press(w, press.buttons)) return;
    if (press.refuseRead) xapi::FailOnlineCall(xapi::OnlineCall::kStatsRead, kReadRefused);
    w.memory[kBrowserStep] = static_cast<int32_t>(next + 1);
}

// An entry of the start menu the road confirms, by its action, and the pad
// that confirms it.
struct Visit {
    int16_t action;
    int pad;
};

// Side 1 on the start menu: each entry of `visits` in turn.
void ChooseOnTheStartMenu(RoadWatch& w, const std::vector<Visit>& visits) {
    const GuestPtr<fe::StartMenuTask> menu = StartMenu();
    if (!menu || game::framework::IsFadeActive() != 0) return Still(w);
    if (menu->state == kStartMenuBrowser) return WalkTheBrowser(w);
    if (menu->state == kStartMenuNotice) {
        // The notice is read, then closed with a confirm.
        if (++w.memory[kNoticeFrames] >= kNoticeReadFrames) Press(w, kButtonA);
        else Still(w);
        return;
    }
    const size_t visit = static_cast<size_t>(w.memory[kVisit]);
    if (menu->state != kStartMenuIdle || visit >= visits.size()) return Still(w);
    const GuestPtr<fe::MenuHubList> list = fe::StartMenuListAt(0);
    const GuestPtr<fe::StartMenuEntry> table(list->entryTable);
    int32_t target = -1;
    for (int32_t i = list->firstIndex; i <= list->lastIndex && table[i].text != 0u; ++i)
        if (table[i].action == visits[visit].action) target = i;
    if (target < 0) return Still(w);
    if (list->cursor != target) {
        Press(w, list->cursor < target ? kDpadDown : kDpadUp);
    } else if (Press(w, kButtonA, visits[visit].pad)) {
        w.memory[kVisit] = static_cast<int32_t>(visit + 1);
        w.memory[kNoticeFrames] = 0;
    }
}

void WalkTheStartMenu(RoadWatch& w, const std::vector<Visit>& visits) {
    const RoadFrame& now = w.now;
    NoteTheStartMenu(w, StartMenu());
    switch (w.memory[kStep]) {
        case 0:
            // The title: back opens the hub.
            if (now.mode != flow::kFlowModeTitle) break;
            if (now.inMode >= kSettleFrames && Press(w, kBack)) w.memory[kStep] = 1;
            break;
        case 1: {
            // The hub: list 0's start menu entry, found by its action.
            if (now.mode == fixture::kStartMenuMode) {
                w.memory[kStep] = 2;
                break;
            }
            if (now.mode != flow::kFlowModeFrontEndEntry) break;
            if (now.inMode < kSettleFrames) {
                Still(w);
                break;
            }
            const GuestPtr<fe::MenuHubList> list(fe::Hub()->currentList);
            if (fe::Hub()->depth != 0) {
                Press(w, kButtonB);
                break;
            }
            const GuestPtr<fe::MenuHubEntry> entry = GuestPtr<fe::MenuHubEntry>(list->entryTable) + list->cursor;
            Press(w, entry->action != fixture::kStartMenuAction ? kDpadDown : kButtonA);
            break;
        }
        case 2:
            if (now.mode == fixture::kStartMenuMode) {
                ChooseOnTheStartMenu(w, visits);
                break;
            }
            if (now.mode == flow::kFlowModeFrontEndEntry && now.inMode == 0) {
                const GuestPtr<fe::MenuHubList> list(fe::Hub()->currentList);
                Once(w, kNotedHub, true,
                     fmt::format("start menu: the hub follows it on list 0 (depth {}, cursor {})",
                                 int32_t(fe::Hub()->depth), int32_t(list->cursor)));
            }
            break;
        default:
            break;
    }
}

// The console's settings of every start menu road: the console's local
// profile is signed in in slot 0 before the game starts (the start-up's load,
// which then asks for a device, finds none without a user-data folder, and its
// no-device box's first button goes on without saving), and the achievements
// viewer tells the road whom it was shown to.
void WatchTheViewer() {
    xapi::SetProfiles({"Player"});
    xapi::ScriptMessageBoxAnswers({0});
    g_viewerUser = -1;
    xapi::SetAchievementsUiHook([](uint32_t user) { g_viewerUser = static_cast<int32_t>(user); });
}

// The console of the online road: the console's profile also signed in to
// the online service, and the service's three boards: the first with
// fourteen players, the console's own the thirteenth; the second with 320,
// more than the ring of rows one fetch counts in; the third empty.
constexpr int32_t kFirstBoardRows = 14, kOwnRank = 13, kSecondBoardRows = 320;
void SignInOnline() {
    WatchTheViewer();
    xapi::SetOnlineProfiles({0});
    const uint64_t own = xapi::OnlineXuidOf(0);
    std::vector<xapi::StatsBoardRow> first, second;
    for (int32_t i = 0; i < kFirstBoardRows; ++i) {
        xapi::StatsBoardRow row;
        const bool mine = i + 1 == kOwnRank;
        row.xuid = mine ? own : 0x0009000000000100ull + static_cast<uint64_t>(i);
        row.rating = 4'000 - 150 * i;
        row.name = mine ? "Player" : fmt::format("CHALLENGER {:02}", i + 1);
        row.columns[0] = 20 + i;
        first.push_back(std::move(row));
    }
    for (int32_t i = 0; i < kSecondBoardRows; ++i) {
        xapi::StatsBoardRow row;
        row.xuid = 0x0009000000000200ull + static_cast<uint64_t>(i);
        row.rating = i < 5 ? 900 - 100 * i : 500 - i;
        row.name = fmt::format("RIVAL {}", i + 1);
        second.push_back(std::move(row));
    }
    xapi::SetStatsBoard(fixture::kLeaderboardViewIds[0], std::move(first));
    xapi::SetStatsBoard(fixture::kLeaderboardViewIds[1], std::move(second));
    xapi::SetStatsBoard(fixture::kLeaderboardViewIds[2], {});
}

// The family settings of the refused road's console: a rating limit below the
// game's rating in the fixture's region (6), and access refused.
constexpr uint32_t kRefusedRatingSystem = 6;
constexpr uint32_t kRefusedRatingLimit = 4;

RoadPlan StartMenuRoad(std::string name, std::string about, std::vector<Visit> visits) {
    RoadPlan plan;
    plan.name = std::move(name);
    plan.about = std::move(about);
    plan.gameMode = 0;
    plan.match = MatchPads::kPeoplesSides;
    plan.consoleSettings = WatchTheViewer;
    auto storage = std::make_shared<StorageWatch>();
    plan.watch = [visits = std::move(visits), storage](RoadWatch& w) {
        storage->Watch(w);
        WalkTheStartMenu(w, visits);
    };
    plan.frameBound = 3'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, fixture::kStartMenuMode};
    plan.expect.notes = {"start menu: its list is up"};
    return plan;
}

// The road stops as the mode after the start menu's load starts.
bool StopsAfterTheLoad(const RoadResult& road, const RoadFrame& now) {
    return now.mode != fixture::kStartMenuLoadMode && now.inMode == 1 &&
           TimesStarted(road, fixture::kStartMenuLoadMode) > 0;
}

// The road stops once the console was asked to launch another title.
bool StopsAtTheLaunch(const RoadResult& road, const RoadFrame&) {
    return Noted(road, "start menu: the console is asked to launch");
}

}  // namespace

void AddRoads_start_menu(RoadList& roads) {
    RoadPlan menu = StartMenuRoad(
        "start-menu",
        "from the title into the hub's start menu entry: START on pad 1, whose user has no profile (the sign-in "
        "fails), the achievements viewer, the online entry's notice for a player not signed in to the online "
        "service, then START on pad 0: the sign-in of the console's local profile, the rating check, the fade out; "
        "then the load of that player's progress and the mode after it (the hub on list 0 without a device)",
        {{fixture::kStartMenuStartAction, 1},
         {fixture::kStartMenuAchievementsAction, 0},
         {fixture::kStartMenuOnlineAction, 0},
         {fixture::kStartMenuStartAction, 0}});
    menu.stop = StopsAfterTheLoad;
    menu.stopLine = "the mode after the start menu's load starts";
    menu.stopGoal = "the mode after the start menu's load";
    menu.expect.modes.push_back(fixture::kStartMenuLoadMode);
    menu.expect.notes.insert(
        menu.expect.notes.end(),
        {"start menu: user 1's sign-in failed", "start menu: the achievements viewer is shown to user 0",
         "start menu: back on its list after the viewer", "start menu: the online entry shows its notice",
         "start menu: the notice closed; back on its list", "start menu: user 0 signed in",
         "start menu: the rating check lets the game go on", "start menu: finished through START"});
    roads.Add(std::move(menu));

    RoadPlan online = StartMenuRoad(
        "start-menu-online",
        "from the title into the hub's start menu with the console's profile signed in to the online service: "
        "ONLINE opens the leaderboard browser: down the first board and up, a gamer card, the filters round twice "
        "(the first friends' read refused: its notice), the boards round (down the second past the rows its "
        "first fetch holds: the fetch of the rows after) and back, then back out to the start menu; then START, the "
        "load of that player's progress and the mode after it",
        {{fixture::kStartMenuOnlineAction, 0}, {fixture::kStartMenuStartAction, 0}});
    online.consoleSettings = SignInOnline;
    online.stop = StopsAfterTheLoad;
    online.stopLine = "the mode after the start menu's load starts";
    online.stopGoal = "the mode after the start menu's load";
    online.expect.modes.push_back(fixture::kStartMenuLoadMode);
    online.expect.notes.insert(
        online.expect.notes.end(),
        {"start menu: user 0 signed in (sign-in state 2)", "start menu: the rating check lets the game go on",
         "leaderboard: the browser is up for pad 0", "leaderboard: board 0, filter 0: 14 rows",
         "leaderboard: the gamer card of", "leaderboard: the notice", "leaderboard: board 0, filter 1: 0 rows",
         "leaderboard: board 0, filter 2: 14 rows", "leaderboard: board 1, filter 0: 320 rows",
         "leaderboard: board 1, filter 0 fetches 100 rows from rank 301 (after the shown ones)",
         "leaderboard: board 2, filter 0: 0 rows", "start menu: the browser left; back on its list",
         "start menu: finished through START"});
    roads.Add(std::move(online));

    RoadPlan leave = StartMenuRoad("start-menu-leave",
                                   "from the title into the hub's start menu entry and its LEAVE entry: the console "
                                   "is asked to launch the title the game names, with no sign-in",
                                   {{fixture::kStartMenuLeaveAction, 0}});
    leave.stop = StopsAtTheLaunch;
    leave.stopLine = "the console is asked to launch another title";
    leave.stopGoal = "the launch of another title";
    leave.expect.notes.push_back("start menu: the console is asked to launch");
    roads.Add(std::move(leave));

    RoadPlan refused = StartMenuRoad(
        "start-menu-refused",
        "from the title into the hub's start menu and START on a console whose family settings refuse the game: the "
        "sign-in, then the rating check asks for access, is refused and asks the console to launch another title",
        {{fixture::kStartMenuStartAction, 0}});
    refused.consoleSettings = [] {
        WatchTheViewer();
        xapi::SetContentRestrictions(true, kRefusedRatingSystem, kRefusedRatingLimit, /*allowed=*/false);
    };
    refused.stop = StopsAtTheLaunch;
    refused.stopLine = "the refused rating check asks to launch another title";
    refused.stopGoal = "the launch after the refused rating check";
    refused.expect.notes.insert(refused.expect.notes.end(),
                                {"start menu: user 0 signed in", "start menu: the console is asked to launch"});
    roads.Add(std::move(refused));
}

}  // namespace matchrun
