// The saves' roads: progress carried from one run of the game to the next
// through the game's own storage job, on the console's content store over the
// user-data folder (`matchrun --user-data DIR`). The console's own user (a
// profile signed in before the game starts) plays; the start-up's load asks for
// its device and reads its save, and the game saves where it saves.
//   - `save-progress`: the start-up's load finds no save on the device, the
//     player agrees to make one (the no-save box's first button) and the new
//     save is written; then the whole arcade course, whose unlock scene saves
//     the progress (the unlock the course announced) over it; the road ends as
//     the ending pictures start, after that save.
//   - `load-progress`: a second run on the same folder: the start-up's load
//     reads the save and hands the blocks back (the unlock table unpacked),
//     and the hub's arcade entry, whose start advances its unlock slot a step,
//     finds the slot where the first run left it; the road ends as the
//     selection starts.
// Without a folder the console has no device: the start-up's load shows the
// no-device box, whose first button goes on without saving, and the roads play
// on as the game does then.
#include <algorithm>
#include <cstring>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "game/flow/play_record.h"
#include "game/framework/framework_data.h"
#include "game/frontend/records_tables.h"
#include "game/framework/task.h"
#include "game/main/game_main.h"
#include "game/progress/storage_job.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_modes.h"
#include "game/records/image_constants.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "programs/matchrun/roads/storage_watch.h"
#include "standins/xapi/content.h"
#include "tools/fixture_game/unlock_files.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
namespace progress = game::progress;
using guest::GuestAddress;
using guest::GuestPtr;
using namespace zuk::input;

// The frame of the unlock scene at which side 1 confirms its announcement, as
// on the arcade road.
constexpr uint32_t kAnnouncementPressFrame = 240;

// The console's own user, signed in before the game starts.
constexpr const char* kConsoleUser = "Player";

// What both roads share: the console's own user signed in, the title's press,
// the hub's way to the arcade entry and side 1 alone on the selection.
RoadPlan SavesRoad(std::string name, std::string about) {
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
    plan.consoleSettings = [] {
        xapi::SetProfiles({kConsoleUser});
        // The start-up load's box, whichever it is: with a device and no save
        // on it, "make a save"; with no device, "go on without saving".
        xapi::ScriptMessageBoxAnswers({0});
    };
    auto watch = std::make_shared<StorageWatch>();
    plan.watch = [watch](RoadWatch& w) {
        watch->Watch(w);
        if (w.now.mode == flow::kFlowModeSelection && w.now.inMode == 0 &&
            TimesStarted(w.road, flow::kFlowModeSelection) == 1)
            w.Note(fmt::format("saves: the hub's arcade entry left slot {} at state {}", fixture::kCourseUnlockSlot,
                               StorageWatch::SlotState()));
    };
    plan.expect.notes = {"storage job: load"};
    return plan;
}

RoadPlan SaveProgressRoad() {
    RoadPlan plan = SavesRoad("save-progress",
                              "the console's own user through the start-up's load (a new save) and the whole arcade "
                              "course, whose unlock scene saves the progress; ends as the ending pictures start");
    plan.ownPresses = [](const RoadResult& road, const RoadFrame& now, Gamepad pads[2]) {
        if (TimesEntered(road, flow::kSceneStateSpecialBout) > 0) PressOnBehindTheGuard(now, pads);
        else PressOnInTheFight(now, pads);
        if (now.mode == flow::kFlowModeFrontEnd && now.inMode >= kAnnouncementPressFrame &&
            now.inMode < kAnnouncementPressFrame + 3)
            pads[0].buttons = kStart;
    };
    plan.stop = [](const RoadResult&, const RoadFrame& now) {
        return now.mode == flow::kFlowModePictures && now.inMode == 0;
    };
    plan.stopLine = "the ending pictures start after the unlock scene's save";
    plan.stopGoal = "the ending pictures after the course";
    plan.frameBound = 40'000;
    plan.expect.modes = {flow::kFlowModeAfterStartup, flow::kFlowModeMatch, flow::kFlowModeFrontEnd};
    plan.expect.notes.push_back("storage job: save");
    plan.expect.bouts = 8;
    return plan;
}

RoadPlan LoadProgressRoad() {
    RoadPlan plan = SavesRoad("load-progress",
                              "the console's own user through the start-up's load of the progress an earlier run "
                              "saved, the title and the hub's arcade entry; ends as the selection starts");
    plan.stop = [](const RoadResult&, const RoadFrame& now) {
        return now.mode == flow::kFlowModeSelection && now.inMode == 1;
    };
    plan.stopLine = "the selection starts";
    plan.stopGoal = "the selection after the hub";
    plan.frameBound = 2'000;
    plan.expect.modes = {flow::kFlowModeAfterStartup, flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry,
                         flow::kFlowModeSelection};
    plan.expect.notes.push_back("saves: the hub's arcade entry left slot");
    return plan;
}

}  // namespace

void AddRoads_saves(RoadList& roads) {
    roads.Add(SaveProgressRoad());
    roads.Add(LoadProgressRoad());
}

}  // namespace matchrun
