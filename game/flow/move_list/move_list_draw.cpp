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
#include "game/records/image_constants.h"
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
// The command letters' colour words (H's also for a letter without its own).
constexpr GuestAddress kLetterColourH = 0x824F8AE0, kLetterColourM = 0x824F8AE4, kLetterColourL = 0x824F8AE8,
                       kLetterColourU = 0x824F8AEC, kLetterColourW = 0x824F8AF0, kLetterColourS = 0x824F8AF4,
                       kLetterColourK = 0x824F8AF8, kLetterColourT = 0x824F8AFC, kLetterColourA = 0x824F8B00,
                       kLetterColourB = 0x824F8B04, kLetterColourI = 0x824F8B08;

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
    GuestAddress word = kLetterColourH;
    switch (c & 0xFF) {
        case 'A':
        case 'a':
            word = kLetterColourA;
            break;
        case 'B':
        case 'b':
            word = kLetterColourB;
            break;
        case 'I':
        case 'i':
            word = kLetterColourI;
            break;
        case 'K':
        case 'k':
            word = kLetterColourK;
            break;
        case 'L':
        case 'l':
            word = kLetterColourL;
            break;
        case 'M':
        case 'm':
            word = kLetterColourM;
            break;
        case 'S':
        case 's':
            word = kLetterColourS;
            break;
        case 'T':
        case 't':
            word = kLetterColourT;
            break;
        case 'U':
        case 'u':
            word = kLetterColourU;
            break;
        case 'W':
        case 'w':
            word = kLetterColourW;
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
    Rect(x + LoadFloat(image::kAt82003F88), y + LoadFloat(image::kAt82003F2C), depth,
         LoadFloat(image::kMoveListRowStripeWidth), LoadFloat(image::kAt82006E84), kColourA + o, h);
    Rect(x, y + LoadFloat(image::kMoveListRowHeight), depth, LoadFloat(image::kMoveListRowWidth), 1.0f, kColourD + o,
         h);
    Rect(x + LoadFloat(image::kMoveListRowTabRight) - LoadFloat(image::kAt820068D0), y + LoadFloat(image::kAt82003F2C),
         depth, LoadFloat(image::kAt820068D0), LoadFloat(image::kMoveListRowTabHeight), kColourA + o, h);
    DrawFramedPanel(kColourB + o, kColourC + o, kColourD + o, highlight, x, y, depth,
                    LoadFloat(image::kMoveListRowWidth), LoadFloat(image::kMoveListRowHeight), 0.0f, 0.0f);
}
GUEST_ROUTINE_AT(0x8210B158, DrawRowBox);

