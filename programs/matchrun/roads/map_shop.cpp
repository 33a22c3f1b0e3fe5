// The map's option pages: as the map road, the hub's map entry starts the
// front end's menu flow, whose category menu runs. There side 1's start opens
// the menu dialog, and each of its option rows in turn leads to its page: the
// character's item page, the character grid page, the purchase page with its
// price list and the name block; B leaves each page, which brings the dialog
// back, and its first row returns to the running category menu, where the
// road ends.
#include <cstdint>
#include <iterator>
#include <string>

#include <fmt/format.h>

#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/records/game_modes.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "programs/matchrun/roads/flow_state_names.h"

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
    kStep,           // the option page being visited (an index into kPages)
    kPageFrames,     // frames the current option page has run
    kPageStep,       // the current option page's next press
};
enum Phase : int32_t {
    kPhaseToMenu = 0,  // until the category menu runs
    kPhaseValuePanel,  // the value button on the running menu until the category's value panel shows
    kPhaseValueBack,   // B there until the menu runs again
    kPhaseOpenDialog,  // start on the running menu until the dialog runs
    kPhaseToRow,       // down in the dialog until the page's row is under the cursor, then A
    kPhaseOnPage,      // the option page runs: B until the dialog is back
    kPhaseBackToMenu,  // the dialog's first row: until the menu runs again
    kPhaseDone,
};
// The dialog's rows (the fixture's pages 22 and 23): 0 back to the menu,
// 1 leave the map, then the option pages.
// Each page's presses in order (0 ends them), then B until the dialog is back.
constexpr size_t kMaxPresses = 8;
struct OptionPage {
    int32_t row;
    uint32_t subState;
    const char* name;
    uint16_t presses[kMaxPresses];
};
constexpr OptionPage kPages[] = {
    // The item list: down a row, A into the item's properties, down there,
    // B back to the list.
    {2, fe::kSubItemPage, "the item page", {kDpadDown, kButtonA, kDpadDown, kButtonB}},
    // The grid's cursor right, down, left.
    {3, fe::kSubCharacterGrid, "the character grid page", {kDpadRight, kDpadDown, kDpadLeft}},
    // A on the free item opens its box on "no", down moves it to "yes", A
    // buys it (the unlock's announcement), then down to the dear item, whose
    // A is refused.
    {4, fe::kSubPurchasePage, "the purchase page", {kButtonA, kDpadDown, kButtonA, kDpadDown, kButtonA}},
    // The leave box opens on its "no"; A there keeps the map.
    {1, fe::kSubLeaveBox, "the leave box", {kButtonA}},
    // The first row goes back to the running menu.
    {0, fe::kSubRunning, "the dialog's first row", {}},
    {5, fe::kSubNameBlock, "the name block", {}},
};
constexpr int32_t kPageCount = static_cast<int32_t>(std::size(kPages));
// Side 1 waits this long between its presses on the menus (their fades and
// confirm timers are shorter).
constexpr uint32_t kPressGap = 30;
// The button whose press shows the category's value panel (the menus' pad
// word 0x0200).
constexpr uint16_t kValueButton = kButtonX;
// Frames an option page runs before side 1 leaves it.
constexpr int32_t kPageRunFrames = 90;

bool Press(RoadWatch& w, uint16_t buttons) {
    if (w.memory[kPressFrame] != 0 && w.now.frame < static_cast<uint32_t>(w.memory[kPressFrame]) + kPressGap)
        return false;
    w.pads[0].buttons = buttons;
    w.memory[kPressFrame] = static_cast<int32_t>(w.now.frame);
    return true;
}

// The row under the top screen's cursor; -1 with no screen open.
int32_t TopCursor() {
    const guest::GuestPtr<fe::ScreenManagerBlock> screens = fe::Screens();
    if (screens->top.Address() == screens->end.Address() || screens->top.Address() == 0) return -1;
    return fe::WorkOf(screens->top.Address())->cursor;
}

// Whether the page takes a press now: the purchase page only while its list
// waits or its box asks (not while the box slides or the announcement runs).
bool PageTakesInput(const fe::FrontEndState& s) {
    if (s.subState != fe::kSubPurchasePage) return true;
    const uint32_t timer = s.timer;
    return timer < 10000u || timer == 10002u;
}

void NoteFlow(RoadWatch& w, const fe::FrontEndState& s) {
    const uint32_t state = s.menuState, sub = s.subState;
    const int32_t key = static_cast<int32_t>(((state & 0xFFF) << 12) | (sub & 0xFFF));
    if (w.memory[kLastState] == key) return;
    w.memory[kLastState] = key;
    w.Note(fmt::format("menu flow: {}, sub-state {:#x}, category {}, entry {}", FlowStateName(state), sub,
                       static_cast<int32_t>(s.category), static_cast<int32_t>(s.entry)));
}

