// The text renderer: one object that draws a string with a real font into a
// render-target texture of exactly the string's size, in the middle of a
// frame, through the console's UI library (standins/xui/).
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::text {

struct TextRenderer {
    be<GuestAddress> classWord;  // +0x00  its one slot: TextRendererDelete
    be<uint32_t> context;        // +0x04  the UI library's drawing context, 0 = none
    be<uint32_t> font;           // +0x08  the UI library's font, 0 = none
    uint8_t ready;               // +0x0C  1 once StartTextRenderer completed
    uint8_t pad_0D[3];           // +0x0D
};
static_assert(offsetof(TextRenderer, context) == 4 && offsetof(TextRenderer, font) == 8);
static_assert(offsetof(TextRenderer, ready) == 12);
static_assert(sizeof(TextRenderer) == 16);

// The word holding the one TextRenderer.
inline constexpr GuestAddress kTextRendererAddress = 0x82557E0C;
// Characters a rendered text keeps (the conversion buffer holds 32 units).
inline constexpr uint32_t kRenderedTextUnits = 32;
// The format code of the texture a text is rendered into.
inline constexpr uint32_t kRenderedTextFormatCode = 17;

// ---- game-image data named by its role (host memory) -----------------------
struct TextRendererImageData {
    GuestAddress classTable = 0;    // the renderer's class table (slot 0: TextRendererDelete)
    GuestAddress baseClass = 0;     // the base class's table, taken back by the destructor
    GuestAddress fontName = 0;      // UTF-16 (big-endian, terminated)
    GuestAddress fontLocation = 0;  // UTF-16: where the font file lies
    float fontSize = 0.0f;
    float measureWidth = 0.0f;      // largest width a measured text may take
    float measureHeight = 0.0f;     // largest height
    GuestAddress drawCallback = 0;  // the UI library's routine handed to its renderer start
};
inline TextRendererImageData g_textRendererImageData;

GuestPtr<TextRenderer> TextRendererConstruct(
    GuestPtr<TextRenderer> renderer);  // guest 0x820E7648; also called ConstructTextRenderer
void TextRendererDestruct(GuestPtr<TextRenderer> renderer);
GuestAddress TextRendererDelete(GuestPtr<TextRenderer> renderer, uint32_t flags);
// Starts the UI library's renderer, context, typeface and font; 1 when every
// step succeeded, else 0 (the object stays not ready).
uint32_t StartTextRenderer(GuestPtr<TextRenderer> renderer);  // guest 0x820E76B0; also called InitTextRenderer
void StopTextRenderer(GuestPtr<TextRenderer> renderer);
// The pixel size of a UTF-16 text in the renderer's font, truncated.
void MeasureWideText(GuestPtr<TextRenderer> renderer, GuestAddress text, GuestPtr<be<int32_t>> width,
                     GuestPtr<be<int32_t>> height);
// A new render-target texture holding `text` drawn in `colour`; 0 when the
// renderer is not ready, the text absent or measured empty.
GuestAddress RenderTextToTexture(GuestPtr<TextRenderer> renderer, GuestAddress text, uint32_t colour);

}  // namespace game::text
