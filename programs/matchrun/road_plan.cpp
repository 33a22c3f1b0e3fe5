#include "programs/matchrun/road_plan.h"

#include "game/records/fighter_record.h"

#include <algorithm>

#include "game/records/game_modes.h"
#include "programs/matchrun/road_run.h"
#include "tools/fixture_game/fighter_motions.h"
#include "tools/fixture_game/menu_files.h"

namespace matchrun {

std::vector<uint16_t> HubPressesTo(game::flow::GameMode mode) {
    std::vector<uint16_t> presses = {zuk::input::kButtonA};
    for (int i = 0; i < fixture::GameModeEntryIndex(mode); ++i) presses.push_back(zuk::input::kDpadDown);
    presses.push_back(zuk::input::kButtonA);
    return presses;
}

// Each file of programs/matchrun/roads/ adds its roads (road_families.inc,
// which the build writes, names them).
#define MATCHRUN_ROAD_FAMILY(file) void AddRoads_##file(RoadList& roads);
#include "road_families.inc"
#undef MATCHRUN_ROAD_FAMILY

const std::vector<RoadPlan>& AllRoads() {
    static const std::vector<RoadPlan> roads = [] {
        RoadList list;
#define MATCHRUN_ROAD_FAMILY(file) AddRoads_##file(list);
#include "road_families.inc"
#undef MATCHRUN_ROAD_FAMILY
        std::vector<RoadPlan> plans = list.plans();
        std::stable_sort(plans.begin(), plans.end(),
                         [](const RoadPlan& a, const RoadPlan& b) { return a.name < b.name; });
        return plans;
    }();
    return roads;
}

const RoadPlan* FindRoad(std::string_view name) {
    for (const RoadPlan& plan : AllRoads())
        if (plan.name == name) return &plan;
    return nullptr;
}

bool StopsAtSecondBoutFight(const RoadResult& road, const RoadFrame& now) {
    return road.bouts.size() >= 2 && now.sceneState == game::flow::kSceneStateFight;
}

std::function<bool(const RoadResult&, const RoadFrame&)> StopsWhenModeStartsAfterBouts(int32_t mode, uint32_t bouts) {
    return [mode, bouts](const RoadResult& road, const RoadFrame& now) {
        return road.bouts.size() >= bouts && !road.modes.empty() && road.modes.back().value == mode &&
               road.modes.back().frame == now.frame && road.modes.back().frame > road.bouts.back().frame;
    };
}

namespace {
// How near side 1 walks before it strikes (within a jab's reach), and its
// jab: held two frames of every twenty (a jab's clip plays in sixteen).
constexpr float kStrikeDistance = 1.1f;
constexpr int32_t kJabCycle = 20;
constexpr int32_t kJabHeld = 2;
// Behind the guard: how near side 1 strikes, and its jab at an idle opponent.
constexpr float kGuardedStrikeDistance = 1.1f;
constexpr int32_t kIdleJabCycle = 20;
constexpr int32_t kIdleJabHeld = 2;
}  // namespace

void PressOnInTheFight(const RoadFrame& now, zuk::input::Gamepad pads[2]) {
    if (now.mode != game::flow::kFlowModeMatch || now.sceneState != game::flow::kSceneStateFight) return;
    pads[0] = zuk::input::Gamepad{};
    if (game::fight::GetFighterRecord(0)->fighterDistance >= kStrikeDistance) pads[0].thumbLX = 32767;
    else if (now.stateFrames % kJabCycle < kJabHeld) pads[0].buttons = zuk::input::kButtonX;
}

void PressOnBehindTheGuard(const RoadFrame& now, zuk::input::Gamepad pads[2]) {
    if (now.mode != game::flow::kFlowModeMatch || now.sceneState != game::flow::kSceneStateFight) return;
    pads[0] = zuk::input::Gamepad{};
    const game::fight::FighterRecord& self = *game::fight::GetFighterRecord(0);
    const game::fight::FighterRecord& other = *game::fight::GetFighterRecord(1);
    if (self.fighterDistance >= kGuardedStrikeDistance) {
        pads[0].thumbLX = 32767;
        return;
    }
    const int16_t reaction = other.slots[1].motionId;
    const bool open =
        reaction == fixture::kMoveBlock || reaction == fixture::kMoveHitReaction ||
        (other.slots[0].motionId == fixture::kMoveStand && now.stateFrames % kIdleJabCycle < kIdleJabHeld);
    const int16_t own = self.slots[0].motionId;
    if (open && own != fixture::kMoveJab && own != fixture::kMoveKick) pads[0].buttons = zuk::input::kButtonX;
    else pads[0].thumbLY = -32767;
}

bool Noted(const RoadResult& road, std::string_view text) {
    for (const auto& [frame, line] : road.notes)
        if (std::string_view(line).substr(0, text.size()) == text) return true;
    return false;
}

std::function<bool(const RoadResult&, const RoadFrame&)> StopsWhenModeStartsAfterNote(int32_t mode, std::string note) {
    return [mode, note](const RoadResult& road, const RoadFrame& now) {
        if (road.modes.empty() || road.modes.back().value != mode || road.modes.back().frame != now.frame) return false;
        for (const auto& [frame, line] : road.notes)
            if (frame < now.frame && std::string_view(line).substr(0, note.size()) == note) return true;
        return false;
    };
}

uint32_t TimesEntered(const RoadResult& road, int32_t state) {
    uint32_t n = 0;
    for (const RoadStep& s : road.sceneStates) n += s.value == state ? 1 : 0;
    return n;
}

uint32_t TimesStarted(const RoadResult& road, int32_t mode) {
    uint32_t n = 0;
    for (const RoadStep& s : road.modes) n += s.value == mode ? 1 : 0;
    return n;
}

}  // namespace matchrun
