// The team battle's whole course: side 1's team of three against the
// computer's teams step after step, the last step won, the course's close
// with the item list result (the team's members, and the team course's
// achievement tried) and what follows the course's end.
#include "game/records/game_modes.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
using namespace zuk::input;

constexpr int16_t kStickRight = 32767;
// The bouts of the fixture's team course: one a step.
constexpr uint32_t kTeamCourseBouts = 6;
// How far into the spotlight side 1 presses its skip (past the item list's
// own count-up), and for how long.
constexpr int32_t kSpotlightSkipFrame = 320;
constexpr int32_t kSkipHeld = 2;
// The frame of the front end's hand-over at which side 1 confirms the unlock
// scene's announcement (shown in full from its frame 10 for 140 frames).
constexpr uint32_t kAnnouncementPressFrame = 240;

// The team battle (game mode 4), as the team road chooses it: a team of three
// (the grid's first two cells and, past the locked cell, the fourth). Side 1
// presses on in every fight, so each step's team falls member after member;
// the last step won closes the course: the spotlight shows the item list of
// the team's members, which side 1 skips once its count is done. The road
// ends as the mode after the front end's hand-over starts.
RoadPlan TeamCourseRoad() {
    RoadPlan plan;
    plan.name = "team-course";
    plan.about =
        "one player's team of three through the team battle's whole course: every step's team beaten, the item list "
        "result of the course's close, the unlock scene after it";
    plan.gameMode = flow::kGameModeTeam;
    plan.screens = {
        {flow::kFlowModeTitle, {kBack}},
        {flow::kFlowModeFrontEndEntry, HubPressesTo(flow::kGameModeTeam)},
    };
    plan.selection = {
        {80, 1, 0, kButtonA, 0},     {100, 1, 0, kButtonA, 0}, {110, 3, 0, 0, kStickRight}, {130, 1, 0, kButtonA, 0},
        {140, 3, 0, 0, kStickRight}, {150, 1, 0, kButtonA, 0}, {160, 3, 0, 0, kStickRight}, {180, 1, 0, kButtonA, 0},
    };
    plan.match = MatchPads::kPeoplesSides;
    plan.ownPresses = [](const RoadResult&, const RoadFrame& now, Gamepad pads[2]) {
        PressOnInTheFight(now, pads);
        if (now.mode == flow::kFlowModeMatch && now.sceneState == flow::kSceneState15 &&
            now.stateFrames >= kSpotlightSkipFrame && now.stateFrames < kSpotlightSkipFrame + kSkipHeld)
            pads[0].buttons |= kStart;
        if (now.mode == flow::kFlowModeFrontEnd && now.inMode >= kAnnouncementPressFrame &&
            now.inMode < kAnnouncementPressFrame + kSkipHeld)
            pads[0].buttons = kStart;
    };
    plan.stop = StopsWhenModeStartsAfterBouts(flow::kFlowModePictures, kTeamCourseBouts);
    plan.stopLine = "the pictures start after the course's end";
    plan.stopGoal = "the team course's end and the pictures after it";
    plan.frameBound = 26'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch, flow::kFlowModeFrontEnd};
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFight, flow::kSceneStateRoundDecision,
                               flow::kSceneStateTransition, flow::kSceneState15};
    plan.expect.bouts = kTeamCourseBouts;
    plan.expect.resultScreens = 1;
    return plan;
}

}  // namespace

void AddRoads_team_course(RoadList& roads) { roads.Add(TeamCourseRoad()); }

}  // namespace matchrun
