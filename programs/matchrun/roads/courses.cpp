// The course roads: a player alone against the computer through the arcade
// course of bouts, from the title through the hub into the course and on to
// where the road's story of it ends: the whole course to its ending, and a
// course a second player joins.
#include <fmt/format.h>

#include "game/camera/camera_shots.h"
#include "game/camera/camera_work.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
using namespace zuk::input;

// What every course road shares: the title's press, the hub's way to the
// arcade entry, side 1 alone on the selection (it confirms its cell and its
// level; the computer's side and the stage are the course's), and the pads of
// the people's sides in the match (side 2 the computer's).
// The frame of the default mode after the ending pictures at which side 1
// presses start (the mode flow's return to the title): past the mode's dim,
// once the showcase has drawn its caption for a few frames.
constexpr uint32_t kAfterPicturesPressFrame = 45;
// The frame of the unlock scene at which side 1 confirms its announcement
// (shown in full from the announcement's frame 10 for 140 frames).
constexpr uint32_t kAnnouncementPressFrame = 240;

RoadPlan CourseRoad(std::string name, std::string about) {
    RoadPlan plan;
    plan.name = std::move(name);
    plan.about = std::move(about);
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
    plan.frameBound = 40'000;
    return plan;
}

// The whole course: six bouts won, the seventh step's character scene, which
// sends the fighters through the selection again (side 1 confirms its cell and
// level once more), the seventh step's bout and the round after its fighter
// change, the special bout, the preset entrance and the finale, the
// character presentation, the load screen and the front end's hand-over to
// the ending pictures. The pictures run to their end (no press leaves them:
// the front end cleared the title's return) and ask for the next default
// mode, which side 1's start press leaves for the title, where the road ends.
RoadPlan ArcadeRoad() {
    RoadPlan plan = CourseRoad("arcade",
                               "one player against the computer through the whole arcade course: its bouts, the "
                               "seventh step's character scene, the special bout, the finale, the ending pictures "
                               "and the way back to the title");
    plan.stop = [](const RoadResult& road, const RoadFrame& now) {
        return !road.bouts.empty() && now.mode == flow::kFlowModeTitle && now.inMode == 0 &&
               TimesStarted(road, flow::kFlowModePictures) > 0;
    };
    plan.ownPresses = [](const RoadResult& road, const RoadFrame& now, Gamepad pads[2]) {
        // The special bout's opponent trades blow for blow: side 1 fights it
        // behind its guard.
        if (TimesEntered(road, flow::kSceneStateSpecialBout) > 0) PressOnBehindTheGuard(now, pads);
        else PressOnInTheFight(now, pads);
        // The unlock scene's announcement waits for a confirm (start) once shown.
        if (now.mode == flow::kFlowModeFrontEnd && now.inMode >= kAnnouncementPressFrame &&
            now.inMode < kAnnouncementPressFrame + 3)
            pads[0].buttons = kStart;
        if (now.mode == flow::kFlowModeDefaultB && TimesStarted(road, flow::kFlowModePictures) > 0 &&
            now.inMode >= kAfterPicturesPressFrame && now.inMode < kAfterPicturesPressFrame + 3)
            pads[0].buttons = kStart;
    };
    plan.stopLine = "the title starts after the ending pictures";
    plan.stopGoal = "the title after the course's ending pictures";
    plan.expect.modes = {flow::kFlowModeTitle,    flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch,    flow::kFlowModeMenu,          flow::kFlowModeAfterScreenE,
                         flow::kFlowModeFrontEnd, flow::kFlowModePictures,      flow::kFlowModeDefaultB};
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening,
                               flow::kSceneStateFighterEntrance,
                               flow::kSceneStateRoundStart,
                               flow::kSceneStateFight,
                               flow::kSceneStateRoundResult,
                               flow::kSceneStateRoundDecision,
                               flow::kSceneStateCharacterScene,
                               flow::kSceneStateFighterChange,
                               flow::kSceneStateSpecialBout,
                               flow::kSceneStatePresetEntrance,
                               flow::kSceneState14};
    plan.expect.bouts = 8;
    return plan;
}

