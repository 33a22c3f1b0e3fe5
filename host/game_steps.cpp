#include "host/game_steps.h"

#include <fmt/format.h>

#include "game/framework/task.h"
#include "game/frontend/selection/selection_records.h"
#include "game/progress/hub/menu_hub.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "guest/kit.h"

namespace zuk {

namespace {

namespace flow = game::flow;
namespace framework = game::framework;

constexpr int32_t kHubMenuState = 2;

}  // namespace

uint32_t FindSelectionScreen() {
    guest::GuestPtr<framework::TaskManager> manager = framework::Scheduler()->manager;
    const guest::GuestAddress descriptor = game::frontend::g_selectionImageData.selectionScreenDescriptor;
    if (!manager || descriptor == 0) return 0;
    for (uint32_t i = 0; i < manager->nodeCount; ++i) {
        guest::GuestPtr<framework::TaskNode> n(manager->nodes.Address() + i * uint32_t(sizeof(framework::TaskNode)));
        if (!framework::IsFreeTask(n) && n->descriptor.Address() == descriptor) return n.Address();
    }
    return 0;
}

std::vector<std::string> GameSteps::Look() {
    std::vector<std::string> steps;
    const flow::ModeControl& control = *flow::GetModeControl();
    const int32_t mode = control.currentMode;
    const guest::GuestPtr<framework::TaskNode> task = control.modeTask;
    const uint32_t serial = task ? uint32_t(task->serial) : 0u;
    // A new mode in the task that ran the mode before: switched in by that
    // task, where the mode manager, which logs the modes it starts, had no part.
    if (mode != mode_ && task && task.Address() == modeTask_ && serial == modeSerial_)
        steps.push_back(fmt::format("Mode {} starts", mode));
    mode_ = mode;
    modeTask_ = task.Address();
    modeSerial_ = serial;

    // The hub's lists are told while its menu takes the player's input (its state 2).
    const bool hubMenu = mode == flow::kFlowModeFrontEndEntry && task &&
                         guest::GuestPtr<game::progress::MenuHubTask>(task.Address())->state == kHubMenuState;
    if (hubMenu) {
        const game::progress::MenuHubGlobals& hub = *game::progress::Hub();
        const int32_t depth = hub.depth;
        const guest::GuestPtr<game::progress::MenuHubList> list(hub.currentList);
        if (list && list->entryTable != 0u) {
            const int32_t cursor = list->cursor;
            if (depth != hubDepth_ || cursor != hubCursor_) {
                if (cursor < 0) {
                    steps.push_back(fmt::format("Menu hub: list {}, no entry open", depth));
                } else {
                    const guest::GuestPtr<game::progress::MenuHubEntry> entry =
                        guest::GuestPtr<game::progress::MenuHubEntry>(list->entryTable) + cursor;
                    steps.push_back(
                        fmt::format("Menu hub: list {}, entry {} (action {})", depth, cursor, int32_t(entry->action)));
                }
            }
            hubDepth_ = depth;
            hubCursor_ = cursor;
        }
    } else {
        hubDepth_ = -1;
        hubCursor_ = -2;
    }

    const uint32_t screen = mode == flow::kFlowModeSelection ? FindSelectionScreen() : 0u;
    const int32_t state = screen ? int32_t(guest::GuestPtr<game::frontend::SelectionScreenTask>(screen)->state) : -1;
    if (screen && (screen != selectionScreen_ || state != selectionState_))
        steps.push_back(fmt::format("Selection state {} starts", state));
    selectionScreen_ = screen;
    selectionState_ = state;
    return steps;
}

}  // namespace zuk
