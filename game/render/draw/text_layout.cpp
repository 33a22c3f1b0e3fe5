// Text layout and glyph lookup.
#include "game/render/draw/text_layout.h"

#include <cstdio>
#include <cstring>

#include "game/render/debugtext/debug_items.h"
#include "game/render/debugtext/debug_items.h"
#include "game/framework/math/math_colour.h"
#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/draw/text_placement.h"

namespace game::render {

namespace {

constexpr uint32_t kCellsPerPage = 1872;
constexpr uint32_t kCellsPerRow = 48;
constexpr uint32_t kFallbackJis = 0x2138;
constexpr uint32_t kFallbackWidthEntry = 23;
constexpr uint32_t kExtraWidthBase = 3696;
// How deep %s and %i substitution may nest.
constexpr int kMaxNesting = 4;
// Longest conversion text, its '%' included, and the formatted result.
constexpr size_t kConversionMax = 64;
constexpr size_t kFormatBufferSize = 256;
// Addresses below this are the inaccessible page: an argument there names
// nothing.
constexpr GuestAddress kLowestArgumentAddress = 0x1000;

const TextLayoutImageData& Font() { return g_textLayoutImageData; }

// A float truncated toward zero, saturating, NaN giving 0.
int64_t TruncateSaturating(float x) {
    if (x != x) return 0;
    if (x >= 9223372036854775808.0f) return INT64_MAX;
    if (x < -9223372036854775808.0f) return INT64_MIN;
    return static_cast<int64_t>(x);
}
float TruncateToFloat(float x) { return static_cast<float>(TruncateSaturating(x)); }

bool IsLeadByte(uint32_t c) { return (c >= 0x80 && c <= 0x9F) || c >= 0xE0; }

// The state of one layout: where the text is, where the next argument slot
// is, and how deep substitution has nested.
struct Layout {
    GuestPtr<TextLayoutContext> context;
    GuestAddress position;
    GuestAddress argCursor;
    int depth;
    bool plain;  // substituted %s text: '$' commands only

