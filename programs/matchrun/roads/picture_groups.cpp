// The picture gallery's other groups: side 1 goes from the title into the
// hub's extras and starts the entry whose record writes the course word 12
// (the `picture-group-1` road) or 13 (`picture-group-2`), which element
// screen A reads to open the picture gallery on group 1 or 2. Once the
// gallery is in, back leaves it for the front end, where the road ends.
#include <cstddef>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "game/records/game_modes.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "programs/matchrun/roads/extras_walk.h"
#include "tools/fixture_game/gallery_screen_files.h"
#include "tools/fixture_game/picture_group_files.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
namespace fe = game::frontend;
using namespace zuk::input;

constexpr size_t kStep = 0, kPressFrame = 1, kPressed = 2;
enum Step : int32_t { kAtTitle = 0, kInHub, kInGallery, kLeaving };

bool Press(RoadWatch& w, uint16_t buttons) { return PressAndWait(w, buttons, kPressFrame, kPressed); }

// The watch of the road of group `group` (1 or 2).
void WatchPictureGroup(RoadWatch& w, int32_t group) {
    const RoadFrame& now = w.now;
    int32_t& step = w.memory[kStep];
    const uint32_t word = fixture::kPictureGroupWords[group - 1];
    if (step == kAtTitle) {
        if (now.mode == flow::kFlowModeTitle && now.inMode >= 100 && Press(w, kBack)) step = kInHub;
        return;
    }
    if (step == kInHub) {
        if (now.mode != flow::kFlowModeFrontEndEntry || now.inMode < 100) return;
        auto wanted = [word](const fe::MenuHubAction& a) {
            return a.kind == 0 && a.mode == fixture::kPictureGalleryMode && a.value == word;
        };
        if (WalkToExtrasEntry(w, wanted, kPressFrame, kPressed)) {
            w.Note(fmt::format("picture group: the hub's entry of course word {} is started", word));
            step = kInGallery;
        }
        return;
    }
    if (now.mode != fixture::kPictureGalleryMode) return;
    // Back once the gallery is in, and again until it has gone.
    if (now.inMode < 150) return;
    if (Press(w, kButtonB) && step == kInGallery) {
        w.Note(fmt::format("picture group: back leaves group {}", group));
        step = kLeaving;
    }
}

RoadPlan PictureGroupRoad(int32_t group) {
    RoadPlan plan;
    plan.name = "picture-group-" + std::to_string(group);
    plan.about = "from the title into the hub's extras and the picture gallery on group " + std::to_string(group) +
                 ", then back out to the front end";
    plan.gameMode = 0;
    plan.match = MatchPads::kPeoplesSides;
    plan.watch = [group](RoadWatch& w) { WatchPictureGroup(w, group); };
    plan.stop = [](const RoadResult& road, const RoadFrame& now) {
        return now.mode == flow::kFlowModeFrontEnd && now.inMode == 0 &&
               TimesStarted(road, fixture::kPictureGalleryMode) > 0;
    };
    plan.stopLine = "the front end starts after the gallery";
    plan.stopGoal = "the front end after the gallery";
    plan.frameBound = 1'500;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, fixture::kPictureGalleryMode,
                         flow::kFlowModeFrontEnd};
    const std::string word = std::to_string(fixture::kPictureGroupWords[group - 1]);
    plan.expect.notes = {"picture group: the hub's entry of course word " + word + " is started",
                         "picture group: back leaves group " + std::to_string(group)};
    return plan;
}

}  // namespace

void AddRoads_picture_groups(RoadList& roads) {
    roads.Add(PictureGroupRoad(1));
    roads.Add(PictureGroupRoad(2));
}

}  // namespace matchrun
