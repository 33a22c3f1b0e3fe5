// The debug text formatter: printf-like conversions mixed with escapes that
// change the style and the cursor in the middle of a string.
#include "game/render/debugtext/debug_format.h"

#include <cmath>
#include <cstring>

#include "game/render/debugtext/debug_items.h"
#include "game/render/debugtext/debug_runs.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_colour.h"

namespace game::render {

namespace {

// Departure: widths past the run buffer cannot be shown anyway; the console took any
// width. Bounding them keeps a field inside the conversion's scratch.
constexpr int32_t kMaxFieldWidth = static_cast<int32_t>(kDebugRunBufferSize) - 1;
constexpr float kPow10[10] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f};

// One conversion's characters, before they enter the run buffer.
struct Field {
    char text[kDebugRunBufferSize + 32];
    uint32_t length = 0;
    void Put(char c) { text[length++] = c; }
};

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// The integer layout shared by the decimal conversion and a float's integer
// part: sign, digits right-aligned, 'V' when they do not fit.
void LayoutInteger(Field& out, char sign, uint32_t magnitude, int32_t width, bool zeroFill) {
    char digits[12];
    int32_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (width <= 0) {
        if (sign != 0) out.Put(sign);
        while (count > 0) out.Put(digits[--count]);
        return;
    }
    char* f = out.text + out.length;
    int32_t room = width - (sign != 0 ? 1 : 0);
    std::memset(f, zeroFill ? '0' : ' ', static_cast<size_t>(width));
    int32_t shown = count < room ? count : room;
    for (int32_t i = 0; i < shown; ++i) f[width - 1 - i] = digits[i];
    if (count > room && room > 0) f[width - room] = 'V';
    if (sign != 0) f[zeroFill ? 0 : width - 1 - shown] = sign;
    out.length += static_cast<uint32_t>(width);
}

void LayoutDigits(Field& out, uint32_t value, uint32_t shiftBits, const char* table, int32_t width, bool zeroFill) {
    char digits[32];
    int32_t count = 0;
    uint32_t mask = (1u << shiftBits) - 1;
    while (value != 0) {
        digits[count++] = table[value & mask];
        value >>= shiftBits;
    }
    if (width <= 0) {
        while (count > 0) out.Put(digits[--count]);  // the value 0 writes nothing
        return;
    }
    char* f = out.text + out.length;
    std::memset(f, zeroFill ? '0' : ' ', static_cast<size_t>(width));
    int32_t shown = count < width ? count : width;
    for (int32_t i = 0; i < shown; ++i) f[width - 1 - i] = digits[i];
    if (count > width) f[0] = 'V';
    out.length += static_cast<uint32_t>(width);
}

void LayoutFloat(Field& out, float value, int32_t width, int32_t precision, uint32_t flags) {
    bool negative = value < 0.0f;
    char sign = negative ? '-' : (flags & 2) != 0 ? '+' : 0;
    float magnitude = std::fabs(value);
    uint32_t whole = magnitude < 2147483648.0f ? static_cast<uint32_t>(magnitude) : 2147483647u;
    int32_t wholeWidth = 0;
    if (width <= 0) {
        precision = 6;
    } else {
        if (precision > 9) precision = 9;
        int32_t extra = sign != 0 ? 3 : 2;
        if (width - precision < extra) precision = width - extra - 1;
        // Departure: a width below the sign's room has no place for the integer part:
        // the console wrote ahead of the field; here the field stays whole.
        if (precision < -1) precision = -1;
        wholeWidth = width - precision - 1;
    }
    LayoutInteger(out, sign, whole, wholeWidth, (flags & 1) != 0);
    if (precision < 0) return;
    out.Put('.');
    float scaled = (magnitude - static_cast<float>(whole)) * kPow10[precision] + 0.5f;
    uint32_t fraction = scaled >= 0.0f && scaled < 4294967296.0f ? static_cast<uint32_t>(scaled) : 0u;
    char* f = out.text + out.length;
    for (int32_t i = precision - 1; i >= 0; --i) {
        f[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    out.length += static_cast<uint32_t>(precision);
}

// Inline values read from the format text right after an escape letter.
struct Inline {
    GuestAddress& pos;
    int32_t Int(bool* negativeOut = nullptr) {
        for (uint8_t c; (c = Load8(pos)) != 0 && c < '!';) ++pos;
        bool negative = false;
        uint32_t value = 0;
        for (uint8_t c;; ++pos) {
            c = Load8(pos);
            if (c == '-') negative = true;
            else if (IsDigit(c)) value = value * 10 + (c - '0');
            else break;
        }
        if (Load8(pos) == '/') ++pos;
        if (negativeOut != nullptr) *negativeOut = negative;
        return negative ? -static_cast<int32_t>(value) : static_cast<int32_t>(value);
    }
    uint32_t Hex() {
        if (Load8(pos) == '0' && Load8(pos + 1) == 'x') pos += 2;
        for (uint8_t c; (c = Load8(pos)) != 0 && c < '!';) ++pos;
        uint32_t value = 0;
        for (;; ++pos) {
            uint8_t c = Load8(pos);
            uint32_t digit;
            if (IsDigit(c)) digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else break;
            value = value * 16 + digit;
        }
        if (Load8(pos) == '/') ++pos;
        return value;
    }
    float Float() {
        bool negative = false;
        int32_t whole = Int(&negative);
        float value = static_cast<float>(whole < 0 ? -whole : whole);
        if (Load8(pos) == '.') {
            ++pos;
            float step = g_debugTextImageData.decimalStep;
            float weight = step;
            for (int32_t n = 0; IsDigit(Load8(pos)); ++pos, ++n) {
                if (n < 7) {
                    value += static_cast<float>(Load8(pos) - '0') * weight;
                    weight *= step;
                }
            }
            if (Load8(pos) == '/') ++pos;
        }
        return negative ? -value : value;
    }
};

// How many argument slots an escape takes from the list: the letters marked
// argument only take theirs whatever the introducer, the others only under
// '#' and '%'.
uint32_t SlotsTaken(uint8_t intro, uint8_t letter) {
    switch (letter) {
        case '@':
        case 'f':
        case 'i':
            return 1;
        case 'v':
        case 'z':
            return intro == '$' ? 0 : 2;
        case 'A':
        case 'B':
        case 'C':
        case 'D':
        case 'F':
        case 'L':
        case 'M':
        case 'P':
        case 'Q':
        case 'R':
        case 'U':
        case 'X':
        case 'Y':
        case 'Z':
        case 'b':
        case 'c':
        case 'd':
        case 'p':
        case 'r':
        case 's':
        case 'u':
        case 'x':
        case 'y':
            return intro == '$' ? 0 : 1;
        case 'l':
            return intro == '#' ? 1 : 0;
        default:
            return 0;
    }
}

// One escape: reads the format from `pos`, arguments from `args`, and writes
// what it produces into the run buffer from `out`, never past `end` (the
// buffer's last byte, kept for the NUL).
struct Escape {
    GuestAddress pos;
    GuestAddress args;
    uint32_t slotsLeft;  // argument slots the caller passed and no escape has taken yet
    GuestAddress out;
    GuestAddress end;
    GuestPtr<DebugTextRun> run;
    GuestPtr<DebugTextSettings> s;

    // Departure: a field longer than the run buffer is cut at its end (the console wrote
    // past its 1,024 bytes).
    void Put(char c) {
        if (out < end) Store8(out++, static_cast<uint8_t>(c));
    }
    void Put(const Field& f) {
        for (uint32_t i = 0; i < f.length; ++i) Put(f.text[i]);
    }

    uint32_t ArgInt() {
        if (slotsLeft != kDebugArgumentsUnbounded) --slotsLeft;
        args = (args + 7) & ~7u;
        uint32_t v = Load32(args + 4);
        args += 8;
        return v;
    }
    double ArgDouble() {
        if (slotsLeft != kDebugArgumentsUnbounded) --slotsLeft;
        args = (args + 7) & ~7u;
        double v = LoadDouble(args);
        args += 8;
        return v;
    }
    int32_t IntValue(uint8_t intro) { return intro == '$' ? Inline{pos}.Int() : static_cast<int32_t>(ArgInt()); }
    float FloatValue(uint8_t intro) { return intro == '$' ? Inline{pos}.Float() : static_cast<float>(ArgDouble()); }
    void Dirty() { run->dirty = 1u; }
    GuestPtr<framework::Float4> Colour() {
        return GuestPtr<framework::Float4>(s.Address() + offsetof(DebugTextSettings, colour));
    }

    void RecomputeSizes() {
        GuestPtr<DebugFontSlot> slot(run->slot);
        float cw = static_cast<float>(slot->cellWidth), ch = static_cast<float>(slot->cellHeight);
        float sx = s->scaleX, sy = s->scaleY;
        s->glyphWidth = sx * cw;
        s->columnWidth = sx * cw;
        s->glyphHeight = sy * ch;
        s->lineHeight = sy * ch;
        s->quadWidth = sx + sx * cw;
        s->quadHeight = sy + sy * ch;
    }
    void SelectFont(uint32_t slotIndex) {
        GuestPtr<DebugFontSlot> slot = DebugFontSlots() + slotIndex;
        s->fontSlot = static_cast<uint8_t>(slotIndex);
        s->scaleX = 1.0f;
        s->scaleY = 1.0f;
        run->slot = slot.Address();
        run->glyphTable = Load32(kDebugGlyphTablesAddress + 4 * slotIndex);
        run->metrics = g_debugTextImageData.fontMetrics[slotIndex];
        RecomputeSizes();
        s->shift = static_cast<float>(slot->shift);
        Dirty();
    }
    void ColourUpdate() { UpdateDebugTextColour(run, s); }
    void IconAnchor(float& x, float& y) {
        x = s->cursorX + 1.0f;
        y = s->cursorY - 0.5f * (s->scaleY * g_debugTextImageData.iconSize - s->lineHeight) - s->scaleY;
    }
    void AddIcon(uint32_t code) {
        const DebugTextImageData& image = g_debugTextImageData;
        uint64_t style = 0;
        if (s->mode < 6 && image.iconStyles != 0) style = Load32(image.iconStyles + 8 * s->mode + 4);
        uint32_t packed = PackColourFloat4Scaled(Colour(), image.iconColourScale);
        float x, y;
        IconAnchor(x, y);
        AddDebugItem(framework::kDebugItemListAddress, code, x, y, s->scaleX, s->scaleY, packed, style);
        s->cursorX = s->cursorX + (s->scaleX * image.iconSize + image.iconAdvance);
        Dirty();
    }
    void Include() {
        GuestAddress text = ArgInt();
        uint32_t toggle = run->includeToggle & 1u;
        run->includeToggle = toggle ^ 1u;
        GuestAddress into = kDebugIncludeBuffersAddress + kDebugIncludeBufferSize * toggle;
        uint32_t n = 0;
        // Departure: a null string includes nothing (the console read guest address 0).
        for (uint8_t c; text != 0 && n < kDebugIncludeBufferSize - 1 && (c = Load8(text)) != 0; ++text)
            Store8(into + n++, c);
        for (uint8_t c; n < kDebugIncludeBufferSize - 1 && (c = Load8(pos)) != 0; ++pos) Store8(into + n++, c);
        Store8(into + n, 0);
        pos = into;
    }
    void StringField(GuestAddress text, int32_t width, uint32_t flags) {
        // Departure: a null string prints as an empty one, padded to its width (the
        // console read guest address 0).
        if (text == 0) {
            for (int32_t i = 0; i < width; ++i) Put(' ');
            return;
        }
        if (width <= 0) {
            for (uint8_t c; (c = Load8(text)) != 0; ++text) Put(static_cast<char>(c));
            return;
        }
        uint32_t length = 0;
        while (Load8(text + length) != 0) ++length;
        uint32_t w = static_cast<uint32_t>(width);
        uint32_t shown = length < w ? length : w;
        if ((flags & 2) != 0) {
            for (uint32_t i = shown; i < w; ++i) Put(' ');
            for (uint32_t i = length - shown; i < length; ++i) Put(static_cast<char>(Load8(text + i)));
        } else {
            for (uint32_t i = 0; i < shown; ++i) Put(static_cast<char>(Load8(text + i)));
            for (uint32_t i = shown; i < w; ++i) Put(' ');
        }
    }

    // Handles the escape whose introducer is at `pos`; 1 after the '#' and
    // '$' forms of 'b', 2 after those of 'c', else 0.
    int32_t Run();
    void Apply(uint8_t intro, uint8_t letter, int32_t width, int32_t precision, uint32_t flags);
};

// The scanner: plain characters are collected into runs, each handed to the
// callback with the style in force; every escape goes to Escape.
struct Formatter {
    int32_t mode;
    GuestAddress pos;
    GuestAddress args;
    uint32_t slotsLeft;
    GuestAddress buffer;
    uint32_t length = 0;
    GuestPtr<DebugTextRun> run;
    GuestPtr<DebugTextSettings> s;

    // Hands the run to the callback and empties the buffer.
    void Flush() {
        if (length == 0) return;
        Store8(buffer + length, 0);
        if (mode == 0) MeasureDebugTextRun(buffer, run, s);
        else EmitDebugTextRun(buffer, run, s);
        length = 0;
    }
    // Departure: a run longer than the buffer is handed on in pieces: the console wrote
    // past its 1,024 bytes.
    void Put(char c) {
        if (length == kDebugRunBufferSize - 1) Flush();
        Store8(buffer + length++, static_cast<uint8_t>(c));
    }
    void Dirty() { run->dirty = 1u; }
    // The escape at `pos`, on the emptied run buffer.
    void RunEscape() {
        Flush();
        Escape e{pos, args, slotsLeft, buffer, buffer + kDebugRunBufferSize - 1, run, s};
        e.Run();
        Store8(e.out, 0);
        pos = e.pos;
        args = e.args;
        slotsLeft = e.slotsLeft;
        length = e.out - buffer;
    }
    void Run(GuestAddress format);
};

int32_t Escape::Run() {
    uint8_t intro = Load8(pos++);
    int32_t width = 0, precision = 0;
    uint32_t flags = 0;
    uint8_t letter;
    for (;;) {
        letter = Load8(pos);
        if (letter == 0) return 0;  // ends the format too
        if (letter == '+') {
            flags |= 2;
            ++pos;
        } else if (letter == '0' || (letter >= '1' && letter <= '9')) {
            if (letter == '0') {
                flags |= 1;
                ++pos;
            }
            width = Inline{pos}.Int();
            if (Load8(pos) == '.') {
                ++pos;
                precision = Inline{pos}.Int();
            }
        } else if (letter == 'l' && intro == '%') {
            ++pos;
        } else {
            ++pos;
            break;
        }
    }
    if (width < 0) width = 0;
    if (width > kMaxFieldWidth) width = kMaxFieldWidth;
    if (precision < 0) precision = 0;
    // Departure: an escape whose argument was never passed is consumed and does
    // nothing: the console read the slot past the caller's arguments (an
    // address there could be anything).
    if (SlotsTaken(intro, letter) <= slotsLeft) Apply(intro, letter, width, precision, flags);
    if (intro == '%') return 0;
    return letter == 'b' ? 1 : letter == 'c' ? 2 : 0;
}

void Escape::Apply(uint8_t intro, uint8_t letter, int32_t width, int32_t precision, uint32_t flags) {
    const DebugTextImageData& image = g_debugTextImageData;
    const bool percent = intro == '%';
    const bool zeroFill = (flags & 1) != 0;
    Field field;
    switch (letter) {
        case '#':
        case '$':
        case '%':
            Put(static_cast<char>(letter));
            return;
        case '@': {
            GuestAddress out = ArgInt();
            float x, y;
            IconAnchor(x, y);
            StoreFloat(out, x);
            StoreFloat(out + 4, y);
            return;
        }
        case 'A':
            s->colour.w = FloatValue(intro);
            ColourUpdate();
            return;
        case 'B': {
            float scale = FloatValue(intro);
            s->colour.x = s->colour.x * scale;
            s->colour.y = s->colour.y * scale;
            s->colour.z = s->colour.z * scale;
            ColourUpdate();
            return;
        }
        case 'C': {
            GuestPtr<framework::Float4> colour = Colour();
            if (intro == '#') {
                UnpackColour(colour, ArgInt());
            } else if (intro == '$') {
                UnpackColour(colour, Inline{pos}.Hex());
            } else {
                uint32_t n = ArgInt();
                // Departure: a colour number with no palette in place (its
                // image data not filled) leaves the colour as it is instead of
                // reading the numbered colour from the bottom page.
                if (n <= 20 && image.palette == 0) return;
                GuestAddress from = n <= 20 ? image.palette + 16 * n : n;
                // Departure: a colour address whose four floats are not guest
                // data (the first page, the device registers, past the top of
                // the address space: a packed colour word given to %C, say)
                // leaves the colour as it is; the console read whatever lay there.
                if (!IsGuestDataRange(from, sizeof(framework::Float4))) return;
                std::memmove(HostPtr(colour.Address()), HostPtr(from), sizeof(framework::Float4));
            }
            ColourUpdate();
            return;
        }
        case 'D':
            s->cursorY = s->cursorY + FloatValue(intro);
            Dirty();
            return;
        case 'F':
            if (intro == '$') {
                // Departure: a negative remainder is wrapped into 0..5; the console used it
                // as a slot number.
                int32_t r = Inline{pos}.Int() % 6;
                SelectFont(static_cast<uint32_t>(r < 0 ? r + 6 : r));
            } else {
                SelectFont(ArgInt() % 6);
            }
            return;
        case 'L':
            s->cursorX = s->cursorX - FloatValue(intro);
            Dirty();
            return;
        case 'M':
            run->extraSpacing = FloatValue(intro);
            return;
        case 'N':
            SelectFont(4);
            return;
        case 'P':
            s->proportional = static_cast<uint8_t>(IntValue(intro));
            return;
        case 'Q':
            AddIcon(static_cast<uint32_t>(IntValue(intro)));
            return;
        case 'R':
            s->cursorX = s->cursorX + FloatValue(intro);
            Dirty();
            return;
        case 'U':
            s->cursorY = s->cursorY - FloatValue(intro);
            Dirty();
            return;
        case 'X':
            if (percent) {
                LayoutDigits(field, ArgInt(), 4, image.hexUpper, width, zeroFill);
                Put(field);
            } else {
                float x = FloatValue(intro);
                s->cursorX = x;
                run->lineStartX = x;
                Dirty();
            }
            return;
        case 'Y': {
            float y = FloatValue(intro);
            s->cursorY = y;
            run->startY = y;
            Dirty();
            return;
        }
        case 'Z': {
            float d = FloatValue(intro);
            if (!(d > 0.0f)) d = image.defaultDepth;
            s->depth = d;
            run->depth = d;
            Dirty();
            return;
        }
        case 'b':
            if (percent) {
                LayoutDigits(field, ArgInt(), 1, "01", width, zeroFill);
                Put(field);
            } else {
                s->mode = static_cast<uint8_t>(IntValue(intro));
            }
            return;
        case 'c':
            if (percent) Put(static_cast<char>(ArgInt()));
            else s->textureIndex = static_cast<uint8_t>(IntValue(intro));
            return;
        case 'd':
            if (percent) {
                int32_t v = static_cast<int32_t>(ArgInt());
                char sign = v < 0 ? '-' : (flags & 2) != 0 ? '+' : 0;
                uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
                LayoutInteger(field, sign, magnitude, width, zeroFill);
                Put(field);
            } else {
                s->cursorY = s->cursorY + FloatValue(intro);
                Dirty();
            }
            return;
        case 'f':
            LayoutFloat(field, static_cast<float>(ArgDouble()), width, precision, flags);
            Put(field);
            return;
        case 'i':
            Include();
            return;
        case 'l':
            if (intro == '#') {
                s->cursorX = s->cursorX - s->scaleX * static_cast<float>(ArgDouble());
                Dirty();
            } else if (IsDigit(Load8(pos)) || Load8(pos) == '-') {
                s->cursorX = s->cursorX - s->scaleX * Inline{pos}.Float();
                Dirty();
            } else {
                SelectFont(2);
            }
            return;
        case 'm':
            SelectFont(1);
            return;
        case 'n':
            SelectFont(5);
            return;
        case 'p': {
            uint8_t bucket = static_cast<uint8_t>(IntValue(intro));
            s->bucket = bucket == 0 ? 2 : bucket;
            return;
        }
        case 'r':
            s->cursorX = s->cursorX + s->scaleX * FloatValue(intro);
            Dirty();
            return;
        case 's':
            if (intro == '$') SelectFont(0);
            else StringField(ArgInt(), width, flags);
            return;
        case 't':
            SelectFont(0);
            return;
        case 'u':
            s->cursorY = s->cursorY - s->scaleY * FloatValue(intro);
            Dirty();
            return;
        case 'v':
        case 'z': {
            float a = FloatValue(intro);
            float b = FloatValue(intro);
            if (letter == 'v') {
                s->scaleX = s->scaleX * a;
                s->scaleY = s->scaleY * b;
                RecomputeSizes();
            } else {
                s->scaleX = a;
                s->scaleY = b;
                RecomputeSizes();
                s->shift = b * GuestPtr<DebugFontSlot>(run->slot)->shift;
            }
            Dirty();
            return;
        }
        case 'x':
            if (percent) {
                LayoutDigits(field, ArgInt(), 4, image.hexLower, width, zeroFill);
                Put(field);
            } else {
                float x = s->columnWidth * FloatValue(intro);
                s->cursorX = x;
                run->lineStartX = x;
                Dirty();
            }
            return;
        case 'y': {
            float y = s->lineHeight * FloatValue(intro);
            s->cursorY = y;
            run->startY = y;
            Dirty();
            return;
        }
        default:
            return;  // an unlisted letter: consumed, no effect
    }
}

void Formatter::Run(GuestAddress format) {
    const DebugTextImageData& image = g_debugTextImageData;
    uint32_t slotIndex = s->fontSlot;
    // A slot number past the six slots (from a bad settings image) is held
    // to the last slot.
    if (slotIndex >= kDebugFontSlotCount) slotIndex = kDebugFontSlotCount - 1;
    run->extraSpacing = 0.0f;
    run->slot = (DebugFontSlots() + slotIndex).Address();
    run->glyphTable = Load32(kDebugGlyphTablesAddress + 4 * slotIndex);
    run->metrics = image.fontMetrics[slotIndex];
    run->lineStartX = s->cursorX;
    run->startY = s->cursorY;
    run->depth = s->depth;
    run->word2C = 0u;
    run->includeToggle = 0u;
    run->pending = 0;
    run->dirty = 0u;
    if (mode > 0) Dirty();
    else UpdateDebugTextPosition(run, s);
    if (mode == 0) run->widest = image.measureStart;

    pos = format;
    for (uint8_t c; (c = Load8(pos)) != 0;) {
        if (c == '#' || c == '$' || c == '%') {
            RunEscape();
        } else {
            Put(static_cast<char>(c));
            ++pos;
        }
    }
    Flush();

    if (mode != 0) {
        if (run->pending != 0) {
            s->cursorX = s->cursorX - run->extraSpacing;
            Dirty();
        }
        if (run->dirty != 0u) UpdateDebugTextPosition(run, s);
    } else {
        float widest = run->widest;
        if (widest > s->cursorX) s->cursorX = widest;
        if (run->pending != 0) {
            Dirty();
            s->cursorX = s->cursorX - run->extraSpacing;
        }
        UpdateDebugTextPosition(run, s);
    }
}

}  // namespace

int32_t FormatDebugEscape(GuestAddress formatPosition, GuestAddress bufferPosition, GuestAddress argumentPointer,
                          GuestPtr<DebugTextRun> run, GuestPtr<DebugTextSettings> settings) {
    const GuestAddress out = Load32(bufferPosition);
    Escape e{Load32(formatPosition),
             Load32(argumentPointer),
             kDebugArgumentsUnbounded,
             out,
             out + kDebugRunBufferSize - 1,
             run,
             settings};
    const int32_t result = e.Run();
    Store8(e.out, 0);
    Store32(formatPosition, e.pos);
    Store32(bufferPosition, e.out);
    Store32(argumentPointer, e.args);
    return result;
}
GUEST_ROUTINE(FormatDebugEscape);

void FormatDebugText(int32_t mode, GuestAddress format, GuestAddress argumentPointer) {
    FormatDebugTextWithSlots(mode, format, argumentPointer, kDebugArgumentsUnbounded);
}
GUEST_ROUTINE(FormatDebugText);

void FormatDebugTextWithSlots(int32_t mode, GuestAddress format, GuestAddress argumentPointer, uint32_t slotCount) {
    if (format == 0) return;  // a format the image does not hold prints nothing
    GuestStackFrame frame(kDebugRunBufferSize + sizeof(DebugTextRun) + 16);
    Formatter f{mode,
                format,
                argumentPointer,
                slotCount,
                frame.Take(kDebugRunBufferSize),
                0,
                GuestPtr<DebugTextRun>(frame.Take(sizeof(DebugTextRun))),
                DebugSettings()};
    f.Run(format);
}

}  // namespace game::render
