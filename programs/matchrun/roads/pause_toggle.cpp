// The pause toggled: one player against the dummy in practice (chosen as the
// practice road chooses), whose start in the fight opens the pause menu; a
// while later the same start again closes it from the fight's pause control
// (the pause word turns back while the menu on top may be closed), and the
// fight goes on, where the road ends.
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "game/frontend/menus/menu_screens.h"
#include "game/records/game_modes.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
namespace fe = game::frontend;
using guest::GuestAddress;
using guest::GuestPtr;
using namespace zuk::input;

// The watch's memory slots.
enum Slot : size_t {
    kPhase = 0,   // where the plan's story is
    kPhaseFrame,  // the road's frame its phase began in
    kPressFrame,  // the frame of side 1's last press
};
enum Phase : int32_t {
    kFighting = 0,  // the fight a while, then start
    kMenuOpening,   // until the pause menu is up
    kMenuUp,        // the menu up a while, then start again
    kMenuClosing,   // until no screen is open
    kFightAgain,    // the fight goes on a while
    kDone,
};
// Frames of the fight before the first start, of the menu before the
// second, and of the fight after it.
constexpr int32_t kFightFrames = 120;
constexpr int32_t kMenuFrames = 40;
constexpr int32_t kAfterFrames = 60;
// A press lasts two frames.
constexpr int32_t kPressHeld = 2;

void Enter(RoadWatch& w, int32_t phase) {
    w.memory[kPhase] = phase;
    w.memory[kPhaseFrame] = static_cast<int32_t>(w.now.frame);
}
int32_t InPhase(const RoadWatch& w) { return static_cast<int32_t>(w.now.frame) - w.memory[kPhaseFrame]; }

// Side 1's hands: start held for its two frames after a press, else still.
void Hands(RoadWatch& w) {
    w.pads[0] = Gamepad{};
    const int32_t since = static_cast<int32_t>(w.now.frame) - w.memory[kPressFrame];
    if (w.memory[kPressFrame] != 0 && since < kPressHeld) w.pads[0].buttons = kStart;
}
void PressStart(RoadWatch& w) {
    w.memory[kPressFrame] = static_cast<int32_t>(w.now.frame);
    w.pads[0].buttons = kStart;
}

bool PauseMenuUp() {
    GuestPtr<fe::ScreenManagerBlock> stack = fe::Screens();
    if (stack->openCount <= 0 || stack->top.Address() == stack->end.Address() || !stack->top) return false;
    const GuestAddress page = fe::WorkOf(stack->top.Address())->descriptor.Address();
    return page == fe::kPage6Screen && GuestPtr<fe::ScreenDescriptor>(page)->state == fe::kScreenActive;
}

void WatchThePause(RoadWatch& w) {
    if (w.now.mode != flow::kFlowModeMatch) return;
    Hands(w);
    const int32_t open = fe::Screens()->openCount;
    switch (w.memory[kPhase]) {
        case kFighting:
            if (w.now.sceneState == flow::kSceneStateFight && w.now.stateFrames >= kFightFrames) {
                PressStart(w);
                Enter(w, kMenuOpening);
            }
            break;
        case kMenuOpening:
            if (PauseMenuUp()) {
                w.Note(fmt::format("pause: the pause menu is up ({} screens open)", open));
                Enter(w, kMenuUp);
            }
            break;
        case kMenuUp:
            if (InPhase(w) >= kMenuFrames) {
                PressStart(w);
                w.Note("pause: start again on the open menu");
                Enter(w, kMenuClosing);
            }
            break;
        case kMenuClosing:
            if (open == 0) {
                w.Note(fmt::format("pause: the pause button closed the menu, scene state {}", w.now.sceneState));
                Enter(w, kFightAgain);
            }
            break;
        case kFightAgain:
            if (InPhase(w) >= kAfterFrames && open == 0 && w.now.sceneState == flow::kSceneStateFight) {
                w.Note("pause: the fight went on");
                Enter(w, kDone);
            }
            break;
        default:
            break;
    }
}

RoadPlan PauseToggleRoad() {
    RoadPlan plan;
    plan.name = "pause-toggle";
    plan.about =
        "the pause toggled: one player against the dummy in practice, whose start in the fight opens the pause "
        "menu and whose start again closes it through the fight's pause control; the fight goes on";
    plan.gameMode = flow::kGameModePractice;
    plan.screens = {
        {flow::kFlowModeTitle, {kBack}},
        {flow::kFlowModeFrontEndEntry, HubPressesTo(flow::kGameModePractice)},
    };
    // Side 1 chooses both sides' cells and levels and the stage, as on the
    // practice road.
    plan.selection = {
        {60, 1, 0, kButtonX, 0},  {80, 1, 0, kButtonA, 0},   {90, 3, 0, 0, 32767},     {100, 1, 0, kButtonA, 0},
        {120, 1, 0, kButtonA, 0}, {140, 1, 0, kButtonA, 0},  {200, 1, 0, kButtonB, 0}, {240, 1, 0, kButtonA, 0},
        {260, 1, 0, kButtonA, 0}, {330, 1, 0, kDpadDown, 0}, {400, 1, 0, kButtonA, 0},
    };
    plan.match = MatchPads::kPeoplesSides;
    plan.watch = WatchThePause;
    plan.stop = [](const RoadResult& road, const RoadFrame&) { return Noted(road, "pause: the fight went on"); };
    plan.stopLine = "the fight goes on after the pause menu was closed by the pause button";
    plan.stopGoal = "the fight after the pause button closed the menu";
    plan.frameBound = 3'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch};
    plan.expect.sceneStates = {flow::kSceneStateRoundStart, flow::kSceneStateFight};
    plan.expect.bouts = 1;
    plan.expect.notes = {"pause: the pause menu is up", "pause: start again on the open menu",
                         "pause: the pause button closed the menu, scene state 2", "pause: the fight went on"};
    return plan;
}

}  // namespace

void AddRoads_pause_toggle(RoadList& roads) { roads.Add(PauseToggleRoad()); }

}  // namespace matchrun