// A second player joins the course: pad 1 presses start during the first
// bout's fight, the game turns into a challenger's match (game mode 12), the
// restart sequence runs and asks for the selection, where side 2 chooses its
// cell, its level and the stage; the challenger's match is fought by both
// pads, its winner (side 1) goes back into the course against the computer,
// and the road ends as the course's next bout opens.
RoadPlan ArcadeChallengerRoad() {
    RoadPlan plan =
        CourseRoad("arcade-challenger",
                   "one player against the computer until a second player joins on pad 1 during the first bout: the "
                   "challenger's match, then the course again");
    plan.ownPresses = [](const RoadResult& road, const RoadFrame& now, Gamepad pads[2]) {
        const bool joined = TimesEntered(road, flow::kSceneStateFight) > 1 || now.gameMode == flow::kGameModeChallenger;
        if (now.mode == flow::kFlowModeMatch && now.bouts == 1 && now.sceneState == flow::kSceneStateFight && !joined &&
            now.stateFrames >= 200 && now.stateFrames < 203)
            pads[1].buttons = kStart;
        // On the challenger's selection side 2 chooses its cell and level
        // too, and then the stage (the challenger's match chooses it by pad).
        if (now.mode == flow::kFlowModeSelection && now.gameMode == flow::kGameModeChallenger) {
            if (now.inMode == 120 || now.inMode == 140 || now.inMode == 260) pads[1].buttons = kButtonA;
            if (now.inMode == 190) pads[1].buttons = kDpadDown;
        }
        // The challenger's match's first round: both people stand until the
        // clock runs out, a draw on equal health, which the challenger's match
        // fights again.
        if (now.mode == flow::kFlowModeMatch && now.gameMode == flow::kGameModeChallenger &&
            TimesEntered(road, flow::kSceneStateRoundResult) == 0)
            pads[0] = pads[1] = {};
    };
    // The decision after the drawn round sets up the orbit-shot work; the
    // fighters' stand there holds the throw hold and asks for a fighter shot,
    // which plays past its start and, the hold let go, hands the view back;
    // then it asks for an orbit shot, whose update runs it to its end.
    plan.watch = [](RoadWatch& w) {
        if (w.now.gameMode != flow::kGameModeChallenger || w.now.sceneState != flow::kSceneStateRoundDecision) return;
        const game::camera::ShotCameraWork& shot = *game::camera::ShotCameraWorkBody();
        const uint32_t request = shot.requestWord;
        // The fighter shot (request 0x8001, mode 1): once it has started
        // (state 1), a state of 4 with the work still in its mode is the hand
        // back by weight ramps when the camera-work flags fell (its own end
        // releases the work).
        const bool fighterShot = (request & 0x8003u) == 0x8001u && shot.shotMode == 1;
        if (fighterShot && shot.shotState == 1 && w.memory[1] == 0) w.memory[1] = 1;
        if (fighterShot && shot.shotState == 4 && w.memory[1] == 1) {
            w.memory[1] = 2;
            w.Note(
                fmt::format("challenger: the drawn round's decision played the stand's fighter shot past its "
                            "start and handed the view back, in the decision's frame {}",
                            w.now.stateFrames));
        }
        if (w.memory[0] != 0) return;
        // An orbit shot's request (not the fighter shot's, 0x8001), its work
        // released: it has run to its end.
        if (request == 0 || (request & 0x8003u) == 0x8001u || (request & 0x8003u) == 0x8003u || shot.shotState != 4 ||
            shot.shotMode != game::camera::kNoShotMode)
            return;
        w.memory[0] = 1;
        w.Note(
            fmt::format("challenger: the drawn round's decision played the stand's orbit shot (its request {:08X}) "
                        "to its end, in the decision's frame {} of {}",
                        request, w.now.stateFrames, static_cast<int32_t>(flow::GetGameState()->sceneLength)));
    };
    plan.stop = [](const RoadResult& road, const RoadFrame& now) {
        return now.gameMode == flow::kGameModeArcade && now.bouts >= 3 &&
               TimesStarted(road, flow::kFlowModeSelection) > 1;
    };
    plan.stopLine = "the course's bout after the challenger's match opens";
    plan.stopGoal = "the course's bout after the challenger's match";
    plan.expect.modes = {flow::kFlowModeSelection, flow::kFlowModeMatch};
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFight, flow::kSceneStateTransition,
                               flow::kSceneStateRoundDecision};
    plan.expect.bouts = 3;
    plan.expect.notes = {"challenger: the drawn round's decision played the stand's orbit shot",
                         "challenger: the drawn round's decision played the stand's fighter shot past its start"};
    return plan;
}

}  // namespace

void AddRoads_courses(RoadList& roads) {
    roads.Add(ArcadeRoad());
    roads.Add(ArcadeChallengerRoad());
}

}  // namespace matchrun
