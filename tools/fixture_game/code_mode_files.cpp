// Character code mode from the hub's extras (code_mode_files.h). The entry
// takes the game modes' list's CHARACTER CODE label; its record names the
// code slot of the roster's first character, which the hub steps as it
// starts the record: on a fresh progress the first start leaves it pending
// (read as locked), the second opens it.
#include "tools/fixture_game/code_mode_files.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/frontend/hub/menu_hub.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_modes.h"
#include "tools/fixture_game/menu_files.h"

namespace fixture {

namespace {

using ::game::frontend::MenuHubAction;
using ::game::frontend::MenuHubEntry;

// The action record's index, once PutCodeModeAction has given it.
int16_t g_codeModeAction = -1;

}  // namespace

// The roster holds the fixture's characters first (attract_files.cpp): the
// first one's place is 0, its code slot the first character slot.
static_assert(kCodeModeSlot == ::game::progress::kFirstCharacterSlot + 0);

void PutCodeModeAction(Bytes& table) {
    const size_t at = (table.size() + sizeof(MenuHubAction) - 1) / sizeof(MenuHubAction) * sizeof(MenuHubAction);
    g_codeModeAction = static_cast<int16_t>(at / sizeof(MenuHubAction));
    table.resize(at + sizeof(MenuHubAction), 0);
    // Character code mode, a match from the hub, its character's code slot.
    SetBe16(table, at + offsetof(MenuHubAction, kind), static_cast<uint16_t>(::game::flow::kGameModeCharacterCode));
    SetBe16(table, at + offsetof(MenuHubAction, mode), static_cast<uint16_t>(kMatchFromHub));
    SetBe16(table, at + offsetof(MenuHubAction, unlockSlot), static_cast<uint16_t>(kCodeModeSlot));
}

void AppendCodeModeExtrasEntry(Bytes& list) {
    if (g_codeModeAction < 0) {
        std::fprintf(stderr, "fixture_game: the code mode's extras entry comes before its action record\n");
        std::exit(1);
    }
    // The end entry is the first whose label is 0: the new entry takes its
    // place and a new end entry follows it.
    size_t at = 0;
    while (at + sizeof(MenuHubEntry) <= list.size() && GetBe32(list, at + offsetof(MenuHubEntry, text)) != 0)
        at += sizeof(MenuHubEntry);
    list.resize(std::max(list.size(), at + 2 * sizeof(MenuHubEntry)), 0);
    SetBe32(list, at + offsetof(MenuHubEntry, text),
            GameModeLabel(GameModeEntryIndex(::game::flow::kGameModeCharacterCode)));
    SetBe16(list, at + offsetof(MenuHubEntry, action), static_cast<uint16_t>(g_codeModeAction));
    SetBe32(list, at + offsetof(MenuHubEntry, available), kEntryAlwaysOpen);
}

void NoteCodeModeEntry(FixtureGame& game) {
    game.Note("image: the extras' last entry (CHARACTER CODE, always open) names action record " +
              std::to_string(g_codeModeAction) + ": character code mode, a match from the hub, unlock slot " +
              std::to_string(kCodeModeSlot) +
              " (the code of the roster's first character), which each start of the record steps");
}

}  // namespace fixture
