// The text entry in the fixture game: the hub's extras' entry that opens the
// name entry (a hub action of kind -7: the on-screen keyboard on the
// profile's name, over the hub), the keyboard's textures (member 196 of
// archive 3, a texture set the screen loads into the hub's scratch block:
// the field's boxes and caret, the keyboard's background, keys, End key and
// marker, the key cursor), the texts the keyboard prints beside its keys,
// and the keyboard's host-side values (the key characters, the press time,
// the panels' places, sizes, fades and print formats, the screen sprites'
// draw rows) in a block placed in the fixture's own stretch of the image,
// whose address the last but one word of the debug text's page holds; the
// headless world reads them into their named places before the boot, as it
// reads the debug text's. text_entry_files.cpp writes them.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "game/frontend/text_entry/entry_screen.h"
#include "game/frontend/text_entry/keyboard_panels.h"
#include "game/frontend/text_entry/screen_sprites.h"
#include "game/frontend/text_entry/text_entry.h"
#include "guest/kit.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/debugtext_files.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The word that holds the block's address: the debug text's page's last but
// one word (its values end long before).
inline constexpr uint32_t kTextEntryValuesWord = kDebugTextValuesAddress + 0x1000 - 8;
static_assert(kDebugTextValuesHeader + kDebugTextValueBytes <= 0x1000 - 8);
inline constexpr uint32_t kTextEntryValuesMagic = 0x5458454E;  // "TXEN"
// The letters, then the byte count of each record, then the records in the
// order of TextEntryValueRecords.
inline constexpr uint32_t kTextEntryValueRecordCount = 5;
inline constexpr uint32_t kTextEntryValuesHeader = 4 + 4 * kTextEntryValueRecordCount;
static_assert(sizeof(game::frontend::EntryScreenImageData) % 4 == 0);
static_assert(sizeof(game::frontend::TextEntryImageData) % 4 == 0);
static_assert(sizeof(game::frontend::KeyboardPanelImageData) % 4 == 0);
static_assert(sizeof(game::frontend::TextFieldImageData) % 4 == 0);
static_assert(sizeof(game::frontend::ScreenSpriteImageData) % 4 == 0);

// The keyboard's 44 character keys, row by row (11 a row), as the entry's
// key table holds them.
inline constexpr char kTextEntryKeys[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-!?&'#/";
static_assert(sizeof(kTextEntryKeys) == 45);
// Frames a key press lasts (the entry takes no input meanwhile).
inline constexpr float kTextEntryPressFrames = 4.0f;

// The keyboard's textures: archive 3's member 196, the entry the screen's
// texture resource loads (the screen's own numbers).
inline constexpr int kKeyboardTextureArchive = 3;
inline constexpr int kKeyboardTextureMember = 196;
inline constexpr uint32_t kKeyboardTextureCount = 11;

// The hub's action kind that opens the text entry.
inline constexpr int16_t kTextEntryActionKind = -7;
// The extras' entry's label (a kind 1 text of the main text file).
inline constexpr uint32_t kTextEntryLabel = 0x010000E8;

// The keyboard's values from the image's block. False (nothing set) when the
// image holds no block or one of other sizes.
inline bool ApplyTextEntryValues() {
    using namespace game::frontend;
    const uint32_t at = guest::Load32(kTextEntryValuesWord);
    if (at == 0 || guest::Load32(at) != kTextEntryValuesMagic) return false;
    const uint32_t sizes[kTextEntryValueRecordCount] = {sizeof(EntryScreenImageData), sizeof(TextEntryImageData),
                                                        sizeof(KeyboardPanelImageData), sizeof(TextFieldImageData),
                                                        sizeof(ScreenSpriteImageData)};
    for (uint32_t i = 0; i < kTextEntryValueRecordCount; ++i)
        if (guest::Load32(at + 4 + 4 * i) != sizes[i]) return false;
    uint32_t from = at + kTextEntryValuesHeader;
    const auto copy = [&from](auto& record) {
        auto* bytes = reinterpret_cast<uint8_t*>(&record);
        for (uint32_t k = 0; k < sizeof(record); k += 4) {
            const uint32_t v = guest::Load32(from + k);
            std::memcpy(bytes + k, &v, 4);
        }
        from += sizeof(record);
    };
    copy(g_entryScreenImageData);
    copy(g_textEntryImageData);
    copy(g_keyboardPanelImageData);
    copy(g_textFieldImageData);
    copy(g_screenSpriteImageData);
    return true;
}

// The extras' record of the hub's action table that opens the text entry,
// appended to `table` (menu_files.cpp builds it); its index is the extras'
// entry's action.
void PutTextEntryAction(Bytes& table);
// The extras' entry that names it, appended to the extras' list (its end
// entry moves down one); after PutTextEntryAction.
void AppendTextEntryExtrasEntry(Bytes& list);
// The extras' entry's label and the keyboard's captions and label.
const std::vector<NamedText>& TextEntryTexts();
// The keyboard's textures and the block of its values.
void AddTextEntryFiles(FixtureGame& game);

}  // namespace fixture
