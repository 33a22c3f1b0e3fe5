// The selection's way back: a side that has chosen its fighter and goes on to
// choose the other side's takes its choice back from there, then chooses
// both again, in the mode that has one player choose for both sides
// (practice: the player's fighter and the dummy); and a back before a side
// has chosen anything, which opens the selection's overlay (versus).
#include <fmt/format.h>

#include "game/frontend/selection/selection_records.h"
#include "game/records/game_modes.h"
#include "host/game_steps.h"
#include "programs/matchrun/road_plan.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
using namespace zuk::input;

// Practice: side 1 confirms its cell, which hands it the choice of the
// dummy, side 2's fighter (side 2's step 3); a back there resets side 2 and
// releases side 1's fighter, and side 1 chooses again: its fighter, the
// dummy and the stage. The road ends as the match starts.
RoadPlan PracticeBackRoad() {
    RoadPlan plan;
    plan.name = "practice-back";
    plan.about =
        "practice's selection taken back: side 1's fighter chosen, a back while it chooses the dummy, both "
        "chosen again and the stage, up to the match's start";
    plan.gameMode = flow::kGameModePractice;
    plan.screens = {
        {flow::kFlowModeTitle, {kBack}},
        {flow::kFlowModeFrontEndEntry, HubPressesTo(flow::kGameModePractice)},
    };
    plan.selection = {
        {80, 1, 0, kButtonA, 0},  {100, 1, 0, kButtonB, 0}, {140, 1, 0, kButtonA, 0},
        {160, 1, 0, kButtonA, 0}, {320, 1, 0, kButtonA, 0},
    };
    plan.match = MatchPads::kPeoplesSides;
    // Each change of a side's step on the selection, noted.
    plan.watch = [](RoadWatch& w) {
        if (w.now.mode != flow::kFlowModeSelection) return;
        const uint32_t t = zuk::FindSelectionScreen();
        if (t == 0) return;
        const guest::GuestPtr<game::frontend::SelectionScreenTask> task(t);
        for (int s = 0; s < 2; ++s) {
            const int32_t step = task->sideStep[s];
            int32_t& seen = w.memory[s];
            if (seen != step + 1) w.Note(fmt::format("selection: side {}'s step {}", s + 1, step));
            seen = step + 1;
        }
    };
    plan.stop = [](const RoadResult& road, const RoadFrame&) { return TimesStarted(road, flow::kFlowModeMatch) > 0; };
    plan.stopLine = "the match starts";
    plan.stopGoal = "the match after the selection taken back";
    plan.frameBound = 3'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch};
    return plan;
}

// Versus: side 1 backs out at its first step, before it has chosen: the
// selection asks for its option overlay for side 1's pad and opens it over
// the grid; side 1 closes it with a back and both sides then choose as the
// versus road's do. The road ends as the match starts.
RoadPlan SelectionOverlayRoad() {
    RoadPlan plan;
    plan.name = "selection-overlay";
    plan.about =
        "versus's selection with a back at side 1's first step: the selection's overlay opens for side 1's pad "
        "and is closed again, both sides choose, up to the match's start";
    plan.gameMode = flow::kGameModeVersus;
    plan.screens = {
        {flow::kFlowModeTitle, {kBack}},
        {flow::kFlowModeFrontEndEntry, {kButtonA, kButtonA}},
    };
    plan.selection = {
        {60, 1, 0, kButtonB, 0},  {120, 1, 0, kButtonB, 0}, {180, 1, 0, kButtonA, 0},  {200, 1, 0, kButtonA, 0},
        {220, 1, 1, kButtonA, 0}, {240, 1, 1, kButtonA, 0}, {290, 1, 1, kDpadDown, 0}, {360, 1, 1, kButtonA, 0},
    };
    plan.match = MatchPads::kBothPads;
    // The overlay's screen as it opens and closes, and side 1's steps.
    plan.watch = [](RoadWatch& w) {
        if (w.now.mode != flow::kFlowModeSelection) return;
        const uint32_t t = zuk::FindSelectionScreen();
        if (t == 0) return;
        const guest::GuestPtr<game::frontend::SelectionScreenTask> task(t);
        int32_t& open = w.memory[0];
        const int32_t id = task->overlayScreenId;
        if (open == 0 && id >= 0) w.Note(fmt::format("selection: the overlay opens for side 1's pad (screen {})", id));
        if (open != 0 && id < 0) w.Note("selection: the overlay has closed");
        open = id >= 0 ? 1 : 0;
        int32_t& steps = w.memory[1];
        const int32_t step = task->sideStep[0];
        if (steps != step + 1) w.Note(fmt::format("selection: side 1's step {}", step));
        steps = step + 1;
    };
    plan.stop = [](const RoadResult& road, const RoadFrame&) { return TimesStarted(road, flow::kFlowModeMatch) > 0; };
    plan.stopLine = "the match starts";
    plan.stopGoal = "the match after the selection's overlay";
    plan.frameBound = 3'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch};
    plan.expect.notes = {"selection: the overlay opens for side 1's pad", "selection: the overlay has closed"};
    return plan;
}

}  // namespace

void AddRoads_selection_back(RoadList& roads) {
    roads.Add(PracticeBackRoad());
    roads.Add(SelectionOverlayRoad());
}

}  // namespace matchrun
