// The survival road of a course whose opponents are drawn at random: the
// hub's extras start survival's course 8, whose step table names no
// opponent, so the selection draws the first step's opponent from the
// characters the rules allow (any but the player's own); the road ends at
// that bout's fight.
#include <cstddef>
#include <cstdint>

#include <fmt/format.h>

#include "game/frontend/hub/menu_hub.h"
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "programs/matchrun/roads/extras_walk.h"
#include "tools/fixture_game/menu_files.h"
#include "tools/fixture_game/random_survival_files.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
namespace fe = game::frontend;
using game::fight::FighterRecord;
using guest::GuestPtr;
using namespace zuk::input;

// The watch's memory.
constexpr size_t kStep = 0, kPressFrame = 1, kPressed = 2;

enum Step : int32_t { kAtTitle = 0, kInHub, kStarted, kNoted };

// The title's press, the hub's walk to the entry, and at the first fight
// frame a note of both fighters' characters.
void WatchRandomSurvival(RoadWatch& w) {
    const RoadFrame& now = w.now;
    int32_t& step = w.memory[kStep];
    if (step == kAtTitle) {
        if (now.mode == flow::kFlowModeTitle && now.inMode >= 100 && PressAndWait(w, kBack, kPressFrame, kPressed))
            step = kInHub;
        return;
    }
    if (step == kInHub) {
        if (now.mode != flow::kFlowModeFrontEndEntry || now.inMode < 100) return;
        const auto wanted = [](const fe::MenuHubAction& a) {
            return a.kind == flow::kGameModeSurvival && a.value == fixture::kRandomSurvivalCourse;
        };
        if (WalkToExtrasEntry(w, wanted, kPressFrame, kPressed)) {
            w.Note("random survival: the hub's entry of course 8 is started");
            step = kStarted;
        }
        return;
    }
    if (step != kStarted || now.mode != flow::kFlowModeMatch || now.sceneState != flow::kSceneStateFight) return;
    const flow::GameState& game = *flow::GetGameState();
    const GuestPtr<FighterRecord> player(game.controllingPlayer), opponent(game.opponentFighter);
    if (!player || !opponent) return;
    step = kNoted;
    w.Note(fmt::format("random survival: course {} step 1: side 1 character {} against the drawn character {}",
                       int32_t{game.word24}, int32_t{player->characterId}, int32_t{opponent->characterId}));
}

RoadPlan RandomSurvivalRoad() {
    RoadPlan plan;
    plan.name = "survival-random";
    plan.about =
        "one player through the hub's survival of course 8, whose opponents are drawn at random: the first step's "
        "opponent drawn at the selection; up to its bout's fight";
    plan.gameMode = flow::kGameModeSurvival;
    plan.watch = WatchRandomSurvival;
    plan.selection = {
        {80, 1, 0, kButtonA, 0},
        {100, 1, 0, kButtonA, 0},
    };
    plan.match = MatchPads::kPeoplesSides;
    plan.stop = [](const RoadResult& road, const RoadFrame& now) {
        return !road.bouts.empty() && now.sceneState == flow::kSceneStateFight && now.stateFrames > 0;
    };
    plan.stopLine = "the first step's bout fights";
    plan.stopGoal = "the first step's fight";
    plan.frameBound = 3'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch};
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFight};
    plan.expect.bouts = 1;
    plan.expect.notes = {"random survival: the hub's entry of course 8 is started",
                         "random survival: course 8 step 1: side 1 character"};
    return plan;
}

}  // namespace

void AddRoads_random_survival(RoadList& roads) { roads.Add(RandomSurvivalRoad()); }

}  // namespace matchrun
