// Multi-line text: the shared line height, the line utilities and the
// drawing family that formats a text once and prints it line by line through
// the debug text printer.
#include "game/text/text_lines.h"

#include <cmath>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/text/text_tables.h"
#include "standins/crt/format.h"

namespace game::text {

namespace {

using render::DebugSettings;

// A line doubled its '%' characters may take twice its bytes.
inline constexpr uint32_t kPrintedLineSize = 2 * kTextLineBufferSize;

// The working storage of one drawing call, in its own guest frame.
struct LineWork {
    GuestStackFrame frame{kTextLineBufferSize + 4 * kTextLineTableSize + kPrintedLineSize + 16};
    GuestAddress buffer = frame.Take(kTextLineBufferSize);
    GuestAddress lines = frame.Take(4 * kTextLineTableSize);
    GuestAddress printed = frame.Take(kPrintedLineSize);
    GuestAddress extent = frame.Take(8);
    int32_t count = 0;

    // Departure: formats `format` with the values at `args` and splits the result.
    // The bounded formatter stores at most 8,191 characters and the split
    // keeps at most 32 lines, where the console overran both.
    LineWork(GuestAddress format, GuestAddress args) {
        crt::vsprintf(buffer, kTextLineBufferSize, format, args);
        count = SplitTextLines(buffer, lines, kTextLineTableSize);
    }
    GuestAddress Line(int32_t k) const { return Load32(lines + 4 * static_cast<uint32_t>(k)); }

    // Departure: line k with every '%' doubled, so that the printer's style escapes
    // take effect and a '%' prints as it stands. The lines go to the styled
    // forms, which pass no arguments: an escape in the text that takes one
    // (a "#s", say) does nothing, where the console read a slot nobody passed.
    GuestAddress Printable(int32_t k) {
        GuestAddress out = printed;
        for (GuestAddress at = Line(k);; ++at) {
            uint8_t c = Load8(at);
            if (c == 0) break;
            Store8(out++, c);
            if (c == '%') Store8(out++, '%');
        }
        Store8(out, 0);
        return printed;
    }

    float Width(GuestAddress line) {
        render::DebugTextExtentStyledText(extent, extent + 4, line);
        return LoadFloat(extent);
    }
};

void PrintLineAt(float x, float y, GuestAddress line) {
    DebugSettings()->cursorX = x;
    DebugSettings()->cursorY = y;
    render::DebugPrintStyledText(line);
}

// Formats once, then hands each line (its '%' doubled) and its y to
// `print`, one line height apart; answers the y below the last line.
template <class Print>
float EachLine(GuestAddress format, GuestAddress args, float y, Print print) {
    LineWork work(format, args);
    for (int32_t k = 0; k < work.count; ++k) {
        print(work, work.Printable(k), y);
        y = y + GetTextLineHeight();
    }
    return y;
}

}  // namespace

void SetTextLineHeight(float height) { TextState()->lineHeight = height; }
GUEST_ROUTINE_AT(0x820E6950, SetTextLineHeight);

float GetTextLineHeight() { return TextState()->lineHeight; }
GUEST_ROUTINE_AT(0x820E6960, GetTextLineHeight);

void ResetTextLineHeight() { TextState()->lineHeight = g_textImageData.defaultLineHeight; }
GUEST_ROUTINE_AT(0x820E6980, ResetTextLineHeight);

int32_t SplitTextLines(GuestAddress text, GuestAddress lines, uint32_t capacity) {
    // Departure: unlike the console, which stored as many line starts as the text had,
    // a table takes at most `capacity`: the text ends after the last one.
    if (lines != 0 && capacity == 0) return 0;
    int32_t count = 0;
    GuestAddress at = text;
    for (;;) {
        if (lines != 0) Store32(lines + 4 * static_cast<uint32_t>(count), at);
        for (;; ++at) {
            uint8_t c = Load8(at);
            if (c == 0) return count + 1;
            if (c == '\n') break;
        }
        if (lines != 0) {
            Store8(at, 0);
            if (static_cast<uint32_t>(count) + 1 >= capacity) return count + 1;
        }
        ++at;
        ++count;
    }
}
GUEST_ROUTINE_AT(0x820E6998, SplitTextLines);

GuestAddress ExtractTextLines(GuestAddress source, int32_t first, int32_t end, GuestAddress destination) {
    GuestAddress out = destination;
    int32_t line = 0;
    for (GuestAddress at = source;; ++at) {
        uint8_t c = Load8(at);
        if (c == 0) break;
        if (first <= line && line < end) Store8(out++, c);
        if (c == '\n') ++line;
    }
    Store8(out, 0);
    return destination;
}
GUEST_ROUTINE_AT(0x820E6AF0, ExtractTextLines);

float DrawTextLines(float x, float y, GuestAddress format) {
    GuestAddress args = render::SpillArguments(3);
    return EachLine(format, args, y, [x](LineWork&, GuestAddress line, float at) { PrintLineAt(x, at, line); });
}
GUEST_ROUTINE_AT(0x820E6D50, DrawTextLines);

float DrawTextLinesAt(float x, float y, GuestAddress format) {
    GuestAddress args = render::SpillArguments(3);
    return EachLine(format, args, y,
                    [x](LineWork&, GuestAddress line, float at) { render::DebugPrintAtStyledText(x, at, line); });
}
GUEST_ROUTINE_AT(0x820E6E20, DrawTextLinesAt);

float DrawTextLinesRight(float x, float y, GuestAddress format) {
    GuestAddress args = render::SpillArguments(3);
    return EachLine(format, args, y,
                    [x](LineWork& work, GuestAddress line, float at) { PrintLineAt(x - work.Width(line), at, line); });
}
GUEST_ROUTINE_AT(0x820E6EE0, DrawTextLinesRight);

void MeasureTextLines(GuestPtr<be<float>> width, GuestPtr<be<float>> height, GuestAddress format) {
    GuestAddress args = render::SpillArguments(3);
    LineWork work(format, args);
    *width = 0.0f;
    *height = 0.0f;
    for (int32_t k = 0; k < work.count; ++k) {
        float w = work.Width(work.Printable(k));
        if (w > *width) *width = w;
        *height = *height + GetTextLineHeight();
    }
}
GUEST_ROUTINE_AT(0x820E6FC8, MeasureTextLines);

float DrawTextLinesCentred(float x, float y, GuestAddress format) {
    GuestAddress args = render::SpillArguments(3);
    return EachLine(format, args, y, [x](LineWork& work, GuestAddress line, float at) {
        double w = work.Width(line);
        PrintLineAt(static_cast<float>(static_cast<double>(x) - w * g_textImageData.centringFactor), at, line);
    });
}
GUEST_ROUTINE_AT(0x820E7090, DrawTextLinesCentred);

float DrawTextLinesClipped(float x, float y, float high, float low, GuestAddress format) {
    GuestAddress args = render::SpillArguments(5);
    return EachLine(format, args, y, [x, high, low](LineWork&, GuestAddress line, float at) {
        if (low < at && at < high) PrintLineAt(x, at, line);
    });
}
GUEST_ROUTINE_AT(0x820E7188, DrawTextLinesClipped);

}  // namespace game::text
