// The debug text's values of the fixture game: its starting style (on, in
// white, an 8 x 10 cell at scale 1), the records its host values name (one
// metrics table shared by the six font slots, the 21-colour palette, the six
// icon styles, the draw modes of the text and of the glyph batches, empty
// reset and placement formats, no shifted characters), and the block the
// headless world reads them from (debugtext_files.h).
#include "tools/fixture_game/debugtext_files.h"

#include <string>

#include "game/records/image_constants.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/text_element_files.h"

namespace fixture {

namespace {

using game::render::DebugTextImageData;
using game::render::DebugTextSettings;

constexpr float kCellWidth = 8.0f, kCellHeight = 10.0f;

// The starting style: font slot 0, texture 0, fixed advance, mode 0, bucket
// 1, switched on, scale 1, depth 1, white.
Bytes Defaults() {
    Bytes b(sizeof(DebugTextSettings), 0);
    b[offsetof(DebugTextSettings, bucket)] = 1;
    b[offsetof(DebugTextSettings, enabled)] = 1;
    SetBeFloat(b, offsetof(DebugTextSettings, scaleX), 1.0f);
    SetBeFloat(b, offsetof(DebugTextSettings, scaleY), 1.0f);
    SetBeFloat(b, offsetof(DebugTextSettings, depth), 1.0f);
    for (int k = 0; k < 4; ++k) SetBeFloat(b, offsetof(DebugTextSettings, colour) + 4 * k, 1.0f);
    SetBeFloat(b, offsetof(DebugTextSettings, glyphWidth), kCellWidth);
    SetBeFloat(b, offsetof(DebugTextSettings, glyphHeight), kCellHeight);
    SetBeFloat(b, offsetof(DebugTextSettings, quadWidth), kCellWidth);
    SetBeFloat(b, offsetof(DebugTextSettings, quadHeight), kCellHeight);
    SetBeFloat(b, offsetof(DebugTextSettings, columnWidth), kCellWidth);
    SetBeFloat(b, offsetof(DebugTextSettings, lineHeight), kCellHeight);
    SetBe32(b, offsetof(DebugTextSettings, packedColour), 0xFFFFFFFFu);
    return b;
}

// Each code's advance and left bearing: the cell's width, no bearing.
Bytes Metrics() {
    Bytes b(512, 0);
    for (uint32_t k = 0; k < 256; ++k) b[2 * k] = static_cast<uint8_t>(kCellWidth);
    return b;
}

// Colours 0..20: white, then a ramp of hues at full alpha.
Bytes Palette() {
    Bytes b;
    for (uint32_t n = 0; n < 21; ++n) {
        const float t = static_cast<float>(n) / 20.0f;
        const float c[4] = {n == 0 ? 1.0f : t, n == 0 ? 1.0f : 1.0f - t, n == 0 ? 1.0f : 0.5f, 1.0f};
        for (float v : c) SetBeFloat(b, b.size(), v);
    }
    return b;
}

Bytes Words(std::initializer_list<uint32_t> words) {
    Bytes b;
    for (uint32_t w : words) SetBe32(b, b.size(), w);
    return b;
}

Bytes Text(const char* text) {
    const std::string s(text);
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

}  // namespace

void AddDebugTextFiles(FixtureGame& game) {
    DebugTextImageData d;
    d.defaults = game.Place(Defaults());
    d.shiftedCharList = game.Place(Text(""));
    const uint32_t metrics = game.Place(Metrics());
    for (uint32_t& m : d.fontMetrics) m = metrics;
    d.palette = game.Place(Palette());
    // Six icon styles: a word, then the style the icon's command takes.
    d.iconStyles = game.Place(Words({0, 1, 0, 1, 0, 2, 0, 1, 0, 1, 0, 1}));
    // The text's draw modes (blend modes of its batches): alpha, alpha,
    // added, alpha, none, alpha.
    d.modeTable = game.Place(Words({1, 1, 2, 1, 0, 1}));
    d.modeCount = 6;
    d.resetFormat = game.Place(Text(""));
    d.styleResetFormat = game.Place(Text(""));
    d.placementFormat = game.Place(Text(""));
    d.resetConstants[0] = 1.0f, d.resetConstants[1] = 1.0f, d.resetConstants[2] = 0.0f;
    d.styleConstant1 = 1.0f;
    d.texelScaleX = 1.0f / 128.0f, d.texelScaleY = 1.0f / 64.0f;  // the 128 x 64 font texture
    d.iconSize = 8.0f, d.iconAdvance = 1.0f, d.iconColourScale = 1.0f;
    d.defaultDepth = 1.0f, d.decimalStep = 0.1f, d.measureStart = 0.0f, d.metricsFactor = 1.0f;
    d.colourUnit = 1.0f / 255.0f;
    d.iconSizeFactor = 1.0f, d.iconSortDepth = 0.5f;
    d.iconTexelU = 1.0f / 192.0f, d.iconTexelV = 1.0f / 64.0f;  // the 192 x 64 icon texture
    d.screenTextDepth = 1.0f, d.screenLineHeight = kCellHeight, d.screenCentringMargin = 2.0f;
    d.outlineStep = 1.0f, d.textQuadSortDepth = 0.5f;
    d.textQuadModeTable = game.Place(Bytes{1, 1, 1, 1});
    d.textQuadModeCount = 4;
    // The screen text's font page (text_element_files.cpp places it).
    d.screenFontTextureBytes = kScreenFontTextureBytes;

    game.Put32(kDebugTextValuesAddress, kDebugTextValuesMagic);
    game.Put32(kDebugTextValuesAddress + 4, kDebugTextValueBytes);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&d);
    for (uint32_t at = 0; at < kDebugTextValueBytes; at += 4) {
        uint32_t v;
        std::memcpy(&v, bytes + at, 4);
        game.Put32(kDebugTextValuesAddress + kDebugTextValuesHeader + at, v);
    }
    // The scenes' two prompt formats (their arguments -1 and the prompt's
    // text): an icon, the advance by the metrics, the text.
    game.PutText(::game::image::kPromptFormat_126D0, "$Q1/#P%s");
    game.PutText(::game::image::kPromptFormat_133BC, "$Q1#P%s");
    game.Note(
        "image: the scenes' prompt formats: icon 1, the proportional advance from the first argument, the "
        "text (\"$Q1/#P%s\" and \"$Q1#P%s\")");
    game.Note(
        "image: the debug text's values (a fixture block the headless world reads, ApplyDebugTextValues): its "
        "starting style switched on (font slot 0, an 8 x 10 cell at scale 1, white, fixed advance), one metrics "
        "table for the six slots, a palette of 21 colours, six icon styles, the draw modes of its six modes and "
        "of the glyph batches, empty reset and placement formats, no shifted characters, the font and icon "
        "textures' texel scales");
}

}  // namespace fixture
