// The roads of the modes that count a course or a team: time attack (a
// course on the clock, its time result after each won step), survival
// (opponent after opponent, the count of the beaten), the team battle (a
// team against the computer's teams) and team versus (two players' teams,
// the team result charts), each from the title through the hub's entry of
// its mode.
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
    plan.ownPresses = [](const RoadResult&, const RoadFrame& now, Gamepad pads[2]) { PressOnInTheFight(now, pads); };
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch};
    return plan;
}

// The time attack course: each step's bout won by a knock-out, the time
// result's time lines after the first (the step's time on the player's
// clock against the course's best), the last step won (outcome 5) and the
// special bout that follows it; the special bout won closes the course: the
// preset entrance, the finale, the fixed stage's load and the player
// spotlight with the full time result, which side 1's start press skips
// once it takes presses. The road ends in the load screen after the game,
// which holds its count for the progress save before its fade.
constexpr int32_t kSpotlightPressFrame = 320;
constexpr uint32_t kGameEndFrames = 300;

RoadPlan TimeAttackRoad() {
    RoadPlan plan = CourseRoad("time-attack",
                               "one player against the computer through the time attack course: each step won by a "
                               "knock-out, the time result with the step's time after the first, the last step, the "
                               "special bout after it and the course's close: the finale, the player spotlight with "
                               "the full time result and the load screen after the game",
                               flow::kGameModeTimeAttack);
    plan.ownPresses = [](const RoadResult&, const RoadFrame& now, Gamepad pads[2]) {
        PressOnInTheFight(now, pads);
        if (now.mode == flow::kFlowModeMatch && now.sceneState == flow::kSceneState15 &&
            now.stateFrames >= kSpotlightPressFrame && now.stateFrames < kSpotlightPressFrame + 3)
            pads[0].buttons = kStart;
    };
    plan.stop = [](const RoadResult& road, const RoadFrame& now) {
        if (now.sceneState != flow::kSceneStateGameEnd || road.sceneStates.empty()) return false;
        return now.frame >= road.sceneStates.back().frame + kGameEndFrames;
    };
    plan.stopLine = "the load screen after the game holds for the progress save";
    plan.stopGoal = "the load screen after the course's close";
    plan.frameBound = 10'000;
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFight,
                               flow::kSceneStateRoundResult, flow::kSceneStateRoundDecision,
                               flow::kSceneStateSpecialBout, flow::kSceneStatePresetEntrance,
                               flow::kSceneState14,          flow::kSceneStateModeEnd,
                               flow::kSceneState15,          flow::kSceneStateGameEnd};
    plan.expect.bouts = fixture::kTimeAttackSteps + 1;
    plan.expect.resultScreens = fixture::kTimeAttackSteps;
    return plan;
}

// How long into the spotlight side 1 presses its skip (the spotlight takes
// one from its frame 300 on in team versus).
constexpr int32_t kSpotlightSkipFrame = 320;
constexpr int32_t kSkipHeld = 2;
constexpr uint32_t kSpotlightPressEvery = 100;

// Survival: the first opponent beaten by a knock-out and counted (the
// defeats of each character), the next walking in on the same stage; then
// side 1 stands, and that opponent wins the step (the course's computer
// plays at the level survival gives it, 8, and a lost step ends the course):
// the mode end, the player spotlight with the character count screen (side
// 1's start ends the ranking's name entry and then skips the spotlight), the
// load screen after the game and the front end's hand-over to the pictures,
// where the road ends as they start.
constexpr uint32_t kSurvivalRoadOpponents = 1;
constexpr uint32_t kSurvivalRoadBouts = 1;

