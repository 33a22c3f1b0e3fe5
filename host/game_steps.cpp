#include "host/game_steps.h"

#include <cctype>

#include <fmt/format.h>

#include "game/framework/task.h"
#include "game/frontend/selection/selection_records.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/records/game_modes.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "guest/kit.h"
#include "runtime/input/keyboard_pads.h"
#include "zuk/cvar.h"

namespace zuk {

namespace {

namespace flow = game::flow;
namespace framework = game::framework;

constexpr int32_t kHubMenuState = 2;
constexpr int32_t kSelectionSideState = 2;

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
                         guest::GuestPtr<game::frontend::MenuHubTask>(task.Address())->state == kHubMenuState;
    if (hubMenu) {
        const game::frontend::MenuHubGlobals& hub = *game::frontend::Hub();
        const int32_t depth = hub.depth;
        const guest::GuestPtr<game::frontend::MenuHubList> list(hub.currentList);
        if (list && list->entryTable != 0u) {
            const int32_t cursor = list->cursor;
            if (depth != hubDepth_ || cursor != hubCursor_) {
                if (cursor < 0) {
                    steps.push_back(fmt::format("Menu hub: list {}, no entry open", depth));
                } else {
                    const guest::GuestPtr<game::frontend::MenuHubEntry> entry =
                        guest::GuestPtr<game::frontend::MenuHubEntry>(list->entryTable) + cursor;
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

    // The side selection (state 2) waits while one side's fighter has its player (a pad named)
    // and the other, played by a pad, has none: a confirm on a pad the first does not hold
    // takes it.
    int32_t waitingSide = -1;
    int32_t joinedPad = -1;
    if (screen && state == kSelectionSideState) {
        for (int32_t side = 0; side < 2; ++side) {
            const guest::GuestPtr<game::fight::FighterRecord> joined = game::fight::GetFighterRecord(side);
            const guest::GuestPtr<game::fight::FighterRecord> other = game::fight::GetFighterRecord(side ^ 1);
            if (joined->humanControlled == 0 || other->humanControlled != 0) continue;
            if (other->controlKind != 0) continue;  // the computer's
            waitingSide = side ^ 1;
            joinedPad = joined->padNumber;
        }
    }
    if (waitingSide >= 0 && status_.waitingSide < 0) steps.push_back("Selection: " + JoinWaitText(joinedPad));

    status_.mode = mode;
    status_.sceneState = int32_t(flow::GetGameState()->sceneState);
    status_.hubList = hubMenu ? hubDepth_ : -1;
    status_.hubEntry = hubMenu ? hubCursor_ : -1;
    status_.selectionState = state;
    status_.waitingSide = waitingSide;
    status_.joinedPad = joinedPad;
    return steps;
}

std::string ModeName(int32_t mode) {
    switch (mode) {
        case flow::kFlowModeBootLoad:
            return "the boot's load";
        case flow::kFlowModeStartupScreen:
            return "the start-up screen";
        case flow::kFlowModeAfterStartup:
            return "the saved progress's load";
        case flow::kFlowModeDefaultA:
            return "the opening movie";
        case flow::kFlowModeTitle:
            return "the title";
        case flow::kFlowModeChallengerEntry:
            return "a challenger's entry";
        case flow::kFlowModeMatch:
            return "the match";
        case flow::kFlowModePictures:
            return "the picture screens";
        case flow::kFlowModeSelection:
            return "the selection";
        case flow::kFlowModeFrontEndEntry:
            return "the menu hub";
        case flow::kFlowModeSettings:
            return "the settings";
        default:
            return {};
    }
}

std::vector<std::string> GameStatusRows(const GameStatus& status) {
    std::vector<std::string> rows;
    if (status.mode < 0) {
        rows.push_back("Game: no mode yet");
        return rows;
    }
    const std::string name = ModeName(status.mode);
    std::string row = fmt::format("Game: mode {}", status.mode);
    if (!name.empty()) row += " (" + name + ")";
    if (status.selectionState >= 0) {
        row += fmt::format(", selection state {}", status.selectionState);
    } else if (status.hubList >= 0) {
        row += status.hubEntry >= 0 ? fmt::format(", list {}, entry {}", status.hubList, status.hubEntry)
                                    : fmt::format(", list {}, no entry open", status.hubList);
    } else if (status.mode == flow::kFlowModeMatch) {
        row += fmt::format(", scene state {}", status.sceneState);
    }
    rows.push_back(std::move(row));
    if (status.waitingSide >= 0) {
        std::string wait = JoinWaitText(status.joinedPad);
        wait[0] = char(std::toupper(static_cast<unsigned char>(wait[0])));
        rows.push_back(std::move(wait));
    }
    return rows;
}

std::string JoinWaitText(int32_t joinedPad) {
    std::string text = "waiting for a second player to join";
    // The keyboard's pads the joined side does not hold, with the keys that join (A) and move.
    std::vector<std::string> ways;
    for (uint32_t pad = 0; pad < zuk::input::kKeyboardPads; ++pad) {
        if (int32_t(pad) == joinedPad) continue;
        const auto on = cvar::GetFlagText(pad == 0 ? "input_keyboard_player1" : "input_keyboard_player2");
        if (!on || !cvar::ParseBoolText(*on).value_or(false)) continue;
        const auto key = [pad](const char* control) {
            return cvar::GetFlagText(fmt::format("pad{}_{}", pad + 1, control)).value_or("None");
        };
        ways.push_back(fmt::format("pad {}, keys {} (A) to join, {} {} {} {} (d-pad) to move", pad + 1, key("a"),
                                   key("up"), key("down"), key("left"), key("right")));
    }
    ways.push_back("or A on a game controller of its own");
    text += ": ";
    for (size_t i = 0; i < ways.size(); ++i) {
        if (i > 0) text += "; ";
        text += ways[i];
    }
    return text;
}

}  // namespace zuk
