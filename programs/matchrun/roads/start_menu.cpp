// The start menu: side 1 goes from the title into the hub and starts list
// 0's start menu entry, which asks for the start menu's mode. The start menu
// loads its files, sets up its background and its list and fades in; side 1
// confirms START on pad 0, so user 0 (the console's local profile) signs in
// through the sign-in job, the rating check lets the game go on, the menu
// fades out and ends; the mode's end asks for the hub again, which starts
// from its list 0, where the road ends.
#include <cstdint>
#include <string>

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
#include "tools/fixture_game/start_menu_files.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
namespace fe = game::frontend;
using guest::GuestAddress;
using guest::GuestPtr;
using namespace zuk::input;

// The watch's memory.
constexpr size_t kStep = 0, kPressFrame = 1, kPressed = 2, kNoted = 3;
constexpr int32_t kNotedIdle = 1, kNotedSignedIn = 2, kNotedRating = 4, kNotedFinished = 8, kNotedHub = 16;
// The start menu's idle state, where it reads the pads.
constexpr int32_t kStartMenuIdle = 3;
// Frames the hub and the title get before the road presses there (past
// their fade-in).
constexpr uint32_t kSettleFrames = 100;

// A press held two frames, then ten frames of nothing before the next.
bool Press(RoadWatch& w, uint16_t buttons) {
    const int32_t since = static_cast<int32_t>(w.now.frame) - w.memory[kPressFrame];
    w.pads[0] = Gamepad{};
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
    if (!menu) return;
    Once(w, kNotedIdle, menu->state == kStartMenuIdle,
         fmt::format("start menu: its list is up ({} frames into mode {})", w.now.inMode, w.now.mode));
    Once(w, kNotedSignedIn, menu->signinResult > 0,
         fmt::format("start menu: user {} signed in (sign-in state {})", uint32_t(menu->user),
                     guest::Load32(game::progress::kUserSigninStatesAddress + 4 * uint32_t(menu->user))));
    Once(w, kNotedRating, menu->ratingResult != 0, "start menu: the rating check lets the game go on");
}

void WalkTheStartMenu(RoadWatch& w) {
    const RoadFrame& now = w.now;
    NoteTheStartMenu(w, StartMenu());
    Once(w, kNotedFinished, guest::Load8(game::frontend::kStartMenuFinishedAddress) != 0,
         fmt::format("start menu: finished through START ({} frames into mode {})", now.inMode, now.mode));
    switch (w.memory[kStep]) {
        case 0:
            // The title: back opens the hub.
            if (now.mode != flow::kFlowModeTitle) break;
            if (now.inMode >= kSettleFrames && Press(w, kBack)) w.memory[kStep] = 1;
            break;
        case 1: {
            // The hub: list 0's start menu entry, found by its action.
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
            if (entry->action != fixture::kStartMenuAction) Press(w, kDpadDown);
            else if (Press(w, kButtonA)) w.memory[kStep] = 2;
            break;
        }
        case 2: {
            // The start menu: START confirmed once its list is up.
            if (now.mode != fixture::kStartMenuMode) break;
            const GuestPtr<fe::StartMenuTask> menu = StartMenu();
            // (it reads them once the screen's fade-in is over)
            if (!menu || menu->state != kStartMenuIdle || game::framework::IsFadeActive() != 0) {
                Still(w);
                break;
            }
            const GuestPtr<fe::MenuHubList> list = fe::StartMenuListAt(0);
            const GuestPtr<fe::StartMenuEntry> entry = GuestPtr<fe::StartMenuEntry>(list->entryTable) + list->cursor;
            if (entry->action != fixture::kStartMenuStartAction) Press(w, kDpadUp);
            else if (Press(w, kButtonA)) w.memory[kStep] = 3;
            break;
        }
        case 3:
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

}  // namespace

void AddRoads_start_menu(RoadList& roads) {
    RoadPlan plan;
    plan.name = "start-menu";
    plan.about =
        "from the title into the hub's start menu entry: the start menu's files and list, START confirmed on pad "
        "0, the sign-in of the console's local profile, the rating check, the fade out; then the hub on list 0";
    plan.gameMode = 0;
    plan.match = MatchPads::kPeoplesSides;
    plan.watch = WalkTheStartMenu;
    plan.stop = [](const RoadResult& road, const RoadFrame& now) {
        return now.mode == flow::kFlowModeFrontEndEntry && now.inMode == 1 &&
               TimesStarted(road, fixture::kStartMenuMode) > 0;
    };
    plan.stopLine = "the hub starts again after the start menu";
    plan.stopGoal = "the hub after the start menu";
    plan.frameBound = 3'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, fixture::kStartMenuMode};
    plan.expect.notes = {"start menu: its list is up", "start menu: user 0 signed in",
                         "start menu: the rating check lets the game go on", "start menu: finished through START",
                         "start menu: the hub follows it on list 0"};
    roads.Add(std::move(plan));
}

}  // namespace matchrun
