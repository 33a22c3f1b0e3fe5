// The records road: from the title into the hub, whose list 0 holds the
// records entry; side 1 moves the cursor to it by what the entry names (its
// action), opens the records browser over the hub, pages through every
// category it shows (each a table panel sliding in), and closes it; the hub's
// list comes back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <fmt/format.h>

#include "game/framework/framework_data.h"
#include "game/framework/task.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/hub/menu_hub_lists.h"
#include "game/frontend/name_entry/name_entry.h"
#include "game/frontend/records/records_panels.h"
#include "game/frontend/records/records_screens.h"
#include "game/main/game_main.h"
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "game/records/image_constants.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "tools/fixture_game/records_files.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
namespace fe = game::frontend;
using guest::GuestAddress;
using guest::GuestPtr;
using namespace zuk::input;

// The watch's memory slots.
enum Slot : size_t {
    kStep = 0,      // 0 the title, 1 the hub, 2 the browser opening, 3 paging, 4 closing, 5 closed
    kPressFrame,    // the frame of the last press
    kPressed,       // what it pressed then
    kShown,         // the categories noted as shown, a bit each
    kPages,         // the category changes pressed
    kLastCategory,  // the category shown at the last look, -1 at first
    kCourseSeen,    // the course's record noted
    kTyping,        // the name entry: 0 not seen, 1 typing, 2 confirmed
};

// The name side 1 types in the ranking's name entry.
constexpr char kTypedName[] = "ACE";

// The category of survival's first course (its score table).
constexpr int32_t kSurvivalCategory = 11;
constexpr int32_t kSurvivalTable = fixture::kSurvivalRecordKind;

// Side 1's press of `buttons` for two frames, at least 12 frames after its
// last one; answers whether it pressed.
bool Press(RoadWatch& w, uint16_t buttons) {
    const int32_t since = static_cast<int32_t>(w.now.frame) - w.memory[kPressFrame];
    w.pads[0] = Gamepad{};
    if (w.memory[kPressFrame] != 0 && since < 12) {
        if (since < 2) w.pads[0].buttons = static_cast<uint16_t>(w.memory[kPressed]);
        return false;
    }
    w.pads[0].buttons = buttons;
    w.memory[kPressFrame] = static_cast<int32_t>(w.now.frame);
    w.memory[kPressed] = buttons;
    return true;
}
// Holds side 1's hands still (a press held out its two frames).
void Still(RoadWatch& w) {
    const int32_t since = static_cast<int32_t>(w.now.frame) - w.memory[kPressFrame];
    w.pads[0] = Gamepad{};
    if (w.memory[kPressFrame] != 0 && since < 2) w.pads[0].buttons = static_cast<uint16_t>(w.memory[kPressed]);
}

// The records browser's task (the node of the browser's task class), or 0.
GuestAddress BrowserTask() {
    const GuestAddress pool = guest::Load32(game::framework::kTaskPoolBlockWord);
    if (pool == 0) return 0;
    const GuestAddress first = pool + sizeof(game::framework::TaskNode);
    for (uint32_t i = 0; i < game::main::kMainTaskNodeCount; ++i) {
        const GuestPtr<game::framework::TaskNode> node(
            first + i * static_cast<GuestAddress>(sizeof(game::framework::TaskNode)));
        if (!game::framework::IsFreeTask(*node) && node->descriptor.Address() == game::image::kDescriptorM9)
            return node.Address();
    }
    return 0;
}

// The action of the hub's cursor entry at depth 0, or -1.
int32_t CursorAction() {
    const GuestPtr<fe::MenuHubList> list(fe::Hub()->currentList);
    if (!list || fe::Hub()->depth != 0 || list->cursor < 0 || list->entryTable == 0u) return -1;
    const GuestPtr<fe::MenuHubEntry> entry =
        GuestPtr<fe::MenuHubEntry>(list->entryTable) + static_cast<int32_t>(list->cursor);
    return entry->action;
}

// The shown panel's rows (the table's entries on show) and its columns.
std::string PanelLine(const fe::RecordsScreen& s) {
    if (s.currentPanel == 0u) return "no panel";
    const fe::RecordTablePanel& p = *GuestPtr<fe::RecordTablePanel>(s.currentPanel);
    return fmt::format("kind {}, {} columns, its last scroll {}", int32_t(p.kind), int32_t(p.columnCount),
                       int32_t(p.lastScroll));
}

// The best rows of survival's table as a line: rank, character, score, time
// and name.
std::string TableLine(int rows) {
    std::string line;
    const GuestPtr<fe::RecordEntry> table(fixture::kSurvivalRecordTableAddress);
    for (int i = 0; i < rows; ++i) {
        const fe::RecordEntry& e = *(table + i);
        char name[sizeof e.name + 1] = {};
        for (size_t k = 0; k < sizeof e.name && e.name[k] != 0; ++k)
            name[k] = e.name[k] >= 0x20 && e.name[k] < 0x7F ? e.name[k] : '?';
        line += fmt::format("{}{}: character {}, score {}, {}:{:02}.{:02}, \"{}\"", i == 0 ? "" : "; ", i + 1,
                            int32_t{e.character}, uint32_t(e.score), int32_t{e.minutes}, int32_t{e.seconds},
                            int32_t{e.hundredths}, name);
    }
    return line;
}

