// The current-cell queries. The fight, the camera, the sound front-end and
// the scene flow ask them every frame: they pick the record and the cursor
// from the state block and read the bound layout.
// Departure: before the layouts are bound, or while the page index is neither 0
// nor 1, they give their defaults and read nothing (the console read through
// the unbound record).
#include "game/frontend/pages/cell_queries.h"

#include <cmath>

#include "game/frontend/pages/layout_files.h"
#include "game/frontend/pages/layout_readers.h"
#include "game/frontend/pages/page_layer.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"

namespace game::frontend {

namespace {

bool PageValid(int32_t page) { return page >= 0 && page < kLayoutPageCount; }

GuestPtr<ListLayoutRecord> ListRecord(int32_t page) {
    if (!PageValid(page)) return nullptr;
    return GuestPtr<ListLayoutRecord>(kListLayoutRecordsAddress +
                                      static_cast<uint32_t>(page) * sizeof(ListLayoutRecord));
}
GuestPtr<MapPageRecord> MapRecord(int32_t page) {
    if (!PageValid(page)) return nullptr;
    return GuestPtr<MapPageRecord>(kMapPageRecordsAddress + static_cast<uint32_t>(page) * sizeof(MapPageRecord));
}

bool MapMode(const FrontEndState& s) { return s.gridSource != 0; }

// The visited byte of the map cursor's cell, or null for a cursor outside the
// grid.
int8_t* VisitedByte(GuestPtr<MapPageRecord> record, const FrontEndState& s) {
    const int32_t row = s.gridRow, column = s.gridColumn;
    if (!record || row < 0 || row >= 10 || column < 0 || column >= 6) return nullptr;
    return &record->visited[row][column];
}

using ListRead = int32_t (*)(GuestPtr<ListLayoutRecord>, int32_t, int32_t, int32_t);
using MapRead = int32_t (*)(GuestPtr<MapPageRecord>, int32_t, int32_t, int32_t);

int32_t CurrentOption(int32_t n, ListRead list, MapRead map, int32_t fallback) {
    const FrontEndState& s = *FrontEndStateBlock();
    if (!MapMode(s)) {
        GuestPtr<ListLayoutRecord> record = ListRecord(s.bookIndex);
        return record ? list(record, s.category, s.entry, n) : fallback;
    }
    GuestPtr<MapPageRecord> record = MapRecord(s.bookIndex);
    return record ? map(record, s.gridRow, s.gridColumn, n) : fallback;
}

// The float +84 truncated toward zero; 2^31 or more, and NaN, give 0x7FFFFFFF.
int32_t TruncatedVisitedValue(float value) {
    if (std::isnan(value) || value >= 2147483648.0f) return INT32_MAX;
    if (value < -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The current cell in either form; null without one.
struct CurrentCell {
    GuestPtr<ListLayoutCell> list;
    GuestPtr<MapLayoutCell> map;
};
CurrentCell CurrentCellOf(const FrontEndState& s) {
    CurrentCell cell;
    if (MapMode(s)) {
        GuestPtr<MapPageRecord> record = MapRecord(s.bookIndex);
        if (record) cell.map = MapCellAt(record, record->group, s.gridRow, s.gridColumn);
    } else {
        cell.list = ListCellAt(ListRecord(s.bookIndex), s.category, s.entry);
    }
    return cell;
}

}  // namespace

// GetFrontEndObject is inline in game/records/frontend_state.h.
GUEST_ROUTINE_AT(0x82135998, GetFrontEndObject);

float ReadGridEntryAttribute() {  // guest 0x821359A8
    if (flow::GetGameState()->gameMode != flow::kGameModeMap) return ClampUnit(framework::RandomFloatA());
    const MapLayoutCell* cell = MapCursorCell();
    const int32_t level = cell ? cell->level : 0;
    return ClampUnit(static_cast<float>(level) * g_frontEndImageData.gridLevelScale);
}
GUEST_ROUTINE_AT(0x821359A8, ReadGridEntryAttribute);

int32_t GetCurrentCellLevel() {
    if (flow::GetGameState()->gameMode != flow::kGameModeMap) return 0;
    const MapLayoutCell* cell = MapCursorCell();
    if (!cell) return 0;
    const int32_t level = cell->level;
    return level < 0 ? 0 : (level > 9 ? 9 : level);
}
GUEST_ROUTINE_AT(0x82135B90, GetCurrentCellLevel);

// IsCursorEntryFlagged is inline in game/records/layout_records.h.
GUEST_ROUTINE_AT(0x82135C90, IsCursorEntryFlagged);

int32_t GetCurrentOptionShort10(int32_t n) {
    const FrontEndState& s = *FrontEndStateBlock();
    if (!MapMode(s) || (s.category != 10 && s.category != 13))
        return CurrentOption(n, ListOptionShort10, PageOptionShort10, -1);
    GuestPtr<MapPageRecord> record = MapRecord(s.bookIndex);
    const int8_t* visited = VisitedByte(record, s);
    if (!visited) return -1;
    if (*visited > 0) return TruncatedVisitedValue(s.visitedValue);
    if (PageOptionShort10(record, s.gridRow, s.gridColumn, 0) > 0)
        return PageOptionShort10(record, s.gridRow, s.gridColumn, n);
    return TruncatedVisitedValue(s.visitedValue);
}
GUEST_ROUTINE_AT(0x82135DC0, GetCurrentOptionShort10);

int32_t GetCurrentOptionPlain16(int32_t n) { return CurrentOption(n, ListOptionPlain16, PageOptionPlain16, -1); }
GUEST_ROUTINE_AT(0x82135EB0, GetCurrentOptionPlain16);

int32_t GetCurrentOptionFlagged16(int32_t n) { return CurrentOption(n, ListOptionFlagged16, PageOptionFlagged16, -1); }
GUEST_ROUTINE_AT(0x82135F08, GetCurrentOptionFlagged16);

int32_t GetCurrentOptionShort12(int32_t n) { return CurrentOption(n, ListOptionShort12, PageOptionShort12, -1); }
GUEST_ROUTINE_AT(0x82135F60, GetCurrentOptionShort12);

int32_t GetCurrentOptionPlain14(int32_t n) { return CurrentOption(n, ListOptionPlain14, PageOptionPlain14, -1); }
GUEST_ROUTINE_AT(0x82135FB8, GetCurrentOptionPlain14);

int32_t GetCurrentOptionFlagged14(int32_t n) { return CurrentOption(n, ListOptionFlagged14, PageOptionFlagged14, -1); }
GUEST_ROUTINE_AT(0x82136010, GetCurrentOptionFlagged14);

int32_t GetCurrentCellOption18(int32_t n) {
    FrontEndState& s = *FrontEndStateBlock();
    if (!MapMode(s) || s.category != 5) return CurrentOption(n, ListOptionPlain18, PageOptionPlain18, -1);
    const int32_t base = flow::GetGameState()->timerSeconds;
    GuestPtr<MapPageRecord> record = MapRecord(s.bookIndex);
    int8_t* visited = VisitedByte(record, s);
    if (!visited) return -1;
    if (*visited > 0) return base;
    *visited = 1;
    const int32_t v = PageOptionPlain18(record, s.gridRow, s.gridColumn, n);
    if (v == -1) {
        const int32_t flagged = PageOptionFlagged18(record, s.gridRow, s.gridColumn, 0);
        return (flagged > 0 ? flagged : 0) + base;
    }
    s.optionValue = v;
    return v;
}
GUEST_ROUTINE_AT(0x82136068, GetCurrentCellOption18);

int32_t GetCurrentOptionFlagged18(int32_t n) {
    const FrontEndState& s = *FrontEndStateBlock();
    if (MapMode(s) && s.category == 5) return -1;
    return CurrentOption(n, ListOptionFlagged18, PageOptionFlagged18, -1);
}
GUEST_ROUTINE_AT(0x82136160, GetCurrentOptionFlagged18);

int32_t GetCurrentOptionTriple(int32_t n, GuestPtr<be<int32_t>> a, GuestPtr<be<int32_t>> b, GuestPtr<be<int32_t>> c) {
    const FrontEndState& s = *FrontEndStateBlock();
    if (MapMode(s)) {
        GuestPtr<MapPageRecord> record = MapRecord(s.bookIndex);
        if (record) return PageOptionTriple(record, s.gridRow, s.gridColumn, n, a, b, c);
    } else {
        GuestPtr<ListLayoutRecord> record = ListRecord(s.bookIndex);
        if (record) return ListOptionTriple(record, s.category, s.entry, n, a, b, c);
    }
    for (GuestPtr<be<int32_t>> out : {a, b, c})
        if (out) *out = 0;
    return -1;
}
GUEST_ROUTINE_AT(0x821361D0, GetCurrentOptionTriple);

int32_t IsMenuPhaseFour() { return FrontEndStateBlock()->panelMode == 4 ? 1 : 0; }
GUEST_ROUTINE_AT(0x82136270, IsMenuPhaseFour);

int32_t GetCurrentCellShortB() {
    CurrentCell cell = CurrentCellOf(*FrontEndStateBlock());
    if (cell.list) return cell.list->shortB;
    return cell.map ? cell.map->shortB.get() : 0;
}
GUEST_ROUTINE_AT(0x82136290, GetCurrentCellShortB);

int32_t GetCurrentCellShortA() {
    CurrentCell cell = CurrentCellOf(*FrontEndStateBlock());
    if (cell.list) return cell.list->shortA;
    return cell.map ? cell.map->shortA.get() : 0;
}
GUEST_ROUTINE_AT(0x82136340, GetCurrentCellShortA);

int32_t GetPageGridValue() {
    CurrentCell cell = CurrentCellOf(*FrontEndStateBlock());
    if (cell.list) return cell.list->gridValue;
    return cell.map ? cell.map->gridValue.get() : 0;
}
GUEST_ROUTINE_AT(0x821363F0, GetPageGridValue);

int32_t GetLayoutSlotWord(int32_t k) {
    const FrontEndState& s = *FrontEndStateBlock();
    if (k < 0 || k > 7) return -1;
    if (MapMode(s)) {
        GuestPtr<MapPageRecord> record = MapRecord(s.bookIndex);
        return record ? record->layoutSlots[k].get() : -1;
    }
    GuestPtr<ListLayoutRecord> record = ListRecord(s.bookIndex);
    return record ? record->layoutSlots[k].get() : -1;
}
GUEST_ROUTINE_AT(0x821364A0, GetLayoutSlotWord);

// GetPlayerProgressSlot is inline in game/records/layout_records.h (the fight
// asks it every frame); the fighter record's word it reads is checked here.
static_assert(offsetof(fight::FighterRecord, progressIndex) == kFighterProgressIndexOffset);
GUEST_ROUTINE_AT(0x82136518, GetPlayerProgressSlot);

int32_t IsMapMenuItemFive() {
    const FrontEndState& s = *FrontEndStateBlock();
    return MapMode(s) && s.category == 5 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x82136610, IsMapMenuItemFive);

int32_t IsCellFlagClear(GuestPtr<MapPageRecord> record, int32_t row, int32_t column) {
    if (!record) return 0;
    GuestPtr<MapLayoutCell> cell = MapCellAt(record, record->group, row, column);
    return cell && (cell->flags & ~0x40u) == 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x821372B0, IsCellFlagClear);

}  // namespace game::frontend