void WatchTheShop(RoadWatch& w) {
    if (w.now.mode != flow::kFlowModeSettings) return;
    const fe::FrontEndState& s = *fe::FrontEndStateBlock();
    NoteFlow(w, s);
    const uint32_t state = s.menuState, sub = s.subState;
    int32_t& phase = w.memory[kPhase];
    const OptionPage& page = kPages[std::min(w.memory[kStep], kPageCount - 1)];
    switch (phase) {
        case kPhaseToMenu:
            if (state == fe::kFlowCategoryMenu && sub == fe::kSubRunning) {
                w.Note("shop: the category menu runs");
                phase = kPhaseValuePanel;
            }
            break;
        case kPhaseValuePanel:
            if (state == fe::kFlowCategoryMenu && sub == fe::kSubAfterChoice) {
                w.Note(fmt::format("shop: the category's value panel shows (description value {})",
                                   static_cast<int32_t>(s.descriptionValue)));
                phase = kPhaseValueBack;
            } else if (state == fe::kFlowCategoryMenu && sub == fe::kSubRunning) {
                Press(w, kValueButton);
            }
            break;
        case kPhaseValueBack:
            if (state == fe::kFlowCategoryMenu && sub == fe::kSubRunning) {
                w.Note("shop: the value panel closed");
                phase = kPhaseOpenDialog;
            } else {
                Press(w, kButtonB);
            }
            break;
        case kPhaseOpenDialog:
            if (state == fe::kFlowCategoryMenu && sub == fe::kSubDialog) {
                phase = kPhaseToRow;
            } else if (state == fe::kFlowCategoryMenu && sub == fe::kSubRunning) {
                Press(w, kStart);
            }
            break;
        case kPhaseToRow: {
            if (sub == page.subState) {
                w.Note(fmt::format("shop: {} opens", page.name));
                w.memory[kPageFrames] = 0;
                phase = kPhaseOnPage;
                break;
            }
            if (sub != fe::kSubDialog) break;
            const int32_t row = w.memory[kStep] < kPageCount ? page.row : 0;
            const int32_t cursor = TopCursor();
            if (cursor < 0) break;
            Press(w, cursor == row ? kButtonA : (cursor < row ? kDpadDown : kDpadUp));
            if (w.memory[kStep] >= kPageCount && cursor == 0) phase = kPhaseBackToMenu;
            break;
        }
        case kPhaseOnPage: {
            if (sub == fe::kSubDialog || sub == fe::kSubRunning) {
                w.Note(fmt::format("shop: {} closed, {}", page.name,
                                   sub == fe::kSubDialog ? "the dialog is back" : "the menu runs"));
                w.memory[kStep] += 1;
                w.memory[kPageStep] = 0;
                if (sub == fe::kSubRunning && w.memory[kStep] < kPageCount) {
                    phase = kPhaseOpenDialog;  // start opens the dialog again for the next row
                } else if (sub == fe::kSubRunning) {
                    w.Note("shop: back on the running category menu");
                    phase = kPhaseDone;
                } else {
                    phase = kPhaseToRow;
                }
                break;
            }
            if (++w.memory[kPageFrames] < kPageRunFrames || !PageTakesInput(s)) break;
            const size_t next = static_cast<size_t>(w.memory[kPageStep]);
            const uint16_t press = next < kMaxPresses ? page.presses[next] : 0;
            if (Press(w, press != 0 ? press : kButtonB) && press != 0) {
                w.Note(
                    fmt::format("shop: {}: press {:#x} (timer {})", page.name, press, static_cast<uint32_t>(s.timer)));
                w.memory[kPageStep] += 1;
            }
            break;
        }
        case kPhaseBackToMenu:
            if (state == fe::kFlowCategoryMenu && sub == fe::kSubRunning) {
                w.Note("shop: back on the running category menu");
                phase = kPhaseDone;
            }
            break;
        default:
            break;
    }
}

RoadPlan MapShopRoad() {
    RoadPlan plan;
    plan.name = "map-shop";
    plan.about =
        "the map's option pages: the map's menu flow runs its category menu, whose dialog leads to the item page, "
        "the character grid page, the purchase page and the name block, each left with B, and back to the menu";
    plan.gameMode = flow::kGameModeMap;
    plan.gameModeArgument = 1;
    plan.screens = {
        {flow::kFlowModeTitle, {kBack}},
        {flow::kFlowModeFrontEndEntry, HubPressesTo(flow::kGameModeMap)},
    };
    plan.match = MatchPads::kPeoplesSides;
    plan.watch = WatchTheShop;
    plan.stop = [](const RoadResult& road, const RoadFrame&) {
        return Noted(road, "shop: back on the running category menu");
    };
    plan.stopLine = "the category menu runs again after the option pages";
    plan.stopGoal = "the category menu after the option pages";
    plan.frameBound = 4'000;
    plan.expect.modes = {flow::kFlowModeFrontEndEntry, flow::kFlowModeSystemHub, flow::kFlowModeSettings};
    plan.expect.notes = {
        "shop: the category menu runs",           "shop: the item page opens", "shop: the character grid page opens",
        "shop: the purchase page opens",          "shop: the leave box opens", "shop: the name block opens",
        "shop: back on the running category menu"};
    return plan;
}

