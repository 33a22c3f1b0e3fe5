// The fixture game's selection screen: the mode table's entries of the
// selection (mode 10) and the match (mode 7), the selection's values that
// have no known place in the image (the screen's host-side values, filled
// from one fixture block of the image), its tables (the character grid of the
// fixture's three fighters, the stage list) and its resident file (the
// screen's textures and menu sounds).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "game/frontend/selection/picker_objects.h"
#include "game/framework/fade.h"
#include "game/text/screens/button_assignments.h"
#include "game/frontend/selection/selection_records.h"
#include "guest/kit.h"
#include "tools/fixture_game/bytes.h"

namespace fixture {

class FixtureGame;

// The placeholder addresses pinned to routines that moved or took another
// name since they were first registered (the build's generator reads the
// same list), ended by an empty entry.
struct PinnedPlaceholder {
    std::string_view qualified;
    uint32_t address;
};
inline constexpr PinnedPlaceholder kPinnedPlaceholders[] = {
#define ZUK_PLACEHOLDER_PIN(qualified, address) {qualified, address},
#include "tools/placeholder_pins.inc"
#undef ZUK_PLACEHOLDER_PIN
    {{}, 0},
};

// The address a routine registered without a console address is reached at:
// its pinned placeholder, else a pure function of its qualified name (the
// build's function table gives it the same one; a test holds the two
// together).
constexpr uint32_t PlaceholderAddress(std::string_view qualified) {
    for (const PinnedPlaceholder& pin : kPinnedPlaceholders)
        if (pin.address && pin.qualified == qualified) return pin.address;
    uint32_t h = 0x811C9DC5u;
    for (char c : qualified) h = (h ^ static_cast<uint8_t>(c)) * 0x01000193u;
    constexpr uint32_t kBase = 0x90000000u, kSlots = (0xA0000000u - 0x90000000u) / 4;
    return kBase + 4 * (h % kSlots);
}

// The characters of the grid's first cells, in cell order: the fixture's
// three fighters (a boxer, a kicker, a wrestler), the fencer, a course
// opponent, and the lancer. The wrestler (6) is a character the player unlocks: in a fresh
// progress its cell shows it locked and refuses a confirm, so a team of three
// takes the fencer's cell past it. The fifth cell holds the lancer, whom
// only the lancer bouts road plays. The other cells hold no character.
inline constexpr int16_t kGridCharacters[5] = {3, 4, 6, 10, 11};
inline constexpr int kGridCharacterCount = 5;
// The grid's cell whose character the progress keeps locked at first.
inline constexpr int kGridLockedCell = 2;
// The stage list: entries 0..14 name stages 0..14 (every stage's file is the
// fixture's one stage), entry 15 the random one.
inline constexpr int kStageListEntries = 16;

// The selection screen's resident file: member 10 of archive 3 (where the
// screen's start reads it), an offset table of two entries: 0 the screen's
// texture set, 1 its menu sounds.
inline constexpr int kSelectResidentArchive = 3;
inline constexpr int kSelectResidentMember = 10;
inline constexpr uint32_t kSelectTextureCount = 32;

// The selection's values in the image (the fixture's own stretch, below the
// boot's values): the letters 'SELN', the byte counts of the three host-side
// records that follow, the address of the character words (the names the
// screen's labels show, by character id), the pads' button mapping (the raw
// bits of each of the eight inputs, the game bits of each button number and
// their count: a player's pad words reach the screen and the fight through
// it), then each record word by word (big-endian): the
// selection screen's values, the pickers' class tables, and the dim's floor
// (the level a dim starts from at the least: a dim asked for on a screen
// that is not dimmed, as the mode change to the selection asks for, runs out
// only from there). Each record is its area's one named place for its
// values; the world copies them back (ApplySelectionValues).
inline constexpr uint32_t kSelectValuesAddress = 0x8266B000;
inline constexpr uint32_t kSelectValuesMagic = 0x53454C4E;  // "SELN"
inline constexpr uint32_t kSelectCharacterWordsOffset = 16;
inline constexpr uint32_t kSelectInputMasksOffset = 20;
inline constexpr uint32_t kSelectOutputBitsOffset = 24;
inline constexpr uint32_t kSelectOutputCountOffset = 28;
inline constexpr uint32_t kSelectValuesHeader = 32;
static_assert(sizeof(game::frontend::SelectionImageData) % 4 == 0);
static_assert(sizeof(game::frontend::PickerImageData) % 4 == 0);
static_assert(sizeof(game::framework::FadeImageData) % 4 == 0);
static_assert(kSelectValuesAddress + kSelectValuesHeader + sizeof(game::frontend::SelectionImageData) +
                  sizeof(game::frontend::PickerImageData) + sizeof(game::framework::FadeImageData) <=
              0x8266C000);
// The dim's floor, by role: a dim runs from half the screen's light.
inline constexpr float kDimFloor = 0.5f;

// The mode table's entries of the selection and the match, from `at`, and
// what the selection reads (its tables, values and resident file); answers
// the address after the entries, with their names added to `names`.
uint32_t AddSelectionModes(FixtureGame& game, uint32_t at, std::string& names);

namespace select_detail {
// Copies a host record word by word from the image (each word big-endian
// there), so every field, whatever its type, comes back with its bits.
template <class Record>
void CopyRecordFromImage(Record& record, uint32_t from) {
    auto* words = reinterpret_cast<uint8_t*>(&record);
    for (uint32_t at = 0; at < sizeof(Record); at += 4) {
        const uint32_t v = guest::Load32(from + at);
        std::memcpy(words + at, &v, 4);
    }
}
}  // namespace select_detail

// The host-side values of the selection screen, its pickers and the dim, for the
// headless world to set before the game's boot: copied from the image's
// selection block. False (nothing set) when the image holds none or a block
// of other sizes.
inline bool ApplySelectionValues() {
    using game::framework::FadeImageData;
    using game::frontend::PickerImageData;
    using game::frontend::SelectionImageData;
    if (guest::Load32(kSelectValuesAddress) != kSelectValuesMagic) return false;
    if (guest::Load32(kSelectValuesAddress + 4) != sizeof(SelectionImageData) ||
        guest::Load32(kSelectValuesAddress + 8) != sizeof(PickerImageData) ||
        guest::Load32(kSelectValuesAddress + 12) != sizeof(FadeImageData))
        return false;
    const uint32_t screen = kSelectValuesAddress + kSelectValuesHeader;
    const uint32_t pickers = screen + sizeof(SelectionImageData);
    select_detail::CopyRecordFromImage(game::frontend::g_selectionImageData, screen);
    select_detail::CopyRecordFromImage(game::frontend::g_pickerImageData, pickers);
    select_detail::CopyRecordFromImage(game::framework::g_fadeImageData, pickers + sizeof(PickerImageData));
    game::text::ButtonImageData& buttons = game::text::g_buttonImageData;
    buttons.characterWords = guest::Load32(kSelectValuesAddress + kSelectCharacterWordsOffset);
    buttons.inputMasks = guest::Load32(kSelectValuesAddress + kSelectInputMasksOffset);
    buttons.outputBits = guest::Load32(kSelectValuesAddress + kSelectOutputBitsOffset);
    buttons.outputCount = guest::Load32(kSelectValuesAddress + kSelectOutputCountOffset);
    return true;
}

}  // namespace fixture