// The records browser from the hub: paged through to `target` (or, with -1,
// through every category and round to the first again), then closed.
void VisitTheRecords(RoadWatch& w, int32_t target) {
    const RoadFrame& now = w.now;
    switch (w.memory[kStep]) {
        case 0:
            if (now.mode != flow::kFlowModeTitle) return;
            if (now.inMode >= 100 && Press(w, kBack)) w.memory[kStep] = 1;
            else Still(w);
            return;
        case 1: {
            if (now.mode != flow::kFlowModeFrontEndEntry) return;
            if (now.inMode < 100) {
                Still(w);
                return;
            }
            if (fe::Hub()->depth > 0) {
                Press(w, kButtonB);  // a list that is not the way: back out of it
                return;
            }
            // The records entry by what it names: down until the cursor is on it.
            if (CursorAction() != fixture::kRecordsAction) {
                Press(w, kDpadDown);
            } else if (Press(w, kButtonA)) {
                w.Note("records: the hub's records entry is started");
                w.memory[kStep] = 2;
                w.memory[kLastCategory] = -1;
            }
            return;
        }
        case 2:
        case 3: {
            const GuestAddress task = BrowserTask();
            if (task == 0) {
                Still(w);
                return;
            }
            const fe::RecordsScreen& s = *GuestPtr<fe::RecordsScreen>(task);
            if (w.memory[kStep] == 2) {
                w.Note(fmt::format("records: the browser opens over the hub on category {} ({})",
                                   int32_t(s.shownCategory), PanelLine(s)));
                w.memory[kStep] = 3;
            }
            if (s.state != 0) {
                Still(w);
                return;
            }
            const int32_t shown = s.shownCategory;
            if (shown != w.memory[kLastCategory]) {
                w.memory[kLastCategory] = shown;
                if (w.memory[kPages] > 0)
                    w.Note(fmt::format("records: category {} slides in ({})", shown, PanelLine(s)));
                w.memory[kShown] |= 1 << shown;
            }
            // Once the pages have come round to the first again (or to the
            // category looked for, whose table is noted), back closes it.
            const bool there = target < 0 ? w.memory[kPages] > 0 && shown == 0 : shown == target;
            if (there && target >= 0 && w.memory[kCourseSeen] == 1) {
                w.memory[kCourseSeen] = 2;
                w.Note(fmt::format("records: category {} shows table {}: {}", shown, kSurvivalTable, TableLine(3)));
            }
            if (there) {
                if (Press(w, kButtonB)) {
                    w.Note(fmt::format("records: back closes the browser after {} pages", w.memory[kPages]));
                    w.memory[kStep] = 4;
                }
                return;
            }
            // A page's table is drawn for a while before the next is asked for.
            const GuestAddress panel = s.currentPanel;
            const GuestAddress element = panel ? guest::Load32(panel + offsetof(fe::RecordTablePanel, element)) : 0u;
            const bool drawn = element != 0u && guest::Load32(element + fe::kElementMode) == fe::kElementShown;
            if (drawn && w.now.frame - static_cast<uint32_t>(w.memory[kPressFrame]) >= 30 && Press(w, kDpadRight))
                w.memory[kPages] += 1;
            else Still(w);
            return;
        }
        case 4:
            Still(w);
            if (BrowserTask() != 0) return;
            w.Note("records: the browser has closed; the hub's list is back");
            w.memory[kStep] = 5;
            return;
        default:
            Still(w);
            return;
    }
}

RoadPlan RecordsRoad() {
    RoadPlan plan;
    plan.name = "records";
    plan.about =
        "the records browser from the hub's list 0: every category it shows paged through, each table's panel "
        "sliding in, then closed back to the hub";
    plan.watch = [](RoadWatch& w) { VisitTheRecords(w, -1); };
    plan.stop = [](const RoadResult& road, const RoadFrame& now) {
        return now.mode == flow::kFlowModeFrontEndEntry && Noted(road, "records: the browser has closed");
    };
    plan.stopLine = "the hub's list is back after the records browser";
    plan.stopGoal = "the records browser closed back to the hub";
    plan.frameBound = 6'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry};
    plan.expect.notes = {"records: the hub's records entry is started", "records: the browser opens over the hub",
                         "records: category 15 slides in", "records: back closes the browser",
                         "records: the browser has closed"};
    return plan;
}

