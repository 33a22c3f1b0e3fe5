// The storage job's boxes at the start-up's load, each on a console whose own
// user is signed in before the game starts and whose device is in a state the
// player can meet: the game shows its own message, the player answers it, and
// nothing on the device is lost. Each road ends as the flow leaves the load.
//   - `save-device-full`: the device has almost no free space: the load finds
//     no save, the player agrees to make one, the write does not fit and the
//     create-error box says so; its button ends the load as failed, so the
//     flow goes to the front end without the title, and no save is written.
//   - `save-declined`: no save on the device, and the player declines to make
//     one; the no-device box then offers to go on without saving, which the
//     player takes: the load ends well and the game saves nothing.
//   - `load-damaged-save`: the device holds a save shorter than the game's (as
//     an earlier, smaller layout of the save, or a cut copy, leaves it): the
//     read comes up short, the load-error box calls the save damaged, its
//     button ends the load as failed and the save stays as it was.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/records/game_modes.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "programs/matchrun/roads/storage_watch.h"
#include "standins/xapi/content.h"
#include "tools/fixture_game/save_files.h"
#include "zuk/content_store.h"

namespace matchrun {

namespace {

namespace flow = game::flow;

// The free bytes of a device too full for the save (a save takes whole
// blocks of 2,048 bytes and more than one).
constexpr uint64_t kFullDeviceFreeBytes = 1'024;
// The bytes of the short save the damaged road's device holds.
constexpr size_t kShortSaveBytes = 100;

RoadPlan SaveBoxRoad(std::string name, std::string about, std::vector<int32_t> answers, std::function<void()> device) {
    RoadPlan plan;
    plan.name = std::move(name);
    plan.about = std::move(about);
    plan.gameMode = flow::kGameModeArcade;
    plan.match = MatchPads::kPeoplesSides;
    plan.consoleSettings = [answers = std::move(answers), device = std::move(device)] {
        xapi::SetProfiles({"Player"});
        xapi::ScriptMessageBoxAnswers(answers);
        if (device) device();
    };
    auto watch = std::make_shared<StorageWatch>();
    plan.watch = [watch](RoadWatch& w) { watch->Watch(w); };
    // The first frame of the mode the load's end chose.
    plan.stop = [](const RoadResult& road, const RoadFrame& now) {
        return now.mode != flow::kFlowModeAfterStartup && now.inMode == 0 &&
               TimesStarted(road, flow::kFlowModeAfterStartup) > 0;
    };
    plan.stopLine = "the flow leaves the start-up's load";
    plan.stopGoal = "the mode after the start-up's load";
    plan.frameBound = 1'000;
    plan.expect.modes = {flow::kFlowModeAfterStartup};
    plan.expect.notes = {"storage job: a message box is shown (mode 38)", "storage job: load"};
    return plan;
}

}  // namespace

void AddRoads_save_boxes(RoadList& roads) {
    roads.Add(SaveBoxRoad("save-device-full",
                          "the console's own user at the start-up's load on a device with almost no free space: no "
                          "save, the player makes one, it does not fit (the create-error box); ends as the front end "
                          "starts",
                          {0, 0}, [] { xapi::ScriptDeviceFreeBytes(kFullDeviceFreeBytes); }));
    roads.Add(SaveBoxRoad("save-declined",
                          "the console's own user at the start-up's load on an empty device: the player declines to "
                          "make a save and goes on without saving (the no-device box); ends as the next mode starts",
                          {1, 0}, nullptr));
    roads.Add(SaveBoxRoad(
        "load-damaged-save",
        "the console's own user at the start-up's load of a save shorter than the game's: the load-error box calls "
        "it damaged and the load fails, the save kept; ends as the front end starts",
        {0}, [] {
            if (zuk::content::ContentStore* store = xapi::ContentStoreForTests())
                store->Write("Player", "Storage", fixture::kFixtureSaveContentName, fixture::kFixtureSaveFileName,
                             std::vector<uint8_t>(kShortSaveBytes, 0));
        }));
}

}  // namespace matchrun
