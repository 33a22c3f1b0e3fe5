// The roads of a course lost to the computer: a player alone who stands in
// the fights while the computer plays side 2 and wins them on the clock, so
// the course's continue countdown comes, a continue is taken once and
// refused the next time, and the game ends; and the team battle lost by a
// team of one, whose continue starts the battle's teams over.
#include <string>

#include <fmt/format.h>

#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
using namespace zuk::input;

// How far into the first countdown side 1 presses start to continue (the
// countdown takes a join from its frame 11 on), and for how long.
constexpr int32_t kContinuePressFrame = 60;
constexpr int32_t kContinuePressHeld = 2;
constexpr uint32_t kLostCourseBouts = 1;
// The frame of the front end's hand-over at which side 1 confirms the unlock
// scene's announcement (shown in full from its frame 10 for 140 frames).
constexpr uint32_t kAnnouncementPressFrame = 240;
constexpr uint32_t kAnnouncementPressHeld = 2;

// The arcade course lost: side 1 stands in every fight. The computer lands
// a hit and wins the first bout on the clock (a time-up decided by life,
// outcome 4), and the continue countdown starts; side 1 presses start in it,
// takes the continue, and the bout is fought again from its round start.
// The computer wins again (whether in that bout or, when the player wins it,
// in a later one); side 1 lets that countdown run out, and the game ends: the
// load screen after the game, the front end's hand-over and the pictures,
// where the road ends as they start.
RoadPlan LostCourseRoad() {
    RoadPlan plan;
    plan.name = "arcade-lost";
    plan.about =
        "one player who stands in the fights of the arcade course: the computer wins on the clock, a continue "
        "taken in the countdown, the computer winning again and that countdown left to run out, and the game's "
        "end";
    plan.gameMode = flow::kGameModeArcade;
    plan.screens = {
        {flow::kFlowModeTitle, {kBack}},
        {flow::kFlowModeFrontEndEntry, HubPressesTo(flow::kGameModeArcade)},
    };
    plan.selection = {
        {80, 1, 0, kButtonA, 0},
        {100, 1, 0, kButtonA, 0},
    };
    plan.match = MatchPads::kPeoplesSides;
    plan.ownPresses = [](const RoadResult& road, const RoadFrame& now, Gamepad pads[2]) {
        // The front end's hand-over shows the unlock scene's announcement of
        // the slot the course's start made pending, which waits for a
        // confirm (start) once shown.
        if (now.mode == flow::kFlowModeFrontEnd && now.inMode >= kAnnouncementPressFrame &&
            now.inMode < kAnnouncementPressFrame + kAnnouncementPressHeld)
            pads[0].buttons = kStart;
        if (now.mode != flow::kFlowModeMatch) return;
        pads[0] = Gamepad{};
        if (now.sceneState == flow::kSceneStateCountdown && TimesEntered(road, flow::kSceneStateCountdown) == 1 &&
            now.stateFrames >= kContinuePressFrame && now.stateFrames < kContinuePressFrame + kContinuePressHeld)
            pads[0].buttons = kStart;
    };
    plan.stop = StopsWhenModeStartsAfterBouts(flow::kFlowModePictures, kLostCourseBouts);
    plan.stopLine = "the pictures start after the game's end";
    plan.stopGoal = "the game's end after the refused continue";
    plan.frameBound = 10'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch, flow::kFlowModeFrontEnd,      flow::kFlowModePictures};
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening,   flow::kSceneStateFight,     flow::kSceneStateRoundResult,
                               flow::kSceneStateRoundDecision, flow::kSceneStateCountdown, flow::kSceneStateGameEnd};
    plan.expect.bouts = kLostCourseBouts;
    return plan;
}

// The team battle lost: side 1 lowers its team to one member and stands in
// the fight; the computer's first member wins on the clock, the battle's
// continue countdown starts, and side 1's start in it takes the continue,
// which starts both teams over (each member unplayed, the first to come on
// again) and, through the transition, the bout again from its round start.
// The road ends as the continued bout's fight starts.
constexpr int16_t kStickLeft = -32767;

// The watch notes both fighters' team progress (the other team's members
// each has beaten) as the countdown and each fight start.
void WatchLostTeam(RoadWatch& w) {
    const RoadFrame& now = w.now;
    if (now.mode != flow::kFlowModeMatch || now.stateFrames != 0) return;
    if (now.sceneState != flow::kSceneStateCountdown && now.sceneState != flow::kSceneStateFight) return;
    const auto progress = [](int side) { return int32_t{game::fight::GetFighterRecord(side)->progressIndex}; };
    w.Note(fmt::format("team lost: {} {}: team progress {} and {}",
                       now.sceneState == flow::kSceneStateCountdown ? "countdown" : "fight",
                       TimesEntered(w.road, now.sceneState), progress(0), progress(1)));
}

RoadPlan LostTeamRoad() {
    RoadPlan plan;
    plan.name = "team-lost";
    plan.about =
        "one player's team of one that stands in the team battle's fight: the computer's member wins on the clock, "
        "and the continue taken in the countdown starts both teams over";
    plan.gameMode = flow::kGameModeTeam;
    plan.screens = {
        {flow::kFlowModeTitle, {kBack}},
        {flow::kFlowModeFrontEndEntry, HubPressesTo(flow::kGameModeTeam)},
    };
    plan.selection = {
        {40, 3, 0, 0, kStickLeft},
        {50, 3, 0, 0, kStickLeft},
        {80, 1, 0, kButtonA, 0},
        {100, 1, 0, kButtonA, 0},
    };
    plan.match = MatchPads::kPeoplesSides;
    plan.watch = WatchLostTeam;
    plan.ownPresses = [](const RoadResult& road, const RoadFrame& now, Gamepad pads[2]) {
        if (now.mode != flow::kFlowModeMatch) return;
        pads[0] = Gamepad{};
        if (now.sceneState == flow::kSceneStateCountdown && TimesEntered(road, flow::kSceneStateCountdown) == 1 &&
            now.stateFrames >= kContinuePressFrame && now.stateFrames < kContinuePressFrame + kContinuePressHeld)
            pads[0].buttons = kStart;
    };
    plan.stop = [](const RoadResult& road, const RoadFrame& now) {
        return TimesEntered(road, flow::kSceneStateCountdown) > 0 && TimesEntered(road, flow::kSceneStateFight) > 1 &&
               now.sceneState == flow::kSceneStateFight && now.stateFrames > 0;
    };
    plan.stopLine = "the continued bout fights";
    plan.stopGoal = "the fight after the continue";
    plan.frameBound = 6'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch};
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFight, flow::kSceneStateRoundDecision,
                               flow::kSceneStateCountdown, flow::kSceneStateTransition};
    plan.expect.bouts = 1;
    plan.expect.notes = {"team lost: countdown 1: team progress 0 and 1", "team lost: fight 2: team progress 0 and 0"};
    return plan;
}

}  // namespace

void AddRoads_lost_courses(RoadList& roads) {
    roads.Add(LostCourseRoad());
    roads.Add(LostTeamRoad());
}

}  // namespace matchrun
