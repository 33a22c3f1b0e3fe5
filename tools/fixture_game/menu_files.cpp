// The game modes' menu in the fixture game: the hub's sub-list of the game
// modes with the versus entry, and the action table whose versus record the
// hub starts versus from: game mode 3 and a match from the hub, which hands
// the sides to the pads and asks for the selection screen.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/flow/match_rules/team_rules.h"
#include "game/frontend/hub/menu_hub.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/menu_files.h"

namespace fixture {

namespace {

using ::game::frontend::MenuHubAction;
using ::game::frontend::MenuHubEntry;

// The game modes' list: the versus entry, then the entry whose label word
// 0 ends the table.
Bytes GameModesList() {
    Bytes list(2 * sizeof(MenuHubEntry), 0);
    SetBe32(list, offsetof(MenuHubEntry, text), kVersusLabel);
    SetBe16(list, offsetof(MenuHubEntry, action), static_cast<uint16_t>(kVersusAction));
    SetBe32(list, offsetof(MenuHubEntry, available), kEntryAlwaysOpen);
    return list;
}

// The action table: records 0..12 stand for the sub-list ids (no entry names
// them as actions), record 13 is versus.
Bytes ActionTable() {
    Bytes table(sizeof(MenuHubAction) * (kVersusAction + 1), 0);
    const size_t at = sizeof(MenuHubAction) * kVersusAction;
    SetBe16(table, at + offsetof(MenuHubAction, kind), static_cast<uint16_t>(::game::flow::kGameModeVersus));
    SetBe16(table, at + offsetof(MenuHubAction, modeArgument), static_cast<uint16_t>(kVersusModeArgument));
    SetBe32(table, at + offsetof(MenuHubAction, variable), 0);
    SetBe32(table, at + offsetof(MenuHubAction, value), 0);
    SetBe16(table, at + offsetof(MenuHubAction, mode), static_cast<uint16_t>(kMatchFromHub));
    SetBe16(table, at + offsetof(MenuHubAction, unlockSlot), 0xFFFF);
    return table;
}

// The team tables of the computer's teams (game mode 4): the start of every
// game mode clears their records' used words up to each table's end record,
// so each holds its end record alone (no team of the fixture's own).
void AddTeamTables(FixtureGame& game) {
    for (uint32_t table : {::game::flow::kTeamTableAddress, ::game::flow::kTeamTableExtendedAddress})
        game.Put16(table + offsetof(::game::flow::TeamRecord, members), 0xFFFF);
    game.Note("image: the two team tables the start of a game mode resets: each its end record alone");
}

}  // namespace

void AddGameModeMenus(FixtureGame& game) {
    AddTeamTables(game);
    const uint32_t list = game.Place(GameModesList());
    game.Put32(::game::frontend::kMenuHubSubTablesAddress + 4 * static_cast<uint32_t>(kGameModesList), list);
    const uint32_t actions = game.Place(ActionTable());
    game.Put32(::game::frontend::kMenuHubActionTableWord, actions);
    game.Note("image: the hub's game modes' list (sub-list " + std::to_string(kGameModesList) +
              "): one entry, versus, always open, naming action " + std::to_string(kVersusAction));
    game.Note("image: the hub's action table, " + std::to_string(kVersusAction + 1) + " records: record " +
              std::to_string(kVersusAction) +
              " versus (game mode 3, argument 0, no variable, a match from the hub, no unlock slot); records "
              "0..12 empty (those ids are sub-lists)");
}

}  // namespace fixture
