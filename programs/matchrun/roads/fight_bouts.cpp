// The fight bouts road: versus with side 1 on the fencer (character 10, the
// grid's fourth cell), whose versus moves (tools/fixture_game/
// bout_move_rules.h) throw on the pad's A from afar, lower it onto the
// ground's states on A close up and collapse it on A behind its guard; side 1
// throws the other fighter from afar, holds its guard against side 2's jabs
// (the blocked strikes' slides), lowers itself before side 2's jabs land (the
// spin of a strike taken down) and collapses once as the second round opens,
// over the bout's rounds to the versus result screen and the selection again.
#include <cstdint>

#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "programs/matchrun/road_plan.h"
#include "tools/fixture_game/bout_move_rules.h"
#include "tools/fixture_game/fighter_motions.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
using game::fight::FighterRecord;
using namespace zuk::input;

// The fight's cycle of side 1's own acts, in frames of the fight state.
constexpr int32_t kCycle = 240;
constexpr int32_t kThrowAt = 60;     // a throw from farther off
constexpr int32_t kGuardFrom = 120;  // the guard held against side 2's jabs
constexpr int32_t kGuardTo = 180;
constexpr int32_t kLowerAt = 196;  // lowered, then side 2's jabs
constexpr int32_t kLoweredTo = 228;
constexpr int32_t kJabEvery = 12;  // side 2's jabs: pressed for 2 frames of each 12
// The second round's collapse, in frames of its fight state: behind the
// guard while the fighters still stand at the opening distance (the
// fencer's own bound is 2.5).
constexpr int32_t kCollapseAt = 4;
constexpr int32_t kCollapseHeld = 16;
constexpr float kCloseDistance = 1.6f;   // side 2 jabs
constexpr float kThrowDistance = 1.3f;   // side 1 throws from farther
constexpr float kLowerDistance = 1.15f;  // and lowers itself closer (the fencer's own bound is 1.2)

bool Standing(const FighterRecord& f) { return f.slots[0].motionId == fixture::kMoveStand; }

void Acts(const RoadResult&, const RoadFrame& now, Gamepad pads[2]) {
    if (now.mode != flow::kFlowModeMatch || now.sceneState != flow::kSceneStateFight) return;
    const FighterRecord& self = *game::fight::GetFighterRecord(0);
    const int32_t t = now.stateFrames % kCycle;
    const bool close = self.fighterDistance < kCloseDistance;
    auto jab = [&](int side) {
        pads[side] = Gamepad{};
        if (t % kJabEvery < 2) pads[side].buttons = kButtonX;
    };
    if (now.rounds == 1 && now.stateFrames >= kCollapseAt && now.stateFrames < kCollapseAt + kCollapseHeld) {
        // The second round: once, behind the guard, the collapse.
        pads[0] = Gamepad{};
        pads[0].thumbLY = -32767;
        if (now.stateFrames >= kCollapseAt + kCollapseHeld - 2 && self.slots[0].motionId == fixture::kMoveGuard)
            pads[0].buttons = kButtonA;
        return;
    }
    if (t >= kThrowAt && t < kThrowAt + 2 && self.fighterDistance > kThrowDistance && Standing(self)) {
        pads[0] = Gamepad{};
        pads[0].buttons = kButtonA;
    } else if (t >= kGuardFrom && t < kGuardTo) {
        pads[0] = Gamepad{};
        pads[0].thumbLY = -32767;
        if (close) jab(1);
    } else if (t >= kLowerAt && t < kLoweredTo) {
        pads[0] = Gamepad{};
        if ((t - kLowerAt) % 8 < 2 && self.fighterDistance < kLowerDistance && Standing(self))
            pads[0].buttons = kButtonA;
        if (close) jab(1);
    }
}

// What the road notes, once each, as the fight shows it.
enum Seen : size_t { kSeenThrow = 0, kSeenSlide, kSeenLowered, kSeenCollapse, kSeenCount };

void Watch(RoadWatch& w) {
    if (w.now.mode != flow::kFlowModeMatch || w.now.sceneState != flow::kSceneStateFight) return;
    const FighterRecord& self = *game::fight::GetFighterRecord(0);
    auto once = [&](Seen k, bool seen, const char* line) {
        if (!seen || w.memory[k] != 0) return;
        w.memory[k] = 1;
        w.Note(line);
    };
    once(kSeenThrow, flow::GetGameState()->throwAttacker == game::fight::GetFighterRecord(0).Address(),
         "fight bouts: side 1 throws side 2");
    once(kSeenSlide, self.runKind == 2, "fight bouts: side 1 slides off a strike its guard blocked");
    once(kSeenLowered, self.byteVariables[4] != 0 && self.shortVariables[0] == 12,
         "fight bouts: side 1 lowers itself onto the ground");
    once(kSeenCollapse, w.now.rounds == 1 && self.health <= 0.0f, "fight bouts: side 1 collapses in the second round");
}

RoadPlan FightBoutsRoad() {
    RoadPlan plan;
    plan.name = "fight-bouts";
    plan.about =
        "versus with side 1 on the fencer: its throws, its guard's slides and the spins of strikes it takes "
        "lowered, over a bout's rounds to the versus result screen and the selection again";
    plan.gameMode = flow::kGameModeVersus;
    plan.gameModeArgument = 0;
    plan.screens = {
        {flow::kFlowModeTitle, {kBack}},
        {flow::kFlowModeFrontEndEntry, {kButtonA, kButtonA}},
    };
    // Side 1 walks to the fencer's cell and confirms it and its level; side 2
    // joins on the cell it stands on and confirms its level, then the stage
    // the carousel shows first.
    plan.selection = {{80, 1, 0, kDpadRight, 0}, {92, 1, 0, kDpadRight, 0}, {104, 1, 0, kDpadRight, 0},
                      {120, 1, 0, kButtonA, 0},  {140, 1, 0, kButtonA, 0},  {160, 1, 1, kButtonA, 0},
                      {180, 1, 1, kButtonA, 0},  {260, 1, 1, kButtonA, 0}};
    plan.match = MatchPads::kBothPads;
    plan.ownPresses = Acts;
    plan.watch = Watch;
    plan.stop = StopsWhenModeStartsAfterBouts(flow::kFlowModeSelection, 1);
    plan.stopLine = "the selection starts again after the bout";
    plan.stopGoal = "the selection after its bout";
    plan.frameBound = 8'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch};
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFight, flow::kSceneStateRoundDecision};
    plan.expect.bouts = 1;
    plan.expect.resultScreens = 1;
    plan.expect.notes = {
        "fight bouts: side 1 throws side 2", "fight bouts: side 1 slides off a strike its guard blocked",
        "fight bouts: side 1 lowers itself onto the ground", "fight bouts: side 1 collapses in the second round"};
    return plan;
}

}  // namespace

void AddRoads_fight_bouts(RoadList& roads) { roads.Add(FightBoutsRoad()); }

}  // namespace matchrun
