// The move list screen's drawing: the page of four move rows, a row with its
// command glyphs, name, description and marks, the panels, row boxes and
// scroll bars, the hint line, the frame every page shares and the legend of
// the extra page.
#include "game/flow/move_list/move_list_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/flow/move_list/move_list_screen.h"
#include "game/flow/practice/practice_mode.h"
#include "game/render/debugtext/debug_items.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/screen_text.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/input/pad_state.h"
#include "game/platform/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/draw/panels.h"
#include "game/text/text_tables.h"

namespace game::flow {

namespace {

using framework::Float4;

constexpr GuestAddress kLanguageWord = flow::kGameStateAddress + offsetof(flow::GameState, textLanguage);
constexpr GuestAddress kFrameCounterWord = input::kPadTimeStateAddress + offsetof(input::PadTimeState, frameCounter),
                       kFrameStep = input::kPadTimeStateAddress + offsetof(input::PadTimeState, frameStepFactor);
constexpr uint32_t kWhite = 0xFFFFFFFF, kGrey = 0x999999FF, kRed = 0xFF0000FF;
constexpr uint32_t kNoColour = 0xFFFFFFFF;  // the -1 the formats take
constexpr GuestAddress kColourA = 0x824F8A60, kColourB = 0x824F8A70, kColourC = 0x824F8A80, kColourD = 0x824F8A90;
constexpr uint32_t kHighlightColours = 0x40;

float F(GuestAddress a) { return LoadFloat(a); }
uint64_t D(GuestAddress a) { return Load64(a); }
// A float as a variadic routine takes it: a double in its slot.
uint64_t Slot(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}
const GuestAddress& kPrint = kRegisteredEntry<&render::DebugPrint>.address;
const GuestAddress& kExtent = kRegisteredEntry<&render::DebugTextExtent>.address;

template <typename... Args>
void Print(GuestAddress format, Args... args) {
    CallGuest<void>(kPrint, format, args...);
}
// The width of what `format` prints with `args`.
template <typename... Args>
float Measure(GuestAddress format, Args... args) {
    GuestStackFrame frame(16);
    const GuestAddress w = frame.Take(4, 4), h = frame.Take(4, 4);
    Store32(w, 0), Store32(h, 0);
    CallGuest<void>(kExtent, w, h, format, args...);
    return LoadFloat(w);
}
GuestAddress Text(uint32_t id) { return CallRegistered<&text::LookupText>(id, int32_t(Load32(kLanguageWord))); }

// ---- reading the fighter's tables inside their sizes ----

// 0 or 1 for the two records, -1 for any other address.
int32_t RecordIndex(GuestPtr<MoveListRecord> r) {
    for (int32_t i = 0; i < 2; ++i)
        if (r.Address() == MoveListRecordOf(i).Address()) return i;
    return -1;
}
uint32_t RefSize(GuestPtr<MoveListRecord> r, int32_t ref) {
    const int32_t i = RecordIndex(r);
    return i < 0 || ref < 0 || ref >= kMoveListDataRefCount ? 0u : g_moveListRefSizes[i].refs[ref];
}
// Entry b of a table of u16 entries; 0 (no entry) outside the table.
uint32_t TableEntry(GuestPtr<MoveListRecord> r, int32_t ref, int32_t b) {
    const GuestAddress table = r->dataRefs[ref];
    if (table == 0 || b < 0 || 2ull * uint32_t(b) + 2 > RefSize(r, ref)) return 0;
    return Load16(table + 2u * uint32_t(b));
}
int32_t Language() {
    const uint32_t l = Load32(kLanguageWord);
    return l < uint32_t(kMoveListLanguages) ? int32_t(l) : -1;
}
// The NUL-terminated string at `offset` of a pool, copied into `out` (at most
// `capacity` - 1 bytes, terminated); empty outside the pool, and cut at the
// pool's end.
void PoolString(GuestPtr<MoveListRecord> r, int32_t ref, uint32_t offset, GuestAddress out, uint32_t capacity) {
    Store8(out, 0);
    if (ref < 0) return;
    const GuestAddress pool = r->dataRefs[ref];
    const uint32_t size = RefSize(r, ref);
    if (pool == 0 || offset >= size) return;
    uint32_t n = 0;
    while (n + 1 < capacity && offset + n < size) {
        const uint8_t c = Load8(pool + offset + n);
        if (c == 0) break;
        Store8(out + n, c);
        ++n;
    }
    Store8(out + n, 0);
}
size_t GuestStrLen(GuestAddress s) {
    size_t n = 0;
    while (Load8(s + n) != 0) ++n;
    return n;
}

constexpr uint32_t kStringBytes = 256;
constexpr uint32_t kCommandGlyphs = 20;

}  // namespace

// ---- glyphs and their colours ----

uint8_t MapCommandGlyph(GuestAddress, uint32_t c) {
    switch (c & 0xFF) {
        case 'B':
            return 'b';
        case 'D':
            return 'a';
        case 'G':
            return 'u';
        case 'I':
            return 'i';
        case 'K':
            return 'k';
        case 'L':
            return 'l';
        case 'M':
            return 'm';
        case 'P':
            return 's';
        case 'S':
            return 'w';
        case 'T':
            return 't';
        case 'U':
            return 'h';
        default:
            return uint8_t(c);
    }
}
GUEST_ROUTINE_AT(0x82107E38, MapCommandGlyph);

uint32_t GetCommandLetterColour(GuestAddress, uint32_t c) {
    GuestAddress word = 0x824F8AE0;
    switch (c & 0xFF) {
        case 'A':
        case 'a':
            word = 0x824F8B00;
            break;
        case 'B':
        case 'b':
            word = 0x824F8B04;
            break;
        case 'I':
        case 'i':
            word = 0x824F8B08;
            break;
        case 'K':
        case 'k':
            word = 0x824F8AF8;
            break;
        case 'L':
        case 'l':
            word = 0x824F8AE8;
            break;
        case 'M':
        case 'm':
            word = 0x824F8AE4;
            break;
        case 'S':
        case 's':
            word = 0x824F8AF4;
            break;
        case 'T':
        case 't':
            word = 0x824F8AFC;
            break;
        case 'U':
        case 'u':
            word = 0x824F8AEC;
            break;
        case 'W':
        case 'w':
            word = 0x824F8AF0;
            break;
        default:
            break;
    }
    return Load32(word);
}
GUEST_ROUTINE_AT(0x82107D50, GetCommandLetterColour);

// ---- the description markup ----

uint32_t ConvertMoveDescription(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t capacity) {
    uint8_t escape[14];
    for (uint32_t i = 0; i < 14; ++i) escape[i] = Load8(image::kMoveDescriptionEscape + i);
    static constexpr uint8_t kBreak[] = {0x0A, 0x24, 0x44, 0x33};
    static constexpr uint8_t kOpen[] = {0x24, 0x6D, 0x24, 0x50, 0x30};
    static constexpr uint8_t kClose[] = {0x24, 0x73, 0x24, 0x50, 0x31};
    static constexpr uint8_t kWrapEnd[] = {0x24, 0x6D, 0x24, 0x55, 0x34};
    std::memset(out, 0, capacity);
    uint32_t w = 0;
    // A piece is written whole or not at all, and the last byte stays 0.
    bool full = false;
    auto put = [&](std::initializer_list<const std::pair<const uint8_t*, uint32_t>> pieces) {
        uint32_t total = 0;
        for (const auto& p : pieces) total += p.second;
        if (full || w + total + 1 > capacity) {
            full = true;
            return;
        }
        for (const auto& p : pieces) std::memcpy(out + w, p.first, p.second), w += p.second;
    };
    bool inside = false;
    for (uint32_t i = 0; i < n && !full; ++i) {
        const uint8_t c = in[i];
        if (c == ';') {
            put({{kBreak, 4}});
        } else if (!inside && c == '[') {
            put({{kOpen, 5}});
            inside = true;
        } else if (inside && c == ']') {
            put({{kClose, 5}});
            inside = false;
        } else if (!inside) {
            put({{&c, 1}});
        } else {
            const bool held = i + 1 < n && in[i + 1] == '-';
            uint8_t code = c;
            bool wrapped = false, consumes = held;
            if (c >= '1' && c <= '9') code = uint8_t((held ? 0x15 : 0x0B) + (c - '1'));
            else if (c == 'A' || c == 'a') code = held ? 0x86 : 0x06, wrapped = c == 'a';
            else if (c == 'B' || c == 'b') code = held ? 0x87 : 0x07, wrapped = c == 'b';
            else if (c == 'G' || c == 'g') code = held ? 0x85 : 0x05, wrapped = c == 'g';
            else if (c == 'K' || c == 'k') code = held ? 0x88 : 0x08, wrapped = c == 'k';
            else if (c == 'N') code = held ? c : 0x19;
            else if (c == 'n') code = held ? 0x0D : c;
            if (wrapped) put({{escape, 14}, {&code, 1}, {kWrapEnd, 5}});
            else put({{&code, 1}});
            if (consumes && !full) ++i;
        }
    }
    return w;
}

// ---- panels, boxes and bars ----

void DrawFramedPanel(GuestAddress fill, GuestAddress centre, GuestAddress border, int32_t blend, float x, float y,
                     float depth, float width, float height, float borderWidth, float borderHeight) {
    GuestStackFrame frame(128);
    GuestPtr<render::PanelDescription> p = frame.Alloc<render::PanelDescription>();
    p->x = x, p->y = y, p->z = depth, p->width = width, p->height = height;
    p->sideBorder = borderWidth, p->topBottomBorder = borderHeight;
    Float4 f = *GuestPtr<Float4>(fill), c = *GuestPtr<Float4>(centre);
    if (blend == 0) f.w = 1.0f, c.w = 1.0f;
    p->topLeftColour = f, p->topRightColour = f, p->bottomLeftColour = f, p->bottomRightColour = f;
    p->centreColour = c;
    p->borderColour = *GuestPtr<Float4>(border);
    CallRegistered<&render::DrawGradientPanel>(p, uint32_t(blend == 0 ? 0 : 1), blend);
}
GUEST_ROUTINE_AT(0x82109328, DrawFramedPanel);

namespace {

void Rect(float x, float y, float z, float w, float h, GuestAddress colour, uint32_t blend) {
    CallRegistered<&render::DrawScreenRectColour>(x, y, z, w, h, GuestPtr<Float4>(colour), blend);
}

}  // namespace

void DrawRowBox(GuestAddress, uint32_t, uint32_t, uint32_t, int32_t highlight, float x, float y, float depth) {
    const uint32_t h = highlight != 0 ? 1u : 0u, o = kHighlightColours * h;
    Rect(x + F(0x82003F88), y + F(0x82003F2C), depth, F(0x82006E80), F(0x82006E84), kColourA + o, h);
    Rect(x, y + F(0x82006E78), depth, F(0x82006E7C), 1.0f, kColourD + o, h);
    Rect(x + F(0x82006E74) - F(0x820068D0), y + F(0x82003F2C), depth, F(0x820068D0), F(0x82006E70), kColourA + o, h);
    DrawFramedPanel(kColourB + o, kColourC + o, kColourD + o, highlight, x, y, depth, F(0x82006E7C), F(0x82006E78),
                    0.0f, 0.0f);
}
GUEST_ROUTINE_AT(0x8210B158, DrawRowBox);

namespace {

void ScrollBarFrame() {
    DrawFramedPanel(kColourA, kColourB, kColourD, 0, F(0x82006E60), F(0x82006E64), F(0x82006E24), F(0x82006E68),
                    F(0x82006E6C), F(0x82003F64), F(0x82003F64));
}
// Departure: no thumb without rows (the console divided by the count of 0).
void Thumb(float first, int32_t count, float visible) {
    if (count <= 0) return;
    const float unit = F(0x82006E5C) / float(count);
    Rect(F(0x82006E58), F(0x82006E54) + first * unit, F(0x82006E24), F(0x8200DED4), unit * visible, kColourD, 0);
}

}  // namespace

void DrawScrollBar(GuestAddress, int32_t first, int32_t count, int32_t visible) {
    ScrollBarFrame();
    Thumb(float(first), count, float(visible));
}
GUEST_ROUTINE_AT(0x8210B058, DrawScrollBar);

void DrawPageScrollBar(GuestAddress record) {
    GuestPtr<MoveListRecord> r(record);
    ScrollBarFrame();
    const int32_t page = std::clamp<int32_t>(r->page, 0, kMoveListPages - 1);
    const GuestAddress table = r->pageTables[page];
    Thumb(float(int32_t(r->firstItem[page])), table != 0 ? int16_t(Load16(table)) : 0, F(0x82003F64));
}
GUEST_ROUTINE_AT(0x8210AF30, DrawPageScrollBar);

void DrawMoveListExtraPage(GuestAddress record) {
    GuestPtr<MoveListRecord> r(record);
    CallRegistered<&DrawMoveListFrame>(record);
    CallRegistered<&DrawScrollBar>(record, int32_t(r->extraScroll), int32_t{52}, int32_t{9});
    CallRegistered<&DrawMoveListLegend>(record);
}
GUEST_ROUTINE_AT(0x8210BCD0, DrawMoveListExtraPage);

void DrawMoveListHint(GuestAddress record) {
    GuestPtr<MoveListRecord> r(record);
    CallRegistered<&render::SetDebugItemDepth>(F(0x82006CC4));
    const uint32_t toggleId = r->rowOverlay != 0 ? 0x04000003 : 0x04000002;
    const float w = Measure(GuestAddress{0x82006CB0}, Text(toggleId), Text(0x04000004));
    Print(GuestAddress{0x82006C8C}, Slot(F(0x820068A8) - w), D(0x82006CA8), kNoColour, Text(toggleId),
          Text(0x04000004));
    CallRegistered<&render::SetDebugItemDepth>(0.0f);
}
GUEST_ROUTINE_AT(0x82108878, DrawMoveListHint);

// ---- rows and the page ----

void DrawMoveListRow(GuestAddress record, uint32_t, uint32_t, int32_t b, int32_t number, float x, float y) {
    GuestPtr<MoveListRecord> r(record);
    const float y1 = y + F(0x82003F2C);
    const uint64_t depth = D(0x82006C60), scale = D(0x82006830);
    const float right = x + F(0x82006C68) - F(0x820067B8);
    float left = right;
    GuestStackFrame frame(2 * kStringBytes + 64);
    const GuestAddress buffer = frame.Take(kStringBytes, 4), glyphs = frame.Take(32, 4);
    const GuestAddress converted = frame.Take(kStringBytes, 4);
    // The command string in glyphs, right-aligned.
    if (const uint32_t offset = TableEntry(r, kMoveListCommandOffsetsRef, b)) {
        PoolString(r, kMoveListCommandPoolRef, offset, buffer, kStringBytes);
        const uint32_t n = std::min<uint32_t>(uint32_t(GuestStrLen(buffer)), kCommandGlyphs);
        for (uint32_t i = 0; i <= n; ++i) Store8(glyphs + i, 0);
        for (uint32_t i = 0; i < n; ++i) Store8(glyphs + i, MapCommandGlyph(record, Load8(buffer + i)));
        const float width = Measure(GuestAddress{0x82006C50}, glyphs);
        left = right - width * F(0x82003F68);
        Print(GuestAddress{0x82006C3C}, Slot(left), Slot(y1), depth, kNoColour);
        float gx = left;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t g = Load8(glyphs + i);
            const float advance = Measure(GuestAddress{0x82006C1C}, g);
            Print(GuestAddress{0x82006C20}, Slot(gx), Slot(y1), depth, scale, scale, kNoColour);
            Print(GuestAddress{0x82006C34}, GetCommandLetterColour(record, g), g);
            gx += advance;
        }
    }
    Print(GuestAddress{0x82006C08}, Slot(x + F(0x8200091C)), Slot(y1), depth, kNoColour, uint32_t(number));
    Print(GuestAddress{0x82006C04});
    // The name, compressed when it does not fit before the commands.
    const int32_t language = Language();
    const uint32_t nameOffset = language < 0 ? 0u : TableEntry(r, kMoveListNameOffsetsRef + language, b);
    PoolString(r, language < 0 ? -1 : kMoveListNamePoolRef + language, nameOffset, buffer, kStringBytes);
    const float xn = x + F(0x820068D0);
    const float available = left - xn - F(0x82003F64);
    GuestStackFrame sizes(16);
    const GuestAddress wOut = sizes.Take(4, 4), hOut = sizes.Take(4, 4);
    Store32(wOut, 0), Store32(hOut, 0);
    CallRegistered<&render::DebugTextExtentText>(wOut, hOut, buffer);
    const float wn = LoadFloat(wOut);
    if (available > wn) {
        Print(GuestAddress{0x82006920}, Slot(xn), Slot(y1), kNoColour, buffer);
    } else {
        const float s = wn > 0.0f ? std::max(available / wn, F(0x82003FB4)) : F(0x82003FB4);
        Print(GuestAddress{0x82006BF8}, Slot(xn), Slot(y1), Slot(s), D(0x82006828), kNoColour, buffer);
    }
    // The description with its command notation.
    const uint32_t descOffset = language < 0 ? 0u : TableEntry(r, kMoveListDescriptionRef + language, b);
    PoolString(r, language < 0 ? -1 : kMoveListNamePoolRef + language, descOffset, buffer, kStringBytes);
    const uint32_t length = uint32_t(GuestStrLen(buffer));
    for (uint32_t i = 0; i < kStringBytes; ++i) Store8(converted + i, 0);
    if (length != 0) {
        Print(GuestAddress{0x82006BE4}, Slot(x + F(0x82000924)), Slot(y + F(0x82006BF4)), depth, kNoColour);
        uint8_t in[kStringBytes], out[kStringBytes];
        for (uint32_t i = 0; i < length; ++i) in[i] = Load8(buffer + i);
        const bool broken = length > 2 && std::memchr(in, ';', length) != nullptr;
        const uint32_t written = ConvertMoveDescription(in, length, out, kStringBytes);
        for (uint32_t i = 0; i < written; ++i) Store8(converted + i, out[i]);
        Print(GuestAddress{0x82006BC0}, Slot(x + F(0x82003F48)), Slot(y + (broken ? F(0x82006BCC) : F(0x82006BD0))),
              depth);
        Print(GuestAddress{0x82006820}, converted);
    }
    Print(GuestAddress{0x82006BB8}, depth);
    // Up to three marks.
    const float markY[3] = {y1, y + F(0x82003E60), y + F(0x82006BA0)};
    for (int32_t k = 0; k < 3; ++k) {
        const uint32_t offset = TableEntry(r, kMoveListMarkRef + k, b);
        if (offset == 0) continue;
        PoolString(r, kMoveListCommandPoolRef, offset, buffer, 2);
        const uint32_t glyph = MapCommandGlyph(record, Load8(buffer));
        Print(GuestAddress{0x82006BA4}, Slot(x + F(0x82006C68)), Slot(markY[k]), scale, scale,
              GetCommandLetterColour(record, glyph), glyph);
    }
}
GUEST_ROUTINE_AT(0x82107ED0, DrawMoveListRow);

