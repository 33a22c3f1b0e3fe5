// The roads of the modes that count a course against the computer: time
// attack (a course on the clock, its time result after each won step) and
// survival (opponent after opponent, the count of the beaten), each from the
// title through the hub's entry of its mode.
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "tools/fixture_game/menu_files.h"
#include "tools/fixture_game/team_files.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
using namespace zuk::input;

// The hub's presses to the entry of game mode `mode`: a confirm on list 0's
// entry opens the game modes' list, a press down for each entry above the
// mode's, and a confirm starts it.
std::vector<uint16_t> HubPressesTo(flow::GameMode mode) {
    std::vector<uint16_t> presses = {kButtonA};
    for (int i = 0; i < fixture::GameModeEntryIndex(mode); ++i) presses.push_back(kDpadDown);
    presses.push_back(kButtonA);
    return presses;
}

// How near side 1 walks before it strikes (within a jab's reach), and its
// jab: held two frames of every twenty (a jab's clip plays in sixteen).
constexpr float kStrikeDistance = 1.1f;
constexpr int32_t kJabCycle = 20;
constexpr int32_t kJabHeld = 2;

// Side 1 presses on in every fight of the course: it walks up to the
// opponent and jabs until the opponent's life is gone. The pads the road's
// script chose for the fight are replaced; on every other screen they stay.
void PressOn(const RoadFrame& now, Gamepad pads[2]) {
    if (now.mode != flow::kFlowModeMatch || now.sceneState != flow::kSceneStateFight) return;
    pads[0] = Gamepad{};
    if (game::fight::GetFighterRecord(0)->fighterDistance >= kStrikeDistance) pads[0].thumbLX = 32767;
    else if (now.stateFrames % kJabCycle < kJabHeld) pads[0].buttons = kButtonX;
}

// What the course roads share: the title's press, the hub's way to the
// mode's entry, side 1 alone on the selection (it confirms its cell and its
// level; the computer's side and the stage are the course's), side 1 pressing
// on in the fights and side 2 the computer's.
RoadPlan CourseRoad(std::string name, std::string about, flow::GameMode mode) {
    RoadPlan plan;
    plan.name = std::move(name);
    plan.about = std::move(about);
    plan.gameMode = mode;
    plan.screens = {
        {flow::kFlowModeTitle, {kBack}},
        {flow::kFlowModeFrontEndEntry, HubPressesTo(mode)},
    };
    plan.selection = {
        {80, 1, 0, kButtonA, 0},
        {100, 1, 0, kButtonA, 0},
    };
    plan.match = MatchPads::kPeoplesSides;
    plan.ownPresses = [](const RoadResult&, const RoadFrame& now, Gamepad pads[2]) { PressOn(now, pads); };
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch};
    return plan;
}

// The time attack course: each step's bout won by a knock-out, the time
// result's time lines after the first (the step's time on the player's
// clock against the course's best), the last step won (outcome 5) and the
// special bout that follows it. The road ends as the special bout hands over
// to the next bout.
RoadPlan TimeAttackRoad() {
    RoadPlan plan = CourseRoad("time-attack",
                               "one player against the computer through the time attack course: each step won by a "
                               "knock-out, the time result with the step's time after the first, the last step and "
                               "the special bout after it",
                               flow::kGameModeTimeAttack);
    plan.stop = [](const RoadResult& road, const RoadFrame& now) {
        return TimesEntered(road, flow::kSceneStateSpecialBout) > 0 && now.sceneState == flow::kSceneStateIdle;
    };
    plan.stopLine = "the special bout hands over to the next bout";
    plan.stopGoal = "the special bout after the course's last step";
    plan.frameBound = 8'000;
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFight, flow::kSceneStateRoundResult,
                               flow::kSceneStateRoundDecision, flow::kSceneStateSpecialBout};
    plan.expect.bouts = fixture::kTimeAttackSteps;
    plan.expect.resultScreens = fixture::kTimeAttackSteps - 1;
    return plan;
}

// Survival: opponent after opponent, each beaten by a knock-out and counted
// (the defeats of each character), the next one walking in on the same
// stage or opening a new bout on its own, up to the fourth.
constexpr uint32_t kSurvivalRoadOpponents = 4;

RoadPlan SurvivalRoad() {
    RoadPlan plan = CourseRoad("survival",
                               "one player against the computer through survival's course: four opponents beaten by "
                               "knock-outs and counted, the next walking in on the same stage or in a bout of its "
                               "own",
                               flow::kGameModeSurvival);
    plan.stop = [](const RoadResult& road, const RoadFrame& now) {
        uint32_t beaten = 0;
        for (const RoadStep& s : road.sceneStates) beaten += s.value == flow::kSceneStateRoundDecision ? 1 : 0;
        return beaten >= kSurvivalRoadOpponents && now.sceneState != flow::kSceneStateRoundDecision;
    };
    plan.stopLine = "the fourth opponent's decision is over";
    plan.stopGoal = "four opponents beaten";
    plan.frameBound = 10'000;
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFighterEntrance, flow::kSceneStateFight,
                               flow::kSceneStateRoundDecision, flow::kSceneStateTransition};
    plan.expect.bouts = kSurvivalRoadOpponents / 2;
    return plan;
}

}  // namespace

void AddRoads_team_and_time(RoadList& roads) {
    roads.Add(TimeAttackRoad());
    roads.Add(SurvivalRoad());
}

}  // namespace matchrun
