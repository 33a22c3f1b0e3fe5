// Text layout and glyph lookup: a text string becomes an array of glyph quads
// from a bitmap font laid out on two font pages in the order of the JIS X 0208
// character set. Escapes move the pen, change scale, colour, style and
// spacing ('#' with the value from the argument list, '$' with the value in
// the text), place icons, and substitute formatted arguments ('%').
//
// Departure: text substituted through %s is laid out with its '$' commands but without
// '%' conversions or '#' commands (those characters are drawn as they are),
// and substitution through %s and %i nests only a few levels deep. The
// console read such text again for escapes with arguments from the caller's
// list, so that a '%@' in it wrote through whatever slot came next.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/image_constants.h"
#include "guest/kit.h"

namespace game::render {

struct TextLayoutContext {
    be<uint32_t> classWord;      // +0x00
    be<uint32_t> pageHeader;     // +0x04  FontPageHeader of the font
    be<uint32_t> widthTable;     // +0x08  one byte per glyph: left and right bearing nibbles
    be<uint32_t> extraCodeList;  // +0x0C  16-bit JIS codes of the extra glyphs
    be<float> penX;              // +0x10
    be<float> penY;              // +0x14
    be<float> offsetX;           // +0x18  added to the glyphs by the text recorder
    be<float> offsetY;           // +0x1C
    be<float> scaleX;            // +0x20
    be<float> scaleY;            // +0x24
    be<uint32_t> colour;         // +0x28  packed
    be<float> valueA;            // +0x2C
    uint8_t style;               // +0x30  0..3
    uint8_t proportional;        // +0x31
    uint8_t pad_32[2];           // +0x32
};
static_assert(offsetof(TextLayoutContext, penX) == 16 && offsetof(TextLayoutContext, scaleX) == 32);
static_assert(offsetof(TextLayoutContext, colour) == 40 && offsetof(TextLayoutContext, style) == 48);
static_assert(offsetof(TextLayoutContext, proportional) == 49);
static_assert(sizeof(TextLayoutContext) == 52);

struct FontPageHeader {
    be<uint32_t> word00;     // +0x00
    be<int16_t> pageWidth;   // +0x04  pixels
    be<int16_t> pageHeight;  // +0x06  pixels
    be<uint16_t> word08;     // +0x08
    be<int16_t> extraCount;  // +0x0A  extra glyphs
};
static_assert(offsetof(FontPageHeader, pageWidth) == 4 && offsetof(FontPageHeader, extraCount) == 10);
static_assert(sizeof(FontPageHeader) == 12);

struct GlyphQuad {
    be<float> x;          // +0x00  pen position
    be<float> y;          // +0x04
    be<float> leftU;      // +0x08
    be<float> topV;       // +0x0C
    be<float> rightU;     // +0x10
    be<float> bottomV;    // +0x14
    be<uint32_t> colour;  // +0x18
    be<float> advance;    // +0x1C  scaled
    be<float> height;     // +0x20  scaled
    uint8_t page;         // +0x24  0 or 1
    uint8_t style;        // +0x25
    uint8_t pad_26[2];    // +0x26
};
static_assert(offsetof(GlyphQuad, colour) == 24 && offsetof(GlyphQuad, page) == 36);
static_assert(offsetof(GlyphQuad, style) == 37);
static_assert(sizeof(GlyphQuad) == 40);

// ---- host-side: image constants ------------------------------------------------
// Host memory, not guest memory. Font constants of the game image whose
// addresses are not known; the image loader or a test fills them.
struct TextLayoutImageData {
    uint32_t contextClass = 0;  // class table of TextLayoutContext
    float glyphCellSize = 0.0f;
    float spaceAdvanceProportional = 0.0f;
    float glyphTexelBottom = 0.0f;
    float fallbackCellX = 0.0f;
    float halfWidthScale = 0.0f;
    float wideAdvanceThreshold = 0.0f;
    float narrowGlyphGap = 0.0f;
    float narrowDigitGap = 0.0f;
    float iconWidth = 0.0f;
    float markerLift = 0.0f;
    // The 16-bit Shift_JIS code of each single byte 0x20..0xDF.
    uint16_t singleByteCodeTable[0xC0] = {};
};
inline TextLayoutImageData g_textLayoutImageData;

// The context's defaults: no font, pen and offset 0, scales 1, white, style 0,
// proportional.
// Also called ConstructTextLayoutState.
void InitTextLayoutContext(GuestPtr<TextLayoutContext> context);  // guest 0x82206828
// The class word every layout context falls back to when it is torn down: the
// common base class of the game's objects.
inline constexpr GuestAddress kTextLayoutBaseClass = image::kAt8200D1D8;
// A layout context's destructor, reached by address: the base class word goes
// back into the context's first word; answers the context.
GuestAddress TextLayoutStateDestruct(GuestPtr<TextLayoutContext> object);  // guest 0x82206888
// A signed integer at the text position (decimal, or hexadecimal after 0x),
// skipping white space before it and one '/' after it; the position word
// advances.
int32_t ParseTextInteger(GuestAddress positionWord);  // guest 0x82206928 (also called ReadTextInteger)
// Lays `text` out into at most `capacity` glyphs; `args` is the caller's
// argument area of 8-byte slots. Answers the number of glyphs written.
int32_t LayoutText(GuestPtr<TextLayoutContext> context, GuestPtr<GlyphQuad> glyphs, int32_t capacity, GuestAddress text,
                   GuestAddress args);  // guest 0x82207000 (also called LayOutText)
// One escape sequence at the text position (the position word advances past
// it). `argCursorWord` holds the address of the next argument slot and
// advances past the slots taken.
int32_t LayoutTextEscape(GuestPtr<TextLayoutContext> context, GuestPtr<GlyphQuad> glyphs, int32_t capacity,
                         GuestAddress positionWord, GuestAddress argCursorWord);
// Fills a glyph's texture rectangle, colour, advance, height, page and style.
void LookupGlyph(GuestPtr<TextLayoutContext> context, uint32_t lead, uint32_t trail, GuestPtr<GlyphQuad> glyph);
uint32_t ShiftJisToJis(uint32_t lead, uint32_t trail);
// Entry `index` of a set (a header address and a table address; the count is
// the header's byte +1), or 0. Also called LookupSetEntry.
uint32_t GetSetEntry(GuestAddress set, int32_t index);

// Lays a formatted text out with the context's font from its pen into at
// most `capacity` glyphs, then moves every glyph written by the context's
// pending offset and sets that offset to 0.0; the number of glyphs. `args` is
// the address of a word holding the address of the first argument slot.
// Nothing (0) when glyphs, capacity or format is 0 or the context has no font.
int32_t RecordTextCommand(GuestPtr<TextLayoutContext> context, GuestPtr<GlyphQuad> glyphs, int32_t capacity,
                          GuestAddress format, GuestAddress args);
// Binds a font description to a context: +4 the description, +8 and +12 the
// description plus the offsets stored at its +12 and +16.
void BindTextFont(GuestPtr<TextLayoutContext> context, GuestAddress description);
// The screen text state's constructor: a layout context with its class word
// and no font.
void ConstructScreenTextState(GuestPtr<TextLayoutContext> record);

}  // namespace game::render
