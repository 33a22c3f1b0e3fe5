// The versus road: two players from the title through the hub's versus entry
// into two bouts the fight decides, the versus result screen between them.
#include "game/records/game_modes.h"
#include "programs/matchrun/road_plan.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
using namespace zuk::input;

RoadPlan VersusRoad() {
    RoadPlan plan;
    plan.name = "versus";
    plan.about =
        "two players, side 2 on pad 1: two bouts of versus, the versus result screen between them, up to the second "
        "bout's first fight frame";
    plan.gameMode = flow::kGameModeVersus;
    plan.gameModeArgument = 0;
    plan.screens = {
        // The title waits for the press the game reads as its "go on" bit
        // (the pad glue gives it to the console's back button).
        {flow::kFlowModeTitle, {kBack}},
        // The hub: a confirm on list 0's entry opens the game modes' list, a
        // second confirm starts its first entry, versus (the pad glue gives
        // the hub's confirm bit to the console's A button).
        {flow::kFlowModeFrontEndEntry, {kButtonA, kButtonA}},
    };
    // Side 1 on pad 0 pushes the stick right (a cell to the right) and
    // confirms its cell and its level; side 2 on pad 1 joins with a confirm
    // (the first free pad that confirms takes the free side), which takes
    // the cell it stands on, and confirms its level; it then chooses the
    // stage (in versus the chooser is the side the player seat does not
    // name): a page while the carousel spins in, then a confirm. A joined
    // side steps its cursor by its fighter's direction code, which the stick
    // direction table of the image gives (0x8252CEB8); the fixture image has
    // none yet, so side 1's push moves nothing and it takes cell 0.
    plan.selection = {
        {60, 3, 0, 0, 32767},     {80, 1, 0, kButtonA, 0},   {100, 1, 0, kButtonA, 0}, {120, 1, 1, kButtonA, 0},
        {140, 1, 1, kButtonA, 0}, {190, 1, 1, kDpadDown, 0}, {260, 1, 1, kButtonA, 0},
    };
    plan.match = MatchPads::kBothPads;
    plan.stop = StopsAtSecondBoutFight;
    plan.stopLine = "the second bout's fight starts";
    plan.stopGoal = "its second bout's fight";
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch};
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFight, flow::kSceneStateRoundDecision};
    plan.expect.bouts = 2;
    plan.expect.resultScreens = 1;
    return plan;
}

}  // namespace

void AddRoads_versus(RoadList& roads) { roads.Add(VersusRoad()); }

}  // namespace matchrun
