// Message text layout, measuring and drawing.
#include "game/frontend/lobby/message_text.h"

#include <algorithm>
#include <cstring>

#include "game/render/debugtext/debug_items.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/screen_text.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/lobby/screen_elements.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/text/text_tables.h"
#include "standins/crt/format.h"

namespace game::frontend {

namespace {

// Image data of the message text (read at their addresses).
constexpr GuestAddress kDefaultNumberFormat = image::kAt8200E2C0;
constexpr GuestAddress kLowCountStyleFormat = image::kAt820067C4, kLowCountNoticeText = image::kLowCountNoticeText;
constexpr GuestAddress kDoubleByteSpacing = image::kAt82003F88;  // float
constexpr GuestAddress kPromptGap = image::kAt82006808;
constexpr GuestAddress kBlockStyleFormat = image::kAt8200A314;
constexpr GuestAddress kIconFormat = image::kAt82006960;
constexpr GuestAddress kCursorInsetX = image::kAt8200091C;
constexpr GuestAddress kCursorInsetY = image::kTwo;
constexpr GuestAddress kCursorGrowX = image::kAt8200DED4;
constexpr GuestAddress kCursorGrowY = image::kAt82003F64;
constexpr uint32_t kCursorMode = 2;
constexpr uint32_t kBlinkBit = 4;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kYellow = 0xFFFF00FFu;

constexpr uint32_t kNumberScratch = 64;
constexpr uint32_t kMessageTextFirst = offsetof(MessageTextLayout, text);

int32_t Language() { return flow::GetGameState()->textLanguage; }

uint32_t AllowedFlags(uint32_t flags) {
    const int32_t language = Language();
    return language == 0 || language == 7 ? flags : flags & ~kMessageDoubleByte;
}

bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF); }

float LineSpacing(bool doubleByte) {
    return doubleByte ? LoadFloat(kDoubleByteSpacing) : static_cast<float>(LoadDouble(image::kSingleByteSpacing));
}

// Measures text as data with the printer of the mode.
void MeasureText(bool doubleByte, GuestAddress width, GuestAddress height, GuestAddress text) {
    if (doubleByte) CallRegistered<&render::ScreenTextExtentText>(width, height, text);
    else CallRegistered<&render::DebugTextExtentText>(width, height, text);
}

// Writes the laid-out text, never past the record's buffer: a byte that
// does not fit is dropped, and each line keeps room for its terminator.
class LineWriter {
public:
    explicit LineWriter(GuestAddress text) : next_(text), end_(text + kMessageTextBytes) {}
    GuestAddress position() const { return next_; }
    // Room for one more byte and a terminator after it.
    bool HasRoom(uint32_t bytes = 1) const { return next_ + bytes < end_; }
    void Put(uint8_t b) {
        if (HasRoom()) Store8(next_++, b);
    }
    void PutPair(uint8_t a, uint8_t b) {
        if (!HasRoom(2)) return;  // a character is written whole or not at all
        Store8(next_++, a);
        Store8(next_++, b);
    }
    void Terminate() { Store8(next_++, 0); }

private:
    GuestAddress next_;
    GuestAddress end_;
};

void PutNumber(LineWriter& out, bool doubleByte, int32_t number, GuestAddress format) {
    GuestStackFrame frame(kNumberScratch);
    const GuestAddress scratch = frame.Take(kNumberScratch, 8);
    crt::sprintf(scratch, kNumberScratch, format == 0 ? kDefaultNumberFormat : format, std::max(number, 0));
    for (GuestAddress p = scratch; p < scratch + kNumberScratch; ++p) {
        const uint8_t c = Load8(p);
        if (c == 0) break;
        const bool digit = c >= '0' && c <= '9';
        if (!digit && c != ' ' && c != '+' && c != '-') continue;
        if (!doubleByte) out.Put(c);
        else if (digit) out.PutPair(0x82, uint8_t(c + 0x1F));
        else if (c == ' ') out.PutPair(0x81, 0x40);
        else out.PutPair(0x81, c == '+' ? 0x7B : 0x7C);
    }
}

void PutString(LineWriter& out, GuestAddress s) {
    // An escape whose string is not set inserts nothing.
    if (s == 0) return;
    for (uint32_t i = 0; i < kMessageTextBytes; ++i) {
        const uint8_t c = Load8(s + i);
        if (c == 0) return;
        out.Put(c);
    }
}

}  // namespace

GuestAddress LookupTextOrNull(uint32_t id) {
    if ((id & 0xFFFF) == 0) return 0;
    return CallRegistered<&text::LookupText>(id, Language());
}
GUEST_ROUTINE_AT(0x82190770, LookupTextOrNull);

