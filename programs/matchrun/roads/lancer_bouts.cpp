// The lancer bouts road: versus with side 1 on the lancer (character 11, the
// grid's fifth cell, which no other road plays), whose moves (tools/
// fixture_game/lancer_move_rules.h) keep the ground tracking's contact up,
// raise it onto its support points as its stand starts, name a stance and
// strike in the strike action class, its part's tip cutting the wall as it
// strikes, its prop turning on its description's node script; side 1 walks in and jabs side 2, which stands, guards and jabs
// back by turns, over the bout's rounds to the versus result screen and the
// selection again.
#include <cstdint>

#include "game/effects/fighters/ground_effects.h"
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "game/render/model_instance.h"
#include "programs/matchrun/road_plan.h"
#include "tools/fixture_game/fighter_motions.h"
#include "tools/fixture_game/lancer_move_rules.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
using game::fight::FighterRecord;
using namespace zuk::input;

// Side 1 walks in from farther than this, and jabs closer: pressed for 2
// frames of each 14.
constexpr float kJabDistance = 1.05f;
constexpr int32_t kJabEvery = 14;
// The strike action class the lancer's strikes are of.
constexpr int16_t kStrikeClass = 2;
// The hit result of a strike that meets the stance the lancer's stand names.
constexpr int32_t kStanceHitResult = 11;

// Side 2 stands for the first half of each cycle and guards for most of the
// second; at its end side 1 stands and side 2 jabs.
constexpr int32_t kCycle = 240;
constexpr int32_t kGuardFrom = 120;
constexpr int32_t kStrikeBackFrom = 200;

void Acts(const RoadResult&, const RoadFrame& now, Gamepad pads[2]) {
    if (now.mode != flow::kFlowModeMatch || now.sceneState != flow::kSceneStateFight) return;
    const FighterRecord& self = *game::fight::GetFighterRecord(0);
    pads[0] = Gamepad{};
    pads[1] = Gamepad{};
    const int32_t t = now.stateFrames % kCycle;
    if (t >= kStrikeBackFrom) {
        // Side 2 jabs the lancer standing in its stance.
        if (t % kJabEvery < 2 && self.fighterDistance <= kJabDistance) pads[1].buttons = kButtonX;
        return;
    }
    if (t >= kGuardFrom) pads[1].thumbLY = -32767;
    if (self.fighterDistance > kJabDistance) {
        pads[0].thumbLX = 32767;
    } else if (now.stateFrames % kJabEvery < 2) {
        pads[0].buttons = kButtonX;
    }
}

// What the road notes, once each, as the fight shows it.
enum Seen : size_t {
    kSeenLancer = 0,
    kSeenStrikeClass,
    kSeenLanded,
    kSeenGuarded,
    kSeenScrape,
    kSeenStance,
    kSeenPropTurn,
    kSeenCount
};

void Watch(RoadWatch& w) {
    if (w.now.mode != flow::kFlowModeMatch || w.now.sceneState != flow::kSceneStateFight) return;
    const FighterRecord& self = *game::fight::GetFighterRecord(0);
    const FighterRecord& other = *game::fight::GetFighterRecord(1);
    auto once = [&](Seen k, bool seen, const char* line) {
        if (!seen || w.memory[k] != 0) return;
        w.memory[k] = 1;
        w.Note(line);
    };
    once(kSeenLancer, self.characterId == fixture::kLancerCharacter && self.colourB == fixture::kLancerCharacter,
         "lancer bouts: side 1 fights as the lancer");
    once(kSeenStrikeClass, self.slots[0].motionId == fixture::kMoveJab && self.actionClass == kStrikeClass,
         "lancer bouts: side 1 jabs in the strike class");
    once(kSeenLanded, other.slots[1].motionId == fixture::kMoveHitReaction, "lancer bouts: side 1's jab lands");
    once(kSeenGuarded, other.slots[1].motionId == fixture::kMoveBlock, "lancer bouts: side 2's guard blocks a jab");
    once(kSeenStance, self.hitResultWork == kStanceHitResult, "lancer bouts: side 2's jab meets the lancer's stance");
    once(kSeenScrape, game::effects::GroundEffects()->contactFrames[0] != 0u,
         "lancer bouts: side 1's part cuts the wall as it strikes");
    // The lancer's prop: its description links the prop's node to a node
    // script whose turn keeps its angle at +8 of its first record.
    const guest::GuestPtr<game::render::ModelInstance> prop(guest::GuestAddressOf(self.partModels[0]));
    const game::render::LinkSlot* link =
        prop->links && prop->vmp && prop->vmp->linkCount != 0 ? &prop->links[0] : nullptr;
    once(kSeenPropTurn, link != nullptr && link->script != 0 && guest::LoadFloat(link->script + 8) != 0.0f,
         "lancer bouts: the lancer's prop turns on its node script");
}

RoadPlan LancerBoutsRoad() {
    RoadPlan plan;
    plan.name = "lancer-bouts";
    plan.about =
        "versus with side 1 on the lancer: its part cutting the wall, the strike-class gusts of its jabs, the "
        "guarded jab's flare and the stance side 2's jabs meet, over a bout's rounds to the versus result screen and "
        "the selection again";
    plan.gameMode = flow::kGameModeVersus;
    plan.gameModeArgument = 0;
    plan.screens = {
        {flow::kFlowModeTitle, {kBack}},
        {flow::kFlowModeFrontEndEntry, {kButtonA, kButtonA}},
    };
    // Side 1 walks to the lancer's cell and confirms it and its level; side 2
    // joins on the cell it stands on and confirms its level, then the stage
    // the carousel shows first.
    plan.selection = {{80, 1, 0, kDpadRight, 0},  {92, 1, 0, kDpadRight, 0}, {104, 1, 0, kDpadRight, 0},
                      {116, 1, 0, kDpadRight, 0}, {132, 1, 0, kButtonA, 0},  {152, 1, 0, kButtonA, 0},
                      {172, 1, 1, kButtonA, 0},   {192, 1, 1, kButtonA, 0},  {272, 1, 1, kButtonA, 0}};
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
    plan.expect.notes = {"lancer bouts: side 1 fights as the lancer",
                         "lancer bouts: side 1 jabs in the strike class",
                         "lancer bouts: side 1's jab lands",
                         "lancer bouts: side 2's guard blocks a jab",
                         "lancer bouts: side 1's part cuts the wall as it strikes",
                         "lancer bouts: side 2's jab meets the lancer's stance",
                         "lancer bouts: the lancer's prop turns on its node script"};
    return plan;
}

}  // namespace

void AddRoads_lancer_bouts(RoadList& roads) { roads.Add(LancerBoutsRoad()); }

}  // namespace matchrun
