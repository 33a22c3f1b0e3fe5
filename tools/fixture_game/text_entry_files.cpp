// The text entry's pieces of the fixture game: the hub's extras' entry and
// record that open the on-screen keyboard on the profile's name, the
// keyboard's textures, texts and values (text_entry_files.h says where each
// goes).
#include "tools/fixture_game/text_entry_files.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/text_entry/blocked_words.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/menu_files.h"

namespace fixture {

namespace {

using ::game::frontend::MenuHubAction;
using ::game::frontend::MenuHubEntry;

// The action record's index, once PutTextEntryAction has given it.
int16_t g_textEntryAction = -1;

constexpr const char* kTextEntryLabelText = "NAME ENTRY";

// The keyboard's textures, by the index the panels bind: 0 and 1 the long
// and short field boxes, 2 the caret, 3 the background, 4 a character key, 5
// a wide key, 6 the End key, 9 the End marker, 10 the key cursor (7 and 8
// are not bound). Each a small picture of its own colour.
Bytes KeyboardTextures() {
    std::vector<game::render::device_testing::ParEntry> entries;
    for (uint32_t n = 0; n < kKeyboardTextureCount; ++n) {
        const uint32_t argb = 0xFF000000u | ((n + 3) * 0x00172B3Du & 0x00FFFFFFu);
        entries.push_back({"key" + std::to_string(n) + ".tex", 0, TextureImage(16, 16, argb)});
    }
    return game::render::device_testing::BuildParFile(entries);
}

// Clears a record whole, its padding too (every member's default is 0), so
// the words appended from it are the same whichever compiler built the tool.
template <class Record>
void ZeroRecord(Record& record) {
    static_assert(std::is_trivially_copyable_v<Record>);
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
}

// Appends a record's words, as the game reads them, to a block.
template <class Record>
void AppendRecord(Bytes& block, const Record& record) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    for (size_t k = 0; k < sizeof(record); k += 4) {
        uint32_t v;
        std::memcpy(&v, bytes + k, 4);
        SetBe32(block, block.size(), v);
    }
}

uint32_t PlaceText(FixtureGame& game, const std::string& text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return game.Place(bytes, 4);
}

}  // namespace

void PutTextEntryAction(Bytes& table) {
    const size_t at = table.size() - table.size() % sizeof(MenuHubAction);
    g_textEntryAction = static_cast<int16_t>(at / sizeof(MenuHubAction));
    // Kind -7 opens the text entry over the hub; no game mode, no unlock.
    SetBe16(table, at + offsetof(MenuHubAction, kind), static_cast<uint16_t>(kTextEntryActionKind));
    SetBe16(table, at + offsetof(MenuHubAction, modeArgument), 0);
    SetBe32(table, at + offsetof(MenuHubAction, variable), 0);
    SetBe32(table, at + offsetof(MenuHubAction, value), 0);
    SetBe16(table, at + offsetof(MenuHubAction, mode), 0xFFFF);
    SetBe16(table, at + offsetof(MenuHubAction, unlockSlot), 0xFFFF);
}

void AppendTextEntryExtrasEntry(Bytes& list) {
    if (g_textEntryAction < 0) {
        std::fprintf(stderr, "fixture_game: the text entry's extras entry comes before its action record\n");
        std::exit(1);
    }
    // The end entry (label 0) is the first whose label is 0: the new entry
    // takes its place and a new end entry follows.
    size_t at = 0;
    while (at + sizeof(MenuHubEntry) <= list.size() && GetBe32(list, at + offsetof(MenuHubEntry, text)) != 0)
        at += sizeof(MenuHubEntry);
    list.resize(std::max(list.size(), at + 2 * sizeof(MenuHubEntry)), 0);
    SetBe32(list, at + offsetof(MenuHubEntry, text), kTextEntryLabel);
    SetBe16(list, at + offsetof(MenuHubEntry, action), static_cast<uint16_t>(g_textEntryAction));
    SetBe32(list, at + offsetof(MenuHubEntry, available), kEntryAlwaysOpen);
}

const std::vector<NamedText>& TextEntryTexts() {
    using namespace ::game::frontend;
    static const std::vector<NamedText> texts = {
        {kTextEntryLabel, kTextEntryLabelText},
        {kEntryLabelText, "ENTER YOUR NAME"},
        {kKeyboardCaptionTexts[0], "DELETE"},
        {kKeyboardCaptionTexts[1], "SPACE"},
        {kKeyboardCaptionTexts[2], "DONE"},
        {kKeyboardCaptionTexts[3], "START: DONE"},
        {kEntryInfoPanelText, "CHOOSE A LETTER AND PRESS A"},
    };
    return texts;
}