namespace {

void ScrollBarFrame() {
    DrawFramedPanel(kColourA, kColourB, kColourD, 0, LoadFloat(image::kMoveListScrollFrameX), LoadFloat(image::kTextZ),
                    LoadFloat(image::kMoveListPanelDepth), LoadFloat(image::kPipHeight),
                    LoadFloat(image::kMoveListScrollFrameHeight), LoadFloat(image::kAt82003F64),
                    LoadFloat(image::kAt82003F64));
}
// Departure: no thumb without rows (the console divided by the count of 0).
void Thumb(float first, int32_t count, float visible) {
    if (count <= 0) return;
    const float unit = LoadFloat(image::kLoadingX) / float(count);
    Rect(LoadFloat(image::kMoveListScrollThumbX), LoadFloat(image::kAt82006E54) + first * unit,
         LoadFloat(image::kMoveListPanelDepth), LoadFloat(image::kAt8200DED4), unit * visible, kColourD, 0);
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
    Thumb(float(int32_t(r->firstItem[page])), table != 0 ? int16_t(Load16(table)) : 0, LoadFloat(image::kAt82003F64));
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
    CallRegistered<&render::SetDebugItemDepth>(LoadFloat(image::kBoxZ));
    const uint32_t toggleId = r->rowOverlay != 0 ? 0x04000003 : 0x04000002;
    const float w = Measure(image::kMoveListHintExtentFormat, Text(toggleId), Text(0x04000004));
    Print(image::kMoveListHintFormat, Slot(LoadFloat(image::kAt820068A8) - w), Load64(image::kMoveListHintY), kNoColour,
          Text(toggleId), Text(0x04000004));
    CallRegistered<&render::SetDebugItemDepth>(0.0f);
}
GUEST_ROUTINE_AT(0x82108878, DrawMoveListHint);

// ---- rows and the page ----

void DrawMoveListRow(GuestAddress record, uint32_t, uint32_t, int32_t b, int32_t number, float x, float y) {
    GuestPtr<MoveListRecord> r(record);
    const float y1 = y + LoadFloat(image::kAt82003F2C);
    const uint64_t depth = Load64(image::kMoveListTextDepth), scale = Load64(image::kAt82006830);
    const float right = x + LoadFloat(image::kRatingCardRightX) - LoadFloat(image::kAt820067B8);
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
        const float width = Measure(image::kMoveListCommandExtentFormat, glyphs);
        left = right - width * LoadFloat(image::kAt82003F68);
        Print(image::kMoveListCommandStartFormat, Slot(left), Slot(y1), depth, kNoColour);
        float gx = left;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t g = Load8(glyphs + i);
            const float advance = Measure(image::kMoveListGlyphExtentFormat, g);
            Print(image::kMoveListGlyphPlaceFormat, Slot(gx), Slot(y1), depth, scale, scale, kNoColour);
            Print(image::kMoveListGlyphFormat, GetCommandLetterColour(record, g), g);
            gx += advance;
        }
    }
    Print(image::kMoveListNumberFormat, Slot(x + LoadFloat(image::kAt8200091C)), Slot(y1), depth, kNoColour,
          uint32_t(number));
    Print(image::kNameEntryPromptFormat);
    // The name, compressed when it does not fit before the commands.
    const int32_t language = Language();
    const uint32_t nameOffset = language < 0 ? 0u : TableEntry(r, kMoveListNameOffsetsRef + language, b);
    PoolString(r, language < 0 ? -1 : kMoveListNamePoolRef + language, nameOffset, buffer, kStringBytes);
    const float xn = x + LoadFloat(image::kAt820068D0);
    const float available = left - xn - LoadFloat(image::kAt82003F64);
    GuestStackFrame sizes(16);
    const GuestAddress wOut = sizes.Take(4, 4), hOut = sizes.Take(4, 4);
    Store32(wOut, 0), Store32(hOut, 0);
    CallRegistered<&render::DebugTextExtentText>(wOut, hOut, buffer);
    const float wn = LoadFloat(wOut);
    if (available > wn) {
        Print(image::kBannerTextFormat, Slot(xn), Slot(y1), kNoColour, buffer);
    } else {
        const float s =
            wn > 0.0f ? std::max(available / wn, LoadFloat(image::kAt82003FB4)) : LoadFloat(image::kAt82003FB4);
        Print(image::kMoveListSqueezedNameFormat, Slot(xn), Slot(y1), Slot(s), Load64(image::kAt82006828), kNoColour,
              buffer);
    }
    // The description with its command notation.
    const uint32_t descOffset = language < 0 ? 0u : TableEntry(r, kMoveListDescriptionRef + language, b);
    PoolString(r, language < 0 ? -1 : kMoveListNamePoolRef + language, descOffset, buffer, kStringBytes);
    const uint32_t length = uint32_t(GuestStrLen(buffer));
    for (uint32_t i = 0; i < kStringBytes; ++i) Store8(converted + i, 0);
    if (length != 0) {
        Print(image::kMoveListDescriptionStartFormat, Slot(x + LoadFloat(image::kAt82000924)),
              Slot(y + LoadFloat(image::kAt82006BF4)), depth, kNoColour);
        uint8_t in[kStringBytes], out[kStringBytes];
        for (uint32_t i = 0; i < length; ++i) in[i] = Load8(buffer + i);
        const bool broken = length > 2 && std::memchr(in, ';', length) != nullptr;
        const uint32_t written = ConvertMoveDescription(in, length, out, kStringBytes);
        for (uint32_t i = 0; i < written; ++i) Store8(converted + i, out[i]);
        Print(image::kMoveListDescriptionFormat, Slot(x + LoadFloat(image::kAt82003F48)),
              Slot(y + (broken ? LoadFloat(image::kAt82006BCC) : LoadFloat(image::kAt82006BD0))), depth);
        Print(image::kCentredDoubleByteFormat, converted);
    }
    Print(image::kMoveListRowEndFormat, depth);
    // Up to three marks.
    const float markY[3] = {y1, y + LoadFloat(image::kAt82003E60), y + LoadFloat(image::kCursorSpacing)};
    for (int32_t k = 0; k < 3; ++k) {
        const uint32_t offset = TableEntry(r, kMoveListMarkRef + k, b);
        if (offset == 0) continue;
        PoolString(r, kMoveListCommandPoolRef, offset, buffer, 2);
        const uint32_t glyph = MapCommandGlyph(record, Load8(buffer));
        Print(image::kMoveListMarkFormat, Slot(x + LoadFloat(image::kRatingCardRightX)), Slot(markY[k]), scale, scale,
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
        CallRegistered<&DrawMoveListRow>(record, uint32_t{0}, uint32_t{0}, move, item + 1,
                                         LoadFloat(image::kAt82006E98),
                                         LoadFloat(image::kTextZ) + float(i) * LoadFloat(image::kMoveListRowHeight));
    }
    CallRegistered<&DrawMoveListFrame>(record);
    CallRegistered<&DrawPageScrollBar>(record);
}
GUEST_ROUTINE_AT(0x8210BBF8, DrawMoveListPage);