// ---- the dialog's rows that leave it as it is ----

// The dialog's last rows (choices 6, 7 and 8), which the map's flow leaves
// alone: each confirmed in turn, the dialog stays.
constexpr int32_t kStayRows[] = {6, 7, 8};
constexpr int32_t kStayRowCount = static_cast<int32_t>(std::size(kStayRows));
// Frames the dialog is watched after a confirm before the next row.
constexpr int32_t kStayFrames = 20;

enum StayPhase : int32_t {
    kStayToMenu = 0,  // until the category menu runs
    kStayOpen,        // start on the running menu until the dialog runs
    kStayToRow,       // down in the dialog to the next row, then A
    kStayWatch,       // the confirm made: the dialog must stay
    kStayBack,        // B: until the menu runs again
    kStayDone,
};

void WatchTheStayRows(RoadWatch& w) {
    if (w.now.mode != flow::kFlowModeSettings) return;
    const fe::FrontEndState& s = *fe::FrontEndStateBlock();
    NoteFlow(w, s);
    const uint32_t state = s.menuState, sub = s.subState;
    const bool menuRuns = state == fe::kFlowCategoryMenu && sub == fe::kSubRunning;
    int32_t& phase = w.memory[kPhase];
    int32_t& step = w.memory[kStep];
    switch (phase) {
        case kStayToMenu:
            if (menuRuns) phase = kStayOpen;
            break;
        case kStayOpen:
            if (state == fe::kFlowCategoryMenu && sub == fe::kSubDialog) phase = kStayToRow;
            else if (menuRuns) Press(w, kStart);
            break;
        case kStayToRow: {
            if (sub != fe::kSubDialog) break;
            const int32_t row = kStayRows[step];
            const int32_t cursor = TopCursor();
            if (cursor < 0) break;
            if (Press(w, cursor == row ? kButtonA : (cursor < row ? kDpadDown : kDpadUp)) && cursor == row) {
                w.memory[kPageFrames] = 0;
                phase = kStayWatch;
            }
            break;
        }
        case kStayWatch:
            if (sub != fe::kSubDialog) {
                w.Note(fmt::format("dialog: row {} left the dialog (sub-state {:#x})", kStayRows[step], sub));
                phase = kStayDone;
                break;
            }
            if (++w.memory[kPageFrames] < kStayFrames) break;
            w.Note(fmt::format("dialog: choice {} chosen, the dialog stays (choice word {})", kStayRows[step],
                               static_cast<int32_t>(s.choice)));
            phase = ++step < kStayRowCount ? kStayToRow : kStayBack;
            break;
        case kStayBack:
            if (menuRuns) {
                w.Note("dialog: back on the running category menu");
                phase = kStayDone;
            } else if (sub == fe::kSubDialog) {
                Press(w, kButtonB);
            }
            break;
        default:
            break;
    }
}

RoadPlan MapDialogRoad() {
    RoadPlan plan;
    plan.name = "map-dialog";
    plan.about =
        "the map's menu dialog: the map's menu flow runs its category menu, whose dialog's last rows (choices 6, 7 "
        "and 8) are each confirmed and leave the dialog as it is; B then returns to the running menu";
    plan.gameMode = flow::kGameModeMap;
    plan.gameModeArgument = 1;
    plan.screens = {
        {flow::kFlowModeTitle, {kBack}},
        {flow::kFlowModeFrontEndEntry, HubPressesTo(flow::kGameModeMap)},
    };
    plan.match = MatchPads::kPeoplesSides;
    plan.watch = WatchTheStayRows;
    plan.stop = [](const RoadResult& road, const RoadFrame&) {
        return Noted(road, "dialog: back on the running category menu") || Noted(road, "dialog: row ");
    };
    plan.stopLine = "the category menu runs again after the dialog's last rows";
    plan.stopGoal = "the category menu after the dialog's last rows";
    plan.frameBound = 2'000;
    plan.expect.modes = {flow::kFlowModeFrontEndEntry, flow::kFlowModeSystemHub, flow::kFlowModeSettings};
    plan.expect.notes = {"dialog: choice 6 chosen, the dialog stays (choice word 6)",
                         "dialog: choice 7 chosen, the dialog stays (choice word 7)",
                         "dialog: choice 8 chosen, the dialog stays (choice word 8)",
                         "dialog: back on the running category menu"};
    return plan;
}

}  // namespace

void AddRoads_map_shop(RoadList& roads) {
    roads.Add(MapShopRoad());
    roads.Add(MapDialogRoad());
}

}  // namespace matchrun