void AddTextEntryFiles(FixtureGame& game) {
    using namespace ::game::frontend;
    const Bytes textures = KeyboardTextures();
    PutOwnMember(game, kKeyboardTextureArchive, kKeyboardTextureMember, textures, "the keyboard's textures");

    // The values (every text the panels print only ever holds the player's
    // characters as an argument).
    EntryScreenImageData screen;
    ZeroRecord(screen);
    screen.panelX = 320.0f, screen.panelY = 240.0f, screen.panelZ = 0.5f;
    screen.panelMarginW = 32.0f, screen.panelMarginH = 24.0f;
    screen.panelOpenFrames = 8.0f, screen.panelCloseFrames = 8.0f, screen.panelScale = 1.0f;
    screen.noticeValue = 1.0f, screen.questionValue = 1.0f, screen.secondNoticeValue = 1.0f;
    screen.dismissBelow = 1.0f;

    TextEntryImageData entry;
    ZeroRecord(entry);
    entry.pressDuration = kTextEntryPressFrames;
    entry.keyboardY = 200.0f, entry.depth = 0.5f;
    entry.fieldX = 120.0f, entry.fieldY = 120.0f;
    entry.keyCharacterTable = PlaceText(game, kTextEntryKeys);

    KeyboardPanelImageData keyboard;
    ZeroRecord(keyboard);
    keyboard.fadeMax = 1.0f, keyboard.fadeStep = 0.125f;
    keyboard.backgroundX = 60.0f, keyboard.backgroundY = 0.0f;
    keyboard.backgroundWidth = 520.0f, keyboard.backgroundHeight = 180.0f;
    keyboard.gridX = 80.0f, keyboard.gridY = 20.0f, keyboard.keyStep = 36.0f, keyboard.keyDepth = 0.01f;
    keyboard.specialColumnX = 12.0f, keyboard.endKeyY = 4.0f, keyboard.endMarkerX = 8.0f, keyboard.endMarkerY = 2.0f;
    keyboard.keySize = 32.0f, keyboard.wideKeyWidth = 72.0f, keyboard.endKeyHeight = 68.0f;
    keyboard.highlightScale = 1.25f, keyboard.wideHighlightScale = 1.125f, keyboard.tallHighlightScale = 1.0625f;
    keyboard.highlightTint = 0.5f;
    keyboard.cursorWidthCharacter = 40.0f, keyboard.cursorWidthSpecial = 80.0f;
    keyboard.cursorHeightEnd = 76.0f, keyboard.cursorHeightOther = 40.0f;
    keyboard.cursorSizeScale = 4.0f, keyboard.cursorDepth = 0.02f;
    keyboard.labelX = 8.0f, keyboard.captionX = 88.0f, keyboard.captionOffset1 = 10.0f, keyboard.captionOffset2 = 20.0f;
    keyboard.characterFormat = PlaceText(game, "%c");
    keyboard.backspaceFormat = PlaceText(game, "DEL");
    keyboard.spaceFormat = PlaceText(game, "SPC");
    keyboard.endFormat = PlaceText(game, "END");
    keyboard.stringFormat = PlaceText(game, "%s");

    TextFieldImageData field;
    ZeroRecord(field);
    field.shortBoxWidth = 180.0f, field.longBoxWidth = 420.0f, field.boxHeight = 48.0f;
    field.shortBoxX = 90.0f, field.longBoxX = 210.0f, field.boxFactor = 1.0f;
    field.fadeStep = 0.125f, field.textX = 16.0f, field.textY = 12.0f, field.markerRowY = 40.0f;
    field.caretX = 16.0f, field.caretY = 12.0f, field.caretDepth = 0.01f, field.keySize = 32.0f;
    field.characterFormat = PlaceText(game, "%c");
    field.maskFormat = PlaceText(game, "*");

    // Both draw classes: no reserved word, the sprite list's command word 0.
    ScreenSpriteImageData sprites;
    ZeroRecord(sprites);
    sprites.drawClassTable = game.Place(Bytes(16, 0), 4);

    Bytes block;
    SetBe32(block, 0, kTextEntryValuesMagic);
    SetBe32(block, 4, sizeof(screen));
    SetBe32(block, 8, sizeof(entry));
    SetBe32(block, 12, sizeof(keyboard));
    SetBe32(block, 16, sizeof(field));
    SetBe32(block, 20, sizeof(sprites));
    AppendRecord(block, screen);
    AppendRecord(block, entry);
    AppendRecord(block, keyboard);
    AppendRecord(block, field);
    AppendRecord(block, sprites);
    game.Put32(kTextEntryValuesWord, game.Place(block, 8));

    // The blocked words: one whole word of the trimmed text (the second
    // list); the other lists hold none.
    game.Put32(kBlockedWordList2Address, PlaceText(game, kTextEntryBlockedWord));
    game.Put32(kBlockedWordList2Address + 4, 0);
    game.Note("image: the entered texts' blocked words: the second list (a whole word of the text) holds \"" +
              std::string(kTextEntryBlockedWord) + "\", the other three none");

    game.Note("image: the hub's extras' entry " + std::string(kTextEntryLabelText) + " (always open) names action " +
              std::to_string(g_textEntryAction) +
              ", a record of kind -7: the on-screen keyboard on the profile's name");
    game.Note(
        "image: the text entry's values (a fixture block the headless world reads, ApplyTextEntryValues): the "
        "keyboard's 44 keys \"" +
        std::string(kTextEntryKeys) + "\", a press of " + std::to_string(static_cast<int>(kTextEntryPressFrames)) +
        " frames, the panels' places, sizes, fades and formats, the sprites' two draw rows");
    game.Note("archive " + std::to_string(kKeyboardTextureArchive) + " member " +
              std::to_string(kKeyboardTextureMember) + ": the keyboard's textures (" + std::to_string(textures.size()) +
              " bytes), which the text entry's resource loads: a texture set of " +
              std::to_string(kKeyboardTextureCount) + " 16x16 pictures");
}

}  // namespace fixture
