// The grid marks of the page records, the entry states a booked fight
// changes, and the two fighters' rosters of a match started from a menu
// entry or a grid cell. Guest-address order.
#include "game/frontend/grid/grid_marks.h"

#include "game/flow/match_rules/team_rules.h"
#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/grid/map_cursor.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/page_routines.h"
#include "game/frontend/pages/character_picks.h"
#include "game/frontend/pages/layout_files.h"
#include "game/frontend/pages/layout_readers.h"
#include "game/frontend/settings/item_marks.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "zuk/log.h"

namespace game::frontend {

namespace {

constexpr int32_t kRows = 10, kColumns = 6;
constexpr int32_t kProfileCharacters = 32;
// Kind (without the flag bit 0x40) to mark class.
constexpr int8_t kMarkClasses[15] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 6, 7, 8, 9};

bool InGrid(int32_t row, int32_t column) { return row >= 0 && row < kRows && column >= 0 && column < kColumns; }

GuestPtr<MapLayoutCell> Cell(GuestPtr<MapPageRecord> record, int32_t row, int32_t column) {
    return MapCellAt(record, record->group, row, column);
}

// Departure: the chosen item of the profile's character; 0 for a character outside
// the 32 (the console read past the block's items).
int32_t ProfileChosenItem() {
    GuestPtr<FrontEndSettingsBlock> profile(FrontEndStateBlock()->settings);
    if (!profile) return 0;
    const int32_t n = Load8(profile.Address() + 525);
    if (n < 0 || n >= kProfileCharacters) return 0;
    return static_cast<int8_t>(profile->flags[n]);
}

// A line-up of more members than a roster holds fills the roster only.
int32_t RosterCount(int32_t members, int side) {
    if (members <= kRosterEntries) return members;
    ZUK_LOG_WARN("frontend", "Line-up side {} has {} members; the roster takes {}", side, members, kRosterEntries);
    return kRosterEntries;
}

// One roster builder for both record kinds: the option run of the entry
// gives the two sides' members (list A side 0, list B side 1), read with the
// record kind's readers.
template <typename Record>
struct LineUpReaders {
    using Reader = int32_t (*)(Record, int32_t, int32_t, int32_t);
    Reader codeA, parameterA, codeB, parameterB, itemB;
};

template <typename Record>
void BuildRosters(Record record, const OptionRun& run, int32_t row, int32_t column, GuestAddress slots0,
                  GuestAddress slots1, int32_t character, int32_t variant, const LineUpReaders<Record>& read) {
    for (uint32_t i = 0; i < 2 * kRosterEntries; ++i) Store32((i < 8 ? slots0 : slots1) + 4 * (i % 8), 0xFFFFFFFFu);
    const GuestAddress players[2] = {flow::GetGameState()->controllingPlayer, flow::GetGameState()->opponentFighter};
    const int32_t counts[2] = {RosterCount(run.countA, 0), RosterCount(run.countB, 1)};
    const int32_t profileItem = ProfileChosenItem();
    for (int side = 0; side < 2; ++side) {
        const GuestAddress player = players[side];
        if (player == 0) continue;  // no record to fill
        CallRegistered<&flow::ClearTeam>(player);
        GuestPtr<fight::FighterRecord>(player)->progressTotal = counts[side];
        for (int32_t m = 0; m < counts[side]; ++m) {
            const int32_t code = (side == 0 ? read.codeA : read.codeB)(record, row, column, m);
            const int32_t parameter = (side == 0 ? read.parameterA : read.parameterB)(record, row, column, m);
            const int32_t item = side == 0 ? profileItem : read.itemB(record, row, column, m);
            const int32_t picked = CallRegistered<&PickRandomCharacterEntry>(
                player, character, variant, code, static_cast<uint32_t>(parameter), m, slots0, slots1);
            CallRegistered<&flow::SetTeamMember>(player, m, picked & 0xFF, (picked >> 8) & 0xFF, item);
        }
    }
    if (players[1] != 0) CallRegistered<&flow::ResolveTeamDuplicates>(players[1]);
}

}  // namespace

GuestPtr<be<int16_t>> GridVisitCounter(GuestPtr<MapPageRecord> record, int32_t row, int32_t column) {
    const GuestAddress a = record.Address();
    if (a < kMapPageRecordsAddress || !InGrid(row, column)) return GuestPtr<be<int16_t>>();
    const uint32_t book = (a - kMapPageRecordsAddress) / sizeof(MapPageRecord);
    if (book >= kLayoutPageCount || a != kMapPageRecordsAddress + book * sizeof(MapPageRecord))
        return GuestPtr<be<int16_t>>();
    return GuestPtr<be<int16_t>>(
        kGridVisitCountersAddress + offsetof(GridVisitCounters, counts) +
        2 * ((book * kRows + static_cast<uint32_t>(row)) * kColumns + static_cast<uint32_t>(column)));
}

GuestPtr<uint8_t> GridCellMark(GuestPtr<MapPageRecord> record, int32_t row, int32_t column) {
    if (!record || !InGrid(row, column)) return GuestPtr<uint8_t>();
    return GuestPtr<uint8_t>(record.Address() + offsetof(MapPageRecord, movePermission) +
                             static_cast<uint32_t>(row * kColumns + column));
}

