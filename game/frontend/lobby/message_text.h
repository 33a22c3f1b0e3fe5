// Message window text: a list of text-table strings with escapes laid out
// into lines, measured as a block, and drawn centred on a screen point with
// an optional row of two prompts whose selected one blinks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

inline constexpr uint32_t kMessageLineSlots = 16;  // 15 lines and the terminating 0
inline constexpr uint32_t kMessageMaxLines = kMessageLineSlots - 1;
inline constexpr uint32_t kMessageTextBytes = 2048;

// Flags of the layout and the drawing.
inline constexpr uint32_t kMessageDoubleByte = 0x80000000u;  // only in languages 0 and 7
inline constexpr uint32_t kMessageCentred = 0x40000000u;
inline constexpr uint32_t kMessageTight = 0x20000000u;

struct MessageTextLayout {
    be<float> width;                          // +0x000  the widest line
    be<float> height;                         // +0x004  the sum of the line heights
    be<uint32_t> flags;                       // +0x008  as used (bit 31 cleared where not allowed)
    be<uint32_t> lines[kMessageLineSlots];    // +0x00C  each line's address in `text`; 0 after the last
    be<float> lineWidth[kMessageLineSlots];   // +0x04C
    be<float> lineHeight[kMessageLineSlots];  // +0x08C  line spacing included
    uint8_t text[kMessageTextBytes];          // +0x0CC  the lines, each terminated
    be<uint32_t> lineCount;                   // +0x8CC
};
static_assert(offsetof(MessageTextLayout, flags) == 8);
static_assert(offsetof(MessageTextLayout, lines) == 12);
static_assert(offsetof(MessageTextLayout, lineWidth) == 76);
static_assert(offsetof(MessageTextLayout, lineHeight) == 140);
static_assert(offsetof(MessageTextLayout, text) == 204);
static_assert(offsetof(MessageTextLayout, lineCount) == 2252);
static_assert(sizeof(MessageTextLayout) == 2256);

// What every layout leaves for the measuring and the drawing.
struct MessagePromptMetrics {
    be<float> height;       // +0x00  of the prompt texts
    be<float> gap;          // +0x04  between the two prompts
    be<float> secondWidth;  // +0x08  of text 114
    be<float> firstWidth;   // +0x0C  of text 113
};
static_assert(sizeof(MessagePromptMetrics) == 16);
inline constexpr GuestAddress kMessagePromptMetricsAddress = 0x82577854;
inline GuestPtr<MessagePromptMetrics> PromptMetrics() {
    return GuestPtr<MessagePromptMetrics>(kMessagePromptMetricsAddress);
}

// The strings the escapes @A, @C, @E and @S insert (four words of the game
// image), and the colour the prompt cursor is drawn with.
inline constexpr GuestAddress kMessageEscapeTableAddress = 0x8251C3C4;
inline constexpr GuestAddress kPromptCursorColourAddress = 0x8251C3D4;
inline constexpr uint32_t kFirstPromptText = 113;
inline constexpr uint32_t kSecondPromptText = 114;

// The text of `id`, or 0 when its index half is 0. Also called LookupOnlineText.
GuestAddress LookupTextOrNull(uint32_t id);  // guest 0x82190770
// For a count of 0 or 1 (`layout` is not read): the on-screen debug text
// reset and the image's fixed low-count notice printed; other counts do
// nothing.
void ShowLowCountNotice(GuestAddress layout, int32_t count);  // guest 0x82190790
// Lays out the 0-ended list of strings at `sources`; `number` is what @Z
// prints through `numberFormat` (0: the default). Also called FormatOnlineListText.
void LayoutMessageText(GuestPtr<MessageTextLayout> layout, uint32_t flags, GuestAddress sources, int32_t number,
                       GuestAddress numberFormat);  // guest 0x821907E0
// The block's size, with the prompt row when `withPrompts`. Also called
// MeasureOnlineListText.
void MeasureMessageText(GuestPtr<MessageTextLayout> layout, GuestAddress widthOut, GuestAddress heightOut,
                        uint32_t withPrompts);  // guest 0x82190C80
// Draws the block centred on (x, y); `prompt` 0 draws no prompt row, 1
// selects the second prompt, anything else the first. Also called
// DrawOnlineListPanel.
// `icons` holds a word per line printed before it (0: none); `centredValue`
// goes to the centred single-byte print and `centredSpacing` spaces those
// lines apart.
void DrawMessageText(GuestPtr<MessageTextLayout> layout, uint32_t flags, float x, float y, float scale, uint32_t prompt,
                     GuestAddress icons, float centredValue,
                     float centredSpacing);  // guest 0x82190D00

}  // namespace game::frontend
