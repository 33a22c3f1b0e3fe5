// The screen text channel: the state's pass reset and font binding, the
// measuring routine and the three drawing prints.
#include "game/render/debugtext/screen_text.h"

#include <cmath>

#include "game/render/debugtext/debug_items.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/screen_glyphs.h"
#include "game/render/materials/texture_sets.h"
#include "game/records/pad_time.h"
#include "game/render/device/textures.h"

namespace game::render {

namespace {

bool ScreenDrawSuppressed() { return input::PadTime()->drawSuppressFlag != 0; }

GuestPtr<render::TextLayoutContext> LayoutOf(GuestPtr<ScreenTextState> state) {
    return GuestPtr<render::TextLayoutContext>(state.Address());
}

// The word the workers take: it holds the address of the first argument slot.
GuestAddress ArgumentWord(GuestStackFrame& frame, GuestAddress firstSlot) {
    GuestAddress word = frame.Take(4, 4);
    Store32(word, firstSlot);
    return word;
}

float ToWhole(float value) { return static_cast<float>(guest::ConvertToS32Saturating(value)); }

enum class PrintKind { Centred, Continue, Styled };

// Lays the text out, keeps the counter and the end position, places a
// centred text on whole pixels, then records the text's batch, its outline
// batches and the icons.
void DrawPrint(PrintKind kind, float x, float y, GuestAddress format, GuestAddress args) {
    GuestPtr<ScreenTextState> state = ScreenText();
    GuestStackFrame frame(sizeof(ScreenGlyph) * kScreenGlyphCapacity * (1 + kOutlineCopies) + 16);
    GuestPtr<ScreenGlyph> glyphs = frame.Alloc<ScreenGlyph>(kScreenGlyphCapacity);
    GuestPtr<ScreenGlyph> outline = frame.Alloc<ScreenGlyph>(kScreenGlyphCapacity * kOutlineCopies);
    int32_t n = render::RecordTextCommand(LayoutOf(state), glyphs, kScreenGlyphCapacity, format, args);
    if (n < 0) n = 0;
    state->glyphCounter = state->glyphCounter + static_cast<uint32_t>(n);
    // Departure: a text without glyphs has no last glyph: the end position stays and
    // nothing is centred (the console read the element before the array).
    bool moved = false;
    float dx = 0.0f, dy = 0.0f;
    if (n > 0) {
        const ScreenGlyph& last = glyphs[n - 1];
        state->endX = last.x + last.advance;
        state->endY = last.y;
        if (kind == PrintKind::Centred) {
            const float margin = g_debugTextImageData.screenCentringMargin;
            const float gx = 0.5f * (last.x + last.advance + margin);
            const float gy = 0.5f * (last.y + last.height + margin);
            const int32_t ix = guest::ConvertToS32Saturating(gx), iy = guest::ConvertToS32Saturating(gy);
            dx = static_cast<float>(static_cast<double>(x) - static_cast<double>(ix));
            dy = static_cast<float>(static_cast<double>(y) - static_cast<double>(iy));
            for (int32_t i = 0; i < n; ++i) {
                glyphs[i].x = ToWhole(glyphs[i].x + dx);
                glyphs[i].y = ToWhole(glyphs[i].y + dy);
            }
            moved = true;
        }
    }
    BuildTextOutline(outline, glyphs, n, state->layout.scaleX, state->layout.scaleY);
    RecordTextQuadCommand(glyphs, n, state->layout.style);
    const uint32_t copies = kind == PrintKind::Styled ? 8 : 4;
    for (uint32_t k = 0; k < copies; ++k) RecordTextQuadCommand(outline + k * static_cast<uint32_t>(n), n, 1);
    if (moved) DebugItemsFlushOffset(framework::kDebugItemListAddress, dx, dy);
    else DebugItemsFlush(framework::kDebugItemListAddress);
}

bool ScreenPrintGated() { return ScreenDrawSuppressed() || ScreenText()->enabled == 0; }

void ScreenExtentWith(GuestAddress outWidth, GuestAddress outHeight, GuestAddress format, GuestAddress args) {
    GuestPtr<ScreenTextState> state = ScreenText();
    if (state->enabled == 0) return;
    state->layout.penX = 0.0f;
    state->layout.penY = 0.0f;
    {
        GuestStackFrame frame(sizeof(ScreenGlyph) * kScreenGlyphCapacity);
        GuestPtr<ScreenGlyph> glyphs = frame.Alloc<ScreenGlyph>(kScreenGlyphCapacity);
        render::RecordTextCommand(LayoutOf(state), glyphs, kScreenGlyphCapacity, format, args);
    }
    StoreFloat(outWidth, state->layout.penX);
    StoreFloat(outHeight, std::fmaf(state->layout.scaleY, g_debugTextImageData.screenLineHeight, state->layout.penY));
    DebugItems()->count = 0u;
}

}  // namespace

void ScreenTextExtent(GuestAddress outWidth, GuestAddress outHeight, GuestAddress format) {
    GuestAddress first = SpillArguments(3);
    GuestStackFrame frame(8);
    ScreenExtentWith(outWidth, outHeight, format, ArgumentWord(frame, first));
}
GUEST_ROUTINE_AT(0x821F8B80, ScreenTextExtent);

void SetScreenTextDepth(float depth) {
    ScreenText()->depth = depth > 0.0f ? depth : g_debugTextImageData.screenTextDepth;
}
GUEST_ROUTINE_AT(0x821F8C30, SetScreenTextDepth);

void BeginScreenTextPass() {
    ResetScreenTextState(ScreenText());
    DebugItems()->count = 0u;
}
GUEST_ROUTINE_AT(0x821F8C58, BeginScreenTextPass);

void ScreenDebugPrintfStyled(float x, float y, uint32_t colour, uint32_t scaleCode, GuestAddress format) {
    GuestAddress first = SpillArguments(5);
    GuestStackFrame frame(8);
    ScreenDebugVPrintfStyled(x, y, colour, scaleCode, format, ArgumentWord(frame, first));
}
GUEST_ROUTINE_AT(0x821F96B8, ScreenDebugPrintfStyled);

void ScreenDebugPrintf(float x, float y, GuestAddress format) {
    GuestAddress first = SpillArguments(3);
    if (ScreenPrintGated()) return;
    GuestStackFrame frame(8);
    ScreenDebugVPrintf(x, y, format, ArgumentWord(frame, first));
}
GUEST_ROUTINE_AT(0x821F9730, ScreenDebugPrintf);

void ScreenDebugPrintfContinue(GuestAddress format) {
    GuestAddress first = SpillArguments(1);
    if (ScreenPrintGated()) return;
    GuestStackFrame frame(8);
    ScreenDebugVPrintfContinue(format, ArgumentWord(frame, first));
}
GUEST_ROUTINE(ScreenDebugPrintfContinue);

float GetScreenTextDepth() { return ScreenText()->depth; }
GUEST_ROUTINE(GetScreenTextDepth);

void ResetScreenTextState(GuestPtr<ScreenTextState> state) {
    if (state->enabled == 0 && state->fontLoadState == 2u) {
        state->enabled = 1;
        BindScreenTextFont(state, state->fontTextureData, g_debugTextImageData.screenFontTextureBytes,
                           state->fontDescription);
    }
    render::TextLayoutContext& layout = state->layout;
    layout.penX = 0.0f;
    layout.penY = 0.0f;
    layout.offsetX = 0.0f;
    layout.offsetY = 0.0f;
    state->endX = 0.0f;
    state->endY = 0.0f;
    layout.scaleX = 1.0f;
    layout.scaleY = 1.0f;
    layout.colour = 0xFFFFFFFFu;
    layout.valueA = 1.0f;
    state->word50 = 1.0f;
    layout.style = 0;
    layout.proportional = 1;
    state->depth = g_debugTextImageData.screenTextDepth;
}
GUEST_ROUTINE(ResetScreenTextState);

void BindScreenTextFont(GuestPtr<ScreenTextState> state, GuestAddress textureData, uint32_t textureBytes,
                        GuestAddress description) {
    GuestAddress holder = render::LoadTextureSet(textureData, textureBytes).Address();
    state->fontTextures = holder;
    if (description != 0) {
        GuestStackFrame frame(8);
        GuestPtr<be<uint32_t>> size = frame.Alloc<be<uint32_t>>(2);
        render::GetTextureSize(size, size + 1, holder, 0);
        Store16(description + 4, static_cast<uint16_t>(size[0]));
        Store16(description + 6, static_cast<uint16_t>(size[1]));
    }
    render::BindTextFont(LayoutOf(state), description);
}
GUEST_ROUTINE(BindScreenTextFont);

void ScreenDebugVPrintf(float x, float y, GuestAddress format, GuestAddress args) {
    GuestPtr<ScreenTextState> state = ScreenText();
    state->layout.penX = 0.0f;
    state->layout.penY = 0.0f;
    DrawPrint(PrintKind::Centred, x, y, format, args);
}
GUEST_ROUTINE(ScreenDebugVPrintf);

void ScreenDebugVPrintfContinue(GuestAddress format, GuestAddress args) {
    GuestPtr<ScreenTextState> state = ScreenText();
    state->layout.penX = state->endX;
    state->layout.penY = state->endY;
    DrawPrint(PrintKind::Continue, 0.0f, 0.0f, format, args);
}
GUEST_ROUTINE(ScreenDebugVPrintfContinue);

void ScreenDebugVPrintfStyled(float x, float y, uint32_t colour, uint32_t scaleCode, GuestAddress format,
                              GuestAddress args) {
    GuestPtr<ScreenTextState> state = ScreenText();
    render::TextLayoutContext& layout = state->layout;
    if (scaleCode == 0) {
        layout.scaleX = 1.0f;
        layout.scaleY = 1.0f;
    } else {
        layout.scaleX = static_cast<float>(scaleCode & 15);
        layout.scaleY = static_cast<float>((scaleCode >> 4) & 15);
    }
    layout.colour = colour;
    layout.penX = x;
    layout.penY = y;
    layout.style = 1;
    DrawPrint(PrintKind::Styled, x, y, format, args);
}
GUEST_ROUTINE(ScreenDebugVPrintfStyled);

void ScreenTextExtentText(GuestAddress outWidth, GuestAddress outHeight, GuestAddress text) {
    GuestStackFrame frame(16);
    GuestAddress slot = frame.Take(8, 8);
    Store64(slot, text);
    ScreenExtentWith(outWidth, outHeight, LiteralFormat(), ArgumentWord(frame, slot));
}
GUEST_ROUTINE(ScreenTextExtentText);

}  // namespace game::render
