// The records table panels: cells, construction and column layout, the row
// drawers and the per-frame update with its scrolling.
#include "game/frontend/records/records_panels.h"

#include <cstring>

#include "game/fight/tasks/character_setup.h"
#include "game/flow/match/character_tables.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_native.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/records/records_internal.h"
#include "game/frontend/records/records_screens.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/progress/storage_job.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_tables.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/progress/slot_maps.h"
#include "standins/crt/format.h"

namespace game::frontend {

namespace {

using framework::Float4;
using framework::TaskNode;
using framework::native::Fmadd;
using namespace records_detail;

void Style(GuestAddress style, double scale, uint32_t colour) { Print(style, scale, scale, colour); }

// ---- cell geometry -----------------------------------------------------------------------

struct Cell {
    float x0, y0, w, rowHeight;
};

const Float4& PositionOf(const RecordTablePanel& p) { return *GuestPtr<Float4>(p.position); }

// 26.113's geometry: k = r - f; Y = R k + (R - H) / 2 as one fused multiply-add.
float RowOffset(const RecordTablePanel& p, int32_t column, int32_t row) {
    const float r = p.rowHeight;
    const float k = static_cast<float>(row - p.scroll);
    return Fmadd(r, k, 0.5f * (r - p.columnHeight[column]));
}

// Departure: a column outside the six is no cell (the console read past the columns).
bool ColumnOk(int32_t column) { return column >= 0 && column < kRecordColumnLimit; }

// The cells of the statistics views: x0, y0 and the width.
Cell CellOf(const RecordTablePanel& p, int32_t column, int32_t row) {
    const Float4& pos = PositionOf(p);
    const float r = p.rowHeight;
    const float i = static_cast<float>(row - p.scroll);
    return {pos.x + p.bodyX + p.columnX[column], pos.y + p.bodyY + i * r + (r - p.columnHeight[column]) / 2.0f - 1.0f,
            p.columnWidth[column], r};
}

// Copies a text of at most `size - 1` bytes with its terminator.
void CopyBounded(GuestAddress to, GuestAddress from, uint32_t size) {
    uint32_t n = 0;
    for (; n + 1 < size; ++n) {
        const uint8_t c = Load8(from + n);
        if (c == 0) break;
        Store8(to + n, c);
    }
    Store8(to + n, 0);
}

constexpr uint32_t kCellTextSize = 256;
constexpr uint32_t kRankLabelSize = 64;

}  // namespace

void FormatRankLabel(GuestAddress, GuestAddress buffer, int32_t n) {
    guest::GuestStackFrame frame(kCellTextSize + 16);
    const GuestAddress s = frame.Take(kCellTextSize, 8);
    const GuestAddress t = CallRegistered<&text::LookupText>(0x0700003Du + static_cast<uint32_t>(n), Language());
    crt::sprintf(s, kCellTextSize, image::kAt8200552C, t);
    auto digit = [](uint8_t c) { return c >= '0' && c <= '9'; };
    const GuestAddress empty = s + kCellTextSize - 1;  // the frame's last byte stays 0
    const GuestAddress prefix = digit(Load8(s)) ? empty : s;
    GuestAddress at = s;
    while (Load8(at) != 0 && !digit(Load8(at))) ++at;
    while (Load8(at) != 0 && digit(Load8(at))) ++at;
    const GuestAddress suffix = Load8(at) != 0 ? at : empty;
    // Departure: the label goes into the caller's buffer of kRankLabelSize bytes (the
    // console's sprintf had no bound).
    crt::sprintf(buffer, kRankLabelSize, image::kRankLabelFormat, image::kRankLabelPrefixFormat, prefix,
                 image::kRankLabelNumberFormat, n + 1, image::kNameEntryPromptFormat, suffix);
}
GUEST_ROUTINE_AT(0x8216F660, FormatRankLabel);

void DrawListRankCell(GuestPtr<RecordTablePanel> panel, int32_t column, int32_t row, int32_t n) {
    if (!ColumnOk(column)) return;
    const RecordTablePanel& p = *panel;
    guest::GuestStackFrame frame(kRankLabelSize + 16);
    const GuestAddress b = frame.Take(kRankLabelSize, 8);
    FormatRankLabel(0, b, n);
    const Extent e = Measure(image::kCentredDoubleByteFormat, b);
    const Float4& pos = PositionOf(p);
    const float x = pos.x + p.bodyX + p.columnX[column];
    const float y = pos.y + p.bodyY + Fmadd(0.5f, p.rowHeight - e.h, RowOffset(p, column, row) - 1.0f);
    Print(image::kLineFormat, double(x), double(y), b);
}
GUEST_ROUTINE_AT(0x8216F788, DrawListRankCell);

void DrawCharacterNameCell(GuestPtr<RecordTablePanel> panel, int32_t column, int32_t row, int32_t character,
                           int32_t alignment) {
    if (!ColumnOk(column)) return;
    const RecordsTableImageData& d = g_recordsTableImageData;
    const RecordTablePanel& p = *panel;
    const int16_t code = flow::GetCharacterCode(character);
    const GuestAddress name = CallRegistered<&flow::GetCharacterInfoWord>(code);
    guest::GuestStackFrame frame(kCellTextSize + 16);
    const GuestAddress b = frame.Take(kCellTextSize, 8);
    if (name != 0) CopyBounded(b, name, kCellTextSize);
    for (GuestAddress c = b; Load8(c) != 0; ++c) {
        const uint8_t ch = Load8(c);
        if (ch >= 'a' && ch <= 'z') Store8(c, static_cast<uint8_t>(ch - 'a' + 'A'));
    }
    Print(d.nameStyle);
    const Cell c = CellOf(p, column, row);
    if (alignment == 0) {
        CallRegistered<&render::DebugPrintAtText>(c.x0 + c.w / 2.0f, c.y0 + c.rowHeight / 2.0f, b);
        return;
    }
    const Extent e = MeasureText(b);
    Print(d.nameFormat, double(c.x0 + c.w - e.w), double(c.y0 + (c.rowHeight - e.h) / 2.0f), b);
}
GUEST_ROUTINE_AT(0x8216F8A0, DrawCharacterNameCell);

void DrawListTextCell(GuestPtr<RecordTablePanel> panel, int32_t column, int32_t row, GuestAddress text,
                      int32_t alignment) {
    if (!ColumnOk(column) || text == 0) return;
    const RecordTablePanel& p = *panel;
    guest::GuestStackFrame frame(kCellTextSize + 16);
    const GuestAddress b = frame.Take(kCellTextSize, 8);
    // Departure: the copy holds at most 255 bytes of the text (the console's copy had no bound).
    CopyBounded(b, text, kCellTextSize);
    for (uint32_t n = static_cast<uint32_t>(std::strlen(reinterpret_cast<const char*>(HostPtr(b))));
         n > 0 && Load8(b + n - 1) == ' '; --n)
        Store8(b + n - 1, 0);
    Print(image::kNameEntryPromptFormat);
    const Float4& pos = PositionOf(p);
    const float x0 = pos.x + p.bodyX + p.columnX[column];
    const float y0 = pos.y + p.bodyY + RowOffset(p, column, row) - 1.0f;
    if (alignment == 0) {
        CallRegistered<&render::DebugPrintAtText>(x0 + 0.5f * p.columnWidth[column], y0 + 0.5f * p.rowHeight, b);
        return;
    }
    // Measured as passed, trailing spaces and all (within the copy's bound).
    guest::GuestStackFrame whole(kCellTextSize + 16);
    const GuestAddress untrimmed = whole.Take(kCellTextSize, 8);
    CopyBounded(untrimmed, text, kCellTextSize);
    const Extent e = MeasureText(untrimmed);
    Print(image::kMarkupPlacedFormat, double(x0 + p.columnWidth[column] - e.w), double(y0 + 0.5f * (p.rowHeight - e.h)),
          b);
}
GUEST_ROUTINE_AT(0x8216FA40, DrawListTextCell);

void DrawListDecimalCell(GuestPtr<RecordTablePanel> panel, int32_t column, int32_t row, float value, float lowest,
                         float highest) {
    if (!ColumnOk(column)) return;
    const RecordTablePanel& p = *panel;
    float v = value;
    if (lowest > v) v = lowest;
    if (v > highest) v = highest;
    guest::GuestStackFrame frame(kCellTextSize + 16);
    const GuestAddress b = frame.Take(kCellTextSize, 8);
    crt::sprintf(b, kCellTextSize, image::kDecimalValueFormat, double(v));
    // Departure: without a point in the first ten characters there is no fraction part
    // (the console left it open).
    GuestAddress fraction = b + kCellTextSize - 1;
    for (uint32_t i = 0; i < 10 && Load8(b + i) != 0; ++i) {
        if (Load8(b + i) == '.') {
            Store8(b + i, 0);
            fraction = b + i + 1;
            break;
        }
    }
    const Extent e = Measure(image::kDecimalCellExtentFormat, b, fraction);
    const Float4& pos = PositionOf(p);
    const float x = pos.x + p.bodyX + p.columnX[column] + p.columnWidth[column] - e.w;
    const float y = pos.y + p.bodyY + RowOffset(p, column, row) - 1.0f + 0.5f * (p.rowHeight - e.h);
    Print(image::kDecimalCellFormat, double(x), double(y), b, fraction);
}
GUEST_ROUTINE_AT(0x8216FC18, DrawListDecimalCell);

void DrawNumberCell(GuestPtr<RecordTablePanel> panel, int32_t column, int32_t row, int32_t value, int32_t alignment,
                    int32_t lowest, int32_t highest) {
    if (!ColumnOk(column)) return;
    const RecordsTableImageData& d = g_recordsTableImageData;
    int32_t v = value;
    if (v < lowest) v = lowest;
    if (v > highest) v = highest;
    Print(d.numberStyle);
    const Extent e = Measure(d.numberMeasureFormat, v);
    const Cell c = CellOf(*panel, column, row);
    const float y = c.y0 + (c.rowHeight - e.h) / 2.0f;
    if (alignment == 2) Print(d.numberFormat, double(c.x0 + c.w - e.w), double(y), v);
    else if (alignment == 1) PrintAt(c.x0 + (c.w - e.w) / 2.0f, c.y0 + c.rowHeight / 2.0f, d.numberCentredFormat, v);
    else Print(d.numberFormat, double(c.x0), double(y), v);
}
GUEST_ROUTINE_AT(0x8216FD90, DrawNumberCell);

void DrawTimeBytesCell(GuestPtr<RecordTablePanel> panel, int32_t column, int32_t row, uint32_t minutes,
                       uint32_t seconds, uint32_t hundredths) {
    if (!ColumnOk(column)) return;
    const RecordsTableImageData& d = g_recordsTableImageData;
    guest::GuestStackFrame frame(kCellTextSize + 16);
    const GuestAddress b = frame.Take(kCellTextSize, 8);  // cleared
    if (d.timePrefix != 0) std::memcpy(HostPtr(b), HostPtr(d.timePrefix), 33);
    const uint32_t m = minutes & 0xFF, s = seconds & 0xFF, h = hundredths & 0xFF;
    const Extent e = Measure(d.timeMeasureFormat, b, m, s, h);
    const Cell c = CellOf(*panel, column, row);
    Print(d.timeFormat, double(c.x0 + c.w - e.w), double(c.y0 + (c.rowHeight - e.h) / 2.0f), b, m, s, h);
}
GUEST_ROUTINE_AT(0x8216FF70, DrawTimeBytesCell);

void InitRecordTablePanel(GuestPtr<RecordTablePanel> panel, int32_t kind, GuestAddress position, int32_t elementFlag,
                          GuestAddress captionRow, GuestAddress sampleRow) {
    const RecordsTableImageData& d = g_recordsTableImageData;
    RecordTablePanel& p = *panel;
    p.position = position;
    p.kind = kind;
    p.padRecord = 0;
    Store32(panel.Address(), d.baseDescriptor);
    const Float4& pos = *GuestPtr<Float4>(position);
    p.element = CallRegistered<&SpawnScreenElementTask>(GuestPtr<TaskNode>(panel.Address()), float(pos.x), float(pos.y),
                                                        float(pos.z), d.elementWidth, d.elementHeight,
                                                        elementFlag == 0 ? d.elementOpening : 0.0f, d.elementClosing,
                                                        GuestAddress(0), GuestAddress(0), GuestAddress(0), 1u);
    int32_t rows = 0;
    if (IsTeamRecordKind(kind)) {
        guest::GuestStackFrame frame(sizeof(RecordEntry) + 8);
        GuestPtr<RecordEntry> entry = frame.Alloc<RecordEntry>();
        for (int32_t i = 0; i < kRecordEntryCount; ++i) {
            CopyRecordEntry(Records(), entry.Address(), kind, i);
            if (entry->members[0] != 0xFF) ++rows;
        }
    } else {
        for (int32_t id = 0; id < 21; ++id)
            if (CallRegistered<&progress::GetCharacterUnlockStatus>(flow::GetCharacterCode(id)) >= 2) ++rows;
        if (kind >= kRecordKindUsage && kind <= kRecordKindWinRateB)
            for (int32_t id : {30, 32, 31})
                if (CallRegistered<&fight::IsVariantAvailable>(id, 1, 0) != 0) ++rows;
    }
    p.visibleRows = kRecordVisibleRows;
    p.lastScroll = rows - kRecordVisibleRows;

    // Departure: titles and captions through the bounded formatter into their buffers.
    struct Title {
        uint32_t a, b;
    };
    static constexpr Title kTitles[kRecordKindCount] = {
        {0x1000002, 0},         {0x1000004, 0x1000005}, {0x1000004, 0x1000006}, {0x1000004, 0x1000007},
        {0x1000008, 0},         {0x1000009, 0},         {0x100000D, 0},         {0x100000F, 0x1000010},
        {0x100000F, 0x1000011}, {0x100000F, 0x1000012}, {0x1000013, 0x1000014}, {0x1000013, 0x1000015},
        {0x1000013, 0x1000016}, {0x100001B, 0},         {0x5000090, 0},         {0x1000003, 0},
        {0x100000E, 0}};
    static constexpr uint32_t kCaptions[kRecordCaptionCount] = {0x5000091, 0x5000092, 0x5000093, 0x5000094, 0x5000095,
                                                                0x5000096, 0x5000097, 0x5000098, 0x5000099, 0x500009A,
                                                                0x500009B, 0x700000B, 0x500009C};
    const int32_t language = Language();
    auto lookup = [language](uint32_t id) { return CallRegistered<&text::LookupText>(id, language); };
    for (int k = 0; k < kRecordKindCount; ++k) {
        const GuestAddress out = kRecordTitleBuffersAddress + kRecordTitleSize * static_cast<uint32_t>(k);
        Store8(out, 0);
        if (kTitles[k].b == 0) {
            if (d.oneTitleFormat != 0) crt::sprintf(out, kRecordTitleSize, d.oneTitleFormat, lookup(kTitles[k].a));
        } else if (d.twoTitleFormat != 0) {
            crt::sprintf(out, kRecordTitleSize, d.twoTitleFormat, lookup(kTitles[k].a), lookup(kTitles[k].b));
        }
    }
    for (int k = 0; k < kRecordCaptionCount; ++k) {
        const GuestAddress out = kRecordCaptionBuffersAddress + kRecordCaptionSize * static_cast<uint32_t>(k);
        Store8(out, 0);
        if (d.captionFormat != 0) crt::sprintf(out, kRecordCaptionSize, d.captionFormat, lookup(kCaptions[k]));
    }
    // Caption pointers of the six rows (-1: no caption in that column).
    static constexpr int8_t kRowCaptions[kRecordColumnRows][kRecordColumnLimit] = {
        {0, 1, 2, 3, -1, -1}, {0, 1, 4, 5, -1, -1},  {0, 1, 6, 7, 8, 9},
        {0, 1, 4, 5, -1, -1}, {0, 1, 10, 11, 5, -1}, {0, 12, 4, 5, -1, -1}};
    for (int r = 0; r < kRecordColumnRows; ++r)
        for (int c = 0; c < kRecordColumnLimit; ++c)
            Store32(kRecordColumnTextTableAddress + kRecordColumnRowSize * r + 4 * c,
                    kRowCaptions[r][c] < 0 ? 0
                                           : kRecordCaptionBuffersAddress +
                                                 kRecordCaptionSize * static_cast<uint32_t>(kRowCaptions[r][c]));

    const float lineHeight = Measure(d.headerStyle, d.headerScale, d.headerScale).h;
    const GuestAddress element = p.element;
    const float width = element != 0 ? LoadFloat(element + kElementWidth) : 0.0f;
    const float height = element != 0 ? LoadFloat(element + kElementHeight) : 0.0f;
    p.headerX = d.headerMarginX;
    p.headerY = d.headerMarginY;
    p.headerWidth = width - d.sideMargin;
    p.headerLineHeight = lineHeight;
    p.bodyX = p.headerX;
    p.bodyY = 2.0f * p.headerY + lineHeight;
    p.bodyWidth = p.headerWidth;
    p.bodyHeight = height - p.headerY - lineHeight - p.headerX;
    LayoutRecordTableColumns(panel, captionRow, sampleRow);
    p.ready = 1;
    p.rowHeight = p.bodyHeight / static_cast<float>(int32_t(p.visibleRows));
}
GUEST_ROUTINE_AT(0x82171358, InitRecordTablePanel);

namespace {

GuestAddress InitVariant(GuestAddress node, GuestAddress position, int32_t flag, int32_t kind, int row) {
    const GuestAddress captions = kRecordColumnTextTableAddress + kRecordColumnRowSize * static_cast<uint32_t>(row);
    InitRecordTablePanel(GuestPtr<RecordTablePanel>(node), kind, position, flag, captions, captions + 24);
    Store32(node, g_recordsTableImageData.variantDescriptors[row]);
    return node;
}

}  // namespace

GuestAddress InitRecordTablePanel0(GuestAddress node, GuestAddress position, int32_t flag, int32_t kind) {
    return InitVariant(node, position, flag, kind, 0);
}
GUEST_ROUTINE_AT(0x82171B70, InitRecordTablePanel0);

GuestAddress InitRecordTablePanel1(GuestAddress node, GuestAddress position, int32_t flag, int32_t kind) {
    return InitVariant(node, position, flag, kind, 1);
}
GUEST_ROUTINE_AT(0x82171C58, InitRecordTablePanel1);

namespace {

// The name column: the text cell with the name, or the character's name
// when the entry has none.
void DrawNameColumn(GuestPtr<RecordTablePanel> panel, int32_t column, GuestAddress row, int32_t index) {
    const RecordRow& r = *GuestPtr<RecordRow>(row);
    if (r.name[0] == 0) DrawCharacterNameCell(panel, column, index, r.character, 0);
    else DrawListTextCell(panel, column, index, row + offsetof(RecordRow, name), 0);
}

}  // namespace

void DrawRankingRowA(GuestPtr<RecordTablePanel> panel, GuestAddress row, int32_t index) {
    const RecordRow& r = *GuestPtr<RecordRow>(row);
    DrawListRankCell(panel, 0, index, index);
    DrawCharacterNameCell(panel, 1, index, r.character, 0);
    DrawTimeBytesCell(panel, 2, index, r.minutes, r.seconds, r.hundredths);
    DrawNameColumn(panel, 3, row, index);
}
GUEST_ROUTINE_AT(0x82171CB8, DrawRankingRowA);

void DrawRankingRowB(GuestPtr<RecordTablePanel> panel, GuestAddress row, int32_t index) {
    const RecordRow& r = *GuestPtr<RecordRow>(row);
    DrawListRankCell(panel, 0, index, index);
    DrawCharacterNameCell(panel, 1, index, r.character, 0);
    DrawNumberCell(panel, 2, index, static_cast<int32_t>(uint32_t(r.score)), 2, 0, 99999);
    DrawTimeBytesCell(panel, 3, index, r.minutes, r.seconds, r.hundredths);
    DrawNameColumn(panel, 4, row, index);
}
GUEST_ROUTINE_AT(0x82171F78, DrawRankingRowB);

void DrawRankingRowC(GuestPtr<RecordTablePanel> panel, GuestAddress row, int32_t index) {
    const RecordRow& r = *GuestPtr<RecordRow>(row);
    DrawListRankCell(panel, 0, index, index);
    DrawNumberCell(panel, 1, index, r.teamSize, 1, 0, 99999);
    DrawTimeBytesCell(panel, 2, index, r.minutes, r.seconds, r.hundredths);
    DrawNameColumn(panel, 3, row, index);
}
GUEST_ROUTINE_AT(0x821720A8, DrawRankingRowC);

GuestAddress InitRecordTablePanel2(GuestAddress node, GuestAddress position, int32_t flag, int32_t kind) {
    return InitVariant(node, position, flag, kind, 2);
}
GUEST_ROUTINE(InitRecordTablePanel2);

GuestAddress InitRecordTablePanel3(GuestAddress node, GuestAddress position, int32_t flag, int32_t kind) {
    return InitVariant(node, position, flag, kind, 3);
}
GUEST_ROUTINE(InitRecordTablePanel3);

GuestAddress InitRecordTablePanel4(GuestAddress node, GuestAddress position, int32_t flag, int32_t kind) {
    return InitVariant(node, position, flag, kind, 4);
}
GUEST_ROUTINE(InitRecordTablePanel4);

GuestAddress InitRecordTablePanel5(GuestAddress node, GuestAddress position, int32_t flag, int32_t kind) {
    return InitVariant(node, position, flag, kind, 5);
}
GUEST_ROUTINE(InitRecordTablePanel5);

void LayoutRecordTableColumns(GuestPtr<RecordTablePanel> panel, GuestAddress captionRow, GuestAddress sampleRow) {
    const RecordsTableImageData& d = g_recordsTableImageData;
    RecordTablePanel& p = *panel;
    p.captions = captionRow;
    p.columnCount = 0;
    CallRegistered<&render::ResetDebugText>(0);
    float total = 0.0f;
    int32_t count = 0;
    for (; count < kRecordColumnLimit; ++count) {
        const GuestAddress caption = Load32(captionRow + 4 * static_cast<uint32_t>(count));
        const GuestAddress sample = Load32(sampleRow + 4 * static_cast<uint32_t>(count));
        if (caption == 0 || sample == 0) break;
        Style(d.headerStyle, d.headerScale, 0xFFFFFFFFu);
        const Extent c = MeasureText(caption);
        Style(d.bodyStyle, d.bodyScale, 0xFFFFFFFFu);
        const Extent s = MeasureText(sample);
        p.columnWidth[count] = c.w > s.w ? c.w : s.w;
        p.columnHeight[count] = s.h;
        total += p.columnWidth[count];
    }
    p.columnCount = count;
    if (count == 0) return;  // no column: nothing to place
    p.columnX[0] = 0.0f;
    p.columnX[count - 1] = p.bodyWidth - p.columnWidth[count - 1];
    if (count >= 2) {
        const float gap = (p.bodyWidth - total) / static_cast<float>(count - 1);
        for (int32_t i = 1; i < count - 1; ++i) p.columnX[i] = p.columnX[i - 1] + p.columnWidth[i - 1] + gap;
    }
}
GUEST_ROUTINE(LayoutRecordTableColumns);

void DrawUsageStatsRow(GuestPtr<RecordTablePanel> panel, GuestAddress row, int32_t index) {
    const RecordRow& r = *GuestPtr<RecordRow>(row);
    DrawListRankCell(panel, 0, index, index);
    DrawCharacterNameCell(panel, 1, index, r.character, 0);
    DrawListDecimalCell(panel, 2, index, r.value24, 0.0f, g_recordsTableImageData.decimalHighest);
    DrawNumberCell(panel, 3, index, static_cast<int32_t>(uint32_t(r.word20)), 2, 0, 99999);
}
GUEST_ROUTINE(DrawUsageStatsRow);

void DrawCharacterStatsRow(GuestPtr<RecordTablePanel> panel, GuestAddress row, int32_t index) {
    const RecordRow& r = *GuestPtr<RecordRow>(row);
    DrawListRankCell(panel, 0, index, index);
    DrawCharacterNameCell(panel, 1, index, r.character, 0);
    DrawListDecimalCell(panel, 2, index, r.value24, 0.0f, g_recordsTableImageData.decimalHighest);
    DrawNumberCell(panel, 3, index, static_cast<int32_t>(uint32_t(r.score)), 2, 0, 99999);
    DrawNumberCell(panel, 4, index, static_cast<int32_t>(uint32_t(r.word14)), 2, 0, 99999);
    DrawNumberCell(panel, 5, index, static_cast<int32_t>(uint32_t(r.word18)), 2, 0, 99999);
}
GUEST_ROUTINE(DrawCharacterStatsRow);

void UpdateRecordTablePanel(GuestPtr<RecordTablePanel> panel) {
    const RecordsTableImageData& d = g_recordsTableImageData;
    RecordTablePanel& p = *panel;
    const GuestAddress element = p.element;
    // A panel whose element was not spawned has nothing to follow or draw.
    if (element == 0) return;
    const uint32_t mode = Load32(element + kElementMode);
    if (mode == kElementFinished) {
        GuestPtr<TaskNode>(panel.Address())->command = 1;
        return;
    }
    const Float4& pos = PositionOf(p);
    StoreFloat(element + 0, pos.x);
    StoreFloat(element + 4, pos.y);
    StoreFloat(element + 8, pos.z);
    if (int32_t(p.ready) <= 0 || mode != kElementShown) return;
    const float ex = LoadFloat(element), ey = LoadFloat(element + 4), ez = LoadFloat(element + 8);
    const float ew = LoadFloat(element + kElementWidth);
    guest::GuestStackFrame frame(sizeof(RecordRow) + 32);
    GuestPtr<Float4> corner = frame.Alloc<Float4>();
    auto rect = [&](float x, float y, float z, float w, float h, uint32_t colour, uint32_t drawMode) {
        corner->x = x;
        corner->y = y;
        corner->z = z;
        corner->w = 1.0f;
        CallRegistered<&render::DrawScreenRectXY>(corner, w, h, colour, drawMode);
    };
    // The header rule.
    rect(ex + d.ruleMargin / 2.0f, ey + (p.headerY + p.headerLineHeight + p.bodyY) / 2.0f - 1.0f, d.lineDepth,
         ew - d.ruleMargin, d.lineThickness, 0xFFFFFFFFu, 0);
    CallRegistered<&render::ResetDebugText>(0);
    Style(d.headerStyle, d.headerScale, 0xF16131FFu);
    const int32_t columns = int32_t(p.columnCount) < kRecordColumnLimit ? int32_t(p.columnCount) : kRecordColumnLimit;
    for (int32_t j = 0; j < columns; ++j) {
        const GuestAddress caption = p.captions != 0 ? Load32(p.captions + 4 * static_cast<uint32_t>(j)) : 0;
        if (caption == 0) continue;
        CallRegistered<&render::DebugPrintAtText>(ex + p.headerX + p.columnX[j] + p.columnWidth[j] / 2.0f,
                                                  ey + p.headerY + p.headerLineHeight / 2.0f + d.lineThickness,
                                                  caption);
    }
    if (p.padRecord != 0) {
        const uint32_t buttons = GuestPtr<input::PadInputRecord>(p.padRecord)->repeat;  // the step word +12
        if (buttons & 0x2000) {
            if (int32_t(p.scroll) - 1 < 0) {
                p.scroll = 0;
            } else {
                CallRegistered<&sound::PlaySoundEffect>(17, 0.0f);
                p.scroll = p.scroll - 1;
            }
        }
        if ((buttons & 0x1000) && int32_t(p.scroll) + 1 <= int32_t(p.lastScroll)) {
            CallRegistered<&sound::PlaySoundEffect>(17, 0.0f);
            p.scroll = p.scroll + 1;
        }
    }
    Style(d.bodyStyle, d.bodyScale, 0xFFFFFFFFu);
    const float bodyLine = d.lineSample != 0 ? MeasureText(d.lineSample).h : 0.0f;
    const GuestAddress row = frame.Take(sizeof(RecordRow), 8);
    // The row drawer is the descriptor's sixth word (+20): the image's panel
    // descriptors lie 24 bytes apart, so a word at +24 would be the next
    // descriptor's start routine.
    const GuestAddress drawRow = Load32(Load32(panel.Address()) + 4 * 5);
    const int32_t first = p.scroll;
    for (int32_t i = 0; i < kRecordVisibleRows; ++i) {
        const int32_t r = first + i;
        if (i != kRecordVisibleRows - 1)
            rect(ex + p.bodyX,
                 ey + p.bodyY + static_cast<float>(i) * p.rowHeight + (p.rowHeight - p.columnHeight[0]) / 2.0f +
                     bodyLine,
                 d.lineDepth, p.bodyWidth, d.lineThickness, 0xFFFFFFFFu, 0);
        FillRecordRow(Records(), row, p.kind, r);
        if (drawRow != 0) CallGuest<void>(drawRow, panel, row, r);
    }
    // The heading and the title in the band.
    Style(d.headingStyle, d.bodyScale, 0xFFFFFFFFu);
    const float headingLine = d.lineSample != 0 ? MeasureText(d.lineSample).h : 0.0f;
    Print(d.headingFormat, double(ex), double(d.bandTop + (d.bandHeight - headingLine) / 2.0f),
          CallRegistered<&text::LookupText>(0x500008Fu, Language()));
    Style(d.titleStyle, d.bodyScale, 0xFFFFFFFFu);
    const float titleLine = d.lineSample != 0 ? MeasureText(d.lineSample).h : 0.0f;
    const int32_t kind = p.kind;
    if (kind >= 0 && kind < kRecordKindCount)
        Print(d.titleFormat, double(d.bandTop + (d.bandHeight - titleLine) / 2.0f),
              kRecordTitleBuffersAddress + kRecordTitleSize * static_cast<uint32_t>(kind));
    // The grid.
    const float gz = ez - d.gridDepthOffset;
    for (int32_t j = 0; j < columns; ++j)
        rect(ex + p.headerX + p.columnX[j], ey + p.headerY, gz, p.columnWidth[j], p.headerLineHeight, 0x40404080u, 1);
    for (int32_t i = 0; i < kRecordVisibleRows; ++i)
        for (int32_t j = 0; j < columns; ++j)
            rect(ex + p.bodyX + p.columnX[j], ey + p.bodyY + static_cast<float>(i) * p.rowHeight, gz, p.columnWidth[j],
                 p.rowHeight - d.lineThickness, 0x40404080u, 2);
}
GUEST_ROUTINE(UpdateRecordTablePanel);

}  // namespace game::frontend