void DrawMoveListPage(GuestAddress record) {
    GuestPtr<MoveListRecord> r(record);
    const int32_t page = std::clamp<int32_t>(r->page, 0, kMoveListPages - 1);
    const GuestAddress table = r->pageTables[page];
    const int32_t index = RecordIndex(r);
    const uint32_t tableBytes = index < 0 ? 0u : g_moveListRefSizes[index].pages[page];
    const int32_t count = table != 0 && tableBytes >= 2 ? int16_t(Load16(table)) : 0;
    const int32_t first = r->firstItem[page];
    // Departure: only the page's items are drawn, and only those inside its table (the
    // console drew four rows whatever the count).
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t item = first + i;
        if (item < 0 || item >= count || 4ull + 4ull * uint32_t(item) + 4 > tableBytes) continue;
        const int32_t move = int16_t(Load16(table + 4 + 4u * uint32_t(item) + 2));
        CallRegistered<&DrawMoveListRow>(record, uint32_t{0}, uint32_t{0}, move, item + 1, F(0x82006E98),
                                         F(0x82006E64) + float(i) * F(0x82006E78));
    }
    CallRegistered<&DrawMoveListFrame>(record);
    CallRegistered<&DrawPageScrollBar>(record);
}
GUEST_ROUTINE_AT(0x8210BBF8, DrawMoveListPage);

