// The console UI library's text services, as far as the game's text renderer
// uses them: its renderer start and stop, drawing contexts, typeface
// registration, fonts, measuring and drawing text. This stand-in runs on
// FreeType: the typeface's font file is looked up through the runtime's guest
// paths and, when it is not there, DejaVu Sans of the system's fonts is used
// (always so in tests). Measuring gives the pen advance and the line height
// at the font size, truncated; drawing rasterises anti-aliased glyphs into the
// pixel store of the recording device's render target 0 (d3d::TargetPixels),
// each pixel blended from what it held toward the colour by the glyph's
// coverage, so fully covered pixels take the colour.
//
// Every call is recorded (Calls()); each step of a start can be made to fail
// (FailNext). Texts are big-endian UTF-16 in guest memory; handles are small
// numbers, never 0. Host state, one instance; tests call Reset().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "guest/memory.h"

namespace xui {

using guest::GuestAddress;

inline constexpr int32_t kOk = 0;
inline constexpr int32_t kFail = static_cast<int32_t>(0x80004005);

// The start steps, in the order the renderer takes them.
enum class Step { StartRenderer, CreateContext, Initialise, RegisterTypeface, CreateFont };

int32_t StartRenderer(GuestAddress device, GuestAddress presentParameters, GuestAddress callback);
// Stores the new context's handle at `contextOut`.
int32_t CreateDrawingContext(GuestAddress contextOut);
// `parameters`: three words, the first the record's size (12).
int32_t Initialise(GuestAddress parameters);
// `record`: five words, the first two the typeface's name and the location
// of its font file (UTF-16 addresses).
int32_t RegisterTypeface(GuestAddress record, uint32_t flag);
// Stores the new font's handle at `fontOut`: the registered typeface `name`
// at `size` pixels.
int32_t CreateFont(GuestAddress name, float size, uint32_t style, uint32_t flags, GuestAddress fontOut);
void ReleaseFont(uint32_t font);
void DestroyDrawingContext(uint32_t context);
void ShutDownRenderer();
void ShutDown();

// `rect`: four floats (left, top, right, bottom); right and bottom become
// the text's extent from left and top, within the rectangle. `length` -1:
// up to the terminator.
int32_t MeasureText(uint32_t font, GuestAddress text, int32_t length, uint32_t flags, uint32_t reserved,
                    GuestAddress rect);
int32_t BeginDrawing(uint32_t context, uint32_t clearColour);
int32_t SetTransform(uint32_t context, GuestAddress matrix);
int32_t SelectFont(uint32_t context, uint32_t font);
// 0xAARRGGBB.
int32_t SetColour(uint32_t context, uint32_t colour);
// Draws the text with its top-left at the rectangle's, clipped to it.
int32_t DrawText(uint32_t context, GuestAddress text, uint32_t flags, uint32_t reserved, GuestAddress rect);
int32_t EndDrawing(uint32_t context);
int32_t Present(uint32_t context, uint32_t a, uint32_t b, uint32_t c);

// ---- tests -------------------------------------------------------------------------------

struct Call {
    std::string name;
    std::vector<uint64_t> args;  // floats as their bit patterns
};
const std::vector<Call>& Calls();
std::vector<std::string> CallNames();
// The next call of `step` fails (once).
void FailNext(Step step);
// The font file the registered typeface was found at (empty before).
std::string FontFile();
// Forgets everything: calls, handles, fonts, failures.
void Reset();

}  // namespace xui
