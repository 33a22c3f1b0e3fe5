// The fixture game's match text elements and screen font: the depth range's
// handler in the binding handler table, the screen text's font and its
// state's font words, and the values' block (text_element_files.h).
#include "tools/fixture_game/text_element_files.h"

#include <string>

#include "game/render/debugtext/screen_text.h"
#include "game/framework/task.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/records/image_constants.h"
#include "game/render/model_instance.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/particle_data.h"
#include "tools/fixture_game/select_files.h"

namespace fixture {

namespace {

using game::render::ScreenTextState;

// The extra glyphs past the grid's cells: none.
constexpr uint32_t kFontWidthEntries = 3696;
constexpr uint32_t kFontHeader = 20;  // the page header, the two tables' offsets

// The font description: the page header (its page size, which the binding
// takes from the texture, and no extra glyph), the offsets of the width
// table and of the extra codes' list, then the two.
Bytes FontDescription() {
    Bytes b(kFontHeader, 0);
    SetBe16(b, 4, static_cast<uint16_t>(kScreenFontPageSize));
    SetBe16(b, 6, static_cast<uint16_t>(kScreenFontPageSize));
    SetBe32(b, 12, kFontHeader);
    SetBe32(b, 16, kFontHeader + kFontWidthEntries);
    b.resize(kFontHeader + kFontWidthEntries, kScreenFontBearings);
    b.resize(b.size() + 4, 0);  // the extra codes' list: empty
    return b;
}

template <typename T>
void AppendWords(Bytes& block, const T& record) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    for (uint32_t k = 0; k < sizeof(record); k += 4) {
        uint32_t v;
        std::memcpy(&v, bytes + k, 4);
        SetBe32(block, block.size(), v);
    }
}

}  // namespace

game::render::TextLayoutImageData FixtureTextLayout() {
    game::render::TextLayoutImageData t;
    t.glyphCellSize = 20.0f;
    t.spaceAdvanceProportional = 10.0f;
    t.glyphTexelBottom = 19.5f;
    t.fallbackCellX = 0.0f;
    t.halfWidthScale = 0.5f;
    t.wideAdvanceThreshold = 12.0f;
    t.narrowGlyphGap = 1.0f;
    t.narrowDigitGap = 1.0f;
    t.iconWidth = 16.0f;
    t.markerLift = 2.0f;
    // The single bytes as their double-byte forms: the space, the digits and
    // the letters; every other byte the middle dot.
    for (uint32_t c = 0x20; c < 0xE0; ++c) {
        uint16_t code = 0x8145;
        if (c == ' ') code = 0x8140;
        else if (c >= '0' && c <= '9') code = static_cast<uint16_t>(0x824F + (c - '0'));
        else if (c >= 'A' && c <= 'Z') code = static_cast<uint16_t>(0x8260 + (c - 'A'));
        else if (c >= 'a' && c <= 'z') code = static_cast<uint16_t>(0x8281 + (c - 'a'));
        t.singleByteCodeTable[c - 0x20] = code;
    }
    return t;
}

void AddTextElementFiles(FixtureGame& game) {
    game.Put32(::game::render::kBindingHandlerTableAddress + 4u * particles::kDepthRangeKind,
               PlaceholderAddress("game::text::SpawnDepthRangeTask"));

    // The screen text's font, bound at the channel's first pass.
    const Bytes page = TextureImage(kScreenFontPageSize, kScreenFontPageSize, 0xFFFFFFFF);
    static_assert(kScreenFontTextureBytes == d3d::kTextureHeaderSize + kScreenFontPageSize * kScreenFontPageSize * 4);
    const uint32_t state = ::game::render::kScreenTextStateAddress;
    game.Put32(state + offsetof(ScreenTextState, fontTextureData), game.Place(page, 32));
    game.Put32(state + offsetof(ScreenTextState, fontDescription), game.Place(FontDescription()));
    game.Put32(state + offsetof(ScreenTextState, fontLoadState), 2);

    Bytes block;
    SetBe32(block, 0, kTextElementValuesMagic);
    SetBe32(block, 4, sizeof(::game::text::DepthRangeImageData));
    SetBe32(block, 8, sizeof(::game::render::TextLayoutImageData));
    AppendWords(block, kFixtureDepthRange);
    AppendWords(block, FixtureTextLayout());
    game.Put32(kTextElementValuesWord, game.Place(block));

    // The screens' elements: the pulsing rectangle's and the picture sprite's
    // routine tables (start, update, end, draw), and the screen object's
    // update in the image's descriptor of it (its followed position and alpha).
    using ::game::framework::TaskDescriptor;
    Bytes pulseTable(sizeof(TaskDescriptor), 0);
    SetBe32(pulseTable, offsetof(TaskDescriptor, update), PlaceholderAddress("game::text::UpdatePulseRect"));
    SetBe32(pulseTable, offsetof(TaskDescriptor, hook), PlaceholderAddress("game::text::DrawPulseRect"));
    Bytes pictureTable(sizeof(TaskDescriptor), 0);
    SetBe32(pictureTable, offsetof(TaskDescriptor, end), PlaceholderAddress("game::text::EndPictureSprite"));
    const uint32_t pulseAt = game.Place(pulseTable, 16);
    const uint32_t pictureAt = game.Place(pictureTable, 16);
    Bytes screens(sizeof(TextScreenValues), 0);
    SetBe32(screens, offsetof(TextScreenValues, magic), kTextScreenValuesMagic);
    SetBe32(screens, offsetof(TextScreenValues, pulseRectTable), pulseAt);
    SetBeFloat(screens, offsetof(TextScreenValues, pulseReversal), kPulseReversalFactor);
    SetBe32(screens, offsetof(TextScreenValues, pictureSpriteTable), pictureAt);
    game.Put32(kTextScreenValuesWord, game.Place(screens));
    // The description panels' display switch in the HUD layout record: on, so
    // the front end's help and description lines draw.
    game.Put32(::game::frontend::kHudLayoutAddress + offsetof(::game::frontend::HudLayoutRecord, textEnable), 1);
    constexpr uint32_t kUpdateScreenObject = 0x82174DD0;
    game.Put32(::game::image::kScreenObjectDescriptor + offsetof(TaskDescriptor, update), kUpdateScreenObject);
    game.Note("image: the binding handler table's kind " + std::to_string(particles::kDepthRangeKind) +
              " (the camera depth range, spawned under the stage's model task) and the depth range's values: the near "
              "value from 30 following the fighters' distance, the far value waving 90 past it, both within 30 to 120");
    game.Note("image: the screen text's font words (ready to be bound at the first pass): one " +
              std::to_string(kScreenFontPageSize) + " x " + std::to_string(kScreenFontPageSize) +
              " white page, a description whose glyphs all have four pixels of bearing a side and no extra glyph; the "
              "text layout's values: 20-pixel cells, half-width single bytes (the space, digits and letters as their "
              "double-byte forms, every other byte the middle dot)");
    game.Note(
        "image: the screens' elements' values (a fixture block whose address the debug text block's fourth word "
        "holds, ApplyTextScreenValues): the pulsing rectangle's routine table (its update and draw; the pulse "
        "turns at each bound) and the picture sprite's (its end frees the sprite's texture set); the screen "
        "object's descriptor in the image names its update (the followed position and alpha); the HUD layout's "
        "description switch is on (the front end's help and description lines draw)");
    game.Note(
        "image: the match text elements' and the text layout's values (a fixture block whose address the debug "
        "text block's third word holds, ApplyTextElementValues)");
}

}  // namespace fixture
