// The title left alone: the attract loop. Nobody presses at the title, so
// after its wait the title sets up a demo match that the computer plays on
// both sides; the demo's time limit ends it and the attract pictures follow,
// the records roll over their two texture sets, where side 1's press brings
// the title back. The title is left alone
// again: the next demo shows the roster's next character, and side 1's press
// during its fight brings the title back once more, where the road ends.
#include "game/records/game_modes.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
using namespace zuk::input;

// The frame of the second demo's fight at which side 1 presses start, and
// for how long.
constexpr int32_t kDemoPressFrame = 200;
constexpr int32_t kPressFrames = 3;
// The frame after the pictures show at which side 1 presses start there.
constexpr uint32_t kPicturesPressFrame = 120;

RoadPlan AttractRoad() {
    RoadPlan plan;
    plan.name = "attract";
    plan.about =
        "the title left alone: its demo match of two computer fighters, the attract pictures after it and a press "
        "that brings the title back, then a second demo whose fight a press leaves for the title";
    // The demos are the title's: no hub entry begins a game mode for them.
    plan.gameMode = 0;
    // The title is left alone; on the pictures side 1 presses start (the
    // button the mode flow takes back to the title) a while after they show.
    // The computer plays both sides of a demo: the pads are still in it,
    // but for side 1's press below.
    plan.match = MatchPads::kPeoplesSides;
    plan.ownPresses = [](const RoadResult& road, const RoadFrame& now, Gamepad pads[2]) {
        if (now.mode == flow::kFlowModePictures && !road.pictures.empty()) {
            const uint32_t shown = road.pictures.back().shownFrame;
            if (shown != 0 && now.frame >= shown + kPicturesPressFrame &&
                now.frame < shown + kPicturesPressFrame + static_cast<uint32_t>(kPressFrames))
                pads[0].buttons = kStart;
        }
        if (now.mode == flow::kFlowModeMatch && TimesStarted(road, flow::kFlowModeMatch) == 2 &&
            now.sceneState == flow::kSceneStateFight && now.stateFrames >= kDemoPressFrame &&
            now.stateFrames < kDemoPressFrame + kPressFrames)
            pads[0].buttons = kStart;
    };
    plan.stop = [](const RoadResult& road, const RoadFrame& now) {
        return now.mode == flow::kFlowModeTitle && now.inMode == 0 && TimesStarted(road, flow::kFlowModeTitle) == 3;
    };
    plan.stopLine = "the title starts a third time";
    plan.stopGoal = "the title after the second demo";
    plan.frameBound = 6'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeMatch, flow::kFlowModePictures};
    plan.expect.sceneStates = {flow::kSceneStateRoundStart, flow::kSceneStateFight};
    plan.expect.bouts = 2;
    return plan;
}

}  // namespace

void AddRoads_attract(RoadList& roads) { roads.Add(AttractRoad()); }

}  // namespace matchrun