void MarkGridCellState(GuestPtr<ItemMarkHolder> states, int32_t category, int32_t entry, int32_t book, int32_t mode) {
    if (mode != 0 && mode != 1) return;
    if (!states || category < 0 || category >= kCategoryCount) return;
    const int32_t last = category == 8 ? 2 : CategoryInfo(category)->entryCount - 1;
    const GuestAddress stateByte = states->flags != 0 ? states->flags + static_cast<uint32_t>(category) : 0;
    if (mode == 0) {
        ClearItemCounter(states->words, category, entry, book);
        if (entry == last && stateByte != 0) Store8(stateByte, 3);
    } else {
        IncrementItemCounter(states->words, category, entry, book);
        if (stateByte != 0 && Load8(stateByte) == 0) Store8(stateByte, 1);
        if (entry == last && stateByte != 0) Store8(stateByte, 4);
    }
}
GUEST_ROUTINE_AT(0x8213E490, MarkGridCellState);

void BuildMatchRostersFromList(GuestPtr<ListLayoutRecord> record, GuestAddress, int32_t character, int32_t variant,
                               int32_t category, int32_t entry) {
    BuildRosters(record, ListOptionRun(record, category, entry), category, entry,
                 record.Address() + offsetof(ListLayoutRecord, layoutSlots),
                 record.Address() + offsetof(ListLayoutRecord, progressSlots), character, variant,
                 LineUpReaders<GuestPtr<ListLayoutRecord>>{&ListOptionByteA, &ListOptionWordA, &ListOptionByteB,
                                                           &ListOptionWordB, &ListOptionByte23});
}
GUEST_ROUTINE_AT(0x8213E558, BuildMatchRostersFromList);

int32_t GetGridEntryMark(GuestPtr<MapPageRecord> record, int32_t row, int32_t column) {
    GuestPtr<MapLayoutCell> cell = Cell(record, row, column);
    if (!cell) return 0;
    const uint32_t kind = cell->flags & ~0x40u;
    // Departure: kinds past the table's 15 have no class (the console read beyond it).
    return kind < 15 ? kMarkClasses[kind] : 0;
}
GUEST_ROUTINE_AT(0x8213E790, GetGridEntryMark);

void MarkGridNeighbours(GuestPtr<MapPageRecord> record, int32_t row, int32_t column) {
    const uint32_t mask = GetCellLinkMask(record, row, column);
    auto open = [&](int32_t i, int32_t j) {
        if (GuestPtr<uint8_t> mark = GridCellMark(record, i, j)) *mark = static_cast<uint8_t>(*mark | 1);
    };
    if (mask & kLinkPreviousRow) open(row - 1, column);
    if (mask & kLinkNextRow) open(row + 1, column);
    if (mask & kLinkNextColumn) open(row, column + 1);
    if (mask & kLinkPreviousColumn) open(row, column - 1);
}
GUEST_ROUTINE_AT(0x8213E980, MarkGridNeighbours);

void ResetGridCellMarks(GuestPtr<MapPageRecord> record, int32_t value) {
    for (int32_t i = 0; i < kRows; ++i)
        for (int32_t j = 0; j < kColumns; ++j)
            if (Cell(record, i, j)) *GridCellMark(record, i, j) = static_cast<uint8_t>(value);
    GuestStackFrame frame(16);
    const GuestAddress out = frame.Take(8, 4);
    Store32(out, 0xFFFFFFFFu);
    Store32(out + 4, 0xFFFFFFFFu);
    FindFirstOpenGridEntry(record.Address(), out, out + 4);
    const int32_t row = static_cast<int32_t>(Load32(out)), column = static_cast<int32_t>(Load32(out + 4));
    // Departure: without an open entry nothing is opened (the console opened the cell
    // its words happened to hold).
    GuestPtr<uint8_t> mark = GridCellMark(record, row, column);
    if (!mark) return;
    *mark = static_cast<uint8_t>(*mark | 1);
    MarkGridNeighbours(record, row, column);
}
GUEST_ROUTINE_AT(0x8213EA38, ResetGridCellMarks);

void ResetGridCellCounters(GuestPtr<MapPageRecord> record, int32_t value) {
    for (int32_t i = 0; i < kRows; ++i) {
        for (int32_t j = 0; j < kColumns; ++j) {
            if (!Cell(record, i, j)) continue;
            record->visited[i][j] = static_cast<int8_t>(value);
            if (GuestPtr<be<int16_t>> counter = GridVisitCounter(record, i, j)) *counter = static_cast<int16_t>(value);
        }
    }
}
GUEST_ROUTINE_AT(0x8213EB28, ResetGridCellCounters);

void BuildMatchRostersFromGrid(GuestPtr<MapPageRecord> record, GuestAddress, int32_t character, int32_t variant,
                               int32_t row, int32_t column) {
    BuildRosters(record, MapOptionRun(record, row, column), row, column,
                 record.Address() + offsetof(MapPageRecord, layoutSlots),
                 record.Address() + offsetof(MapPageRecord, progressSlots), character, variant,
                 LineUpReaders<GuestPtr<MapPageRecord>>{&PageOptionByteA, &PageOptionWordA, &PageOptionByteB,
                                                        &PageOptionWordB, &PageOptionByte23});
}
GUEST_ROUTINE_AT(0x8213EF80, BuildMatchRostersFromGrid);

}  // namespace game::frontend
