// The screen elements of the match and the screen text channel in the
// fixture game:
// - the camera depth range, which the stage model's effect set of kind
//   kDepthRangeKind spawns under the stage's model task (its handler in the
//   image's binding handler table);
// - the screen text's font, which the channel binds at its first pass: the
//   state's font words in the image (the font page's texture data, the font
//   description, load state 2), a made-up font of one small page whose glyphs
//   all have the same bearings;
// - the screens' elements: the pulsing rectangle's and the picture sprite's
//   routine tables (a block of their own), the screen object's update in its
//   descriptor in the image, and the description panels' display switch.
// Their host-side values (the depth range's start, gains, wave and bounds;
// the text layout's glyph sizes and single-byte codes) sit in a block placed
// in the fixture's own stretch of the image, whose address the debug text
// block's third word holds; the headless world reads them into their named
// places before the boot, as it reads the debug text's.
// text_element_files.cpp writes the block, the font and the handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/render/draw/text_layout.h"
#include "game/text/elements/depth_range.h"
#include "game/text/screens/picture_sprite.h"
#include "game/text/screens/pulse_rect.h"
#include "guest/kit.h"
#include "standins/graphics/d3d.h"
#include "tools/fixture_game/debugtext_files.h"

namespace fixture {

class FixtureGame;

// The word that holds the block's address (the debug text block's header
// keeps its third and fourth words free).
inline constexpr uint32_t kTextElementValuesWord = kDebugTextValuesAddress + 8;
inline constexpr uint32_t kTextElementValuesMagic = 0x5458454C;  // "TXEL"
// The letters, the byte counts of the two records, then the records.
inline constexpr uint32_t kTextElementValuesHeader = 12;
static_assert(sizeof(game::text::DepthRangeImageData) % 4 == 0);
static_assert(sizeof(game::render::TextLayoutImageData) % 4 == 0);

// The depth range's values: the near value starts at the stage's fog start,
// follows the larger fighter distance (smoothed one tenth a frame) and is
// kept at least there; the far value waves around 90 past it, both within
// the stage's fog range.
inline constexpr game::text::DepthRangeImageData kFixtureDepthRange = {30.0f, 100.0f, 0.1f,  0.9f,  0.01f,
                                                                       5.0f,  90.0f,  30.0f, 120.0f};

// The screen font: one 128 x 128 page of 32-bit texels (the glyph cells lie
// on the layout's 20-pixel grid, which the small page repeats), every glyph
// four pixels of bearing on each side.
inline constexpr uint32_t kScreenFontPageSize = 128;
inline constexpr uint32_t kScreenFontTextureBytes =
    d3d::kTextureHeaderSize + kScreenFontPageSize * 4 * kScreenFontPageSize;
inline constexpr uint8_t kScreenFontBearings = 0x44;
// The layout's values: 20-pixel cells, half-width single-byte glyphs.
game::render::TextLayoutImageData FixtureTextLayout();

// The screens' elements' block, whose address the debug text block's fourth
// word holds: the letters, then the pulsing rectangle's routine table (its
// update and draw) and reversal factor, then the picture sprite's routine
// table (its end, which frees the sprite's texture set).
inline constexpr uint32_t kTextScreenValuesWord = kDebugTextValuesAddress + 12;
inline constexpr uint32_t kTextScreenValuesMagic = 0x54585343;  // "TXSC"
struct TextScreenValues {
    uint32_t magic;
    uint32_t pulseRectTable;
    float pulseReversal;
    uint32_t pictureSpriteTable;
};
static_assert(sizeof(TextScreenValues) == 16);
// The pulse turns at each bound: the step changes sign.
inline constexpr float kPulseReversalFactor = -1.0f;

// The screens' elements' values from the image's block. False (nothing set)
// when the image holds none.
inline bool ApplyTextScreenValues() {
    const uint32_t at = guest::Load32(kTextScreenValuesWord);
    if (at == 0 || guest::Load32(at) != kTextScreenValuesMagic) return false;
    game::text::g_pulseRectImageData.routineTable = guest::Load32(at + offsetof(TextScreenValues, pulseRectTable));
    game::text::g_pulseRectImageData.reversalFactor = guest::LoadFloat(at + offsetof(TextScreenValues, pulseReversal));
    game::text::g_pictureSpriteImageData.routineTable =
        guest::Load32(at + offsetof(TextScreenValues, pictureSpriteTable));
    return true;
}

// The text elements' host-side values from the image's block. False
// (nothing set) when the image holds no block or one of other sizes.
inline bool ApplyTextElementValues() {
    using game::render::TextLayoutImageData;
    using game::text::DepthRangeImageData;
    const uint32_t at = guest::Load32(kTextElementValuesWord);
    if (at == 0 || guest::Load32(at) != kTextElementValuesMagic) return false;
    if (guest::Load32(at + 4) != sizeof(DepthRangeImageData) || guest::Load32(at + 8) != sizeof(TextLayoutImageData))
        return false;
    const auto copy = [](auto& record, uint32_t from) {
        auto* bytes = reinterpret_cast<uint8_t*>(&record);
        for (uint32_t k = 0; k < sizeof(record); k += 4) {
            const uint32_t v = guest::Load32(from + k);
            std::memcpy(bytes + k, &v, 4);
        }
    };
    copy(game::text::g_depthRangeImageData, at + kTextElementValuesHeader);
    copy(game::render::g_textLayoutImageData, at + kTextElementValuesHeader + sizeof(DepthRangeImageData));
    return ApplyTextScreenValues();
}

void AddTextElementFiles(FixtureGame& game);

}  // namespace fixture