RoadPlan SurvivalRoad() {
    RoadPlan plan = CourseRoad("survival",
                               "one player against the computer through survival's course: the first opponent "
                               "beaten by a knock-out and counted, the next walking in on the same stage and winning, "
                               "and the count screen of the course's end",
                               flow::kGameModeSurvival);
    plan.ownPresses = [](const RoadResult& road, const RoadFrame& now, Gamepad pads[2]) {
        if (road.beaten.size() < kSurvivalRoadOpponents) PressOnBehindTheGuard(now, pads);
        else if (now.mode == flow::kFlowModeMatch) pads[0] = Gamepad{};
        // The spotlight: the name entry of the course's ranking first (start
        // ends it), then the spotlight's skip; a press every while.
        if (now.mode == flow::kFlowModeMatch && now.sceneState == flow::kSceneState15 && !road.sceneStates.empty() &&
            (now.frame - road.sceneStates.back().frame) % kSpotlightPressEvery < kSkipHeld)
            pads[0].buttons |= kStart;
    };
    plan.stop = StopsWhenModeStartsAfterBouts(flow::kFlowModePictures, kSurvivalRoadBouts);
    plan.stopLine = "the pictures start after the course's end";
    plan.stopGoal = "the course's end and the pictures after it";
    plan.frameBound = 12'000;
    plan.expect.modes.push_back(flow::kFlowModeFrontEnd);
    plan.expect.modes.push_back(flow::kFlowModePictures);
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFighterEntrance,
                               flow::kSceneStateFight,       flow::kSceneStateRoundDecision,
                               flow::kSceneStateTransition,  flow::kSceneStateModeEnd,
                               flow::kSceneState15,          flow::kSceneStateGameEnd};
    plan.expect.bouts = kSurvivalRoadBouts;
    plan.expect.resultScreens = 1;
    return plan;
}

// The team modes' selection: a side's presses choose its team size (each
// press left one member fewer) and then its members, a cell to the right of
// the one before each time (the side's own members' cells are taken).
constexpr int16_t kStickLeft = -32767, kStickRight = 32767;

// The team battle (game mode 4): side 1's team of three (the size as it
// comes; its members the grid's first two cells and, past the locked cell,
// whose confirm the selection refuses, the fourth) against the computer's
// team of the first step, whose members walk in one after another
// as each falls (the transition and the entrance, within the bout), the team
// beaten (outcome 3) and the next step's team coming on in a bout of its own.
// The road ends at that bout's first fight frame (`--frames N` goes on
// through the course's steps).
RoadPlan TeamRoad() {
    RoadPlan plan = CourseRoad("team",
                               "one player's team of three against the computer's teams: each member of the first "
                               "team knocked out and the next walking in, the team beaten and the next step's team "
                               "in a bout of its own",
                               flow::kGameModeTeam);
    plan.selection = {
        {80, 1, 0, kButtonA, 0},     {100, 1, 0, kButtonA, 0}, {110, 3, 0, 0, kStickRight}, {130, 1, 0, kButtonA, 0},
        {140, 3, 0, 0, kStickRight}, {150, 1, 0, kButtonA, 0}, {160, 3, 0, 0, kStickRight}, {180, 1, 0, kButtonA, 0},
    };
    plan.stop = StopsAtSecondBoutFight;
    plan.stopLine = "the next step's team fights";
    plan.stopGoal = "the next step's team's fight";
    plan.frameBound = 6'000;
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFight, flow::kSceneStateRoundDecision,
                               flow::kSceneStateTransition};
    plan.expect.bouts = 2;
    return plan;
}

// The team battle lost: side 1's team of one (three presses left before the
// size's confirm, the last held at one member) stands in every fight, and
// the computer's first member wins on the clock; the lost team brings the
// continue countdown, which side 1 lets run out. The game's end then shows
// the pictures with the team table's rows on the records roll (the pictures'
// range starts at the team table after a team course), and the road ends
// once the roll has been up for a while.
constexpr uint32_t kTeamLostAnnouncementPress = 240;
constexpr uint32_t kTeamLostPictureFrames = 400;

