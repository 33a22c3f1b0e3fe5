// The screen text channel: printf-style prints in the proportional screen
// font, laid out by the renderer's text layout into glyphs, drawn as glyph
// batches (kind 17) with a dark outline of shifted copies, and the icons the
// text places. One global state record, reset at the start of every view
// pass.
//
// The prints are variadic like the debug prints (debug_text.h): C++ callers
// pass values through CallGuest, doubles as bit patterns in integer slots.
// The workers take the address of a word that holds the address of the first
// argument slot. Text that is data is measured through ScreenTextExtentText.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/render/debugtext/debug_text.h"
#include "game/render/draw/text_layout.h"
#include "guest/kit.h"

namespace game::render {

// A laid-out character of the screen font (ScreenGlyph): the layout's glyph.
using ScreenGlyph = render::GlyphQuad;

struct ScreenTextState {
    // +0x00 class word, font (+4 description, +8 glyph widths, +12 second
    // table), pen (+16, +20), pending offset (+24, +28), scale (+32, +36),
    // colour (+40), +44, mode index of the text's batches (+48, the layout's
    // style), layout flag (+49).
    render::TextLayoutContext layout;  // +0x00
    be<uint32_t> fontTextureData;      // +0x34  input of the font binding
    be<uint32_t> fontDescription;      // +0x38
    be<uint32_t> fontLoadState;        // +0x3C  2: ready to be bound
    uint8_t enabled;                   // +0x40  1 once the font is bound
    uint8_t pad_41[3];                 // +0x41
    be<float> endX;                    // +0x44  where a continuing print starts
    be<float> endY;                    // +0x48
    be<float> depth;                   // +0x4C  a view distance
    be<float> word50;                  // +0x50  1.0 after a reset
    be<uint32_t> glyphCounter;         // +0x54  glyphs laid out by the drawing prints
    be<uint32_t> fontTextures;         // +0x58  TextureSetHolder: element k is font page k
};
static_assert(offsetof(ScreenTextState, fontTextureData) == 52 && offsetof(ScreenTextState, fontLoadState) == 60);
static_assert(offsetof(ScreenTextState, enabled) == 64 && offsetof(ScreenTextState, endX) == 68);
static_assert(offsetof(ScreenTextState, depth) == 76 && offsetof(ScreenTextState, word50) == 80);
static_assert(offsetof(ScreenTextState, glyphCounter) == 84 && offsetof(ScreenTextState, fontTextures) == 88);
static_assert(sizeof(ScreenTextState) == 92);

// One glyph of a kind-17 command.
struct TextQuadRecord {
    be<float> x0, y0, x1, y1;  // +0x00
    be<float> u0, v0, u1, v1;  // +0x10
    be<float> z;               // +0x20  depth value for the view, 0..1
    be<uint32_t> colour;       // +0x24  0xRRGGBBAA
};
static_assert(offsetof(TextQuadRecord, u0) == 16 && offsetof(TextQuadRecord, z) == 32);
static_assert(sizeof(TextQuadRecord) == 40);

// The payload of a kind-17 command: the records of page 0, then of page 1.
struct TextQuadCommand {
    be<uint32_t> pageCount[2];  // +0x00
    be<uint32_t> modeValue;     // +0x08  draw mode of the batch
    be<uint32_t> word0C;        // +0x0C
};
static_assert(offsetof(TextQuadCommand, modeValue) == 8);
static_assert(sizeof(TextQuadCommand) == 16);

inline constexpr GuestAddress kScreenTextStateAddress = 0x825B0D34;
inline constexpr int32_t kScreenGlyphCapacity = 96;
inline constexpr uint32_t kOutlineCopies = 8;

inline GuestPtr<ScreenTextState> ScreenText() { return GuestPtr<ScreenTextState>(kScreenTextStateAddress); }

// ---- the channel ------------------------------------------------------------------

// Writes the pen x after the text and its height through the two pointers
// (nothing before the font is bound); draws nothing. Also called
// ScreenPrintfToList.
void ScreenTextExtent(GuestAddress outWidth, GuestAddress outHeight, GuestAddress format);  // guest 0x821F8B80
// Also called SetScreenTextFloat.
void SetScreenTextDepth(float depth);  // guest 0x821F8C30
void BeginScreenTextPass();            // guest 0x821F8C58
// The text from the top-left (x, y) with a colour and a scale code. Also
// called ScreenDebugPrintfAt.
void ScreenDebugPrintfStyled(float x, float y, uint32_t colour, uint32_t scaleCode,
                             GuestAddress format);              // guest 0x821F96B8
void ScreenDebugPrintf(float x, float y, GuestAddress format);  // guest 0x821F9730; centred on (x, y)
void ScreenDebugPrintfContinue(GuestAddress format);
float GetScreenTextDepth();
void ResetScreenTextState(GuestPtr<ScreenTextState> state);
// Loads the font's texture set from the `textureBytes` loaded bytes at
// `textureData` and binds the font.
void BindScreenTextFont(GuestPtr<ScreenTextState> state, GuestAddress textureData, uint32_t textureBytes,
                        GuestAddress description);
void ScreenDebugVPrintf(float x, float y, GuestAddress format, GuestAddress args);
void ScreenDebugVPrintfContinue(GuestAddress format, GuestAddress args);
void ScreenDebugVPrintfStyled(float x, float y, uint32_t colour, uint32_t scaleCode, GuestAddress format,
                              GuestAddress args);
// The literal form: the text is data, measured through a "%s" of its own.
void ScreenTextExtentText(GuestAddress outWidth, GuestAddress outHeight, GuestAddress text);

}  // namespace game::render
