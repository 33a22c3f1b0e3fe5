// The option pages' road: versus with the second value set, started from the
// hub's extras' entry whose action names it. The selection screen then gives
// each side its information panel: a side's character confirm leads to its
// option page (the panel slides in; a press to the right steps the page
// index, the description's toggle is pressed and pressed again), a confirm
// to its level (a press to the right steps it), a confirm ends the side.
// Side 2 joins on pad 1 and goes the same way without the steps; it chooses
// the stage, and the road ends where the match mode starts.
#include <cstddef>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "game/framework/framework_data.h"
#include "game/framework/task.h"
#include "game/frontend/selection/selection_frame.h"
#include "game/frontend/selection/selection_records.h"
#include "game/main/game_main.h"
#include "game/records/game_modes.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "programs/matchrun/roads/extras_walk.h"
#include "tools/fixture_game/option_page_files.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
namespace fe = game::frontend;
using guest::GuestAddress;
using guest::GuestPtr;
using namespace zuk::input;

// The watch's memory.
constexpr size_t kStep = 0, kPressFrame = 1, kPressed = 2, kPanelsSeen = 3;

enum Step : int32_t { kAtTitle = 0, kInHub, kInSelection };

bool Press(RoadWatch& w, uint16_t buttons) { return PressAndWait(w, buttons, kPressFrame, kPressed); }

// The entry's record starts versus with the second value set.
bool StartsVersusWithOptions(const fe::MenuHubAction& a) {
    return a.kind == flow::kGameModeVersus && a.modeArgument == fixture::kOptionPagesModeArgument;
}

// The selection screen's task, or 0.
GuestAddress SelectionScreen() {
    const GuestAddress pool = guest::Load32(game::framework::kTaskPoolBlockWord);
    if (pool == 0) return 0;
    const GuestAddress first = pool + sizeof(game::framework::TaskNode);
    for (uint32_t i = 0; i < game::main::kMainTaskNodeCount; ++i) {
        const GuestPtr<game::framework::TaskNode> node(
            first + i * static_cast<GuestAddress>(sizeof(game::framework::TaskNode)));
        if (game::framework::IsFreeTask(*node)) continue;
        const GuestAddress update = GUEST_ADDRESS_OF(fe::RunSelectionScreen);
        if (node->wordB == update || (node->descriptor && node->descriptor->update == update)) return node.Address();
    }
    return 0;
}

void WatchOptionPages(RoadWatch& w) {
    const RoadFrame& now = w.now;
    int32_t& step = w.memory[kStep];
    if (step == kAtTitle) {
        if (now.mode == flow::kFlowModeTitle && now.inMode >= 100 && Press(w, kBack)) step = kInHub;
        return;
    }
    if (step == kInHub) {
        if (now.mode != flow::kFlowModeFrontEndEntry || now.inMode < 100) return;
        if (WalkToExtrasEntry(w, StartsVersusWithOptions, kPressFrame, kPressed)) {
            w.Note("option pages: the hub's versus entry with options is started");
            step = kInSelection;
        }
        return;
    }
    // On the selection the plan's presses play; the watch notes what the
    // panels show.
    if (now.mode != flow::kFlowModeSelection) return;
    const GuestAddress screen = SelectionScreen();
    if (screen == 0) return;
    const GuestPtr<fe::SelectionScreenTask> task(screen);
    for (int32_t s = 0; s < 2; ++s) {
        const int32_t bit = 1 << s;
        const GuestAddress panel = task->sideInfoPanel[s];
        if (panel == 0) continue;
        const GuestPtr<fe::InfoPanelTask> p(panel);
        if ((w.memory[kPanelsSeen] & bit) == 0 && p->shown != 0) {
            w.memory[kPanelsSeen] |= bit;
            w.Note(fmt::format("option pages: side {}'s information panel shows, at step {}", s + 1,
                               int32_t{task->sideStep[s]}));
        }
        if ((w.memory[kPanelsSeen] & (bit << 2)) == 0 && int32_t{task->sideStep[s]} == 5) {
            w.memory[kPanelsSeen] |= bit << 2;
            w.Note(fmt::format("option pages: side {} confirms its page and goes on to its level", s + 1));
        }
    }
}

RoadPlan OptionPagesRoad() {
    RoadPlan plan;
    plan.name = "option-pages";
    plan.about =
        "from the title into the hub's extras and versus with the second value set: each side's information panel "
        "and option page, the levels, the stage; up to the match's start";
    plan.gameMode = flow::kGameModeVersus;
    plan.gameModeArgument = fixture::kOptionPagesModeArgument;
    plan.watch = WatchOptionPages;
    // Side 1 confirms its cell (to its option page), steps the page to the
    // right, opens the description and closes it, confirms the page (to its
    // level), steps the level to the right and confirms it; side 2 joins on
    // pad 1 with a confirm (its cell), confirms its page and its level, and
    // chooses the stage: a page while the carousel spins in, then a confirm.
    plan.selection = {
        {80, 1, 0, kButtonA, 0},  {100, 1, 0, kDpadRight, 0}, {120, 1, 0, kButtonX, 0}, {140, 1, 0, kButtonX, 0},
        {160, 1, 0, kButtonA, 0}, {180, 1, 0, kDpadRight, 0}, {200, 1, 0, kButtonA, 0}, {220, 1, 1, kButtonA, 0},
        {240, 1, 1, kButtonA, 0}, {260, 1, 1, kButtonA, 0},   {280, 1, 1, kButtonA, 0}, {330, 1, 1, kDpadDown, 0},
        {400, 1, 1, kButtonA, 0},
    };
    plan.match = MatchPads::kBothPads;
    plan.stop = [](const RoadResult&, const RoadFrame& now) {
        return now.mode == flow::kFlowModeMatch && now.inMode == 0;
    };
    plan.stopLine = "the match mode starts after the selection";
    plan.stopGoal = "the match mode after the selection";
    plan.frameBound = 2'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch};
    plan.expect.notes = {"option pages: the hub's versus entry with options is started",
                         "option pages: side 1's information panel shows",
                         "option pages: side 1 confirms its page and goes on to its level"};
    return plan;
}

}  // namespace

void AddRoads_option_pages(RoadList& roads) { roads.Add(OptionPagesRoad()); }

}  // namespace matchrun
