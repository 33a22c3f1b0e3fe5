// The map: the hub's map entry begins game mode 14 and asks for the map's
// set-up mode, which points the category states at the settings block and
// switches to the menu flow's mode, where the flow's task starts as a
// re-entered front end: the menus restart, load their files and boot, the
// current category's intro and the loading screen pass, and the category
// menu runs. There side 1's start opens the menu dialog, whose confirm on its
// first choice returns to the running menu; an A chooses the category, whose
// intro and guide pages (turned by A) come first as it is new, and the entry
// menu runs. An A opens the entry's book and another confirms it: the flow
// writes the match configuration and switches to the match, a fight of side
// 1 against the computer. Its result counts out, side 1's start goes on, the
// unlock scene passes and the flow's mode comes back, whose flow returns
// from the match to the entry menu. There side 1's start opens the entry
// menu's dialog, whose own page's confirm asks whether to leave the map; up
// moves the box to its yes, A confirms it, and the unlock scene leads back to
// the hub, where the road ends.
#include <cstdint>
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

// The watch's memory slots.
enum Slot : size_t {
    kLastState = 0,  // the flow's state and sub-state at the last look
    kPhase,          // where the plan's story is
    kPressFrame,     // the frame of side 1's last press
    kResultSeen,     // the fight's result counted out
};
enum Phase : int32_t {
    kPhaseToMenu = 0,   // until the category menu runs
    kPhaseDialogOpen,   // start pressed: until the dialog runs
    kPhaseDialogClose,  // B in the dialog: until the menu runs again
    kPhaseMenus,        // A on each running menu and guide page, until the fight
    kPhaseLeaveDialog,  // back on the entry menu: start pressed, until the dialog runs
    kPhaseLeaveRow,     // the dialog runs: A (its own page's confirm asks whether to leave)
    kPhaseLeaveBox,     // the leave box: up to its yes, A
};
// Side 1 waits this long between its presses on the menus (their fades and
// confirm timers are shorter).
constexpr uint32_t kPressGap = 30;
// The hub's first frames, before side 1 presses there.
constexpr uint32_t kHubSettleFrames = 40;

// Side 1 presses `buttons` for one frame, at least kPressGap frames after its
// last press; answers whether it pressed.
bool Press(RoadWatch& w, uint16_t buttons) {
    if (w.memory[kPressFrame] != 0 && w.now.frame < static_cast<uint32_t>(w.memory[kPressFrame]) + kPressGap)
        return false;
    w.pads[0].buttons = buttons;
    w.memory[kPressFrame] = static_cast<int32_t>(w.now.frame);
    return true;
}

// ---- the hub: the entry that begins the map ----

using guest::GuestAddress;
using guest::GuestPtr;

// Whether the hub's action record `action` begins the map: game mode 14 and
// the map's set-up mode.
bool BeginsTheMap(int32_t action) {
    const GuestAddress table = guest::Load32(fe::kMenuHubActionTableWord);
    if (action <= 12 || table == 0) return false;
    const GuestPtr<fe::MenuHubAction> record(table + static_cast<uint32_t>(sizeof(fe::MenuHubAction) * action));
    return record->kind == flow::kGameModeMap && record->mode == fixture::kMapFlowMode;
}

bool LeadsToTheMap(GuestAddress table, int depth);

bool EntryLeadsToTheMap(GuestPtr<fe::MenuHubEntry> entry, int depth) {
    const int32_t action = entry->action;
    if (action > 12) return BeginsTheMap(action);
    if (action < 0 || depth == 0) return false;
    return LeadsToTheMap(guest::Load32(fe::kMenuHubSubTablesAddress + 4u * static_cast<uint32_t>(action)), depth - 1);
}

bool LeadsToTheMap(GuestAddress table, int depth) {
    if (table == 0) return false;
    for (uint32_t i = 0; i < 64; ++i) {
        const GuestPtr<fe::MenuHubEntry> entry = GuestPtr<fe::MenuHubEntry>(table) + i;
        if (entry->text == 0u) return false;
        if (EntryLeadsToTheMap(entry, depth)) return true;
    }
    return false;
}

// The hub's press, by what it shows: a confirm on the entry under the cursor
// when it is or leads to the map's, else a step down; nothing while the hub
// does not take input.
uint16_t HubPress() {
    const GuestPtr<game::framework::TaskNode> task = flow::GetModeControl()->modeTask;
    if (!task || GuestPtr<fe::MenuHubTask>(task.Address())->state != 2) return 0;
    const GuestPtr<fe::MenuHubList> list(fe::Hub()->currentList);
    if (!list || list->entryTable == 0u || list->cursor < 0) return 0;
    const GuestPtr<fe::MenuHubEntry> entry = GuestPtr<fe::MenuHubEntry>(list->entryTable) + list->cursor;
    return EntryLeadsToTheMap(entry, 3) ? kButtonA : kDpadDown;
}