// ---- the frame ----

namespace {

constexpr GuestAddress kPageLayout = 0x824F8B10;
float RowX(int32_t r) { return LoadFloat(kPageLayout + 16u * uint32_t(r)); }
float RowY(int32_t r) { return LoadFloat(kPageLayout + 16u * uint32_t(r) + 4); }
uint32_t PageLabel(int32_t r) { return r < 8 ? 0x04000038u + uint32_t(r) : 0x04000057u; }

// The pulse of the cursor marks: 0x00GGGGFF.
uint32_t CursorColour() {
    const float t = float(Load32(kFrameCounterWord));
    const float s = framework::AngleSin(LoadFloat(image::kAt820067A0) * LoadFloat(kFrameStep) * t);
    const float level =
        ((1.0f + s) * LoadFloat(image::kAt82003F90) + LoadFloat(image::kAt82003FB4)) * LoadFloat(image::kAt820007EC);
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
    const float w = LoadFloat(image::kAt82005080);
    Print(image::kMoveListFrameModeFormat, uint32_t{1});
    const uint32_t cursor = CursorColour();
    const int32_t k = std::clamp<int32_t>(r->page + r->extraPage, 0, 8);
    Print(image::kMoveListCursorLeftFormat, Slot(RowX(k) - LoadFloat(image::kAt820067B8)), Slot(RowY(k)),
          Load64(image::kMoveListTextDepth), cursor);
    Print(image::kMoveListCursorRightFormat, Slot(RowX(k) + w - LoadFloat(image::kAt8200092C)), Slot(RowY(k)),
          Load64(image::kMoveListTextDepth), cursor);
    for (int32_t row = 0; row < 3; ++row)
        Print(image::kCaptionFormat, Slot(RowX(row) + LoadFloat(image::kAt820067B8) - LoadFloat(image::kTwo)),
              Slot(RowY(row) - LoadFloat(image::kAt82003F2C)), kWhite, Text(PageLabel(row)));
    const auto centred = [&](int32_t row, float dy, uint32_t colour, bool fitsAtStart) {
        const float width = Measure(image::kCaptionBExtentFormat, Text(PageLabel(row)));
        const float half = (w - width) * 0.5f;
        const float offset = fitsAtStart ? (half <= 0.0f ? half : 0.0f) : (half >= 0.0f ? half : 0.0f);
        Print(image::kAt82006DC4, Slot(RowX(row) + offset), Slot(RowY(row) + dy), colour, Text(PageLabel(row)));
    };
    centred(3, -1.0f, kWhite, false);
    const bool noPageFour = p && (p->colourA == 2 || p->colourA == 18);
    if (noPageFour)
        Print(image::kMoveListNoPageFourFormat, Slot(RowX(4) + LoadFloat(image::kAt82004D50)),
              Slot(RowY(4) - LoadFloat(image::kAt82003F2C)), kRed);
    for (int32_t row = 4; row < 8; ++row) centred(row, 1.0f, row == 4 && noPageFour ? kGrey : kWhite, false);
    centred(8, 1.0f, kWhite, true);
    if (flow::GetGameState()->gameMode == flow::kGameModePractice && r->extraPage == 0) {
        const float width = Measure(image::kAt8200684C, Text(0x04000004), Text(0x04000001));
        Print(image::kAt82006838, Slot(LoadFloat(image::kMoveListPromptRight) - width), Load64(image::kMoveListPromptY),
              kWhite, Text(0x04000004), Text(0x04000001));
    } else {
        const float width = Measure(image::kAt8200686C, Text(0x04000004));
        Print(image::kAt8200685C, Slot(LoadFloat(image::kMoveListPromptRight) - width), Load64(image::kMoveListPromptY),
              kWhite, Text(0x04000004));
    }
    DrawFramedPanel(kColourA, kColourB, kColourD, 0, LoadFloat(image::kMoveListFrameX),
                    LoadFloat(image::kMoveListFrameY), LoadFloat(image::kMoveListPanelDepth),
                    LoadFloat(image::kCountdownX1), LoadFloat(image::kTitlePromptYMode9), LoadFloat(image::kTwo),
                    LoadFloat(image::kTwo));
    GuestStackFrame frame(16);
    GuestPtr<Float4> quad = frame.Alloc<Float4>();
    *quad = Float4{LoadFloat(image::kAt82000950), LoadFloat(image::kSecondShare), LoadFloat(image::kAt82000950), 1.0f};
    if (r->extraPage == 0) {
        const int32_t page = std::clamp<int32_t>(r->page, 0, 7);
        CallRegistered<&frontend::DrawPulsingScreenQuad>(RowX(page), RowY(page), LoadFloat(image::kMoveListCursorDepth),
                                                         w, LoadFloat(image::kAt820068D8), uint32_t{2}, quad.Address());
        CallRegistered<&frontend::DrawPulsingScreenQuad>(
            LoadFloat(image::kAt82006E98),
            LoadFloat(image::kTextZ) + float(int32_t(r->cursorRow)) * LoadFloat(image::kMoveListRowHeight),
            LoadFloat(image::kMoveListCursorDepth), LoadFloat(image::kMoveListRowWidth),
            LoadFloat(image::kMoveListCursorHeight), uint32_t{2}, quad.Address());
        for (int32_t i = 0; i < 4; ++i)
            DrawRowBox(0, 0, 0, 0, 0, LoadFloat(image::kAt82006E98),
                       LoadFloat(image::kTextZ) + float(i) * LoadFloat(image::kMoveListRowHeight),
                       LoadFloat(image::kMoveListPanelDepth));
    } else {
        CallRegistered<&frontend::DrawPulsingScreenQuad>(RowX(k), RowY(k), LoadFloat(image::kMoveListCursorDepth), w,
                                                         LoadFloat(image::kAt820068D8), uint32_t{1}, quad.Address());
    }
    for (int32_t row = 0; row < 9; ++row)
        DrawFramedPanel(kColourB, kColourC, kColourD, 0, RowX(row), RowY(row), LoadFloat(image::kMoveListPanelDepth), w,
                        LoadFloat(image::kAt820068D8), 0.0f, 0.0f);
    Rect(LoadFloat(image::kAt82006E98), LoadFloat(image::kMoveListFooterY), LoadFloat(image::kMoveListPanelDepth),
         LoadFloat(image::kMoveListRowWidth), LoadFloat(image::kMoveListFooterHeight), kColourA, 0);
    DrawFramedPanel(kColourB, kColourC, kColourD, 0, LoadFloat(image::kAt82006E98), LoadFloat(image::kAt8200DEC8),
                    LoadFloat(image::kMoveListPanelDepth), LoadFloat(image::kMoveListRowWidth),
                    LoadFloat(image::kAt82006BCC), 0.0f, 0.0f);
    Print(image::kMoveListFrameModeFormat, uint32_t{0});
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
    static constexpr GuestAddress kLetterColours[11] = {kLetterColourH, kLetterColourM, kLetterColourW, kLetterColourL,
                                                        kLetterColourT, kLetterColourU, kLetterColourA, kLetterColourS,
                                                        kLetterColourB, kLetterColourI, kLetterColourK};
    if (e >= 1 && e <= 12) return {kPlain[e - 1], 1, 0};
    if (e >= 15 && e <= 25) return {uint8_t(kLetters[e - 15]), 3, kLetterColours[e - 15]};
    return {0, 0, 0};
}

}  // namespace

