// The map's character grid screen: the hub's extras entry that begins the
// map there starts game mode 14 in the character grid screen's mode, whose
// task loads the grid's files, builds the character grid page and runs it;
// side 1 steps the cursor right and confirms, and the screen leaves for the
// menu flow's mode, whose flow restarts its menus and runs its category
// menu, where the road ends.
#include <cstdint>
#include <iterator>
#include <string>

#include <fmt/format.h>

#include "game/flow/modes/mode_control.h"
#include "game/framework/task.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/hub/menu_hub_lists.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/records/game_modes.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "programs/matchrun/roads/flow_state_names.h"
#include "tools/fixture_game/map_files.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
namespace fe = game::frontend;
using namespace zuk::input;
using guest::GuestAddress;
using guest::GuestPtr;

// The watch's memory slots.
enum Slot : size_t {
    kLastState = 0,  // the flow's (or the screen's) state at the last look
    kPressFrame,     // the frame of side 1's last press
    kGridPressCount,  // side 1's presses on the character grid page so far
};
// Side 1 waits this long between its presses.
constexpr uint32_t kPressGap = 30;
// The hub's first frames, before side 1 presses there.
constexpr uint32_t kHubSettleFrames = 40;
// The character grid screen's state while its page runs.
constexpr uint32_t kScreenPageRuns = 2;
// The page's presses: a step right, then the confirm.
constexpr uint16_t kGridPresses[] = {kDpadRight, kButtonA};

bool Press(RoadWatch& w, uint16_t buttons) {
    if (w.memory[kPressFrame] != 0 && w.now.frame < static_cast<uint32_t>(w.memory[kPressFrame]) + kPressGap)
        return false;
    w.pads[0].buttons = buttons;
    w.memory[kPressFrame] = static_cast<int32_t>(w.now.frame);
    return true;
}

// Whether the hub's action record `action` begins the map in the character
// grid screen.
bool BeginsTheGridScreen(int32_t action) {
    const GuestAddress table = guest::Load32(fe::kMenuHubActionTableWord);
    if (action <= 12 || table == 0) return false;
    const GuestPtr<fe::MenuHubAction> record(table + static_cast<uint32_t>(sizeof(fe::MenuHubAction) * action));
    return record->kind == flow::kGameModeMap && record->mode == fixture::kMapCharacterGridMode;
}

bool LeadsToTheGridScreen(GuestAddress table, int depth);

bool EntryLeadsToTheGridScreen(GuestPtr<fe::MenuHubEntry> entry, int depth) {
    const int32_t action = entry->action;
    if (action > 12) return BeginsTheGridScreen(action);
    if (action < 0 || depth == 0) return false;
    return LeadsToTheGridScreen(guest::Load32(fe::kMenuHubSubTablesAddress + 4u * static_cast<uint32_t>(action)),
                                depth - 1);
}

bool LeadsToTheGridScreen(GuestAddress table, int depth) {
    if (table == 0) return false;
    for (uint32_t i = 0; i < 64; ++i) {
        const GuestPtr<fe::MenuHubEntry> entry = GuestPtr<fe::MenuHubEntry>(table) + i;
        if (entry->text == 0u) return false;
        if (EntryLeadsToTheGridScreen(entry, depth)) return true;
    }
    return false;
}

// The hub's press, by what it shows: a confirm on the entry under the cursor
// when it is or leads to the grid screen's, else a step down; nothing while
// the hub does not take input.
uint16_t HubPress() {
    const GuestPtr<game::framework::TaskNode> task = flow::GetModeControl()->modeTask;
    if (!task || GuestPtr<fe::MenuHubTask>(task.Address())->state != 2) return 0;
    const GuestPtr<fe::MenuHubList> list(fe::Hub()->currentList);
    if (!list || list->entryTable == 0u || list->cursor < 0) return 0;
    const GuestPtr<fe::MenuHubEntry> entry = GuestPtr<fe::MenuHubEntry>(list->entryTable) + list->cursor;
    return EntryLeadsToTheGridScreen(entry, 3) ? kButtonA : kDpadDown;
}

void NoteState(RoadWatch& w, const std::string& line, int32_t key) {
    if (w.memory[kLastState] == key) return;
    w.memory[kLastState] = key;
    w.Note(line);
}

void WatchTheGridScreen(RoadWatch& w) {
    const fe::FrontEndState& s = *fe::FrontEndStateBlock();
    if (w.now.mode == flow::kFlowModeFrontEndEntry) {
        if (w.now.inMode >= kHubSettleFrames)
            if (const uint16_t press = HubPress()) Press(w, press);
        return;
    }
    if (w.now.mode == fixture::kMapCharacterGridMode) {
        const uint32_t state = s.menuState;
        NoteState(w, fmt::format("character grid screen: state {}", state), static_cast<int32_t>(state) + 0x10000);
        if (state != kScreenPageRuns || w.now.inMode < 60) return;
        const int32_t done = w.memory[kGridPressCount];
        if (done < static_cast<int32_t>(std::size(kGridPresses)) && Press(w, kGridPresses[done])) {
            w.Note(fmt::format("character grid screen: press {:#x}", kGridPresses[done]));
            w.memory[kGridPressCount] = done + 1;
        }
        return;
    }
    if (w.now.mode != flow::kFlowModeSettings) return;
    const uint32_t state = s.menuState, sub = s.subState;
    NoteState(w,
              fmt::format("menu flow: {}, sub-state {:#x}, category {}, entry {}", FlowStateName(state), sub,
                          static_cast<int32_t>(s.category), static_cast<int32_t>(s.entry)),
              static_cast<int32_t>(((state & 0xFFF) << 12) | (sub & 0xFFF)));
    if (state == fe::kFlowCategoryMenu && sub == fe::kSubRunning)
        w.Note("character grid screen: the category menu runs after the screen");
}

RoadPlan MapCharacterRoad() {
    RoadPlan plan;
    plan.name = "map-character";
    plan.about =
        "the map's character grid screen: the hub's extras entry begins the map on the character grid page, whose "
        "confirm leaves for the map's menu flow and its category menu";
    plan.gameMode = flow::kGameModeMap;
    plan.gameModeArgument = 1;
    plan.screens = {{flow::kFlowModeTitle, {kBack}}};
    plan.match = MatchPads::kPeoplesSides;
    plan.watch = WatchTheGridScreen;
    plan.stop = [](const RoadResult& road, const RoadFrame&) {
        return Noted(road, "character grid screen: the category menu runs");
    };
    plan.stopLine = "the category menu runs after the character grid screen";
    plan.stopGoal = "the category menu after the character grid screen";
    plan.frameBound = 3'000;
    plan.expect.modes = {flow::kFlowModeFrontEndEntry, fixture::kMapCharacterGridMode, flow::kFlowModeSettings};
    plan.expect.notes = {"character grid screen: state 2", "character grid screen: press 0x1000",
                         "character grid screen: the category menu runs"};
    return plan;
}

}  // namespace

void AddRoads_map_character(RoadList& roads) { roads.Add(MapCharacterRoad()); }

}  // namespace matchrun
