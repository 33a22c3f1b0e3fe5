// Front-end markup text: the scrolled and the centred renderer, the debug
// text resets and the scroll marker. The renderers run every frame of a page
// and allocate nothing: each segment is copied into a bounded buffer in the
// routine's guest stack frame.
#include "game/frontend/menus/markup_text.h"

#include <cmath>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/screen_text.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/page_slots.h"
#include "game/records/image_constants.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"

namespace game::frontend {

namespace {

using menu::Bits;

// The variadic routines' addresses, found once.
const GuestAddress& kPrint = kRegisteredEntry<&render::DebugPrint>.address;
const GuestAddress& kPrintAt = kRegisteredEntry<&render::DebugPrintAt>.address;
const GuestAddress& kExtent = kRegisteredEntry<&render::DebugTextExtent>.address;
const GuestAddress& kStyledPrint = kRegisteredEntry<&render::ScreenDebugPrintfStyled>.address;
const GuestAddress& kLines = kRegisteredEntry<&text::DrawTextLines>.address;

template <class... A>
void PrintMarkup(GuestAddress format, A... args) {
    CallGuest<void>(kPrint, format, args...);
}
void SetColour(uint32_t colour) { PrintMarkup(kMarkupColourFormat, colour); }

// The width of `text` measured through the one-string format.
float MeasureString(GuestAddress extent, GuestAddress text) {
    CallGuest<void>(kExtent, extent, extent + 4, kMarkupStringFormat, text);
    return LoadFloat(extent);
}

// The style command both renderers open with: white at the clamped opacity.
void PrintOpening(GuestStackFrame& frame, float opacity) {
    const GuestAddress block = frame.Take(16, 16);
    StoreFloat(block, 1.0f);
    StoreFloat(block + 4, 1.0f);
    StoreFloat(block + 8, 1.0f);
    StoreFloat(block + 12, ClampUnit(opacity));
    PrintMarkup(image::kMarkupOpeningFormat, 1u, 8u, block);
}

// Copies `length` bytes from `from` into `buffer`, cut to the buffer's room,
// and ends them with a NUL.
void CopySegment(GuestAddress buffer, GuestAddress from, uint32_t length) {
    if (length > kMarkupSegmentBytes - 1) length = kMarkupSegmentBytes - 1;
    for (uint32_t i = 0; i < length; ++i) Store8(buffer + i, Load8(from + i));
    Store8(buffer + length, 0);
}

// The alpha byte of the scrolled renderer's colours: the integer part of
// opacity x K, saturated, taken as unsigned and limited to 255.
uint32_t MarkupAlpha(float opacity) {
    const uint32_t a = static_cast<uint32_t>(ConvertToS32Saturating(opacity * LoadFloat(kMarkupAlphaScale)));
    return a > 255u ? 255u : a;
}

}  // namespace

void PrintDebugHeaderLine() {
    CallRegistered<&render::ResetDebugText>(0);
    PrintMarkup(image::kHeaderLineFormat, Load64(image::kHeaderLineValue), 0xFFFFFFFFu);
}
GUEST_ROUTINE_AT(0x8212FE30, PrintDebugHeaderLine);

void TraceTimestampScreen() {
    PrintDebugHeaderLine();
    // The screen-text reset line: the styled print at the origin, white, at
    // scale code 0 (1 x 1), the state's reset values; the double and -1 are
    // its format's arguments, as for the debug reset line.
    CallGuest<void>(kStyledPrint, 0.0f, 0.0f, 0xFFFFFFFFu, uint32_t{0}, image::kHeaderScreenFormat,
                    Load64(image::kHeaderLineValue), 0xFFFFFFFFu);
    CallRegistered<&render::SetScreenTextDepth>(LoadFloat(kHeaderScreenFloat));
}
GUEST_ROUTINE_AT(0x8212FE78, TraceTimestampScreen);

void PrintAnimatedMarker(float x, float y, int32_t style) {
    const float t = static_cast<float>((Load32(kFrameCounterWord) >> 3) & 3u);
    const float k = LoadFloat(image::kMarkerVerticalOffset), l = LoadFloat(image::kMarkerHorizontalOffset);
    const GuestAddress print = kPrintAt;
    switch (style) {
        case 0:
            CallGuest<void>(print, x, y - k - t, kMarkerFormats[0]);
            break;
        case 1:
            CallGuest<void>(print, x, y + k + t, kMarkerFormats[1]);
            break;
        case 2:
            CallGuest<void>(print, x - l - t, y, kMarkerFormats[2], Load64(kMarkerSideArguments[0]),
                            Load64(kMarkerSideArguments[1]));
            break;
        case 3:
            CallGuest<void>(print, x + l + t, y, kMarkerFormats[3], Load64(kMarkerSideArguments[0]),
                            Load64(kMarkerSideArguments[1]));
            break;
        default:
            break;
    }
    PrintDebugHeaderLine();
}
GUEST_ROUTINE_AT(0x82130B98, PrintAnimatedMarker);

void DrawFrontEndPageText(float x, float y, GuestAddress text, int32_t first, int32_t end, float opacity) {
    GuestStackFrame frame(kMarkupSegmentBytes + 32);
    const GuestAddress buffer = frame.Take(kMarkupSegmentBytes);
    const GuestAddress extent = frame.Take(8);
    PrintDebugHeaderLine();
    PrintOpening(frame, opacity);
    const float lineHeight = CallRegistered<&text::GetTextLineHeight>();
    uint32_t lines = 1;
    for (GuestAddress p = text; Load8(p) != 0; ++p)
        if (Load8(p) == '\n') ++lines;
    if (first >= end) return;
    const float block = static_cast<float>(lines) * lineHeight;
    float penY = std::fmaf(-0.5f, block, y);
    GuestAddress line = text;
    for (int32_t counter = first; counter < end; ++counter) {
        // Departure: the line without its escapes, measured as literal text (the console
        // measured it as a format).
        uint32_t length = 0;
        GuestAddress p = line;
        for (uint8_t b = Load8(p); b != 0 && b != '\n'; b = Load8(p)) {
            if (b == '#') {
                if (Load8(p + 1) == 0) break;
                p += 2;
                continue;
            }
            if (length < kMarkupSegmentBytes - 1) Store8(buffer + length++, b);
            ++p;
        }
        Store8(buffer + length, 0);
        CallRegistered<&render::DebugTextExtentText>(extent, extent + 4, buffer);
        float penX = std::fmaf(-0.5f, LoadFloat(extent), x);
        // Drawn run by run, each run ended by an escape.
        auto drawRun = [&](uint32_t runLength) {
            Store8(buffer + runLength, 0);
            CallGuest<float>(kLines, penX, penY, kMarkupStringFormat, buffer);
            penX += MeasureString(extent, buffer);
        };
        uint32_t run = 0;
        p = line;
        uint8_t b = Load8(p);
        while (b != 0 && b != '\n') {
            if (b == '#') {
                drawRun(run);
                run = 0;
                const uint8_t e = Load8(p + 1);
                if (e == 0) {
                    b = 0;
                    break;
                }
                if (e == '0') SetColour(0xFFFFFFFFu);
                else if (e == '1') SetColour(0xFFFF00FFu);
                else if (e == '2') SetColour(0xFF9919FFu);
                p += 2;
            } else {
                if (run < kMarkupSegmentBytes - 1) Store8(buffer + run++, b);
                ++p;
            }
            b = Load8(p);
        }
        drawRun(run);
        penY += lineHeight;
        if (b == 0) return;
        line = p + 1;
    }
}
GUEST_ROUTINE_AT(0x821310B0, DrawFrontEndPageText);

void DrawScrolledMarkupText(float x, float y, GuestAddress text, float opacity, int32_t first, int32_t limit) {
    GuestStackFrame frame(kMarkupSegmentBytes + 32);
    const GuestAddress buffer = frame.Take(kMarkupSegmentBytes);
    const GuestAddress extent = frame.Take(8);
    const float lineHeight = CallRegistered<&text::GetTextLineHeight>();
    PrintDebugHeaderLine();
    PrintOpening(frame, opacity);
    const uint32_t alpha = MarkupAlpha(opacity);
    if (Load8(text) == 0) return;
    const uint64_t scale = Load64(kMarkupScale);
    int32_t line = 0;
    float penX = x, penY = y;
    // Measures and, on a shown line, prints `string` at the pen.
    auto put = [&](GuestAddress string, bool measureFirst) {
        if (measureFirst) PrintMarkup(image::kMarkupScaleFormat, scale, scale);
        const float width = MeasureString(extent, string);
        if (line >= first) {
            PrintMarkup(image::kMarkupPlacedFormat, Bits(penX), Bits(penY), string);
            penX += width;
        }
    };
    GuestAddress p = text;
    for (;;) {
        GuestAddress q = p;
        for (uint8_t b = Load8(q); b != 0 && b != '\n' && b != '#'; b = Load8(q)) ++q;
        CopySegment(buffer, p, q - p);
        if (line >= first) put(buffer, true);
        const uint8_t stop = Load8(q);
        if (stop == 0) return;
        if (stop == '\n') {
            if (line >= first) penY += lineHeight;
            ++line;
            penX = x;
            p = q + 1;
        } else {
            const uint8_t e = Load8(q + 1);
            if (e == 0) return;  // a '#' at the end: nothing after it is read
            p = q + 2;
            switch (e) {
                case '0':
                    SetColour(0xFFFFFF00u | alpha);
                    break;
                case '1':
                    SetColour(0xFFFF0000u | alpha);
                    break;
                case '2':
                    SetColour(0xFF991900u | alpha);
                    break;
                case 'P': {
                    // The settings block's name, at most its 11 bytes.
                    const GuestAddress name = Load32(kFrontEndStateAddress);
                    uint32_t n = 0;
                    while (name != 0 && n < kMarkupNameBytes && Load8(name + n) != 0) ++n;
                    CopySegment(buffer, name, n);
                    put(buffer, false);
                    break;
                }
                case 'R': {
                    const GuestAddress name =
                        CallRegistered<&GetCharacterPageName>(GuestPtr<be<uint32_t>>(kFrontEndStateAddress));
                    if (name != 0) put(name, false);
                    break;
                }
                case 'S':
                    put(image::kMarkupFixedText, false);
                    break;
                default:
                    break;
            }
        }
        if (line >= limit) return;
        if (Load8(p) == 0) return;
    }
}
GUEST_ROUTINE_AT(0x82131330, DrawScrolledMarkupText);

}  // namespace game::frontend