void WatchTheFlow(RoadWatch& w) {
    if (w.now.mode == flow::kFlowModeMatch) {
        // The fight: side 1 presses on; the decision waits for the result's
        // count (the front end's panel mode 4), then side 1's start goes on.
        PressOnInTheFight(w.now, w.pads);
        const bool counted = fe::FrontEndStateBlock()->panelMode == 4u;
        if (w.now.sceneState == flow::kSceneStateRoundDecision && w.now.stateFrames > 0 && counted) {
            if (w.memory[kResultSeen] == 0) {
                w.memory[kResultSeen] = 1;
                w.Note("map fight: the result has counted out");
            }
            Press(w, kStart);
        }
        return;
    }
    if (w.now.mode == flow::kFlowModeFrontEndEntry && w.road.bouts.empty()) {
        // Past the hub's opening (its idle limit is far off).
        if (w.now.inMode >= kHubSettleFrames)
            if (const uint16_t press = HubPress()) Press(w, press);
        return;
    }
    if (w.now.mode != flow::kFlowModeSettings) return;
    const fe::FrontEndState& s = *fe::FrontEndStateBlock();
    const uint32_t state = s.menuState, sub = s.subState;
    const int32_t key = static_cast<int32_t>(((state & 0xFFF) << 12) | (sub & 0xFFF));
    if (w.memory[kLastState] != key) {
        w.memory[kLastState] = key;
        w.Note(fmt::format("menu flow: {}, sub-state {:#x}, category {}, entry {}", FlowStateName(state), sub,
                           static_cast<int32_t>(s.category), static_cast<int32_t>(s.entry)));
    }
    const bool menuRuns = state == fe::kFlowCategoryMenu && sub == fe::kSubRunning;
    switch (w.memory[kPhase]) {
        case kPhaseToMenu:
            if (menuRuns && Press(w, kStart)) w.memory[kPhase] = kPhaseDialogOpen;
            break;
        case kPhaseDialogOpen:
            if (state == fe::kFlowCategoryMenu && sub == fe::kSubDialog && Press(w, kButtonB))
                w.memory[kPhase] = kPhaseDialogClose;
            break;
        case kPhaseDialogClose:
            if (menuRuns) {
                w.Note("menu flow: the dialog closed, the category menu runs again");
                w.memory[kPhase] = kPhaseMenus;
            }
            break;
        case kPhaseMenus:
            if (!w.road.bouts.empty()) {
                if (state == fe::kFlowEntryMenu && sub == fe::kSubRunning && Press(w, kStart))
                    w.memory[kPhase] = kPhaseLeaveDialog;
            } else if (sub == fe::kSubRunning || sub == fe::kSubAfterChoice ||
                       (state == fe::kFlowLoading && sub == fe::kSubRun)) {
                Press(w, kButtonA);
            }
            break;
        case kPhaseLeaveDialog:
            if (sub == fe::kSubDialog) w.memory[kPhase] = kPhaseLeaveRow;
            break;
        case kPhaseLeaveRow:
            if (sub == fe::kSubLeaveBox) {
                w.memory[kPhase] = kPhaseLeaveBox;
                w.memory[kPressFrame] = static_cast<int32_t>(w.now.frame);
            } else if (sub == fe::kSubDialog) {
                Press(w, kButtonA);
            }
            break;
        case kPhaseLeaveBox:
            // The box opens on its "no"; up moves to "yes".
            if (sub == fe::kSubLeaveBox && Press(w, s.pageTurn != 0 ? kDpadUp : kButtonA) && s.pageTurn == 0)
                w.Note("menu flow: the leave box's yes confirmed");
            break;
        default:
            break;
    }
}

RoadPlan MapRoad() {
    RoadPlan plan;
    plan.name = "map";
    plan.about =
        "the map: the hub's map entry starts the front end's menu flow, which restarts and loads its menus, runs "
        "its category menu and its dialog, chooses a category (its intro and guide pages first) and an entry, whose "
        "book starts a fight against the computer; after its result the flow comes back to the entry menu, whose "
        "dialog's leave box leaves the map for the hub";
    plan.gameMode = flow::kGameModeMap;
    plan.gameModeArgument = 1;
    // The title's press; the hub's presses are the watch's, by what the hub
    // shows (other entries may come before the map's).
    plan.screens = {{flow::kFlowModeTitle, {kBack}}};
    plan.match = MatchPads::kPeoplesSides;
    plan.watch = WatchTheFlow;
    plan.stop = StopsWhenModeStartsAfterNote(flow::kFlowModeFrontEndEntry, "menu flow: the leave box's yes confirmed");
    plan.stopLine = "the hub starts again after the map was left";
    plan.stopGoal = "the hub after the map's leave box";
    plan.frameBound = 3'000;
    plan.expect.modes = {flow::kFlowModeFrontEndEntry, flow::kFlowModeSystemHub, flow::kFlowModeSettings,
                         flow::kFlowModeMatch, flow::kFlowModeFrontEnd};
    plan.expect.sceneStates = {flow::kSceneStateRoundStart, flow::kSceneStateFight, flow::kSceneStateRoundDecision};
    plan.expect.bouts = 1;
    plan.expect.notes = {"menu flow: restart to boot",
                         "menu flow: category menu, sub-state 0x104",
                         "menu flow: the dialog closed",
                         "menu flow: entry menu, sub-state 0x106",
                         "map fight: the result has counted out",
                         "menu flow: restart to return",
                         "menu flow: return",
                         "menu flow: entry menu, sub-state 0x10b",
                         "menu flow: the leave box's yes confirmed"};
    return plan;
}

}  // namespace

void AddRoads_map(RoadList& roads) { roads.Add(MapRoad()); }

}  // namespace matchrun