RoadPlan TeamLostRoad() {
    RoadPlan plan = CourseRoad("team-lost-refused",
                               "one player's team of one who stands in the team battle: the computer's member wins "
                               "on the clock, the continue countdown runs out and the records roll shows the team "
                               "table over the pictures",
                               flow::kGameModeTeam);
    plan.selection = {
        {40, 3, 0, 0, kStickLeft}, {50, 3, 0, 0, kStickLeft}, {60, 3, 0, 0, kStickLeft},
        {80, 1, 0, kButtonA, 0},   {100, 1, 0, kButtonA, 0},
    };
    plan.ownPresses = [](const RoadResult&, const RoadFrame& now, Gamepad pads[2]) {
        // The front end's hand-over may announce a slot the course made
        // pending; a confirm passes it.
        if (now.mode == flow::kFlowModeFrontEnd && now.inMode >= kTeamLostAnnouncementPress &&
            now.inMode < kTeamLostAnnouncementPress + kSkipHeld)
            pads[0].buttons = kStart;
        if (now.mode == flow::kFlowModeMatch) pads[0] = Gamepad{};
    };
    plan.stop = [](const RoadResult& road, const RoadFrame& now) {
        return now.mode == flow::kFlowModePictures && TimesStarted(road, flow::kFlowModePictures) > 0 &&
               now.inMode >= kTeamLostPictureFrames;
    };
    plan.stopLine = "the records roll shows the team table over the pictures";
    plan.stopGoal = "the pictures after the lost team battle";
    plan.frameBound = 10'000;
    plan.expect.modes.push_back(flow::kFlowModeFrontEnd);
    plan.expect.modes.push_back(flow::kFlowModePictures);
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFight, flow::kSceneStateRoundDecision,
                               flow::kSceneStateCountdown, flow::kSceneStateGameEnd};
    plan.expect.bouts = 1;
    return plan;
}

// Team versus (game mode 5): two players, teams of two each (side 2 joins
// on pad 1 and chooses as side 1 does), the stage chosen on the list. In the
// fights side 1 presses on and side 2 stands, so side 1's first member
// knocks out both of side 2's; the decision books the team match (outcome
// 15), the mode end loads its stage and the spotlight shows the team result
// charts, which side 1 skips; the match starts again at the selection, where
// the road ends.
RoadPlan TeamVersusRoad() {
    RoadPlan plan = CourseRoad("team-versus",
                               "two players' teams of two: side 2's members knocked out one after another, the team "
                               "result charts, and back to the selection",
                               flow::kGameModeTeamVersus);
    plan.selection = {
        {40, 3, 0, 0, kStickLeft},   {45, 3, 1, 0, kStickLeft},   {50, 3, 0, 0, kStickLeft}, {55, 3, 1, 0, kStickLeft},
        {80, 1, 0, kButtonA, 0},     {90, 1, 1, kButtonA, 0},     {100, 1, 0, kButtonA, 0},  {105, 1, 1, kButtonA, 0},
        {110, 3, 0, 0, kStickRight}, {115, 3, 1, 0, kStickRight}, {130, 1, 0, kButtonA, 0},  {140, 1, 1, kButtonA, 0},
        {190, 1, 1, kDpadDown, 0},   {260, 1, 1, kButtonA, 0},
    };
    plan.match = MatchPads::kBothPads;
    plan.ownPresses = [](const RoadResult&, const RoadFrame& now, Gamepad pads[2]) {
        PressOnInTheFight(now, pads);
        if (now.mode == flow::kFlowModeMatch && now.sceneState == flow::kSceneStateFight) pads[1] = Gamepad{};
        if (now.mode == flow::kFlowModeMatch && now.sceneState == flow::kSceneState15 &&
            now.stateFrames >= kSpotlightSkipFrame && now.stateFrames < kSpotlightSkipFrame + kSkipHeld)
            pads[0].buttons |= kStart;
    };
    plan.stop = StopsWhenModeStartsAfterBouts(flow::kFlowModeSelection, 1);
    plan.stopLine = "the selection starts again after the team result charts";
    plan.stopGoal = "the selection after the team match";
    plan.frameBound = 6'000;
    plan.expect.modes.push_back(flow::kFlowModeSelection);
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFight,   flow::kSceneStateRoundDecision,
                               flow::kSceneStateTransition,  flow::kSceneStateModeEnd, flow::kSceneState15};
    plan.expect.bouts = 1;
    plan.expect.resultScreens = 1;
    return plan;
}

}  // namespace

void AddRoads_team_and_time(RoadList& roads) {
    roads.Add(TimeAttackRoad());
    roads.Add(SurvivalRoad());
    roads.Add(TeamRoad());
    roads.Add(TeamLostRoad());
    roads.Add(TeamVersusRoad());
}

}  // namespace matchrun