void ShowLowCountNotice(GuestAddress layout, int32_t count) {
    if (count != 0 && count != 1) return;
    CallRegistered<&render::ResetDebugText>(int32_t{0});
    CallRegistered<&render::DebugPrintAlt>(kLowCountStyleFormat);
    // The notice from the top left of the screen, white at the normal scale
    // (the image gives no place of its own).
    CallRegistered<&render::ScreenDebugPrintfStyled>(0.0f, 0.0f, uint32_t{0xFFFFFFFF}, uint32_t{0},
                                                     kLowCountNoticeText);
}
GUEST_ROUTINE_AT(0x82190790, ShowLowCountNotice);

void LayoutMessageText(GuestPtr<MessageTextLayout> layout, uint32_t flags, GuestAddress sources, int32_t number,
                       GuestAddress numberFormat) {
    flags = AllowedFlags(flags);
    layout->flags = flags;
    const bool doubleByte = (flags & kMessageDoubleByte) != 0;
    const GuestAddress base = layout.Address();
    LineWriter out(base + kMessageTextFirst);
    uint32_t count = 0;
    bool full = false;
    // Departure: unlike the console, which had no bound: at most 15 lines and
    // the record's 2,048 bytes; what does not fit is cut off.
    for (GuestAddress entry = sources; !full && count < kMessageMaxLines; entry += 4) {
        GuestAddress s = Load32(entry);
        if (s == 0) break;
        GuestAddress line = out.position();
        bool stringDone = false;
        while (!stringDone && count < kMessageMaxLines) {
            const uint8_t c = Load8(s++);
            if (c != 0 && c != '\n') {
                if (IsLeadByte(c)) {
                    const uint8_t trail = Load8(s);
                    if (trail == 0) continue;  // a lone lead byte is dropped; the terminator still ends the line
                    ++s;
                    out.PutPair(c, trail);
                } else if (c == '@') {
                    const uint8_t e = Load8(s);
                    if (e == 0) continue;  // the terminator is not swallowed
                    ++s;
                    switch (e) {
                        case '@':
                            out.Put('@');
                            break;
                        case 'A':
                            PutString(out, Load32(kMessageEscapeTableAddress));
                            break;
                        case 'C':
                            PutString(out, Load32(kMessageEscapeTableAddress + 4));
                            break;
                        case 'E':
                            PutString(out, Load32(kMessageEscapeTableAddress + 8));
                            break;
                        case 'S':
                            PutString(out, Load32(kMessageEscapeTableAddress + 12));
                            break;
                        case 'Z':
                            PutNumber(out, doubleByte, number, numberFormat);
                            break;
                        default:
                            break;  // an unknown escape writes nothing
                    }
                } else {
                    out.Put(c);
                }
                continue;
            }
            // The line ends; an empty one gets a space so that it has a height.
            if (out.position() == line) {
                if (!out.HasRoom()) {
                    full = true;
                    break;
                }
                out.Put(' ');
            }
            out.Terminate();
            MeasureText(doubleByte, base + offsetof(MessageTextLayout, lineWidth) + 4 * count,
                        base + offsetof(MessageTextLayout, lineHeight) + 4 * count, line);
            float h = float(layout->lineHeight[count]) + LineSpacing(doubleByte);
            if ((flags & kMessageTight) != 0) h = static_cast<float>(h - LoadDouble(image::kTightSpacing));
            layout->lineHeight[count] = h;
            layout->lines[count] = line;
            ++count;
            // A newline before the terminator makes no empty line.
            if (c == 0 || Load8(s) == 0) stringDone = true;
            line = out.position();
        }
    }
    layout->lineCount = count;
    layout->lines[count] = 0;
    float width = 0.0f, height = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        width = std::max<float>(width, layout->lineWidth[i]);
        height += layout->lineHeight[i];
    }
    layout->width = width;
    layout->height = height;
    MessagePromptMetrics& m = *PromptMetrics();
    m.gap = LoadFloat(kPromptGap);
    const GuestAddress metrics = kMessagePromptMetricsAddress;
    MeasureText(doubleByte, metrics + offsetof(MessagePromptMetrics, firstWidth),
                metrics + offsetof(MessagePromptMetrics, height),
                CallRegistered<&text::LookupText>(kFirstPromptText, Language()));
    MeasureText(doubleByte, metrics + offsetof(MessagePromptMetrics, secondWidth),
                metrics + offsetof(MessagePromptMetrics, height),
                CallRegistered<&text::LookupText>(kSecondPromptText, Language()));
}
GUEST_ROUTINE_AT(0x821907E0, LayoutMessageText);

namespace {

void BlockSize(GuestPtr<MessageTextLayout> layout, bool doubleByte, bool withPrompts, float& width, float& height) {
    width = layout->width;
    height = layout->height;
    if (!withPrompts) return;
    const MessagePromptMetrics& m = *PromptMetrics();
    width = std::max(width, float(m.gap) + float(m.secondWidth) + float(m.firstWidth));
    height += float(m.height) + LineSpacing(doubleByte);
}

// Prints through a format of the image with the values its caller passes.
void PrintWith(bool doubleByte, float x, float y, uint32_t colour, GuestAddress format,
               std::initializer_list<uint64_t> values) {
    GuestStackFrame frame(8 * 8);
    const GuestAddress args = frame.Take(8 * 8, 8);
    uint32_t n = 0;
    for (uint64_t v : values) Store64(args + 8 * n++, v);
    if (doubleByte) CallRegistered<&render::ScreenDebugVPrintfStyled>(x, y, colour, uint32_t{0}, format, args);
    else CallRegistered<&render::DebugPrintCounted>(format, args, n);
}

}  // namespace