// ---- the frame ----

namespace {

constexpr GuestAddress kPageLayout = 0x824F8B10;
float RowX(int32_t r) { return F(kPageLayout + 16u * uint32_t(r)); }
float RowY(int32_t r) { return F(kPageLayout + 16u * uint32_t(r) + 4); }
uint32_t PageLabel(int32_t r) { return r < 8 ? 0x04000038u + uint32_t(r) : 0x04000057u; }

// The pulse of the cursor marks: 0x00GGGGFF.
uint32_t CursorColour() {
    const float t = float(Load32(kFrameCounterWord));
    const float s = framework::AngleSin(F(0x820067A0) * F(kFrameStep) * t);
    const float level = ((1.0f + s) * F(0x82003F90) + F(0x82003FB4)) * F(0x820007EC);
    int64_t n;
    if (std::isnan(level)) n = INT64_MIN;
    else if (level >= 9.2233720368547758e18f) n = INT64_MAX;
    else if (level <= -9.2233720368547758e18f) n = INT64_MIN;
    else n = int64_t(level);
    const uint32_t g = uint32_t(n) & 0xFF;
    return g * 0x10000u + g * 0x100u + 0xFFu;
}

}  // namespace

void DrawMoveListFrame(GuestAddress record) {
    GuestPtr<MoveListRecord> r(record);
    GuestPtr<FighterRecord> p(r->fighter);
    const float w = F(0x82005080);
    Print(GuestAddress{0x82006EE4}, uint32_t{1});
    const uint32_t cursor = CursorColour();
    const int32_t k = std::clamp<int32_t>(r->page + r->extraPage, 0, 8);
    Print(GuestAddress{0x82006ED4}, Slot(RowX(k) - F(0x820067B8)), Slot(RowY(k)), D(0x82006C60), cursor);
    Print(GuestAddress{0x82006EC4}, Slot(RowX(k) + w - F(0x8200092C)), Slot(RowY(k)), D(0x82006C60), cursor);
    for (int32_t row = 0; row < 3; ++row)
        Print(GuestAddress{0x82006DB0}, Slot(RowX(row) + F(0x820067B8) - F(0x820007D8)),
              Slot(RowY(row) - F(0x82003F2C)), kWhite, Text(PageLabel(row)));
    const auto centred = [&](int32_t row, float dy, uint32_t colour, bool fitsAtStart) {
        const float width = Measure(GuestAddress{0x82006DBC}, Text(PageLabel(row)));
        const float half = (w - width) * 0.5f;
        const float offset = fitsAtStart ? (half <= 0.0f ? half : 0.0f) : (half >= 0.0f ? half : 0.0f);
        Print(GuestAddress{0x82006DC4}, Slot(RowX(row) + offset), Slot(RowY(row) + dy), colour, Text(PageLabel(row)));
    };
    centred(3, -1.0f, kWhite, false);
    const bool noPageFour = p && (p->colourA == 2 || p->colourA == 18);
    if (noPageFour) Print(GuestAddress{0x82006EBC}, Slot(RowX(4) + F(0x82004D50)), Slot(RowY(4) - F(0x82003F2C)), kRed);
    for (int32_t row = 4; row < 8; ++row) centred(row, 1.0f, row == 4 && noPageFour ? kGrey : kWhite, false);
    centred(8, 1.0f, kWhite, true);
    if (flow::GetGameState()->gameMode == flow::kGameModePractice && r->extraPage == 0) {
        const float width = Measure(GuestAddress{0x8200684C}, Text(0x04000004), Text(0x04000001));
        Print(GuestAddress{0x82006838}, Slot(F(0x82006EB8) - width), D(0x82006EB0), kWhite, Text(0x04000004),
              Text(0x04000001));
    } else {
        const float width = Measure(GuestAddress{0x8200686C}, Text(0x04000004));
        Print(GuestAddress{0x8200685C}, Slot(F(0x82006EB8) - width), D(0x82006EB0), kWhite, Text(0x04000004));
    }
    DrawFramedPanel(kColourA, kColourB, kColourD, 0, F(0x82006E9C), F(0x82006EA0), F(0x82006E24), F(0x82006EA4),
                    F(0x82006EA8), F(0x820007D8), F(0x820007D8));
    GuestStackFrame frame(16);
    GuestPtr<Float4> quad = frame.Alloc<Float4>();
    *quad = Float4{F(0x82000950), F(0x82004344), F(0x82000950), 1.0f};
    if (r->extraPage == 0) {
        const int32_t page = std::clamp<int32_t>(r->page, 0, 7);
        CallRegistered<&frontend::DrawPulsingScreenQuad>(RowX(page), RowY(page), F(0x82006E94), w, F(0x820068D8),
                                                         uint32_t{2}, quad.Address());
        CallRegistered<&frontend::DrawPulsingScreenQuad>(
            F(0x82006E98), F(0x82006E64) + float(int32_t(r->cursorRow)) * F(0x82006E78), F(0x82006E94), F(0x82006E7C),
            F(0x82006E90), uint32_t{2}, quad.Address());
        for (int32_t i = 0; i < 4; ++i)
            DrawRowBox(0, 0, 0, 0, 0, F(0x82006E98), F(0x82006E64) + float(i) * F(0x82006E78), F(0x82006E24));
    } else {
        CallRegistered<&frontend::DrawPulsingScreenQuad>(RowX(k), RowY(k), F(0x82006E94), w, F(0x820068D8), uint32_t{1},
                                                         quad.Address());
    }
    for (int32_t row = 0; row < 9; ++row)
        DrawFramedPanel(kColourB, kColourC, kColourD, 0, RowX(row), RowY(row), F(0x82006E24), w, F(0x820068D8), 0.0f,
                        0.0f);
    Rect(F(0x82006E98), F(0x82006E88), F(0x82006E24), F(0x82006E7C), F(0x82006E8C), kColourA, 0);
    DrawFramedPanel(kColourB, kColourC, kColourD, 0, F(0x82006E98), F(0x8200DEC8), F(0x82006E24), F(0x82006E7C),
                    F(0x82006BCC), 0.0f, 0.0f);
    Print(GuestAddress{0x82006EE4}, uint32_t{0});
}
GUEST_ROUTINE_AT(0x8210B298, DrawMoveListFrame);

