// The spark floor road: a versus bout on stage 9, whose floor is of the two
// surface kinds that throw sparks where a fighter treads (the fixture's stage
// 9, tools/fixture_game/stage_data.h), so the character-bound effects hand
// each step and landing to the two spark families' emitters instead of the
// surface's particles.
#include <cstddef>
#include <vector>

#include "game/records/game_modes.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "tools/fixture_game/stage_data.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
using namespace zuk::input;

// Side 2 pages the stage list once for each stage before the spark floor's
// (the list holds every stage in order and opens on stage 0), a press every
// few frames once the carousel has spun in, then confirms.
constexpr uint32_t kFirstPageFrame = 190;
constexpr uint32_t kPageEvery = 6;
constexpr uint32_t kConfirmAfterPages = 70;
// The match's first round is fought before the stage's file is read (the
// stage loads in the transition between rounds), so the road plays on into
// the second, on the spark floor's ground, and ends as it is decided.
constexpr size_t kRoundsPlayed = 2;

std::vector<SelectPress> SparkFloorSelection() {
    // Both sides confirm their cells and levels as on the versus road.
    std::vector<SelectPress> presses = {
        {80, 1, 0, kButtonA, 0},
        {100, 1, 0, kButtonA, 0},
        {120, 1, 1, kButtonA, 0},
        {140, 1, 1, kButtonA, 0},
    };
    const uint32_t pages = static_cast<uint32_t>(fixture::stage::kSparkFloorStage);
    for (uint32_t i = 0; i < pages; ++i) presses.push_back({kFirstPageFrame + kPageEvery * i, 1, 1, kDpadDown, 0});
    presses.push_back({kFirstPageFrame + kPageEvery * pages + kConfirmAfterPages, 1, 1, kButtonA, 0});
    return presses;
}

RoadPlan SparkFloorRoad() {
    RoadPlan plan;
    plan.name = "spark-floor";
    plan.about =
        "two players, side 2 on pad 1: a versus bout on the spark floor's stage (9), whose surfaces throw sparks "
        "where the fighters tread, up to the bout's second decided round";
    plan.gameMode = flow::kGameModeVersus;
    plan.screens = {
        {flow::kFlowModeTitle, {kBack}},
        {flow::kFlowModeFrontEndEntry, {kButtonA, kButtonA}},
    };
    plan.selection = SparkFloorSelection();
    plan.match = MatchPads::kBothPads;
    plan.watch = [](RoadWatch& w) {
        if (w.memory[0] != 0 || w.road.bouts.empty()) return;
        w.memory[0] = 1;
        if (w.road.bouts.front().stage == fixture::stage::kSparkFloorStage)
            w.Note("spark floor: the bout opens on the spark floor's stage");
    };
    plan.stop = [](const RoadResult& road, const RoadFrame& now) {
        return !road.bouts.empty() && road.bouts.front().rounds.size() >= kRoundsPlayed &&
               now.sceneState == flow::kSceneStateRoundDecision;
    };
    plan.stopLine = "the bout's second round is decided";
    plan.stopGoal = "the bout's second round, on the spark floor's ground";
    plan.frameBound = 4'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch};
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFight};
    plan.expect.bouts = 1;
    plan.expect.notes.push_back("spark floor: the bout opens on the spark floor's stage");
    return plan;
}

}  // namespace

void AddRoads_spark_floor(RoadList& roads) { roads.Add(SparkFloorRoad()); }

}  // namespace matchrun
