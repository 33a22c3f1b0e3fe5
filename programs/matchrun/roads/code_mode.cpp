// The character code road: the hub's extras start character code mode on a
// record that names the code slot of the roster's first character. The
// first start steps the slot to pending, which the selection reads as
// locked; side 1 backs out of the selection through its overlay's EXIT (the
// title comes back) and starts the record again, which opens the slot. The
// selection then takes that character, and its exit steps the code slot on
// to seen and asks for the menu mode (13, the character presentation); the
// road ends as the selection comes back after it.
#include <cstddef>
#include <cstdint>

#include <fmt/format.h>

#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/selection/selection_records.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_modes.h"
#include "host/game_steps.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "programs/matchrun/roads/extras_walk.h"
#include "tools/fixture_game/code_mode_files.h"
#include "tools/fixture_game/selection_overlay_files.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
namespace fe = game::frontend;
using guest::GuestPtr;
using namespace zuk::input;

// The watch's memory.
constexpr size_t kStep = 0, kPressFrame = 1, kPressed = 2, kStarts = 3, kSeenStatus = 4, kSelectionFrame = 5;

enum Step : int32_t { kAtTitle = 0, kInHub, kInSelection, kLeaving, kChoosing };

int32_t CodeSlotStatus() {
    const GuestPtr<game::progress::UnlockStatusTable> table(game::progress::kUnlockStatusTableAddress);
    return table->slots[fixture::kCodeModeSlot];
}

// Side 1's step on the selection, or -1 before the selection's task runs.
int32_t SideOneStep() {
    const uint32_t t = zuk::FindSelectionScreen();
    return t == 0 ? -1 : int32_t{GuestPtr<fe::SelectionScreenTask>(t)->sideStep[0]};
}
bool OverlayOpen() {
    const uint32_t t = zuk::FindSelectionScreen();
    return t != 0 && GuestPtr<fe::SelectionScreenTask>(t)->overlayScreenId >= 0;
}

void WatchCodeMode(RoadWatch& w) {
    const RoadFrame& now = w.now;
    int32_t& step = w.memory[kStep];
    const int32_t status = CodeSlotStatus();
    if (w.memory[kSeenStatus] != status + 1) {
        w.Note(fmt::format("code mode: the code slot's status is {}", status));
        w.memory[kSeenStatus] = status + 1;
    }
    switch (step) {
        case kAtTitle:
            if (now.mode == flow::kFlowModeTitle && now.inMode >= 100 && PressAndWait(w, kBack, kPressFrame, kPressed))
                step = kInHub;
            return;
        case kInHub: {
            if (now.mode != flow::kFlowModeFrontEndEntry || now.inMode < 100) return;
            const auto wanted = [](const fe::MenuHubAction& a) {
                return a.kind == flow::kGameModeCharacterCode && a.unlockSlot == fixture::kCodeModeSlot;
            };
            if (WalkToExtrasEntry(w, wanted, kPressFrame, kPressed)) {
                ++w.memory[kStarts];
                w.Note(fmt::format("code mode: the hub's entry is started (start {})", w.memory[kStarts]));
                step = kInSelection;
            }
            return;
        }
        case kInSelection:
            if (now.mode != flow::kFlowModeSelection || SideOneStep() < 0 || now.inMode < 60) return;
            if (w.memory[kStarts] == 1) {
                // The code still locked: back out through the overlay.
                if (OverlayOpen()) {
                    w.Note("code mode: the selection's overlay opens");
                    step = kLeaving;
                } else {
                    PressAndWait(w, kButtonB, kPressFrame, kPressed);
                }
                return;
            }
            w.memory[kSelectionFrame] = static_cast<int32_t>(now.frame);
            step = kChoosing;
            return;
        case kLeaving:
            // Down onto EXIT and confirm it; the title comes back.
            if (now.mode == flow::kFlowModeTitle) {
                w.Note("code mode: the title is back");
                step = kAtTitle;
                return;
            }
            if (now.mode != flow::kFlowModeSelection) return;
            if (fe::Screens()->cursorRow != fixture::kSelectionOverlayExitRow)
                PressAndWait(w, kDpadDown, kPressFrame, kPressed);
            else PressAndWait(w, kButtonA, kPressFrame, kPressed);
            return;
        case kChoosing:
            // Confirms, a press every twelve frames: the character, then what
            // it asks for.
            if (now.mode == flow::kFlowModeSelection) PressAndWait(w, kButtonA, kPressFrame, kPressed);
            return;
        default:
            return;
    }
}

RoadPlan CodeModeRoad() {
    RoadPlan plan;
    plan.name = "code-mode";
    plan.about =
        "one player through the hub's extras into character code mode twice: the code still locked, the selection "
        "left through its overlay's exit; started again the code is open, the character chosen and its code seen; "
        "up to the selection after the character's presentation";
    plan.gameMode = flow::kGameModeCharacterCode;
    plan.watch = WatchCodeMode;
    plan.match = MatchPads::kPeoplesSides;
    plan.stop = [](const RoadResult& road, const RoadFrame& now) {
        return TimesStarted(road, flow::kFlowModeMenu) > 0 && now.mode == flow::kFlowModeSelection;
    };
    plan.stopLine = "the selection is back after the character's presentation";
    plan.stopGoal = "the presentation after the open code's choice";
    plan.frameBound = 3'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeFrontEnd, flow::kFlowModeMenu};
    plan.expect.notes = {"code mode: the hub's entry is started (start 1)", "code mode: the code slot's status is 1",
                         "code mode: the selection's overlay opens",        "code mode: the title is back",
                         "code mode: the hub's entry is started (start 2)", "code mode: the code slot's status is 2",
                         "code mode: the code slot's status is 3"};
    return plan;
}

}  // namespace

void AddRoads_code_mode(RoadList& roads) { roads.Add(CodeModeRoad()); }

}  // namespace matchrun
