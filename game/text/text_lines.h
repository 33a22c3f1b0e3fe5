// Multi-line text: the shared line height, the line utilities and the drawing
// family that prints a formatted text line by line.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::text {

void SetTextLineHeight(float height);  // guest 0x820E6950
float GetTextLineHeight();             // guest 0x820E6960
void ResetTextLineHeight();            // guest 0x820E6980
// Splits `text` at its newlines. With a table (`lines` not 0) each newline
// becomes a NUL and the line starts are stored, at most `capacity` of them:
// the text ends after the last stored line. Answers the line count (at
// least 1; with a table at most `capacity`).
int32_t SplitTextLines(GuestAddress text, GuestAddress lines, uint32_t capacity);  // guest 0x820E6998
// Copies lines first..end-1 (0-based) of `source` with their newlines into
// `destination`, terminated; answers `destination`.
GuestAddress ExtractTextLines(GuestAddress source, int32_t first, int32_t end,
                              GuestAddress destination);  // guest 0x820E6AF0

// The drawing family is variadic like the debug printers it uses: after the
// fixed arguments come the format's values, one 8-byte slot each. C++
// callers with values reach them through CallGuest. Each answers the y below
// its last line.
float DrawTextLines(float x, float y, GuestAddress format);       // guest 0x820E6D50
float DrawTextLinesAt(float x, float y, GuestAddress format);     // guest 0x820E6E20
float DrawTextLinesRight(float x, float y, GuestAddress format);  // guest 0x820E6EE0
// Also called DrawTextLinesCentered.
float DrawTextLinesCentred(float x, float y, GuestAddress format);   // guest 0x820E7090
float DrawTextLinesClipped(float x, float y, float high, float low,  //
                           GuestAddress format);                     // guest 0x820E7188
void MeasureTextLines(GuestPtr<be<float>> width, GuestPtr<be<float>> height,
                      GuestAddress format);  // guest 0x820E6FC8

}  // namespace game::text
