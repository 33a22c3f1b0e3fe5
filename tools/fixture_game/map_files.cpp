// The map's mode and the data its menu flow reads.
#include "tools/fixture_game/map_files.h"

#include "tools/fixture_game/grid_files.h"

#include <cstddef>
#include <iterator>

#include "game/flow/scene_records.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/grid/purchase_list.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/pages/file_loading.h"
#include "game/progress/unlocks/unlock_table.h"

namespace fixture {

namespace {

struct MapMode {
    int32_t mode;
    uint32_t start, update, end;
    const char* name;
};
// The map's set-up mode (the mode the hub's map record asks for) enters the
// front end in memory mode 1 and loads its file 20, then points the category
// states at the settings block and switches to the menu flow's mode; there
// the flow's task starts as a re-entered front end (memory mode 2, the flow
// enabled, its state moved to the menus' restart, or to the return from a
// match the menus started) and runs the flow every frame; its end releases
// the intro pictures' set. The unlock scene after a map fight leaves for the
// flow's mode too.
constexpr MapMode kMapModes[] = {
    {kMapFlowMode, 0x82134C88, 0x82134DD0, 0, "the map's set-up"},
    {kMapMenuFlowMode, 0x82134ED8, 0x821458F0, 0x82134E80, "the map's menu flow"},
};

// A category's entry on its page: its place and its links (the category and
// entry each pad direction leads to, -1 none).
struct MapEntry {
    int16_t x, y;
    int8_t links[4][2];
};
struct MapCategory {
    int32_t category;
    int32_t markerX, markerY;
    int16_t panelX, panelY;
    std::vector<MapEntry> entries;
    const char* role;
};
constexpr MapEntry kNoLinks = {0, 0, {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}};
MapEntry EntryAt(int16_t x, int16_t y) {
    MapEntry e = kNoLinks;
    e.x = x;
    e.y = y;
    return e;
}
// Category 0's entries: the fight, and the grid's entry (grid_files.h) to
// its right, linked both ways (dpad right is the movement bit 0x400, links[3];
// left 0x800, links[2]); the grid's entry's right link leads to the second
// category.
std::vector<MapEntry> MapGridEntries(MapEntry fight) {
    MapEntry grid = EntryAt(static_cast<int16_t>(fight.x + 80), fight.y);
    fight.links[3][0] = static_cast<int8_t>(kGridCategory);
    fight.links[3][1] = static_cast<int8_t>(kGridEntry);
    grid.links[2][0] = static_cast<int8_t>(kMapFightCategory);
    grid.links[2][1] = static_cast<int8_t>(kMapFightEntry);
    grid.links[3][0] = static_cast<int8_t>(kSwitchCategory);
    grid.links[3][1] = static_cast<int8_t>(kSwitchEntry);
    return {fight, grid};
}
// The second category's entry: its right link back to category 0's fight.
std::vector<MapEntry> SwitchEntries() {
    MapEntry e = EntryAt(240, 180);
    e.links[3][0] = static_cast<int8_t>(kMapFightCategory);
    e.links[3][1] = static_cast<int8_t>(kMapFightEntry);
    return {e};
}
// The categories the map shows; the others have no entries and no
// neighbours. Category 0 is where the flow starts (its boot leaves the
// cursor there).
const std::vector<MapCategory>& MapCategories() {
    static const std::vector<MapCategory> categories = {
        {kMapFightCategory, 320, 240, 160, 120, MapGridEntries(EntryAt(200, 150)),
         "the first category: one fight, and the grid's entry to its right (whose right link leads to category 1)"},
        {kSwitchCategory, 400, 240, 200, 120, SwitchEntries(),
         "the second category: one entry (sharing category 0's first entry word), whose right link leads back to "
         "category 0's fight"},
    };
    return categories;
}

void PutCategoryTable(FixtureGame& game) {
    using ::game::frontend::CategoryEntryRecord;
    using ::game::frontend::CategoryInfoRecord;
    std::string roles;
    for (int32_t k = 0; k < ::game::frontend::kCategoryCount; ++k) {
        const uint32_t at = ::game::frontend::kCategoryInfoTableAddress + sizeof(CategoryInfoRecord) * uint32_t(k);
        const MapCategory* c = nullptr;
        for (const MapCategory& m : MapCategories())
            if (m.category == k) c = &m;
        uint32_t entries = 0;
        if (c != nullptr && !c->entries.empty()) {
            Bytes records(sizeof(CategoryEntryRecord) * c->entries.size(), 0);
            for (size_t e = 0; e < c->entries.size(); ++e) {
                const size_t r = sizeof(CategoryEntryRecord) * e;
                SetBe16(records, r + offsetof(CategoryEntryRecord, x), static_cast<uint16_t>(c->entries[e].x));
                SetBe16(records, r + offsetof(CategoryEntryRecord, y), static_cast<uint16_t>(c->entries[e].y));
                for (int d = 0; d < 4; ++d)
                    for (int j = 0; j < 2; ++j)
                        records[r + offsetof(CategoryEntryRecord, links) + 2 * size_t(d) + size_t(j)] =
                            static_cast<uint8_t>(c->entries[e].links[d][j]);
            }
            entries = game.Place(records);
            roles += (roles.empty() ? "" : "; ") + std::string("category ") + std::to_string(k) + " " + c->role;
        }
        game.Put32(at + offsetof(CategoryInfoRecord, entryCount),
                   c != nullptr ? static_cast<uint32_t>(c->entries.size()) : 0u);
        game.Put32(at + offsetof(CategoryInfoRecord, entries), entries);
        game.Put32(at + offsetof(CategoryInfoRecord, markerX), c != nullptr ? static_cast<uint32_t>(c->markerX) : 0u);
        game.Put32(at + offsetof(CategoryInfoRecord, markerY), c != nullptr ? static_cast<uint32_t>(c->markerY) : 0u);
        // No neighbours: the bytes are also the category's file set, whose
        // 0xFF ends it at once (no further members to load).
        for (uint32_t d = 0; d < 4; ++d) game.Put8(at + offsetof(CategoryInfoRecord, neighbours) + d, 0xFF);
        game.Put16(at + offsetof(CategoryInfoRecord, panelX), c != nullptr ? static_cast<uint16_t>(c->panelX) : 0);
        game.Put16(at + offsetof(CategoryInfoRecord, panelY), c != nullptr ? static_cast<uint16_t>(c->panelY) : 0);
    }
    game.Note("image: the map's category table (sixteen records, no neighbours and no file sets): " + roles +
              "; the others no entries");
}

// The menu dialogs of the category and the entry menu (pages 22 and 23, where
// the game keeps them): a row that goes back to the running menu (choice 0),
// one that asks whether to leave the map (choice 5), then the option pages'
// rows: the character's item page (1), the character grid (2), the purchase
// page (3) and the name block (4); each row a call of the flow's choice
// setter, and last the rows of the choices the map's flow leaves alone (6, 7
// and 8: the dialog stays); the page takes the controlling pad's input and
// opens and closes at once.
constexpr uint32_t kSetChoice0 = 0x82149238, kSetChoice1 = 0x82149250, kSetChoice2 = 0x82149268,
                   kSetChoice3 = 0x82149280, kSetChoice4 = 0x82149298, kSetChoice5 = 0x821492B0,
                   kSetChoice6 = 0x821492C8, kSetChoice7 = 0x821492E0, kSetChoice8 = 0x821492F8;
constexpr uint32_t kDialogRows[] = {kSetChoice0, kSetChoice5, kSetChoice1, kSetChoice2, kSetChoice3,
                                    kSetChoice4, kSetChoice6, kSetChoice7, kSetChoice8};
constexpr uint32_t kRowAvailable = 1;

uint32_t DialogRows(FixtureGame& game) {
    namespace fe = ::game::frontend;
    Bytes rows((std::size(kDialogRows) + 1) * sizeof(fe::MenuEntry), 0);
    for (size_t r = 0; r < std::size(kDialogRows); ++r) {
        Bytes item(sizeof(fe::MenuCallItem), 0);
        SetBe32(item, offsetof(fe::MenuCallItem, routine), kDialogRows[r]);
        const size_t at = r * sizeof(fe::MenuEntry);
        SetBe32(rows, at + offsetof(fe::MenuEntry, kind), fe::kRowCall);
        SetBe32(rows, at + offsetof(fe::MenuEntry, item), game.Place(item, 4));
        SetBe32(rows, at + offsetof(fe::MenuEntry, availability), kRowAvailable);
    }
    SetBe32(rows, std::size(kDialogRows) * sizeof(fe::MenuEntry) + offsetof(fe::MenuEntry, kind), fe::kRowEnd);
    return game.Place(rows, 4);
}

void PutDialogPages(FixtureGame& game) {
    namespace fe = ::game::frontend;
    const uint32_t rows = DialogRows(game);
    const int32_t count = static_cast<int32_t>(std::size(kDialogRows));
    for (uint32_t page : {fe::kPage22Screen, fe::kPage23Screen}) {
        Bytes d(sizeof(fe::ScreenDescriptor), 0);
        SetBeFloat(d, offsetof(fe::ScreenDescriptor, anchorX), 440.0f);
        SetBeFloat(d, offsetof(fe::ScreenDescriptor, anchorY), 240.0f);
        SetBeFloat(d, offsetof(fe::ScreenDescriptor, width), 400.0f);
        SetBeFloat(d, offsetof(fe::ScreenDescriptor, height), 20.0f * static_cast<float>(count));
        SetBe32(d, offsetof(fe::ScreenDescriptor, entries), rows);
        SetBe32(d, offsetof(fe::ScreenDescriptor, rowCount), static_cast<uint32_t>(count));
        SetBe32(d, offsetof(fe::ScreenDescriptor, inputEnableValue), 1);
        SetBe16(d, offsetof(fe::ScreenDescriptor, openKind), 2);
        SetBe16(d, offsetof(fe::ScreenDescriptor, closeKind), 4);
        SetBe16(d, offsetof(fe::ScreenDescriptor, openFrames), 8);
        SetBe16(d, offsetof(fe::ScreenDescriptor, closeFrames), 8);
        game.PutBytes(page, d);
    }
    game.Note(
        "image: the map's menu dialogs (pages 22 and 23, the category and the entry menu's): nine rows, each a call "
        "of the flow's choice setter: back to the running menu (choice 0), leave the map (choice 5, its yes/no box), "
        "the item page (1), the character grid (2), the purchase page (3), the name block (4), then choices 6, 7 "
        "and 8, which leave the dialog as it is");
}

// The grid page's dialog (page 24): one row, a call of the flow's choice
// setter for "back to the running page" whose action code 6 closes every
// open screen as it goes.
constexpr uint32_t kCloseEveryScreen = 6;

void PutGridDialogPage(FixtureGame& game) {
    namespace fe = ::game::frontend;
    Bytes rows(2 * sizeof(fe::MenuEntry), 0);
    Bytes item(sizeof(fe::MenuCallItem), 0);
    SetBe32(item, offsetof(fe::MenuCallItem, routine), kSetChoice0);
    SetBe32(item, offsetof(fe::MenuCallItem, action), kCloseEveryScreen);
    SetBe32(rows, offsetof(fe::MenuEntry, kind), fe::kRowCall);
    SetBe32(rows, offsetof(fe::MenuEntry, item), game.Place(item, 4));
    SetBe32(rows, offsetof(fe::MenuEntry, availability), kRowAvailable);
    SetBe32(rows, sizeof(fe::MenuEntry) + offsetof(fe::MenuEntry, kind), fe::kRowEnd);
    const uint32_t placed = game.Place(rows, 4);
    Bytes d(sizeof(fe::ScreenDescriptor), 0);
    SetBeFloat(d, offsetof(fe::ScreenDescriptor, anchorX), 440.0f);
    SetBeFloat(d, offsetof(fe::ScreenDescriptor, anchorY), 240.0f);
    SetBeFloat(d, offsetof(fe::ScreenDescriptor, width), 400.0f);
    SetBeFloat(d, offsetof(fe::ScreenDescriptor, height), 20.0f);
    SetBe32(d, offsetof(fe::ScreenDescriptor, entries), placed);
    SetBe32(d, offsetof(fe::ScreenDescriptor, rowCount), 1);
    SetBe32(d, offsetof(fe::ScreenDescriptor, inputEnableValue), 1);
    SetBe16(d, offsetof(fe::ScreenDescriptor, openKind), 2);
    SetBe16(d, offsetof(fe::ScreenDescriptor, closeKind), 4);
    SetBe16(d, offsetof(fe::ScreenDescriptor, openFrames), 8);
    SetBe16(d, offsetof(fe::ScreenDescriptor, closeFrames), 8);
    game.PutBytes(fe::kPage24Screen, d);
    game.Note(
        "image: the grid page's dialog (page 24): one row, a call of the flow's choice setter (choice 0, back to the "
        "running page) whose action code 6 closes every open screen");
}

}  // namespace

const std::vector<NamedText>& MapShopTexts() {
    static const std::vector<NamedText> texts = {
        {kShopFreeNameText, "THE SPARE GLOVES"},
        {kShopDearNameText, "THE GOLDEN BELT"},
        {kShopCharacterNameText, "THE CORNER STOOL"},
    };
    return texts;
}

void PutUnlockItemGroups(FixtureGame& game, uint32_t at) {
    using ::game::frontend::kEntryGroups;
    using ::game::frontend::kEntrySize;
    using ::game::progress::UnlockEntry;
    struct ShopItem {
        int32_t slot, price, kind;
        uint32_t text;
    };
    constexpr ShopItem kItems[] = {
        {kShopFreeSlot, 0, kShopItemKind, kShopFreeNameText},
        {kShopDearSlot, kShopDearPrice, kShopItemKind, kShopDearNameText},
        {kShopCharacterSlot, kShopCharacterPrice, kShopCharacterItemKind, kShopCharacterNameText},
    };
    for (const ShopItem& item : kItems) {
        game.Put32(at, static_cast<uint32_t>(item.slot) << 16);
        game.Put32(at + 4, static_cast<uint32_t>(item.price));
        game.Put32(at + 8, 0);
        at += kEntrySize;
        const uint32_t entry =
            ::game::progress::kUnlockEntryTableAddress + sizeof(UnlockEntry) * static_cast<uint32_t>(item.slot);
        game.Put16(entry + offsetof(UnlockEntry, kind), static_cast<uint16_t>(item.kind));
        game.Put32(entry + offsetof(UnlockEntry, textId), item.text);
    }
    // The owner of the character's item (the owner table's word by item).
    game.Put32(::game::frontend::kItemOwnerTable + 4u * static_cast<uint32_t>(kShopCharacterSlot),
               static_cast<uint32_t>(kMapFightCharacter));
    for (uint32_t g = 0; g < kEntryGroups; ++g, at += kEntrySize) game.Put16(at, 0xFFFF);
    game.Note("image: the unlock items' list: group 0 (category 0's price list) unlock slot " +
              std::to_string(kShopFreeSlot) + " for nothing and slot " + std::to_string(kShopDearSlot) + " for " +
              std::to_string(kShopDearPrice) + ", both entries of kind " + std::to_string(kShopItemKind) +
              ", and slot " + std::to_string(kShopCharacterSlot) + " for " + std::to_string(kShopCharacterPrice) +
              ", character " + std::to_string(kMapFightCharacter) + "'s own item (kind " +
              std::to_string(kShopCharacterItemKind) +
              ", priced by the character's standing), each named by a text of its own; the other fifteen groups no "
              "item");
}

uint32_t AddMapModes(FixtureGame& game, uint32_t at, std::string& names) {
    using ::game::flow::ModeTableEntry;
    for (const MapMode& m : kMapModes) {
        game.Put32(at + offsetof(ModeTableEntry, modeId), static_cast<uint32_t>(m.mode));
        game.Put32(at + offsetof(ModeTableEntry, start), m.start);
        game.Put32(at + offsetof(ModeTableEntry, update), m.update);
        game.Put32(at + offsetof(ModeTableEntry, end), m.end);
        at += sizeof(ModeTableEntry);
        names += (names.empty() ? "" : ", ") + std::to_string(m.mode) + " " + m.name;
    }
    return at;
}

void AddMapFiles(FixtureGame& game) {
    PutCategoryTable(game);
    PutDialogPages(game);
    PutGridDialogPage(game);
    game.Note("resident data file, entries 4 and 8: the books' list layouts: category " +
              std::to_string(kMapFightCategory) + "'s entry " + std::to_string(kMapFightEntry) +
              " a fight (cell kind 1) of character " + std::to_string(kMapFightCharacter) + " against character " +
              std::to_string(kMapFightOpponent) + ", " + std::to_string(kMapFightSeconds) + " seconds a round");
}

}  // namespace fixture