void DrawMoveListLegend(GuestAddress record) {
    GuestPtr<MoveListRecord> r(record);
    static constexpr uint8_t kStepA[2][8] = {{16, 13, 12, 11, 14, 17, 18, 19}, {26, 23, 22, 21, 24, 27, 28, 29}};
    static constexpr uint8_t kPairs[9][2] = {{6, 6}, {7, 6}, {8, 6}, {6, 7}, {7, 7}, {8, 7}, {6, 8}, {7, 8}, {8, 8}};
    CallRegistered<&render::SetScreenTextDepth>(LoadFloat(image::kAt8200420C));
    be<int32_t>* c = r->extraCounters;
    c[0] = c[0] + 1;
    if (c[0] >= 31) {
        c[0] = 0;
        c[1] = c[1] + 1 > 7 ? 0 : c[1] + 1;
        c[2] = c[2] + 1 >= 9 ? 0 : c[2] + 1;
    }
    const int32_t stepA = std::clamp<int32_t>(c[1], 0, 7), stepB = std::clamp<int32_t>(c[2], 0, 8);
    const float w = LoadFloat(image::kAt82005080);
    uint32_t style = 1, colour = kWhite;
    const int32_t top = std::clamp<int32_t>(r->extraScroll, 0, kLegendRowCount - 9);
    for (int32_t e = top; e < top + 9; ++e) {
        float y = float(e - top) * LoadFloat(image::kAt82006808) + LoadFloat(image::kRowSecondStartFew);
        const GuestAddress row = kLegendRows + 8u * uint32_t(e);
        if (e >= 28 && e <= 35) {
            const int32_t n = e - 28;
            const GuestAddress label = Text(0x04000038u + uint32_t(n));
            if (n < 3) {
                Print(image::kCaptionFormat, Load64(image::kMoveListLegendLabelX),
                      Slot(y - LoadFloat(image::kAt82003F2C)), kWhite, label);
            } else {
                const float half = (w - Measure(image::kCaptionBExtentFormat, label)) * 0.5f;
                Print(image::kAt82006DC4, Slot(LoadFloat(image::kMoveListLegendX) + (half >= 0.0f ? half : 0.0f)),
                      Slot(y + 1.0f), kWhite, Text(0x04000038u + uint32_t(n)));
            }
            DrawFramedPanel(kColourB, kColourC, kColourD, 0, LoadFloat(image::kMoveListLegendX), y,
                            LoadFloat(image::kMoveListPanelDepth), w, LoadFloat(image::kAt820068D8), 0.0f, 0.0f);
        }
        const Glyph g = LegendGlyph(e);
        if (g.byte == 0xFD) {
            Print(image::kMoveListLegendPairFormat, Load64(image::kMoveListLegendRowX), Slot(y),
                  Load64(image::kMoveListLegendDepth), Load64(image::kMoveListLegendScale),
                  Load64(image::kMoveListLegendScale), uint32_t{kPairs[stepB][0]});
            Print(image::kMoveListLegendPairEndFormat, uint32_t{kPairs[stepB][1]});
        } else {
            uint32_t byte = 0x20;
            if (g.byte != 0) {
                style = g.style, colour = g.colour != 0 ? Load32(g.colour) : kWhite;
                byte = g.byte == 0xFF ? kStepA[0][stepA] : g.byte == 0xFE ? kStepA[1][stepA] : g.byte;
            }
            Print(image::kMoveListLegendStyleFormat, style, Load64(image::kMoveListLegendRowX), Slot(y),
                  Load64(image::kMoveListLegendDepth), colour, byte);
        }
        const bool heading = e == 0 || e == 14 || e == 27 || e == 37;
        const bool empty = e == 13 || e == 26;
        const float rowX = LoadFloat(row);
        const uint32_t id = Load32(row + 4);
        if (heading) {
            Print(image::kMoveListLegendTextFormat, Slot(rowX + LoadFloat(image::kAt82006E50)), Slot(y),
                  Load64(image::kMoveListLegendDepth), kWhite, Text(id));
        } else if (!empty && id > 1) {
            const GuestAddress text = Text(id);
            bool lineBreak = false;
            if (text != 0)
                for (GuestAddress a = text; Load8(a) != 0; ++a)
                    if (Load8(a) == 10) {
                        lineBreak = true;
                        break;
                    }
            if (lineBreak) y += LoadFloat(image::kTimerShift);
            const float indent = e >= 38 ? LoadFloat(image::kAt82006E40) : LoadFloat(image::kAt82006E44);
            Print(image::kAt82006B78, Slot(rowX + indent), Slot(y), Load64(image::kMoveListLegendDepth), kWhite,
                  Text(id));
        }
    }
}
GUEST_ROUTINE_AT(0x8210A360, DrawMoveListLegend);

}  // namespace game::flow