// ---- the legend of the extra page ----

namespace {

constexpr GuestAddress kLegendRows = 0x824F8BA0;
constexpr int32_t kLegendRowCount = 52;

struct Glyph {
    uint8_t byte, style;
    GuestAddress colour;  // 0: white
};
// The glyph column of row e; byte 0 for none.
Glyph LegendGlyph(int32_t e) {
    static constexpr uint8_t kPlain[12] = {0x06, 0x86, 0x07, 0x87, 0x08, 0x88, 0x05, 0x85, 0xFF, 0xFE, 0xFD, 0x19};
    static constexpr char kLetters[] = "hmwltuasbik";
    static constexpr GuestAddress kLetterColours[11] = {0x824F8AE0, 0x824F8AE4, 0x824F8AF0, 0x824F8AE8,
                                                        0x824F8AFC, 0x824F8AEC, 0x824F8B00, 0x824F8AF4,
                                                        0x824F8B04, 0x824F8B08, 0x824F8AF8};
    if (e >= 1 && e <= 12) return {kPlain[e - 1], 1, 0};
    if (e >= 15 && e <= 25) return {uint8_t(kLetters[e - 15]), 3, kLetterColours[e - 15]};
    return {0, 0, 0};
}

}  // namespace

void DrawMoveListLegend(GuestAddress record) {
    GuestPtr<MoveListRecord> r(record);
    static constexpr uint8_t kStepA[2][8] = {{16, 13, 12, 11, 14, 17, 18, 19}, {26, 23, 22, 21, 24, 27, 28, 29}};
    static constexpr uint8_t kPairs[9][2] = {{6, 6}, {7, 6}, {8, 6}, {6, 7}, {7, 7}, {8, 7}, {6, 8}, {7, 8}, {8, 8}};
    CallRegistered<&render::SetScreenTextDepth>(F(0x8200420C));
    be<int32_t>* c = r->extraCounters;
    c[0] = c[0] + 1;
    if (c[0] >= 31) {
        c[0] = 0;
        c[1] = c[1] + 1 > 7 ? 0 : c[1] + 1;
        c[2] = c[2] + 1 >= 9 ? 0 : c[2] + 1;
    }
    const int32_t stepA = std::clamp<int32_t>(c[1], 0, 7), stepB = std::clamp<int32_t>(c[2], 0, 8);
    const float w = F(0x82005080);
    uint32_t style = 1, colour = kWhite;
    const int32_t top = std::clamp<int32_t>(r->extraScroll, 0, kLegendRowCount - 9);
    for (int32_t e = top; e < top + 9; ++e) {
        float y = float(e - top) * F(0x82006808) + F(0x82006E48);
        const GuestAddress row = kLegendRows + 8u * uint32_t(e);
        if (e >= 28 && e <= 35) {
            const int32_t n = e - 28;
            const GuestAddress label = Text(0x04000038u + uint32_t(n));
            if (n < 3) {
                Print(GuestAddress{0x82006DB0}, D(0x82006E18), Slot(y - F(0x82003F2C)), kWhite, label);
            } else {
                const float half = (w - Measure(GuestAddress{0x82006DBC}, label)) * 0.5f;
                Print(GuestAddress{0x82006DC4}, Slot(F(0x82006E20) + (half >= 0.0f ? half : 0.0f)), Slot(y + 1.0f),
                      kWhite, Text(0x04000038u + uint32_t(n)));
            }
            DrawFramedPanel(kColourB, kColourC, kColourD, 0, F(0x82006E20), y, F(0x82006E24), w, F(0x820068D8), 0.0f,
                            0.0f);
        }
        const Glyph g = LegendGlyph(e);
        if (g.byte == 0xFD) {
            Print(GuestAddress{0x82006DF8}, D(0x82006E28), Slot(y), D(0x82006E30), D(0x82006E38), D(0x82006E38),
                  uint32_t{kPairs[stepB][0]});
            Print(GuestAddress{0x82006E0C}, uint32_t{kPairs[stepB][1]});
        } else {
            uint32_t byte = 0x20;
            if (g.byte != 0) {
                style = g.style, colour = g.colour != 0 ? Load32(g.colour) : kWhite;
                byte = g.byte == 0xFF ? kStepA[0][stepA] : g.byte == 0xFE ? kStepA[1][stepA] : g.byte;
            }
            Print(GuestAddress{0x82006DD4}, style, D(0x82006E28), Slot(y), D(0x82006E30), colour, byte);
        }
        const bool heading = e == 0 || e == 14 || e == 27 || e == 37;
        const bool empty = e == 13 || e == 26;
        const float rowX = F(row);
        const uint32_t id = Load32(row + 4);
        if (heading) {
            Print(GuestAddress{0x82006DE4}, Slot(rowX + F(0x82006E50)), Slot(y), D(0x82006E30), kWhite, Text(id));
        } else if (!empty && id > 1) {
            const GuestAddress text = Text(id);
            bool lineBreak = false;
            if (text != 0)
                for (GuestAddress a = text; Load8(a) != 0; ++a)
                    if (Load8(a) == 10) {
                        lineBreak = true;
                        break;
                    }
            if (lineBreak) y += F(0x82006E4C);
            const float indent = e >= 38 ? F(0x82006E40) : F(0x82006E44);
            Print(GuestAddress{0x82006B78}, Slot(rowX + indent), Slot(y), D(0x82006E30), kWhite, Text(id));
        }
    }
}
GUEST_ROUTINE_AT(0x8210A360, DrawMoveListLegend);

}  // namespace game::flow
