#include "host/game_steps.h"

#include <cctype>
#include <utility>

#include <fmt/format.h>

#include "game/framework/task.h"
#include "game/frontend/selection/selection_records.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/progress/unlocks/unlock_notice.h"
#include "game/progress/unlocks/unlock_table.h"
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

// An unlock slot's state, in words.
const char* UnlockStateText(int32_t state) {
    switch (state) {
        case game::progress::kLocked:
            return "locked";
        case game::progress::kPending:
            return "earned, not yet announced";
        case game::progress::kNew:
            return "unlocked, new";
        default:
            return "unlocked";
    }
}

// What an entry's action record unlocks, when it names a slot: ", its unlock (slot 62) locked".
std::string EntryUnlockText(const game::frontend::MenuHubEntry& entry) {
    const int32_t action = entry.action;
    const guest::GuestAddress table = guest::Load32(game::frontend::kMenuHubActionTableWord);
    // Below 13 an entry opens a sub-list, which names no record.
    constexpr int32_t kFirstAction = 13;
    if (action < kFirstAction || table == 0) return {};
    const guest::GuestPtr<game::frontend::MenuHubAction> record =
        guest::GuestPtr<game::frontend::MenuHubAction>(table) + action;
    const int32_t slot = record->unlockSlot;
    if (slot < 0 || slot >= game::progress::kStatusSlotCount) return {};
    return fmt::format(", its unlock (slot {}) {}", slot, UnlockStateText(game::progress::StatusTable()->slots[slot]));
}

// Who plays a fighter, in words: "the computer's", "pad 1's", or a pad's side nobody joined yet.
std::string PlayerText(const game::fight::FighterRecord& fighter) {
    if (fighter.controlKind != 0) return "the computer's";
    if (fighter.humanControlled != 0 && fighter.padNumber >= 0) return fmt::format("pad {}'s", fighter.padNumber + 1);
    return "a pad's, nobody's yet";
}

// How a round ended (the game state's round result), in words.
const char* RoundResultText(int32_t result) {
    switch (result) {
        case flow::kRoundResultEndOne:
        case flow::kRoundResultEndOneHealthy:
            return "a fighter lost (end code 1)";
        case flow::kRoundResultEndThree:
            return "a fighter lost (end code 3)";
        case flow::kRoundResultTimeUp:
            return "time up, the side with more life takes it";
        case flow::kRoundResultForcedFirst:
        case flow::kRoundResultForcedSecond:
            return "ended by the game";
        case flow::kRoundResultDrawEndOne:
        case flow::kRoundResultDrawEndThree:
            return "both fighters lost, a draw";
        case flow::kRoundResultDrawTimeUp:
            return "time up with equal life, a draw";
        default:
            return "another end";
    }
}

// The round's end: how it ended, the side that took it, the rounds each side has won, and the
// bout's outcome when that round decided it. The round's end step writes all of them on the
// frame its result state starts.
std::vector<std::string> RoundEndLines() {
    const flow::GameState& game = *flow::GetGameState();
    const int32_t result = game.roundResult;
    const uint8_t side = game.byte1A;
    const std::string taker = side <= 1 ? fmt::format("side {} takes it", side + 1) : std::string("no side takes it");
    const int32_t won[2] = {game::fight::GetFighterRecord(0)->progressIndex,
                            game::fight::GetFighterRecord(1)->progressIndex};
    std::vector<std::string> lines;
    lines.push_back(fmt::format("Round over: result {} ({}), {}; rounds won {} and {}", result, RoundResultText(result),
                                taker, won[0], won[1]));
    if (game.outcomeCode != 0)
        lines.push_back(fmt::format("Bout over: outcome {}, {}; rounds won {} and {}", int32_t(game.outcomeCode),
                                    side <= 1 ? fmt::format("side {} wins", side + 1) : std::string("drawn"), won[0],
                                    won[1]));
    return lines;
}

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
    // A new mode in the task that ran the mode before, still running: switched
    // in by that task, where the mode manager, which logs the modes it starts,
    // had no part. A freed node keeps the freed serial, so a mode task the
    // manager starts in the node the last one freed, which ends on its first
    // frame (the teardown's mode after an online match), looks the same by its
    // serial alone: a free node switched nothing in.
    if (mode != mode_ && task && !framework::IsFreeTask(task) && task.Address() == modeTask_ && serial == modeSerial_)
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
                    steps.push_back(fmt::format("Menu hub: list {}, entry {} (action {}){}", depth, cursor,
                                                int32_t(entry->action), EntryUnlockText(*entry)));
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

    // A bout's opening is told with its game mode and who plays each side (a player alone in a
    // course has the computer on side 2).
    const int32_t scene = int32_t(flow::GetGameState()->sceneState);
    const bool boutOpening = mode == flow::kFlowModeMatch && scene == flow::kSceneStateBoutOpening;
    if (boutOpening && !boutOpening_) {
        // The round's seconds are the time setting the options choose (none: rounds without a clock).
        const int32_t seconds = flow::GetGameState()->timerSetting;
        steps.push_back(
            fmt::format("Bout: game mode {}, side 1 {}, side 2 {}{}", int32_t(flow::GetGameState()->gameMode),
                        PlayerText(*game::fight::GetFighterRecord(0)), PlayerText(*game::fight::GetFighterRecord(1)),
                        seconds > 0 ? fmt::format(", rounds of {} seconds", seconds) : std::string()));
    }
    boutOpening_ = boutOpening;

    // Each round's end, as its result state starts. A demo's rounds are not told: nobody plays
    // them, and the game decides no side for them.
    const bool roundOver = mode == flow::kFlowModeMatch && scene == flow::kSceneStateRoundResult;
    if (roundOver && !roundOver_ && flow::GetGameState()->attractFlag == 0) {
        for (std::string& line : RoundEndLines()) steps.push_back(std::move(line));
    }
    roundOver_ = roundOver;

    // The unlock scene's announcement, as it starts: the slot its message shows.
    const bool announcing = guest::Load32(game::progress::kAnnouncementRunningAddress) != 0u;
    if (announcing && !announcing_) {
        const int32_t slot = game::progress::Progress()->shownMessageSlot;
        steps.push_back(fmt::format("Unlock: the unlock scene announces slot {}", slot));
    }
    announcing_ = announcing;

    status_.mode = mode;
    status_.sceneState = scene;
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
