// The presentation screens: side 1 goes from the title into the hub, opens
// its extras' list (list 0's second entry) and starts one of its two
// presentation screens. The screen plays its sequence (pictures loaded one
// after another, captions, for the second a scrolling text list) until it
// has finished, then asks for the front end with entry value 6; the front
// end's unlock scene hands on to mode 6, where the road ends.
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "game/framework/framework_data.h"
#include "game/framework/task.h"
#include "game/main/game_main.h"
#include "game/records/game_modes.h"
#include "game/text/presentations/presentation_data.h"
#include "game/text/presentations/presentation_sequences.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "tools/fixture_game/extras_files.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
using guest::GuestAddress;
using guest::GuestPtr;
using namespace zuk::input;

// The watch's memory: what has been noted, a bit each.
constexpr size_t kNoted = 0;
constexpr int32_t kNotedSkippable = 1, kNotedFinished = 2, kNotedList = 4;

// Whether a task of the scrolling text list runs (its descriptor is the list's).
bool TextListRuns() {
    const GuestAddress pool = guest::Load32(game::framework::kTaskPoolBlockWord);
    if (pool == 0) return false;
    const GuestAddress first = pool + sizeof(game::framework::TaskNode);
    for (uint32_t i = 0; i < game::main::kMainTaskNodeCount; ++i) {
        const GuestPtr<game::framework::TaskNode> node(
            first + i * static_cast<GuestAddress>(sizeof(game::framework::TaskNode)));
        if (!game::framework::IsFreeTask(*node) && node->descriptor.Address() == game::text::kTextListDescriptorAddress)
            return true;
    }
    return false;
}

// Notes, in the presentation's mode, when it may first be cut short, when it
// has finished and, for the second, when its text list runs.
void WatchPresentation(RoadWatch& w, int32_t mode, bool list) {
    if (w.now.mode != mode) return;
    int32_t& noted = w.memory[kNoted];
    auto once = [&](int32_t bit, bool now, const char* what) {
        if ((noted & bit) != 0 || !now) return;
        noted |= bit;
        w.Note(fmt::format("presentation: {} ({} frames into mode {})", what, w.now.inMode, mode));
    };
    once(kNotedSkippable, guest::Load8(game::text::kPresentationSkipFlagAddress) != 0, "it may be cut short");
    if (list) once(kNotedList, TextListRuns(), "its text list rises");
    once(kNotedFinished, guest::Load8(game::text::kPresentationFinishedFlagAddress) != 0, "it has finished");
}

RoadPlan PresentationRoad(std::string name, std::string about, fixture::ExtrasEntry entry, int32_t mode, bool list) {
    RoadPlan plan;
    plan.name = std::move(name);
    plan.about = std::move(about);
    // The screens begin no game mode.
    plan.gameMode = 0;
    // The title's press; on the hub a step down to list 0's extras entry, a
    // confirm that opens the extras' list, steps down to the entry and its
    // confirm.
    std::vector<uint16_t> hub = {kDpadDown, kButtonA};
    for (int i = 0; i < static_cast<int>(entry); ++i) hub.push_back(kDpadDown);
    hub.push_back(kButtonA);
    plan.screens = {
        {flow::kFlowModeTitle, {kBack}},
        {flow::kFlowModeFrontEndEntry, hub},
    };
    plan.match = MatchPads::kPeoplesSides;
    plan.watch = [mode, list](RoadWatch& w) { WatchPresentation(w, mode, list); };
    plan.stop = [](const RoadResult& road, const RoadFrame& now) {
        return now.mode == flow::kFlowModeChallengerEntry && now.inMode == 0 &&
               TimesStarted(road, flow::kFlowModeFrontEnd) > 0;
    };
    plan.stopLine = "mode 6 starts after the front end the presentation asked for";
    plan.stopGoal = "mode 6 after the presentation";
    plan.frameBound = 3'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, mode, flow::kFlowModeFrontEnd,
                         flow::kFlowModeChallengerEntry};
    plan.expect.notes = {"presentation: it may be cut short", "presentation: it has finished"};
    if (list) plan.expect.notes.push_back("presentation: its text list rises");
    return plan;
}

}  // namespace

void AddRoads_presentations(RoadList& roads) {
    roads.Add(PresentationRoad("presentation-one",
                               "from the title into the hub's extras and presentation one: its three pictures, loaded "
                               "one after another, and a caption, played to its end; then the front end",
                               fixture::kExtrasPresentationOne, fixture::kPresentationOneMode, false));
    roads.Add(PresentationRoad("presentation-two",
                               "from the title into the hub's extras and presentation two: its picture and caption, "
                               "its second file with the scrolling text list, played to its end; then the front end",
                               fixture::kExtrasPresentationTwo, fixture::kPresentationTwoMode, true));
}

}  // namespace matchrun