// The ranking's name entry in the spotlight: once it takes the selector,
// side 1 moves it (up for the next position, down for the one before) to each
// letter of the name and appends it (confirm), then ends the entry (start).
void TypeTheName(RoadWatch& w) {
    const GuestAddress player = flow::GetGameState()->controllingPlayer;
    if (player == 0u) return;
    const GuestPtr<game::fight::FighterRecord> f(player);
    const fe::NameEntryBlock& n = *fe::NameEntryOf(player);
    if (int32_t(f->nameEntryState) == 0 || int32_t(n.state) == 0) {
        if (w.memory[kTyping] == 1) Still(w);
        return;
    }
    if (w.memory[kTyping] == 0) {
        w.memory[kTyping] = 1;
        w.Note(fmt::format("records: the ranking's name entry takes the selector (rank {})", int32_t(n.shownRank) + 1));
    }
    if (int32_t(n.state) == 2) {
        w.memory[kTyping] = 2;
        char name[sizeof n.name + 1] = {};
        for (size_t i = 0; i < sizeof n.name && n.name[i] != 0; ++i) name[i] = n.name[i];
        w.Note(fmt::format("records: the name entry is confirmed with \"{}\"", name));
        Still(w);
        return;
    }
    const int32_t length = n.length;
    if (length >= static_cast<int32_t>(sizeof kTypedName - 1)) {
        Press(w, kStart);
        return;
    }
    const char* at = std::strchr(fixture::kNameEntryPositions, kTypedName[length]);
    const int32_t target = static_cast<int32_t>(at - fixture::kNameEntryPositions) + 1;
    const int32_t selector = n.selector;
    Press(w, selector < target ? kDpadUp : selector > target ? kDpadDown : kButtonA);
}

// Survival's course as the survival road plays it: the first opponent beaten,
// the next winning the step; at the course's end the spotlight starts the
// ranking's name entry (side 1's start takes the name it holds and places the
// result in the course's table), the pictures after the course show the
// records roll, and the default mode after them is left for the title with
// start. Then side 1 goes into the hub's records browser and pages to the
// course's table, where the result is.
constexpr uint32_t kSpotlightPressEvery = 100;
constexpr uint32_t kAfterPicturesPressFrame = 45;

RoadPlan SurvivalRecordsRoad() {
    RoadPlan plan;
    plan.name = "survival-records";
    plan.about =
        "survival's course to its end, the ranking's name entry placing the result in the course's table, the "
        "records roll over the pictures, then the records browser from the hub showing the course's table";
    plan.gameMode = flow::kGameModeSurvival;
    plan.screens = {
        {flow::kFlowModeTitle, {kBack}},
        {flow::kFlowModeFrontEndEntry, HubPressesTo(flow::kGameModeSurvival)},
    };
    plan.selection = {
        {80, 1, 0, kButtonA, 0},
        {100, 1, 0, kButtonA, 0},
    };
    plan.match = MatchPads::kPeoplesSides;
    plan.ownPresses = [](const RoadResult& road, const RoadFrame& now, Gamepad pads[2]) {
        if (road.beaten.empty()) PressOnBehindTheGuard(now, pads);
        else if (now.mode == flow::kFlowModeMatch) pads[0] = Gamepad{};
        if (now.mode == flow::kFlowModeMatch && now.sceneState == flow::kSceneState15 && !road.sceneStates.empty() &&
            (now.frame - road.sceneStates.back().frame) % kSpotlightPressEvery < 2)
            pads[0].buttons |= kStart;
        if (now.mode == flow::kFlowModeDefaultB && TimesStarted(road, flow::kFlowModePictures) > 0 &&
            now.inMode >= kAfterPicturesPressFrame && now.inMode < kAfterPicturesPressFrame + 3)
            pads[0].buttons = kStart;
    };
    plan.watch = [](RoadWatch& w) {
        const RoadFrame& now = w.now;
        if (now.mode == flow::kFlowModeMatch && now.sceneState == flow::kSceneState15 && w.memory[kTyping] < 2)
            TypeTheName(w);
        if (w.memory[kCourseSeen] == 0 && now.mode == flow::kFlowModePictures && now.inMode == 0) {
            w.memory[kCourseSeen] = 1;
            w.Note(fmt::format("records: after the course, table {} holds {}", kSurvivalTable, TableLine(3)));
        }
        // The title again after the pictures: the browser's visit.
        if (w.memory[kCourseSeen] == 0 || (w.memory[kStep] == 0 && TimesStarted(w.road, flow::kFlowModeTitle) < 2))
            return;
        VisitTheRecords(w, kSurvivalCategory);
    };
    plan.stop = [](const RoadResult& road, const RoadFrame& now) {
        return now.mode == flow::kFlowModeFrontEndEntry && Noted(road, "records: the browser has closed");
    };
    plan.stopLine = "the hub's list is back after the records browser";
    plan.stopGoal = "the records browser on the course's table after survival";
    plan.frameBound = 9'000;
    plan.expect.modes = {flow::kFlowModeTitle,   flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch,   flow::kFlowModeFrontEnd,      flow::kFlowModePictures,
                         flow::kFlowModeDefaultB};
    plan.expect.sceneStates = {flow::kSceneState15, flow::kSceneStateGameEnd};
    plan.expect.bouts = 1;
    plan.expect.notes = {"records: after the course", "records: the hub's records entry is started",
                         "records: category 11 shows table 4", "records: the browser has closed"};
    return plan;
}

}  // namespace

void AddRoads_records(RoadList& roads) {
    roads.Add(RecordsRoad());
    roads.Add(SurvivalRecordsRoad());
}

}  // namespace matchrun
