// The course roads with the second value set: the hub's extras start the time
// attack course and the arcade course with the mode's argument 1, so the
// selection shows side 1 its option page before its level, and the course
// draws the fighters' items (the computer's look at the selection, each next
// bout's opponent, the special bout's borrowed character) by the mode's rules.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <fmt/format.h>

#include "game/frontend/hub/menu_hub.h"
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "programs/matchrun/roads/extras_walk.h"
#include "tools/fixture_game/item_course_files.h"
#include "tools/fixture_game/menu_files.h"
#include "tools/fixture_game/team_files.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
namespace fe = game::frontend;
using game::fight::FighterRecord;
using guest::GuestPtr;
using namespace zuk::input;

// The watch's memory.
constexpr size_t kStep = 0, kPressFrame = 1, kPressed = 2, kBoutsNoted = 3;

enum Step : int32_t { kAtTitle = 0, kInHub, kStarted };

// The watch of a course road with items: the title's press, the hub's walk
// to the extras' entry of `mode` with the second value set, and at each
// bout's first fight frame a note of both fighters' characters and items.
std::function<void(RoadWatch&)> ItemCourseWatch(flow::GameMode mode, std::string label) {
    return [mode, label](RoadWatch& w) {
        const RoadFrame& now = w.now;
        int32_t& step = w.memory[kStep];
        if (step == kAtTitle) {
            if (now.mode == flow::kFlowModeTitle && now.inMode >= 100 && PressAndWait(w, kBack, kPressFrame, kPressed))
                step = kInHub;
            return;
        }
        if (step == kInHub) {
            if (now.mode != flow::kFlowModeFrontEndEntry || now.inMode < 100) return;
            const auto wanted = [mode](const fe::MenuHubAction& a) {
                return a.kind == mode && a.modeArgument == fixture::kItemCourseModeArgument;
            };
            if (WalkToExtrasEntry(w, wanted, kPressFrame, kPressed)) {
                w.Note(fmt::format("{}: the hub's entry with items is started", label));
                step = kStarted;
            }
            return;
        }
        const int32_t bouts = static_cast<int32_t>(w.road.bouts.size());
        if (now.mode != flow::kFlowModeMatch || now.sceneState != flow::kSceneStateFight ||
            bouts <= w.memory[kBoutsNoted])
            return;
        w.memory[kBoutsNoted] = bouts;
        const flow::GameState& game = *flow::GetGameState();
        const GuestPtr<FighterRecord> player(game.controllingPlayer), opponent(game.opponentFighter);
        if (!player || !opponent) return;
        w.Note(
            fmt::format("{}: bout {} with the second value set {}: side 1 character {} item {}, the computer "
                        "character {} item {}",
                        label, bouts, int32_t{game.modeSetB}, int32_t{player->characterId}, int32_t{player->short8C},
                        int32_t{opponent->characterId}, int32_t{opponent->short8C}));
    };
}

// What both roads share: side 1 alone on the selection, which confirms its
// cell, its option page and its level; the fights pressed on.
RoadPlan ItemCourseRoad(std::string name, std::string about, flow::GameMode mode, std::string label) {
    RoadPlan plan;
    plan.name = std::move(name);
    plan.about = std::move(about);
    plan.gameMode = mode;
    plan.gameModeArgument = fixture::kItemCourseModeArgument;
    plan.watch = ItemCourseWatch(mode, std::move(label));
    plan.selection = {
        {80, 1, 0, kButtonA, 0},
        {110, 1, 0, kButtonA, 0},
        {140, 1, 0, kButtonA, 0},
    };
    plan.match = MatchPads::kPeoplesSides;
    plan.ownPresses = [](const RoadResult&, const RoadFrame& now, Gamepad pads[2]) { PressOnInTheFight(now, pads); };
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch};
    return plan;
}

// The time attack course with items: each step's opponent takes the item
// its course step names, and the special bout's borrowed character the item
// the course gives it; the road ends at the fight of the bout the special
// bout hands over to.
RoadPlan TimeAttackItemsRoad() {
    RoadPlan plan = ItemCourseRoad("time-attack-items",
                                   "one player through the time attack course with the second value set: the option "
                                   "page on the selection, each step's opponent with its course step's item, the "
                                   "special bout's borrowed character with the course's item; up to the fight after it",
                                   flow::kGameModeTimeAttack, "time attack with items");
    plan.stop = [](const RoadResult& road, const RoadFrame& now) {
        return TimesEntered(road, flow::kSceneStateSpecialBout) > 0 &&
               road.bouts.size() >= fixture::kTimeAttackSteps + 1u && now.sceneState == flow::kSceneStateFight;
    };
    plan.stopLine = "the bout after the special bout fights";
    plan.stopGoal = "the fight of the bout after the special bout";
    plan.frameBound = 8'000;
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFight, flow::kSceneStateRoundDecision,
                               flow::kSceneStateSpecialBout};
    plan.expect.bouts = fixture::kTimeAttackSteps + 1;
    plan.expect.notes = {"time attack with items: the hub's entry with items is started",
                         "time attack with items: bout 1 with the second value set 1"};
    return plan;
}

// The arcade course with items: the computer's look at the selection and
// the next bout's opponent draw their items from the opponent's unlocked
// ones; the road ends at the second bout's fight.
RoadPlan ArcadeItemsRoad() {
    RoadPlan plan = ItemCourseRoad("arcade-items",
                                   "one player against the computer in the arcade course with the second value set: "
                                   "the option page on the selection, the opponents' items drawn; up to the second "
                                   "bout's fight",
                                   flow::kGameModeArcade, "arcade with items");
    plan.stop = StopsAtSecondBoutFight;
    plan.stopLine = "the second bout fights";
    plan.stopGoal = "the second bout's fight";
    plan.frameBound = 6'000;
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFight, flow::kSceneStateRoundDecision};
    plan.expect.bouts = 2;
    plan.expect.notes = {"arcade with items: the hub's entry with items is started",
                         "arcade with items: bout 2 with the second value set 1"};
    return plan;
}

// The arcade course with items on to its seventh step: the bouts of the
// drawn steps, the character scene and the fighter change, whose banner of
// the next fighter is drawn only with the second value set; the road ends at
// the fight of the bout after the fighter change.
RoadPlan ArcadeItemsCourseRoad() {
    RoadPlan plan = ItemCourseRoad("arcade-items-course",
                                   "one player against the computer in the arcade course with the second value set: "
                                   "the drawn steps' bouts, the seventh step's character scene and fighter change "
                                   "with the next fighter's banner; up to the fight after the fighter change",
                                   flow::kGameModeArcade, "arcade with items");
    plan.stop = [](const RoadResult& road, const RoadFrame& now) {
        return TimesEntered(road, flow::kSceneStateFighterChange) > 0 && now.sceneState == flow::kSceneStateFight;
    };
    plan.stopLine = "the bout after the fighter change fights";
    plan.stopGoal = "the fight of the bout after the fighter change";
    plan.frameBound = 20'000;
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFight, flow::kSceneStateRoundDecision,
                               flow::kSceneStateCharacterScene, flow::kSceneStateFighterChange};
    plan.expect.bouts = 7;
    plan.expect.notes = {"arcade with items: the hub's entry with items is started",
                         "arcade with items: bout 7 with the second value set 1"};
    return plan;
}

}  // namespace

void AddRoads_item_courses(RoadList& roads) {
    roads.Add(TimeAttackItemsRoad());
    roads.Add(ArcadeItemsRoad());
    roads.Add(ArcadeItemsCourseRoad());
}

}  // namespace matchrun