void MeasureMessageText(GuestPtr<MessageTextLayout> layout, GuestAddress widthOut, GuestAddress heightOut,
                        uint32_t withPrompts) {
    float width, height;
    BlockSize(layout, (layout->flags & kMessageDoubleByte) != 0, withPrompts != 0, width, height);
    StoreFloat(widthOut, width);
    StoreFloat(heightOut, height);
}
GUEST_ROUTINE_AT(0x82190C80, MeasureMessageText);

void DrawMessageText(GuestPtr<MessageTextLayout> layout, uint32_t flags, float x, float y, float scale, uint32_t prompt,
                     GuestAddress icons, float centredValue, float centredSpacing) {
    flags = AllowedFlags(flags);
    const bool doubleByte = (flags & kMessageDoubleByte) != 0;
    float width, height;
    BlockSize(layout, doubleByte, prompt != 0, width, height);
    const float half = LoadFloat(image::kHalf);
    const float left = x - width * half, top = y - height * half;
    if (scale < 0.0f) scale = LoadFloat(image::kDefaultScale);
    const float textScale = LoadFloat(image::kTextScale) * scale;
    CallRegistered<&render::SetScreenTextDepth>(textScale);
    CallRegistered<&render::SetDebugItemDepth>(textScale);
    PrintWith(false, 0.0f, 0.0f, 0, kBlockStyleFormat, {DoubleSlot(textScale)});
    float cy = top;
    for (uint32_t i = 0; i < kMessageMaxLines; ++i) {
        const GuestAddress line = layout->lines[i];
        if (line == 0) break;
        const float lineHeight = layout->lineHeight[i];
        if (icons != 0) {
            if (const uint32_t icon = Load32(icons + 4 * i); icon != 0)
                PrintWith(doubleByte, left, cy, kWhite, kIconFormat, {icon});
        }
        if ((flags & kMessageCentred) == 0) {
            PrintWith(doubleByte, left, cy, kWhite, image::kLineFormat, {DoubleSlot(left), DoubleSlot(cy), line});
        } else if (doubleByte) {
            GuestStackFrame frame(8);
            const GuestAddress args = frame.Take(8, 8);
            Store64(args, line);
            CallRegistered<&render::ScreenDebugVPrintf>(x, cy + half * lineHeight, image::kCentredDoubleByteFormat,
                                                        args);
        } else {
            GuestStackFrame frame(24);
            const GuestAddress args = frame.Take(24, 8);
            Store64(args, DoubleSlot(x));
            Store64(args + 8, DoubleSlot(centredValue));
            Store64(args + 16, line);
            CallRegistered<&render::DebugPrintAtCounted>(x, cy + float(i) * centredSpacing + half * lineHeight,
                                                         image::kCentredSingleByteFormat, args, 3u);
        }
        cy += lineHeight;
    }
    if (prompt != 0) {
        const MessagePromptMetrics& m = *PromptMetrics();
        const uint32_t blink = (Load32(frontend::kFrameCounterWord) & kBlinkBit) != 0 ? kWhite : kYellow;
        const float firstX = x - float(m.gap) - float(m.firstWidth), secondX = x + float(m.gap);
        const bool second = prompt == 1;
        const float cursorX = second ? secondX : firstX;
        const float cursorWidth = second ? float(m.secondWidth) : float(m.firstWidth);
        CallRegistered<&frontend::DrawPulsingScreenQuad>(
            cursorX - LoadFloat(kCursorInsetX), cy - LoadFloat(kCursorInsetY), LoadFloat(image::kTextScale) * scale,
            cursorWidth + LoadFloat(kCursorGrowX), float(m.height) + LoadFloat(kCursorGrowY), kCursorMode,
            kPromptCursorColourAddress);
        const GuestAddress first = CallRegistered<&text::LookupText>(kFirstPromptText, Language());
        const GuestAddress secondText = CallRegistered<&text::LookupText>(kSecondPromptText, Language());
        PrintWith(doubleByte, firstX, cy, second ? kWhite : blink, image::kPromptFormat,
                  {DoubleSlot(firstX), DoubleSlot(cy), second ? kWhite : blink, first});
        PrintWith(doubleByte, secondX, cy, second ? blink : kWhite, image::kPromptFormat,
                  {DoubleSlot(secondX), DoubleSlot(cy), second ? blink : kWhite, secondText});
    }
    CallRegistered<&render::SetDebugItemDepth>(0.0f);
}
GUEST_ROUTINE_AT(0x82190D00, DrawMessageText);

}  // namespace game::frontend
