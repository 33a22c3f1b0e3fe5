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
#include "game/main/game_main.h"
#include "game/progress/storage_job.h"
#include "game/records/game_modes.h"
#include "game/records/image_constants.h"
#include "game/records/system_hub.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "programs/matchrun/roads/storage_watch.h"
#include "standins/xapi/content.h"
#include "tools/fixture_game/start_menu_files.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
namespace fe = game::frontend;
using guest::GuestAddress;
using guest::GuestPtr;
using namespace zuk::input;

// The watch's memory.
constexpr size_t kStep = 0, kPressFrame = 1, kPressed = 2, kNoted = 3, kVisit = 4, kNoticeFrames = 5;
constexpr int32_t kNotedIdle = 1, kNotedSignedIn = 2, kNotedRating = 4, kNotedFinished = 8, kNotedHub = 16,
                  kNotedViewer = 32, kNotedNotice = 64, kNotedNoticeClosed = 128, kNotedLaunch = 256,
                  kNotedViewerClosed = 512, kNotedSigninFailed = 1024;
// The start menu's states the road looks at.
constexpr int32_t kStartMenuIdle = 3, kStartMenuNotice = 11;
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
    const GuestAddress pool = guest::Load32(game::framework::kTaskPoolBlockWord);
    if (pool == 0) return GuestPtr<fe::StartMenuTask>();
    const GuestAddress first = pool + sizeof(game::framework::TaskNode);
    for (uint32_t i = 0; i < game::main::kMainTaskNodeCount; ++i) {
        const GuestPtr<game::framework::TaskNode> node(
            first + i * static_cast<GuestAddress>(sizeof(game::framework::TaskNode)));
        if (!game::framework::IsFreeTask(*node) && node->descriptor.Address() == game::image::kStartMenuDescriptor)
            return GuestPtr<fe::StartMenuTask>(node.Address());
    }
    return GuestPtr<fe::StartMenuTask>();
}

void Once(RoadWatch& w, int32_t bit, bool now, const std::string& line) {
    if ((w.memory[kNoted] & bit) != 0 || !now) return;
    w.memory[kNoted] |= bit;
    w.Note(line);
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
    menu.stop = [](const RoadResult& road, const RoadFrame& now) {
        return now.mode != fixture::kStartMenuLoadMode && now.inMode == 1 &&
               TimesStarted(road, fixture::kStartMenuLoadMode) > 0;
    };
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
