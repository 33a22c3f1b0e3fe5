// Records, globals and image data of the selection screen.
#pragma once

#include <cstdint>

#include "game/fight/skeleton/picker_objects.h"
#include "game/fight/skeleton/drift_element.h"
#include "game/framework/arena.h"
#include "game/frontend/select_resident.h"
#include "guest/kit.h"

namespace game::frontend {

// One side's panel on the character grid and the stage list.
using SidePanel = fight::PickerSlot;
using StageList = fight::IndexedPicker;

inline constexpr int32_t kGridCells = 30;     // cells of the character grid, one per id list row
inline constexpr int32_t kGridColumns = 5;
inline constexpr int32_t kMaxCharacterId = 32;
inline constexpr int32_t kInfoPanelPages = 11;

// ---- game data -----------------------------------------------------------------------

// A row of the id list table: one per grid cell.
struct IdListRow {
    be<int16_t> rowId;                   // +0x00  negative: no character; passed to the check routine
    be<int16_t> variantCount;            // +0x02
    be<uint32_t> variantCheckRoutine;    // +0x04  (row id, variant) -> non-zero when usable; 0 = all usable
    uint8_t firstImages[8];              // +0x08  image of variant v (member slots, GetIdListEntry)
    uint8_t secondImages[18];            // +0x10  image of variant v (side items)
    be<uint16_t> homeStage;              // +0x22  low 12 bits stage id, top 4 bits its variant
};
static_assert(offsetof(IdListRow, firstImages) == 8 && offsetof(IdListRow, secondImages) == 16);
static_assert(offsetof(IdListRow, homeStage) == 34);
static_assert(sizeof(IdListRow) == 36);

// The id list table: 30 rows, then the row of each id 0..32.
struct IdListTable {
    IdListRow rows[kGridCells];                 // +0x000
    uint8_t rowIndex[kMaxCharacterId + 1];      // +0x438  IdListRowIndex
};
static_assert(offsetof(IdListTable, rowIndex) == 1080);

// A row of the stage entry table: one per stage list entry.
struct StageEntryRow {
    be<int16_t> stageId;       // +0x00  -1: the random entry
    be<int16_t> variantCount;  // +0x02
    uint8_t sprite[4];         // +0x04  image of variant k
    uint8_t stageVariant[4];   // +0x08  stage variant that variant k loads
};
static_assert(sizeof(StageEntryRow) == 12);

// ---- the selection screen's globals (a front-end data page of its own) ----------------

inline constexpr GuestAddress kSelectionGlobalsAddress = 0x1BF20000;

struct SelectionGlobals {
    uint8_t selectionAbortFlag;                  // +0x00  SelectionAbortFlag: non-zero asks the screen to give up
    uint8_t pad_01[3];                           // +0x01
    GuestPtr<IdListTable> gridRowTablePointer;   // +0x04  GridRowTablePointer
    GuestPtr<StageEntryRow> stageEntryTablePointer;  // +0x08  StageEntryTablePointer
    be<uint32_t> stageItemTable;                 // +0x0C  StageItemTable: the 16 stage item nodes
    be<uint32_t> gridCellTable;                  // +0x10  GridCellTable: 30 words, the cells' nodes
    uint8_t pad_14[12];                          // +0x14
};
static_assert(offsetof(SelectionGlobals, gridRowTablePointer) == 4);
static_assert(offsetof(SelectionGlobals, gridCellTable) == 16);
static_assert(sizeof(SelectionGlobals) == 32);

inline GuestPtr<SelectionGlobals> Selection() { return GuestPtr<SelectionGlobals>(kSelectionGlobalsAddress); }

// ---- the grid cell (the fields the cursors use) ------------------------------------------

inline constexpr int32_t kGridCellAppearing = 0;
inline constexpr int32_t kGridCellMarked = 2;
inline constexpr int32_t kGridCellUnmarked = 4;

struct GridCell {
    uint8_t pad_00[109];     // +0x00  the task node and the cell's other fields
    uint8_t markBits;        // +0x6D  bit n while mark n stands on the cell
    uint8_t pad_6E[14];      // +0x6E
    be<int32_t> state;       // +0x7C  0 appearing, 2 marked, 4 not marked, else animating
};
static_assert(offsetof(GridCell, markBits) == 109 && offsetof(GridCell, state) == 124);

// The panel of a side's information pages (the fields the page cursor uses).
struct InfoPanelTask {
    uint8_t pad_000[310];                 // +0x000
    be<int16_t> page;                     // +0x136  Page: 0..10
    uint8_t pad_138[24];                  // +0x138
    uint8_t pageUsable[kInfoPanelPages];  // +0x150
    uint8_t pad_15B[1];                   // +0x15B
};
static_assert(offsetof(InfoPanelTask, page) == 310 && offsetof(InfoPanelTask, pageUsable) == 336);

// ---- host memory: image data whose address is not known (the loader or a test fills it) ----
struct SelectionImageData {
    GuestAddress idListTable = 0;        // the IdListTable (IdListRowIndex follows it)
    GuestAddress stageEntryTable = 0;    // the StageEntryTable
    int32_t residentFileNumber = 0;      // the resident file
    uint32_t residentFileLastArgument = 0;
    // The grid cursor sprite: its height above the cell, the steady pulse
    // (angle per frame step, scale, offset) and the own-phase pulse (phase per
    // frame step, angle per phase, scale, offset).
    float cursorOffsetY = 0.0f;
    float cursorPulseRate = 0.0f;
    float cursorPulseScale = 0.0f;
    float cursorPulseOffset = 0.0f;
    float cursorPhaseRate = 0.0f;
    float cursorPhaseAngle = 0.0f;
    float cursorPhaseScale = 0.0f;
    float cursorPhaseOffset = 0.0f;
    // The grid's placement: cell (row, column) at (column x stepX + offsetX,
    // row x stepY + offsetY, z).
    float gridStepX = 0.0f;
    float gridOffsetX = 0.0f;
    float gridStepY = 0.0f;
    float gridOffsetY = 0.0f;
    float gridZ = 0.0f;
};
inline SelectionImageData g_selectionImageData;

}  // namespace game::frontend