    uint32_t NextInt() {
        uint32_t v = Load32(argCursor + 4);
        argCursor += 8;
        return v;
    }
    double NextDouble() {
        double v = LoadDouble(argCursor);
        argCursor += 8;
        return v;
    }
};

int32_t LayoutFrom(Layout& layout, GuestPtr<GlyphQuad> glyphs, int32_t capacity);
int32_t Escape(Layout& layout, GuestPtr<GlyphQuad> glyphs, int32_t capacity);

int32_t ParseInteger(GuestAddress& position) {
    GuestAddress p = position;
    uint32_t c = Load8(p);
    while (c == ' ' || (c >= '\t' && c <= '\r')) c = Load8(++p);
    uint32_t value = 0;
    bool negative = false;
    if (c == '0' && (Load8(p + 1) == 'x' || Load8(p + 1) == 'X')) {
        p += 2;
        for (;;) {
            c = Load8(p);
            uint32_t digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else break;
            value = value * 16 + digit;
            ++p;
        }
    } else {
        if (c == '-') {
            negative = true;
            c = Load8(++p);
        }
        while (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            c = Load8(++p);
        }
    }
    if (Load8(p) == '/') ++p;
    position = p;
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// The float parser of the text placement routines works on a parser record
// whose word +32 holds the address of the text cursor word.
float ParseFloat(GuestAddress& position) {
    GuestStackFrame frame(40);
    GuestAddress parser = frame.Take(36, 4);
    GuestAddress cursor = frame.Take(4, 4);
    Store32(cursor, position);
    Store32(parser + 32, cursor);
    float value = ParseTextNumber(parser);
    position = Load32(cursor);
    return value;
}

void SetGlyphPosition(GuestPtr<GlyphQuad> glyph, const TextLayoutContext& context) {
    glyph->x = static_cast<float>(context.penX);
    glyph->y = static_cast<float>(context.penY);
}

// '#' or '$' followed by a command letter.
int32_t Command(Layout& layout, bool fromArguments) {
    TextLayoutContext& ctx = *layout.context;
    const TextLayoutImageData& font = Font();
    uint32_t letter = Load8(layout.position + 1);
    if (letter == 0) {
        // Cut short by the end of the text: the escape character alone goes.
        layout.position += 1;
        return 0;
    }
    layout.position += 2;
    auto intValue = [&]() -> int32_t {
        return fromArguments ? static_cast<int32_t>(layout.NextInt()) : ParseInteger(layout.position);
    };
    // The commands that take a 32-bit integer argument in the '#' form.
    auto intAsFloat = [&]() -> float {
        return fromArguments ? static_cast<float>(static_cast<int32_t>(layout.NextInt())) : ParseFloat(layout.position);
    };
    auto floatValue = [&]() -> float {
        return fromArguments ? static_cast<float>(layout.NextDouble()) : ParseFloat(layout.position);
    };
    switch (letter) {
        case 'A':
            ctx.valueA = floatValue();
            break;
        case 'B': {
            float v = floatValue();
            uint32_t colour = ctx.colour;
            uint32_t low = static_cast<uint32_t>(TruncateSaturating(static_cast<float>(colour & 0x00FFFFFFu) * v));
            ctx.colour = (colour & 0xFF000000u) | (low & 0x00FFFFFFu);
            break;
        }
        case 'C':
            ctx.colour = static_cast<uint32_t>(intValue());
            break;
        case 'D':
            ctx.penY = ctx.penY + intAsFloat();
            break;
        case 'L':
            ctx.penX = ctx.penX - intAsFloat();
            break;
        case 'P':
            ctx.proportional = intValue() != 0 ? 1 : 0;
            break;
        case 'Q': {
            uint32_t icon = static_cast<uint32_t>(intValue());
            float scaleX = ctx.scaleX, scaleY = ctx.scaleY;
            float x = TruncateToFloat(ctx.penX + 1.0f);
            float lift = 0.5f * scaleY * (font.glyphCellSize - font.iconWidth) + scaleY;
            float y = TruncateToFloat(ctx.penY + lift);
            render::AddDebugItem(framework::kDebugItemListAddress, icon, x, y, scaleX, scaleY, ctx.colour,
                                 GetStyleTableWord(ctx.style));
            ctx.penX = TruncateToFloat(ctx.penX + __builtin_fmaf(scaleX, font.iconWidth, font.narrowGlyphGap));
            break;
        }
        case 'R':
            ctx.penX = ctx.penX + intAsFloat();
            break;
        case 'U':
            ctx.penY = ctx.penY - intAsFloat();
            break;
        case 'X':
            ctx.penX = floatValue();
            break;
        case 'Y':
            ctx.penY = floatValue();
            break;
        case 'b':
            ctx.style = static_cast<uint8_t>(intValue() & 3);
            break;
        case 'd':
            ctx.penY = ctx.penY + intAsFloat() * ctx.scaleY;
            break;
        case 'l':
            ctx.penX = ctx.penX - intAsFloat() * ctx.scaleX;
            break;
        case 'r':
            ctx.penX = ctx.penX + intAsFloat() * ctx.scaleX;
            break;
        case 'u':
            ctx.penY = ctx.penY - intAsFloat() * ctx.scaleY;
            break;
        case 'v': {
            float a = floatValue();
            float b = floatValue();
            ctx.scaleX = ctx.scaleX * a;
            ctx.scaleY = ctx.scaleY * b;
            break;
        }
        case 'x':
            ctx.offsetX = floatValue();
            break;
        case 'y':
            ctx.offsetY = floatValue();
            break;
        case 'z': {
            float a = floatValue();
            float b = floatValue();
            ctx.scaleX = a;
            ctx.scaleY = b;
            break;
        }
        default:
            break;  // no command: skipped with its escape character
    }
    return 0;
}

bool IsConversionLetter(uint32_t c) { return c != 0 && std::strchr("diouxXceEfsDFC@", static_cast<int>(c)) != nullptr; }

// The conversion text reduced to what the host formatter may see: flags,
// width and precision (each at most 255) and `letter`.
void BuildFormat(const char* conversion, size_t length, char letter, char* out) {
    size_t o = 0;
    out[o++] = '%';
    size_t i = 0;
    while (i < length && std::strchr("-+ #0", conversion[i]) != nullptr) {
        if (o < 8) out[o++] = conversion[i];
        ++i;
    }
    auto copyNumber = [&]() {
        unsigned value = 0;
        bool any = false;
        while (i < length && conversion[i] >= '0' && conversion[i] <= '9') {
            if (value < 1000) value = value * 10 + static_cast<unsigned>(conversion[i] - '0');
            any = true;
            ++i;
        }
        if (any) o += static_cast<size_t>(std::snprintf(out + o, 8, "%u", value > 255 ? 255u : value));
    };
    copyNumber();
    if (i < length && conversion[i] == '.') {
        out[o++] = '.';
        ++i;
        copyNumber();
    }
    out[o++] = letter;
    out[o] = 0;
}

// A guest string copied to the host, at most `limit` bytes.
size_t CopyGuestString(GuestAddress text, char* out, size_t limit) {
    size_t n = 0;
    if (text >= kLowestArgumentAddress) {
        for (; n < limit; ++n) {
            char c = static_cast<char>(Load8(text + static_cast<GuestAddress>(n)));
            if (c == 0) break;
            out[n] = c;
        }
    }
    out[n] = 0;
    return n;
}

// Lays out host text through a guest buffer.
int32_t LayoutHostText(Layout& layout, GuestPtr<GlyphQuad> glyphs, int32_t capacity, const char* text, bool plain) {
    if (layout.depth >= kMaxNesting) return 0;
    GuestStackFrame frame(kFormatBufferSize);
    GuestAddress buffer = frame.Take(kFormatBufferSize, 4);
    std::memcpy(HostPtr(buffer), text, std::strlen(text) + 1);
    Layout inner{layout.context, buffer, layout.argCursor, layout.depth + 1, plain || layout.plain};
    int32_t n = LayoutFrom(inner, glyphs, capacity);
    layout.argCursor = inner.argCursor;
    return n;
}

int32_t FullWidthNumber(Layout& layout, GuestPtr<GlyphQuad> glyphs, int32_t capacity, const char* text) {
    TextLayoutContext& ctx = *layout.context;
    const TextLayoutImageData& font = Font();
    int32_t n = 0;
    for (size_t i = 0; text[i] != 0 && i < kConversionMax && n < capacity; ++i) {
        uint32_t c = static_cast<uint8_t>(text[i]);
        uint32_t code = c == '.' ? 0x8144 : c == '-' ? 0x817C : c == ' ' ? 0x8140 : 0x8200 | ((c + 0x1F) & 0xFF);
        GuestPtr<GlyphQuad> glyph = glyphs + n;
        LookupGlyph(layout.context, code >> 8, code & 0xFF, glyph);
        SetGlyphPosition(glyph, ctx);
        float advance = glyph->advance;
        float gap = advance >= font.wideAdvanceThreshold ? font.narrowGlyphGap : font.narrowDigitGap;
        ctx.penX = ctx.penX + (advance + gap);
        ++n;
    }
    return n;
}

// '%' and its conversion.
int32_t Conversion(Layout& layout, GuestPtr<GlyphQuad> glyphs, int32_t capacity) {
    char conversion[kConversionMax];
    size_t length = 0;
    bool tooLong = false;
    GuestAddress p = layout.position + 1;
    uint32_t c;
    for (;;) {
        c = Load8(p);
        if (c == 0 || IsConversionLetter(c)) break;
        if (length + 2 < kConversionMax) conversion[length++] = static_cast<char>(c);
        else tooLong = true;
        ++p;
    }
    if (c == 0) {
        // Cut short by the end of the text: nothing is drawn.
        layout.position = p;
        return 0;
    }
    layout.position = p + 1;
    if (tooLong) return 0;
    TextLayoutContext& ctx = *layout.context;
    char format[32];
    char out[kFormatBufferSize];
    switch (c) {
        case 'd':
        case 'o':
        case 'u':
        case 'x':
        case 'X':
        case 'c':
            BuildFormat(conversion, length, static_cast<char>(c), format);
            std::snprintf(out, sizeof out, format, static_cast<int32_t>(layout.NextInt()));
            return LayoutHostText(layout, glyphs, capacity, out, false);
        case 'e':
        case 'E':
        case 'f':
            BuildFormat(conversion, length, static_cast<char>(c), format);
            std::snprintf(out, sizeof out, format, layout.NextDouble());
            return LayoutHostText(layout, glyphs, capacity, out, false);
        case 's': {
            char text[kFormatBufferSize];
            CopyGuestString(layout.NextInt(), text, kFormatBufferSize - 1);
            BuildFormat(conversion, length, 's', format);
            std::snprintf(out, sizeof out, format, text);
            return LayoutHostText(layout, glyphs, capacity, out, true);
        }
        case 'D':
            BuildFormat(conversion, length, 'd', format);
            std::snprintf(out, sizeof out, format, static_cast<int32_t>(layout.NextInt()));
            return FullWidthNumber(layout, glyphs, capacity, out);
        case 'F':
            BuildFormat(conversion, length, 'f', format);
            std::snprintf(out, sizeof out, format, layout.NextDouble());
            return FullWidthNumber(layout, glyphs, capacity, out);
        case 'i': {
            GuestAddress text = layout.NextInt();
            if (text < kLowestArgumentAddress || layout.depth >= kMaxNesting) return 0;
            Layout inner{layout.context, text, layout.argCursor, layout.depth + 1, layout.plain};
            int32_t n = LayoutFrom(inner, glyphs, capacity);
            layout.argCursor = inner.argCursor;
            return n;
        }
        case 'C': {
            GuestAddress colour = layout.NextInt();
            if (colour < kLowestArgumentAddress) return 0;
            // Copied word by word: the caller's colour need not be aligned.
            GuestStackFrame frame(sizeof(framework::Float4));
            GuestAddress copy = frame.Take(sizeof(framework::Float4), 16);
            for (uint32_t k = 0; k < 16; k += 4) Store32(copy + k, Load32(colour + k));
            ctx.colour = framework::PackColourFloat4(GuestPtr<framework::Float4>(copy));
            return 0;
        }
        case '@': {
            GuestAddress out2 = layout.NextInt();
            const TextLayoutImageData& font = Font();
            float scaleX = ctx.scaleX, scaleY = ctx.scaleY;
            if (out2 >= kLowestArgumentAddress) {
                StoreFloat(out2, ctx.penX + 1.0f);
                StoreFloat(out2 + 4, __builtin_fmaf(-font.markerLift, scaleY, ctx.penY) + scaleY);
            }
            ctx.penX = ctx.penX + __builtin_fmaf(scaleX, font.iconWidth, font.narrowGlyphGap);
            return 0;
        }
        default:
            return 0;
    }
}

int32_t Escape(Layout& layout, GuestPtr<GlyphQuad> glyphs, int32_t capacity) {
    if (layout.position == 0) return 0;
    uint32_t c = Load8(layout.position);
    if (c == '#' || c == '$') return Command(layout, c == '#');
    if (c == '%') return Conversion(layout, glyphs, capacity);
    return 0;
}

int32_t LayoutFrom(Layout& layout, GuestPtr<GlyphQuad> glyphs, int32_t capacity) {
    TextLayoutContext& ctx = *layout.context;
    if (!glyphs || capacity <= 0 || layout.position == 0) return 0;
    if (ctx.pageHeader == 0u || ctx.widthTable == 0u || ctx.extraCodeList == 0u) return 0;
    const TextLayoutImageData& font = Font();
    int32_t n = 0;
    for (;;) {
        uint32_t c = Load8(layout.position);
        if (c == 0) break;
        bool escape = c == '$' || (!layout.plain && (c == '#' || c == '%'));
        if (escape) {
            n += Escape(layout, glyphs + n, capacity - n);
            if (n >= capacity) break;
            continue;
        }
        GuestPtr<GlyphQuad> glyph = glyphs + n;
        if (IsLeadByte(c)) {
            uint32_t trail = Load8(layout.position + 1);
            if (trail == 0) break;  // a lead byte cut short by the end of the text
            LookupGlyph(layout.context, c, trail, glyph);
            layout.position += 2;
        } else {
            layout.position += 1;
            // Control characters have no glyph; their callers split lines.
            if (c < 0x20) continue;
            uint32_t code = font.singleByteCodeTable[c - 0x20];
            LookupGlyph(layout.context, code >> 8, code & 0xFF, glyph);
            glyph->advance = TruncateToFloat(__builtin_fmaf(glyph->advance, font.halfWidthScale, 0.5f));
        }
        SetGlyphPosition(glyph, ctx);
        float advance = glyph->advance;
        float penX = ctx.penX + advance;
        if (ctx.proportional != 0) penX = penX + (advance >= font.wideAdvanceThreshold ? 1.0f : font.narrowGlyphGap);
        ctx.penX = penX;
        if (++n >= capacity) break;
    }
    return n;
}

// The cell of a glyph on the font pages.
struct Cell {
    uint32_t x, y, page, widthEntry;
};

Cell GridCell(int32_t index) {
    uint32_t i = static_cast<uint32_t>(index);
    uint32_t page = i < kCellsPerPage ? 0 : 1;
    uint32_t m = i - page * kCellsPerPage;
    return {20 * (m % kCellsPerRow) + 1, 20 * (m / kCellsPerRow) + 1, page, i};
}

int32_t GridIndex(uint32_t jis) {
    int32_t j = static_cast<int32_t>(jis);
    int32_t d = j < 0x2841 ? j - 0x2121 : j - 0x3021;
    int32_t index = (d >> 8) * 94 + (d & 0xFF);
    return j < 0x2841 ? index : index + 690;
}

}  // namespace

void InitTextLayoutContext(GuestPtr<TextLayoutContext> context) {
    context->classWord = g_textLayoutImageData.contextClass;
    context->pageHeader = 0u;
    context->widthTable = 0u;
    context->extraCodeList = 0u;
    context->penX = 0.0f;
    context->penY = 0.0f;
    context->offsetX = 0.0f;
    context->offsetY = 0.0f;
    context->scaleX = 1.0f;
    context->scaleY = 1.0f;
    context->colour = 0xFFFFFFFFu;
    context->valueA = 1.0f;
    context->style = 0;
    context->proportional = 1;
}
GUEST_ROUTINE_AT(0x82206828, InitTextLayoutContext);

GuestAddress TextLayoutStateDestruct(GuestPtr<TextLayoutContext> object) {
    object->classWord = kTextLayoutBaseClass;
    return object.Address();
}
GUEST_ROUTINE_AT(0x82206888, TextLayoutStateDestruct);

int32_t ParseTextInteger(GuestAddress positionWord) {
    GuestAddress position = Load32(positionWord);
    int32_t value = ParseInteger(position);
    Store32(positionWord, position);
    return value;
}
GUEST_ROUTINE_AT(0x82206928, ParseTextInteger);

int32_t LayoutText(GuestPtr<TextLayoutContext> context, GuestPtr<GlyphQuad> glyphs, int32_t capacity, GuestAddress text,
                   GuestAddress args) {
    Layout layout{context, text, args, 0, false};
    return LayoutFrom(layout, glyphs, capacity);
}
GUEST_ROUTINE_AT(0x82207000, LayoutText);

int32_t LayoutTextEscape(GuestPtr<TextLayoutContext> context, GuestPtr<GlyphQuad> glyphs, int32_t capacity,
                         GuestAddress positionWord, GuestAddress argCursorWord) {
    if (positionWord == 0) return 0;
    Layout layout{context, Load32(positionWord), Load32(argCursorWord), 0, false};
    if (!glyphs || capacity <= 0) capacity = 0;
    int32_t n = Escape(layout, glyphs, capacity);
    Store32(positionWord, layout.position);
    Store32(argCursorWord, layout.argCursor);
    return n;
}
GUEST_ROUTINE(LayoutTextEscape);

void LookupGlyph(GuestPtr<TextLayoutContext> context, uint32_t lead, uint32_t trail, GuestPtr<GlyphQuad> glyph) {
    const TextLayoutContext& ctx = *context;
    if (!glyph || ctx.widthTable == 0u || ctx.extraCodeList == 0u) return;
    const TextLayoutImageData& font = Font();
    lead &= 0xFF;
    trail &= 0xFF;
    uint32_t code = lead << 8 | trail;
    float scaleX = ctx.scaleX, scaleY = ctx.scaleY;
    glyph->colour = static_cast<uint32_t>(ctx.colour);
    glyph->style = ctx.style;
    if (code == 0x8140 || code == 0x2121) {
        glyph->leftU = 0.0f;
        glyph->topV = 0.0f;
        glyph->rightU = 0.0f;
        glyph->bottomV = 0.0f;
        glyph->page = 0;
        float k = ctx.proportional != 0 ? font.spaceAdvanceProportional : font.glyphCellSize;
        glyph->advance = TruncateToFloat(__builtin_fmaf(scaleX, k, 0.5f));
        glyph->height = TruncateToFloat(__builtin_fmaf(scaleY, font.glyphCellSize, 0.5f));
        return;
    }
    uint32_t jis;
    if (code >= 0x8140 && code <= 0xEAA7 && (code < 0x84BF || code >= 0x889F) && trail >= 0x40 && trail <= 0xFC) {
        jis = ShiftJisToJis(lead, trail);
    } else if (code >= 0x8740 && code <= 0x879C) {
        jis = code < 0x8766   ? code - 0x60E7
              : code < 0x8775 ? code - 0x6024
              : code < 0x878F ? code - 0x6010
                              : code - 0x6511;
    } else {
        jis = kFallbackJis;
    }
    Cell cell;
    float cellX;
    if (jis <= 0x4F7E) {
        int32_t index = GridIndex(jis);
        // A cell outside the two pages (no code the conversions above give
        // reaches one) draws the fallback glyph.
        if (index < 0 || index >= static_cast<int32_t>(2 * kCellsPerPage)) index = GridIndex(kFallbackJis);
        cell = GridCell(index);
        cellX = static_cast<float>(cell.x);
    } else {
        GuestPtr<FontPageHeader> header(ctx.pageHeader);
        int32_t count = header->extraCount;
        GuestAddress list = ctx.extraCodeList;
        int32_t found = -1;
        for (int32_t p = 0; p < count; ++p) {
            if (Load16(list + 2u * static_cast<uint32_t>(p)) == jis) {
                found = p;
                break;
            }
        }
        if (found >= 0) {
            uint32_t p = static_cast<uint32_t>(found);
            cell = {p % 2 == 0 ? 961u : 981u, 20 * ((p % 70) / 2) + 1, found < count / 2 ? 0u : 1u,
                    kExtraWidthBase + p};
            cellX = static_cast<float>(cell.x);
        } else {
            cell = {0, 1, 0, kFallbackWidthEntry};
            cellX = font.fallbackCellX;
        }
    }
    float advance = font.glyphCellSize;
    if (ctx.proportional != 0) {
        uint32_t b = Load8(ctx.widthTable + cell.widthEntry);
        advance = static_cast<float>(21 - static_cast<int32_t>(b >> 4) - static_cast<int32_t>(b & 15));
        cellX = cellX + static_cast<float>(b >> 4);
    }
    GuestPtr<FontPageHeader> header(ctx.pageHeader);
    float invW = 1.0f / static_cast<float>(static_cast<int16_t>(header->pageWidth));
    float invH = 1.0f / static_cast<float>(static_cast<int16_t>(header->pageHeight));
    float y = static_cast<float>(cell.y);
    glyph->leftU = (cellX + 0.5f) * invW;
    glyph->topV = (y + 0.5f) * invH;
    glyph->rightU = ((cellX + advance) + 0.5f) * invW;
    glyph->bottomV = (y + font.glyphTexelBottom) * invH;
    glyph->advance = advance * scaleX;
    glyph->height = font.glyphCellSize * scaleY;
    glyph->page = static_cast<uint8_t>(cell.page);
}
GUEST_ROUTINE(LookupGlyph);

uint32_t ShiftJisToJis(uint32_t lead, uint32_t trail) {
    int32_t s1 = static_cast<int32_t>(lead & 0xFF), s2 = static_cast<int32_t>(trail & 0xFF);
    int32_t row, column;
    if (s2 < 0x9F) {
        row = s1 < 0xA0 ? 2 * (s1 - 0x81) + 0x21 : 2 * (s1 - 0xE0) + 0x5F;
        column = s2 - 0x1F;
        if (s2 > 0x7F) column -= 1;
    } else {
        row = s1 < 0xA0 ? 2 * (s1 + 0x40) - 0x160 : 2 * s1 - 0x160;
        column = s2 - 0x7E;
    }
    return static_cast<uint32_t>(row * 256 + column) & 0xFFFFu;
}
GUEST_ROUTINE(ShiftJisToJis);

uint32_t GetSetEntry(GuestAddress set, int32_t index) {
    if (set == 0) return 0;
    GuestAddress header = Load32(set), table = Load32(set + 4);
    if (header == 0 || table == 0) return 0;
    if (index < 0 || index >= static_cast<int32_t>(Load8(header + 1))) return 0;
    return Load32(table + 4u * static_cast<uint32_t>(index));
}
GUEST_ROUTINE(GetSetEntry);

int32_t RecordTextCommand(GuestPtr<TextLayoutContext> context, GuestPtr<GlyphQuad> glyphs, int32_t capacity,
                          GuestAddress format, GuestAddress args) {
    if (!glyphs || capacity <= 0 || format == 0) return 0;
    if (context->pageHeader == 0u || context->widthTable == 0u || context->extraCodeList == 0u) return 0;
    int32_t n = LayoutText(context, glyphs, capacity, format, args != 0 ? Load32(args) : 0);
    const float dx = context->offsetX, dy = context->offsetY;
    for (int32_t i = 0; i < n; ++i) {
        glyphs[i].x = glyphs[i].x + dx;
        glyphs[i].y = glyphs[i].y + dy;
    }
    context->offsetX = 0.0f;
    context->offsetY = 0.0f;
    return n;
}
GUEST_ROUTINE(RecordTextCommand);

void BindTextFont(GuestPtr<TextLayoutContext> context, GuestAddress description) {
    context->pageHeader = description;
    context->widthTable = description + Load32(description + 12);
    context->extraCodeList = description + Load32(description + 16);
}
GUEST_ROUTINE(BindTextFont);

void ConstructScreenTextState(GuestPtr<TextLayoutContext> record) { InitTextLayoutContext(record); }
GUEST_ROUTINE(ConstructScreenTextState);

}  // namespace game::render
