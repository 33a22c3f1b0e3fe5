// The game modes' menu in the fixture game: the hub's sub-list of the game
// modes with an entry for each mode a player starts from the hub, and the
// action table whose records the hub starts them from: each record begins its
// game mode (with the mode's argument and the word it sets) and either starts
// a match from the hub, which hands the sides to the pads and asks for the
// selection screen, or changes to the mode that runs the game mode's own
// screens.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/frontend/hub/menu_hub.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/extras_files.h"
#include "tools/fixture_game/settings_files.h"
#include "tools/fixture_game/gallery_screen_files.h"
#include "tools/fixture_game/item_course_files.h"
#include "tools/fixture_game/random_survival_files.h"
#include "tools/fixture_game/code_mode_files.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/locked_entries.h"
#include "tools/fixture_game/online_menu_files.h"
#include "tools/fixture_game/menu_files.h"
#include "tools/fixture_game/option_page_files.h"
#include "tools/fixture_game/picture_group_files.h"
#include "tools/fixture_game/records_files.h"
#include "tools/fixture_game/start_menu_files.h"
#include "tools/fixture_game/text_entry_files.h"

namespace fixture {

namespace {

using ::game::frontend::MenuHubAction;
using ::game::frontend::MenuHubEntry;

// The game modes' list: an entry for each game mode, the locked entries
// (locked_entries.cpp), then the entry whose label word 0 ends the table.
Bytes GameModesList() {
    Bytes list((kGameModeEntryCount + LockedEntryCount() + 1) * sizeof(MenuHubEntry), 0);
    for (int i = 0; i < kGameModeEntryCount; ++i) {
        const size_t at = sizeof(MenuHubEntry) * static_cast<size_t>(i);
        SetBe32(list, at + offsetof(MenuHubEntry, text), GameModeLabel(i));
        SetBe16(list, at + offsetof(MenuHubEntry, action), static_cast<uint16_t>(GameModeAction(i)));
        SetBe32(list, at + offsetof(MenuHubEntry, available), kEntryAlwaysOpen);
    }
    PutLockedEntries(list, kGameModeEntryCount);
    return list;
}

// The action table: records 0..12 stand for the sub-list ids (no entry names
// them as actions), then a record for each game mode's entry, past the
// online entries' ids (18..22), whose records online_menu_files.cpp writes.
Bytes ActionTable() {
    Bytes table(sizeof(MenuHubAction) * static_cast<size_t>(kActionRecords), 0);
    for (int i = 0; i < kGameModeEntryCount; ++i) {
        const GameModeEntry& e = kGameModeEntries[i];
        const size_t at = sizeof(MenuHubAction) * static_cast<size_t>(GameModeAction(i));
        SetBe16(table, at + offsetof(MenuHubAction, kind), static_cast<uint16_t>(e.mode));
        SetBe16(table, at + offsetof(MenuHubAction, modeArgument), static_cast<uint16_t>(e.argument));
        SetBe32(table, at + offsetof(MenuHubAction, variable), e.variable);
        SetBe32(table, at + offsetof(MenuHubAction, value), e.value);
        SetBe16(table, at + offsetof(MenuHubAction, mode), static_cast<uint16_t>(e.flowMode));
        // The arcade, team and showcase records name the unlocks they lead to
        // (locked_entries.cpp); no other sets one.
        const int32_t slot = RecordUnlockSlot(e.mode);
        SetBe16(table, at + offsetof(MenuHubAction, unlockSlot), static_cast<uint16_t>(slot));
    }
    PutExtrasActions(table);
    PutStartMenuAction(table);
    PutRecordsActions(table);
    PutTextEntryAction(table);
    PutSettingsActions(table);
    PutGalleryScreenActions(table);
    PutOptionPagesAction(table);
    PutPictureGroupActions(table);
    PutItemCourseActions(table);
    PutRandomSurvivalAction(table);
    PutCodeModeAction(table);
    PutOnlineActions(table);
    return table;
}

}  // namespace

const std::vector<NamedText>& MenuTexts() {
    static const std::vector<NamedText> texts = [] {
        std::vector<NamedText> t;
        for (int i = 0; i < kGameModeEntryCount; ++i) t.push_back({GameModeLabel(i), kGameModeEntries[i].label});
        return t;
    }();
    return texts;
}

void AddGameModeMenus(FixtureGame& game) {
    const uint32_t list = game.Place(GameModesList());
    game.Put32(::game::frontend::kMenuHubSubTablesAddress + 4 * static_cast<uint32_t>(kGameModesList), list);
    const uint32_t actions = game.Place(ActionTable());
    game.Put32(::game::frontend::kMenuHubActionTableWord, actions);
    std::string entries;
    for (int i = 0; i < kGameModeEntryCount; ++i)
        entries += (i == 0 ? "" : ", ") + std::string(kGameModeEntries[i].label);
    game.Note("image: the hub's game modes' list (sub-list " + std::to_string(kGameModesList) +
              "): " + std::to_string(kGameModeEntryCount) + " entries, each always open, in order (" + entries +
              "), naming the actions below; " + LockedEntriesNote());
    std::string records;
    for (int i = 0; i < kGameModeEntryCount; ++i) {
        const GameModeEntry& e = kGameModeEntries[i];
        records +=
            (i == 0 ? "" : "; ") + std::to_string(GameModeAction(i)) + " " + e.role + " (game mode " +
            std::to_string(static_cast<int>(e.mode)) + ", " +
            (e.flowMode == kMatchFromHub ? std::string("a match from the hub") : "mode " + std::to_string(e.flowMode)) +
            ")";
    }
    game.Note("image: the hub's action table, " + std::to_string(kActionRecords) +
              " records: records 0..12 empty (those ids are sub-lists), 18..22 the online entries' (below); " +
              records + "; " + RecordUnlocksNote());
    std::string labels;
    for (const NamedText& t : MenuTexts()) labels += std::string(labels.empty() ? "" : ", ") + "\"" + t.text + "\"";
    game.Note("main text file: the hub's game mode labels (kind 1): " + labels);
}

}  // namespace fixture
