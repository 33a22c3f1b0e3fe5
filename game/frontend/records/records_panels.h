// The records table panels of the records browser: construction and column
// layout, the per-frame update with its scrolling, and the cells and row
// drawers of the ranking tables and the statistics views.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "game/frontend/records_tables.h"
#include "game/records/image_constants.h"
#include "game/records/task_header.h"
#include "guest/kit.h"
#include "game/frontend/records/records_screens.h"

namespace game::frontend {

inline constexpr int kRecordColumnLimit = 6;
inline constexpr int kRecordVisibleRows = 10;

// A table panel in its task node. Also called a list panel.
struct RecordTablePanel {
    framework::TaskHeader header;                // +0x000  class descriptor at +0
    be<uint32_t> position;                       // +0x50  three floats the panel follows
    be<uint32_t> padRecord;                      // +0x54  PadInputRecord that scrolls it, or 0
    be<uint32_t> element;                        // +0x58  the background element's work area
    be<int32_t> ready;                           // +0x5C
    be<int32_t> kind;                            // +0x60
    be<float> headerX;                           // +0x64
    be<float> headerY;                           // +0x68
    be<float> headerWidth;                       // +0x6C
    be<float> headerLineHeight;                  // +0x70
    be<float> bodyX;                             // +0x74
    be<float> bodyY;                             // +0x78
    be<float> bodyWidth;                         // +0x7C
    be<float> bodyHeight;                        // +0x80
    be<uint32_t> captions;                       // +0x84  a row of RecordColumnTextTable
    be<int32_t> columnCount;                     // +0x88
    be<float> columnX[kRecordColumnLimit];       // +0x8C
    be<float> columnWidth[kRecordColumnLimit];   // +0xA4
    be<float> columnHeight[kRecordColumnLimit];  // +0xBC
    be<float> rowHeight;                         // +0xD4
    be<int32_t> scroll;                          // +0xD8
    be<int32_t> lastScroll;                      // +0xDC
    be<int32_t> visibleRows;                     // +0xE0
};
static_assert(offsetof(RecordTablePanel, position) == 80 && offsetof(RecordTablePanel, kind) == 96);
static_assert(offsetof(RecordTablePanel, headerX) == 100 && offsetof(RecordTablePanel, bodyHeight) == 128);
static_assert(offsetof(RecordTablePanel, captions) == 132 && offsetof(RecordTablePanel, columnX) == 140);
static_assert(offsetof(RecordTablePanel, columnWidth) == 164 && offsetof(RecordTablePanel, columnHeight) == 188);
static_assert(offsetof(RecordTablePanel, rowHeight) == 212 && offsetof(RecordTablePanel, lastScroll) == 220);
static_assert(sizeof(RecordTablePanel) == 228);

// The background element's work area as the panel reads it.
inline constexpr uint32_t kElementWidth = 16, kElementHeight = 20, kElementMode = 24;
inline constexpr uint32_t kElementShown = 3, kElementFinished = 5;

// Six rows of 48 bytes: six caption pointers, then six sample-text pointers.
inline constexpr GuestAddress kRecordColumnTextTableAddress = 0x82516BB8;
inline constexpr uint32_t kRecordColumnRowSize = 48;
inline constexpr int kRecordColumnRows = 6;

// The shared title and caption buffers (a front-end records page).
inline constexpr GuestAddress kRecordsDataPage = 0x1BF0C000;
inline constexpr GuestAddress kRecordTitleBuffersAddress = kRecordsDataPage;  // 17 x 128
inline constexpr uint32_t kRecordTitleSize = 128;
inline constexpr GuestAddress kRecordCaptionBuffersAddress = kRecordsDataPage + 0x900;  // 13 x 32
inline constexpr uint32_t kRecordCaptionSize = 32;
inline constexpr int kRecordCaptionCount = 13;

// Host memory: constants of the game image the panels use that no address is
// known for; the image loader or a test fills them. Formats and styles are
// guest addresses of their strings (0: not known, nothing printed); the
// floats' defaults are sentinels.
struct RecordsTableImageData {
    // The variant descriptors of caption rows 0..5 (rows 0 and 1 are known).
    GuestAddress variantDescriptors[kRecordColumnRows] = {
        image::kRecordVariantDescriptor0, image::kRecordVariantDescriptor1, 0, image::kRecordVariantDescriptor1, 0, 0};
    GuestAddress baseDescriptor = 0;
    float elementWidth = -101.0f, elementHeight = -102.0f;
    float elementOpening = -103.0f, elementClosing = -104.0f;  // the element's sixth and seventh parameters
    float sideMargin = -105.0f, headerMarginX = -106.0f, headerMarginY = -107.0f;
    double headerScale = -108.0, bodyScale = -109.0;
    GuestAddress headerStyle = 0, bodyStyle = 0;  // printed with (scale, scale, colour)
    GuestAddress oneTitleFormat = 0, twoTitleFormat = 0, captionFormat = 0;
    GuestAddress lineSample = 0;  // the one-character measuring sample
    // Drawing.
    float ruleMargin = -110.0f, lineThickness = -111.0f, lineDepth = -112.0f, gridDepthOffset = -113.0f;
    float bandTop = -114.0f, bandHeight = -115.0f;
    GuestAddress headingStyle = 0, headingFormat = 0, titleStyle = 0, titleFormat = 0;
    // Cells.
    GuestAddress nameStyle = 0, nameFormat = 0;
    GuestAddress numberStyle = 0, numberMeasureFormat = 0, numberFormat = 0, numberCentredFormat = 0;
    GuestAddress timePrefix = 0, timeMeasureFormat = 0, timeFormat = 0;
    float decimalHighest = -116.0f;
};
inline RecordsTableImageData g_recordsTableImageData{};

// ---- cells (26.113's addresses) --------------------------------------------------------

void FormatRankLabel(GuestAddress unused, GuestAddress buffer, int32_t n);  // guest 0x8216F660
// Also called DrawRankCell.
void DrawListRankCell(GuestPtr<RecordTablePanel> panel, int32_t column, int32_t row, int32_t n);  // guest 0x8216F788
// Also called DrawListCharacterCell.
void DrawCharacterNameCell(GuestPtr<RecordTablePanel> panel, int32_t column, int32_t row, int32_t character,
                           int32_t alignment);  // guest 0x8216F8A0
void DrawListTextCell(GuestPtr<RecordTablePanel> panel, int32_t column, int32_t row, GuestAddress text,
                      int32_t alignment);  // guest 0x8216FA40
// Also called DrawDecimalCell.
void DrawListDecimalCell(GuestPtr<RecordTablePanel> panel, int32_t column, int32_t row, float value, float lowest,
                         float highest);  // guest 0x8216FC18
// Also called DrawListNumberCell.
void DrawNumberCell(GuestPtr<RecordTablePanel> panel, int32_t column, int32_t row, int32_t value, int32_t alignment,
                    int32_t lowest, int32_t highest);  // guest 0x8216FD90
// Also called DrawListByteTripleCell.
void DrawTimeBytesCell(GuestPtr<RecordTablePanel> panel, int32_t column, int32_t row, uint32_t minutes,
                       uint32_t seconds, uint32_t hundredths);  // guest 0x8216FF70

// ---- panels ----------------------------------------------------------------------------

// Also called SetUpListPanel.
void InitRecordTablePanel(GuestPtr<RecordTablePanel> panel, int32_t kind, GuestAddress position, int32_t elementFlag,
                          GuestAddress captionRow, GuestAddress sampleRow);  // guest 0x82171358
void LayoutRecordTableColumns(GuestPtr<RecordTablePanel> panel, GuestAddress captionRow, GuestAddress sampleRow);
// InitRecordTablePanel0 (guest 0x82171B70) is declared in records_screens.h.
// Also called SetUpRankingListPanel.
GuestAddress InitRecordTablePanel1(GuestAddress node, GuestAddress position, int32_t flag,
                                   int32_t kind);  // guest 0x82171C58
GuestAddress InitRecordTablePanel2(GuestAddress node, GuestAddress position, int32_t flag, int32_t kind);
GuestAddress InitRecordTablePanel3(GuestAddress node, GuestAddress position, int32_t flag, int32_t kind);
GuestAddress InitRecordTablePanel4(GuestAddress node, GuestAddress position, int32_t flag, int32_t kind);
GuestAddress InitRecordTablePanel5(GuestAddress node, GuestAddress position, int32_t flag, int32_t kind);
// Row drawers of the ranking tables.
void DrawRankingRowA(GuestPtr<RecordTablePanel> panel, GuestAddress row, int32_t index);  // guest 0x82171CB8
void DrawRankingRowB(GuestPtr<RecordTablePanel> panel, GuestAddress row, int32_t index);  // guest 0x82171F78
void DrawRankingRowC(GuestPtr<RecordTablePanel> panel, GuestAddress row, int32_t index);  // guest 0x821720A8
// Row drawers of the statistics views.
void DrawUsageStatsRow(GuestPtr<RecordTablePanel> panel, GuestAddress row, int32_t index);
void DrawCharacterStatsRow(GuestPtr<RecordTablePanel> panel, GuestAddress row, int32_t index);
// The panels' per-frame routine.
void UpdateRecordTablePanel(GuestPtr<RecordTablePanel> panel);

// Also called SetUpBrowserListPanel.
GuestAddress InitRecordTablePanel0(GuestAddress node, GuestAddress position, int32_t flag,
                                   int32_t kind);  // guest 0x82171B70

}  // namespace game::frontend
