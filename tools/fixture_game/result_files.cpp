// The result screens' data in the fixture game: the image constants the
// versus result screen and the frame pieces every result screen shares draw
// with (a made-up layout on the 1280 x 720 screen), the formats they print
// through, the character names of the name boxes, the texts they look up, and
// the block of the values no image address holds (result_files.h).
//
// Image floats that the fight also reads under other roles (a camera's hold,
// a contact's depth, a damage step, a HUD row's shift) are left as the image
// has them: filling them for a screen would change the fight. They are named
// in CONTENTS.txt; the screen draws with 0.0 there.
#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "game/frontend/results/result_draw.h"
#include "game/frontend/results/result_screens.h"
#include "game/records/image_constants.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fighter_files.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/result_files.h"

namespace fixture {

namespace {

namespace image = ::game::image;
namespace fe = ::game::frontend;

// The screen's size: the right and bottom of the screen rectangle, read as
// the result screens' width and height.
constexpr float kScreenWidth = 1280.0f;
constexpr float kScreenHeight = 720.0f;

std::string FloatText(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

Bytes DoubleBytes(double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    Bytes out(8);
    for (int i = 0; i < 8; ++i) out[static_cast<size_t>(i)] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    return out;
}

struct FloatValue {
    uint32_t address;
    float value;
    const char* role;
};

// The shared frame pieces and the versus screen, by role. Depths grow
// towards the viewer: the dimmed backdrop, the bands, the name boxes, the
// heading's backing.
const FloatValue kResultFloats[] = {
    {fe::kResultScreenWidthAddress, kScreenWidth, "the screen's width (the screen rectangle's right)"},
    {fe::kResultScreenHeightAddress, kScreenHeight, "the screen's height (the screen rectangle's bottom)"},
    {fe::kResultLeftMarginAddress, 640.0f, "the result screens' text column, the screen's centre"},
    {image::kResultBandTop, 40.0f, "the title band's top"},
    {image::kResultBandHeight, 64.0f, "the title band's height"},
    {image::kResultTitleRow, 56.0f, "the title's row"},
    {image::kResultCaptionRow, 640.0f, "the blinking caption's row, near the screen's foot"},
    {fe::kVersusBandDepthAddress, 0.4f, "the versus band's depth"},
    {image::kVersusBandY, 160.0f, "the versus band's top"},
    {image::kVersusBandHeight, 440.0f, "the versus band's height"},
    {image::kVersusHeadingY, 176.0f, "the versus heading's row"},
    {image::kVersusPolygonBaseY, 176.0f, "the heading backing's base row"},
    {image::kVersusPolygonOffsetY, 4.0f, "the heading backing's lift"},
    {image::kVersusNameBoxY, 240.0f, "the name boxes' row"},
    {fe::kVersusNameBoxBXAddress, 640.0f, "side 1's name box (the screen's right half)"},
    {image::kVersusCountAX, 240.0f, "side 0's count column"},
    {image::kVersusCountBX, 880.0f, "side 1's count column"},
    {image::kVersusCountHeadingY, 330.0f, "the counts' heading row"},
    {image::kVersusCountValueY, 370.0f, "the counts' value row"},
    {image::kVersusTwoDigitShift, -12.0f, "a two-digit count's shift (half a digit to the left)"},
    {image::kVersusSharedHeadingY, 450.0f, "the shared count's heading row"},
    {image::kVersusSharedValueY, 490.0f, "the shared count's value row"},
    {fe::kNameBoxHeightAddress, 48.0f, "a name box's height"},
    {image::kNameBoxWidth, 400.0f, "a name box's width"},
    {image::kNameBoxCentreD, 48.0f, "the name line's centring height"},
    {fe::kNameBoxLeftInsetAddress, 8.0f, "a name box's left inset"},
};

struct DoubleValue {
    uint32_t address;
    double value;
    const char* role;
};

const DoubleValue kResultDoubles[] = {
    {fe::kResultTitleSizeAddress, 1.5, "the title's text scale"},
    {fe::kVersusSharedScaleAddress, 1.0, "the shared count's text scale (also the caption's)"},
    {fe::kNameBoxScaleAddress, 1.0, "the name's text scale"},
};

// The floats the fight reads too, left alone.
const std::pair<uint32_t, const char*> kLeftAlone[] = {
    {fe::kResultDimmerDepthAddress, "the dimmer's depth (also a damage step's)"},
    {fe::kVersusPolygonSlantAddress, "the heading backing's slant and the name's first line (also camera times)"},
    {fe::kVersusPolygonDepthAddress, "the heading backing's and the name boxes' depth (also a contact's)"},
    {fe::kVersusSharedShiftAddress, "the shared count's two-digit shift (also the practice mode's)"},
    {fe::kNameBoxMarginAAddress, "a name box's outer margin (also a motion's hold)"},
    {fe::kNameBoxMarginBAddress, "a name box's inner margin (also a HUD row's shift)"},
};

// The formats, each built for the values its printer hands it: '#C' takes a
// packed colour, '%C' a colour number of the debug text's palette, '#z' two
// scales, '#R' a shift to the right, '#X' and '#Y' a place; '%s' and '%d' a
// text and a number. The measure and name formats are the C library's,
// formatting a text into a buffer the debug text then prints.
struct TextValue {
    uint32_t address;
    const char* text;
    const char* role;
};

const TextValue kResultFormats[] = {
    {fe::kResultTitleFormatAddress, "#C#z%s", "the title (its colour, scale and text)"},
    {image::kSummaryHeadingFormat, "#C%s", "a heading (its colour and text)"},
    {image::kResultCaptionFormat, "#z#C%C%s", "the blinking caption (scale, colour, palette colour, text)"},
    {fe::kVersusMeasureFormatAddress, "%s", "a heading into the buffer it is measured in"},
    {image::kVersusCountFormat, "#C%C#R%d", "a fighter's count (colour, palette colour, shift, count)"},
    {image::kVersusSharedFormat, "#C%C#z#R%d", "the shared count (colour, palette colour, scale, shift, count)"},
    {image::kNameMeasureFormat, "%s", "a name into the buffer it is measured in"},
    {image::kNamePrintFormat, "#X#Y#C%%C#z%s", "a name into the format it is printed with (place, colours, scale)"},
};

// The texts the versus result screen looks up, and the caption the other
// result screens blink during their first second, made up.
const NamedText kVersusTexts[] = {
    {0x07000084, "VERSUS RESULT"},           {0x07000085, "VERSUS RESULT: SET MATCHES"},
    {fe::kVersusHeadingText, "MATCHES WON"}, {fe::kVersusSideTextA, "1P"},
    {fe::kSharedTallyText, "DRAWN"},         {fe::kVersusSideTextB, "2P"},
    {fe::kResultCaptionText, "PRESS START"},
};

// The debug text's palette of 21 colours (red, green, blue, alpha): colour
// 14, the result screens' plain one, white; 8, their blinking one, yellow;
// the others greys.
Bytes PaletteBytes() {
    Bytes out(16 * kResultPaletteColours);
    for (uint32_t n = 0; n < kResultPaletteColours; ++n) {
        float rgba[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        if (n == fe::kTallyColour) rgba[0] = rgba[1] = rgba[2] = 1.0f;
        if (n == fe::kTallyBlinkColour) {
            rgba[0] = rgba[1] = 1.0f;
            rgba[2] = 0.0f;
        }
        for (size_t i = 0; i < 4; ++i) SetBeFloat(out, 16 * n + 4 * i, rgba[i]);
    }
    return out;
}

void AddValuesBlock(FixtureGame& game) {
    ResultValues v{};
    v.titleBandDepth = 0.3f;
    v.iconX[0] = 320.0f;
    v.iconX[1] = 960.0f;
    v.iconY = 420.0f;
    v.iconZ = 0.5f;
    v.iconHalfWidth = 48.0f;
    v.iconHalfHeight = 48.0f;
    v.iconExtent = 96.0f;
    game.Put32(kResultValuesAddress, kResultValuesMagic);
    const float floats[] = {v.titleBandDepth, v.iconX[0],      v.iconX[1],       v.iconY,
                            v.iconZ,          v.iconHalfWidth, v.iconHalfHeight, v.iconExtent};
    for (size_t i = 0; i < sizeof floats / sizeof floats[0]; ++i)
        game.PutFloat(kResultValuesAddress + kResultValuesFloatsOffset + 4 * static_cast<uint32_t>(i), floats[i]);
    game.PutBytes(kResultValuesAddress + kResultPaletteOffset, PaletteBytes());
    game.Note(
        "image: the result screens' values (a fixture block the headless world reads, ApplyResultValues): the "
        "title band's depth 0.3, the two fighters' icons at x 320 and 960, row 420, depth 0.5, 48 x 48 halves, "
        "extent 96; the debug text's palette of 21 colours (14 white, 8 yellow, the others grey)");
}

// The character names of the name boxes: an id byte, then the name (33
// bytes with its zero), one entry per fixture character.
void AddCharacterNames(FixtureGame& game) {
    std::string listed;
    uint32_t k = 0;
    for (const FixtureCharacter& c : FixtureCharacters()) {
        const std::string name = "FIGHTER " + std::to_string(c.id);
        Bytes entry(fe::kCharacterNameEntrySize, 0);
        entry[0] = static_cast<uint8_t>(c.id);
        for (size_t i = 0; i < name.size() && i + 2 < entry.size(); ++i) entry[1 + i] = static_cast<uint8_t>(name[i]);
        game.PutBytes(fe::kCharacterNameTableAddress + fe::kCharacterNameEntrySize * k, entry);
        listed += (listed.empty() ? "" : ", ") + std::to_string(c.id) + " \"" + name + "\"";
        ++k;
    }
    // The entries after them name no character (id -1).
    for (; k < fe::kCharacterNameCount; ++k)
        game.Put8(fe::kCharacterNameTableAddress + fe::kCharacterNameEntrySize * k, 0xFF);
    game.Note("image: the character name table of the result screens' name boxes: " + listed +
              "; the other entries id -1");
}

}  // namespace

const std::vector<NamedText>& ResultTexts() {
    static const std::vector<NamedText> texts(std::begin(kVersusTexts), std::end(kVersusTexts));
    return texts;
}

void AddResultFiles(FixtureGame& game) {
    std::string floats;
    for (const FloatValue& f : kResultFloats) {
        game.PutFloat(f.address, f.value);
        floats += std::string(floats.empty() ? "" : "; ") + f.role + " " + FloatText(f.value);
    }
    game.Note("image: the result screens' layout: " + floats);
    std::string doubles;
    for (const DoubleValue& d : kResultDoubles) {
        game.PutBytes(d.address, DoubleBytes(d.value));
        doubles += std::string(doubles.empty() ? "" : "; ") + d.role + " " + FloatText(d.value);
    }
    game.Note("image: the result screens' text scales (doubles): " + doubles);
    std::string left;
    for (const auto& [address, role] : kLeftAlone) left += std::string(left.empty() ? "" : "; ") + role;
    game.Note("image: left as the image has them (the fight reads them too): " + left);
    std::string formats;
    for (const TextValue& t : kResultFormats) {
        game.PutText(t.address, t.text);
        formats += std::string(formats.empty() ? "" : "; ") + t.role + " \"" + t.text + "\"";
    }
    game.Note("image: the result screens' formats: " + formats);
    AddCharacterNames(game);
    AddValuesBlock(game);
    std::string texts;
    for (const NamedText& t : ResultTexts()) texts += std::string(texts.empty() ? "" : ", ") + "\"" + t.text + "\"";
    game.Note("main text file: the result screens' texts (kinds 3 and 7): " + texts);
}

}  // namespace fixture
