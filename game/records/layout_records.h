// The front end's layout records that other areas' per-frame questions read:
// the list and map page records (two each, by page index) and their cells, and
// the map cursor's cell with the two queries over it the fight asks every
// frame (IsCursorEntryFlagged, GetPlayerProgressSlot), inline and reading from
// the one host base. Their registrations are in game/frontend/pages/cell_queries.cpp;
// the rest of the page layer is game/frontend/pages/page_layer.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/frontend_state.h"
#include "game/records/game_state.h"
#include "guest/kit.h"

namespace game::frontend {

// The words +12 and +16 of the list record and +204 and +208 of the map
// record hold the set-up's bounds: the entries of the file's cell and option
// arrays. The readers and queries never index past them.
struct ListLayoutRecord {
    be<uint32_t> file;             // +0x00  the loaded list layout file, 0 while unbound
    be<uint32_t> cells;            // +0x04  its ListLayoutCell array
    be<uint32_t> options;          // +0x08  its LayoutOption array
    be<uint32_t> cellCount;        // +0x0C
    be<uint32_t> optionCount;      // +0x10
    uint8_t pad_14[4];             // +0x14
    be<int32_t> layoutSlots[8];    // +0x18
    be<int32_t> progressSlots[8];  // +0x38  -1 empty, -48 character-dependent
};
static_assert(offsetof(ListLayoutRecord, cells) == 4 && offsetof(ListLayoutRecord, options) == 8);
static_assert(offsetof(ListLayoutRecord, cellCount) == 12 && offsetof(ListLayoutRecord, optionCount) == 16);
static_assert(offsetof(ListLayoutRecord, layoutSlots) == 24 && offsetof(ListLayoutRecord, progressSlots) == 56);
static_assert(sizeof(ListLayoutRecord) == 88);

struct MapPageRecord {
    be<uint32_t> file;              // +0x000  the loaded map layout file, 0 while unbound
    be<uint32_t> cells;             // +0x004  its MapLayoutCell array
    be<uint32_t> options;           // +0x008  its LayoutOption array
    be<int32_t> group;              // +0x00C  0..9
    be<float> direction;            // +0x010  of the last cursor step
    be<int32_t> layoutSlots[8];     // +0x014
    be<int32_t> progressSlots[8];   // +0x034
    uint8_t movePermission[10][6];  // +0x054  bit 0: the cursor may enter
    int8_t visited[10][6];          // +0x090
    be<uint32_t> cellCount;         // +0x0CC
    be<uint32_t> optionCount;       // +0x0D0
    uint8_t pad_0D4[0x70];          // +0x0D4
};
static_assert(offsetof(MapPageRecord, group) == 12 && offsetof(MapPageRecord, direction) == 16);
static_assert(offsetof(MapPageRecord, layoutSlots) == 20 && offsetof(MapPageRecord, progressSlots) == 52);
static_assert(offsetof(MapPageRecord, movePermission) == 84 && offsetof(MapPageRecord, visited) == 144);
static_assert(offsetof(MapPageRecord, cellCount) == 204 && offsetof(MapPageRecord, optionCount) == 208);
static_assert(sizeof(MapPageRecord) == 324);

inline constexpr GuestAddress kListLayoutRecordsAddress = 0x82575540;  // two, by page index
inline constexpr GuestAddress kMapPageRecordsAddress = 0x825755F0;     // two, by page index
inline constexpr int kLayoutPageCount = 2;
// Where a map layout file's cell grid starts (MapLayoutFile::cellGrid,
// game/frontend/menu_flow/frontend_state.h).
inline constexpr uint32_t kMapLayoutCellGridOffset = 0x1C;

// The two forms of a LayoutCell (32 bytes).
struct ListLayoutCell {
    be<float> strength[3];   // +0x00
    uint8_t items[3];        // +0x0C
    uint8_t sides[3];        // +0x0F
    uint8_t bytes12[2];      // +0x12
    be<uint16_t> gridValue;  // +0x14
    be<uint16_t> shortA;     // +0x16
    be<int16_t> shortB;      // +0x18
    be<uint16_t> half1A;     // +0x1A
    be<uint16_t> half1C;     // +0x1C
    uint8_t pad_1E[2];       // +0x1E
};
static_assert(offsetof(ListLayoutCell, items) == 12 && offsetof(ListLayoutCell, sides) == 15);
static_assert(offsetof(ListLayoutCell, gridValue) == 20 && offsetof(ListLayoutCell, shortA) == 22);
static_assert(offsetof(ListLayoutCell, shortB) == 24 && offsetof(ListLayoutCell, half1C) == 28);
static_assert(sizeof(ListLayoutCell) == 32);

struct MapLayoutCell {
    be<float> strength[3];   // +0x00
    be<uint16_t> gridValue;  // +0x0C
    be<int16_t> shortA;      // +0x0E
    be<int16_t> shortB;      // +0x10
    uint8_t flags;           // +0x12  bit 0x40 marks the cell
    uint8_t linkColumn;      // +0x13
    uint8_t linkRow;         // +0x14
    int8_t level;            // +0x15
    uint8_t items[3];        // +0x16
    uint8_t sides[3];        // +0x19
    uint8_t pad_1C[4];       // +0x1C
};
static_assert(offsetof(MapLayoutCell, gridValue) == 12 && offsetof(MapLayoutCell, shortA) == 14);
static_assert(offsetof(MapLayoutCell, shortB) == 16 && offsetof(MapLayoutCell, flags) == 18);
static_assert(offsetof(MapLayoutCell, level) == 21 && offsetof(MapLayoutCell, items) == 22);
static_assert(offsetof(MapLayoutCell, sides) == 25 && sizeof(MapLayoutCell) == 32);

// The map cell at the map cursor of page `page`'s map record; null without
// one (an unbound record, a group or cursor outside the grid, a grid entry of
// -1 or past the cell array). With the page a constant every word of the
// chain is read at a fixed place from the one host base.
template <uint32_t page>
inline const MapLayoutCell* MapCursorCellOfPage(const uint8_t* base) {
    const auto& s = *reinterpret_cast<const FrontEndState*>(base + kFrontEndStateAddress);
    const auto& record =
        *reinterpret_cast<const MapPageRecord*>(base + kMapPageRecordsAddress + page * sizeof(MapPageRecord));
    const uint32_t group = static_cast<uint32_t>(record.group.get());
    const uint32_t row = static_cast<uint32_t>(s.gridRow.get()), column = static_cast<uint32_t>(s.gridColumn.get());
    const GuestAddress file = record.file;
    if (file == 0 || group >= 10 || row >= 10 || column >= 6) return nullptr;
    // The grid's entries in order: group, row, column (MapLayoutFile::cellGrid).
    const auto* grid = reinterpret_cast<const be<int16_t>*>(HostPtrLikelyLow(file) + kMapLayoutCellGridOffset);
    const int32_t index = grid[(group * 10 + row) * 6 + column];
    if (index < 0 || static_cast<uint32_t>(index) >= record.cellCount) return nullptr;
    const GuestAddress cell = record.cells.get() + static_cast<uint32_t>(index) * sizeof(MapLayoutCell);
    return reinterpret_cast<const MapLayoutCell*>(HostPtrLikelyLow(cell));
}

// The map cell at the map cursor of the current page, whatever the current
// object holds; null without one (also for a page index other than 0 and 1).
inline const MapLayoutCell* MapCursorCell() {
    // One host base for the state block and the records: both lie at fixed
    // addresses below the top range.
    const uint8_t* const base = g_memoryBase;
    // The page index compared in guest byte order; each page has its own
    // chain, so no record address waits on the page index's load.
    const uint32_t pageRaw = reinterpret_cast<const FrontEndState*>(base + kFrontEndStateAddress)->bookIndex.raw;
    if (pageRaw == 0) return MapCursorCellOfPage<0>(base);
    if (pageRaw == be<uint32_t>(1u).raw) return MapCursorCellOfPage<1>(base);
    return nullptr;
}

// 1 when the map cell at the cursor is marked (flag 0x40), else 0.
inline uint32_t IsCursorEntryFlagged() {  // guest 0x82135C90
    const MapLayoutCell* cell = MapCursorCell();
    return cell && (cell->flags & 0x40) != 0 ? 1 : 0;
}

// Where a fighter record keeps its progress index (the match reached in the
// run; checked against the record in cell_queries.cpp).
inline constexpr uint32_t kFighterProgressIndexOffset = 0x154C;

// 1 when the controlling player's progress slot of the current record is
// character-dependent (-48), else 0. The fight asks it every frame.
inline uint32_t GetPlayerProgressSlot() {  // guest 0x82136518
    const uint8_t* const base = g_memoryBase;
    const GuestAddress player = flow::GetGameState()->controllingPlayer;
    if (player == 0) return 0;
    const auto& progress =
        *reinterpret_cast<const be<int16_t>*>(HostPtrLikelyLow(player) + kFighterProgressIndexOffset);
    const uint32_t p = static_cast<uint32_t>(static_cast<int32_t>(progress.get()));
    if (p > 7) return 0;
    const auto& s = *reinterpret_cast<const FrontEndState*>(base + kFrontEndStateAddress);
    // The map record's slots while there is a current object, else the list
    // record's; the page index compared in guest byte order, each page's slots
    // at a fixed place.
    const uint32_t pageRaw = s.bookIndex.raw;
    GuestAddress slots;
    if (s.gridSource != 0) {
        if (pageRaw == 0) slots = kMapPageRecordsAddress + offsetof(MapPageRecord, progressSlots);
        else if (pageRaw == be<uint32_t>(1u).raw)
            slots = kMapPageRecordsAddress + sizeof(MapPageRecord) + offsetof(MapPageRecord, progressSlots);
        else return 0;  // a page index other than 0 and 1
    } else {
        if (pageRaw == 0) slots = kListLayoutRecordsAddress + offsetof(ListLayoutRecord, progressSlots);
        else if (pageRaw == be<uint32_t>(1u).raw)
            slots = kListLayoutRecordsAddress + sizeof(ListLayoutRecord) + offsetof(ListLayoutRecord, progressSlots);
        else return 0;
    }
    const GuestAddress slot = slots + p * 4;
    return reinterpret_cast<const be<int32_t>*>(base + slot)->raw == be<int32_t>(-48).raw ? 1 : 0;
}

}  // namespace game::frontend
