// The front end's page layer: the current-cell queries the rest of the game
// asks, page slots and menu music, the start-up routines, the character
// variant table, the variable banks and release routines, and the front-end
// mode tasks. Records in frontend_state.h.
#pragma once

#include <cstdint>

#include "game/framework/random.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/pages/file_loading.h"
#include "game/records/game_state.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::frontend {

// ---- current-cell queries ---------------------------------------------------------------
// The current cell: the list record of the current page with the list cursor
// while the current object is 0, else the map record with the map cursor and
// its group. Before the layouts are bound (or with a page index other than 0
// and 1) every query gives its default and reads nothing.

// The fight asks the current object, the map cursor cell's mark, the
// controlling player's progress slot and, in the map game mode, the cell's
// level every frame: these are inline, reading the state block and records
// from the one host base (their registrations stay in cell_queries.cpp).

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
    const auto* grid = reinterpret_cast<const be<int16_t>*>(HostPtrLikelyLow(file) + offsetof(MapLayoutFile, cellGrid));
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

// A value clamped to 0..1; NaN gives 0.
inline float ClampUnit(float value) {
    if (!(value >= 0.0f)) return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

// A float in 0..1: in game mode 14 the current map cell's level times the
// image's factor, else one draw of RandomFloatA.
inline float ReadGridEntryAttribute() {  // guest 0x821359A8
    if (flow::GetGameState()->gameMode != flow::kGameModeMap) return ClampUnit(framework::RandomFloatA());
    const MapLayoutCell* cell = MapCursorCell();
    const int32_t level = cell ? cell->level : 0;
    return ClampUnit(static_cast<float>(level) * g_frontEndImageData.gridLevelScale);
}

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
