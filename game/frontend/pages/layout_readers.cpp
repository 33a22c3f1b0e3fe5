// The option readers of the list and map layouts, and the cell look-ups the
// page layer shares. Every index is checked against the record's bounds, so
// an unbound record (file word 0), a grid entry of -1, a position outside the
// grid or an n outside the list reads nothing and gives the default.
#include "game/frontend/pages/layout_readers.h"

#include "game/frontend/pages/layout_files.h"

namespace game::frontend {

namespace {

constexpr int32_t kListRows = 16, kListColumns = 8;
constexpr int32_t kMapGroups = 10, kMapRows = 10, kMapColumns = 6;

bool ListPositionValid(int32_t row, int32_t column) {
    return row >= 0 && row < kListRows && column >= 0 && column < kListColumns;
}
bool MapPositionValid(int32_t group, int32_t row, int32_t column) {
    return group >= 0 && group < kMapGroups && row >= 0 && row < kMapRows && column >= 0 && column < kMapColumns;
}

// Counts a list from option `first`: entries while the list's byte is not
// 0xFF, never past the array.
int32_t CountList(GuestAddress options, uint32_t optionCount, uint32_t first, uint32_t byteOffset) {
    int32_t count = 0;
    for (uint32_t i = first; i < optionCount; ++i, ++count)
        if (Load8(options + i * sizeof(LayoutOption) + byteOffset) == kOptionRunEnd) break;
    return count;
}

OptionRun RunFrom(GuestAddress options, uint32_t optionCount, int32_t first) {
    OptionRun run;
    if (first < 0 || static_cast<uint32_t>(first) >= optionCount) return run;
    run.first = options + static_cast<uint32_t>(first) * sizeof(LayoutOption);
    run.countA = CountList(options, optionCount, first, offsetof(LayoutOption, itemA));
    run.countB = CountList(options, optionCount, first, offsetof(LayoutOption, itemB));
    return run;
}

enum class List { A, B, Longer };

int32_t ListLength(const OptionRun& run, List list) {
    switch (list) {
        case List::A:
            return run.countA;
        case List::B:
            return run.countB;
        default:
            return run.countA > run.countB ? run.countA : run.countB;
    }
}

// The option n of the run's list, or null.
const LayoutOption* OptionOf(const OptionRun& run, List list, int32_t n) {
    if (run.first == 0 || n < 0 || n >= ListLength(run, list)) return nullptr;
    return GuestPtr<LayoutOption>(run.first + static_cast<uint32_t>(n) * sizeof(LayoutOption)).Get();
}

int32_t Plain(uint16_t field) { return (field & 0x4000) != 0 ? -1 : static_cast<int16_t>(field); }
int32_t Flagged(uint16_t field) { return (field & 0x4000) != 0 ? static_cast<int32_t>(field & 0x0FFF) : -1; }

template <class Read>
int32_t ReadList(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n, List list, int32_t fallback,
                 Read read) {
    const LayoutOption* option = OptionOf(ListOptionRun(r, row, col), list, n);
    return option ? read(*option) : fallback;
}

template <class Read>
int32_t ReadMap(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n, List list, int32_t fallback,
                Read read) {
    const LayoutOption* option = OptionOf(MapOptionRun(r, row, col), list, n);
    return option ? read(*option) : fallback;
}

int32_t WriteTriple(const OptionRun& run, int32_t n, GuestPtr<be<int32_t>> a, GuestPtr<be<int32_t>> b,
                    GuestPtr<be<int32_t>> c) {
    const LayoutOption* option = OptionOf(run, List::B, n);
    int32_t values[3] = {0, 0, 0};
    if (option)
        for (int i = 0; i < 3; ++i) values[i] = option->triple[i];
    if (a) *a = values[0];
    if (b) *b = values[1];
    if (c) *c = values[2];
    return option ? 0 : -1;
}

int32_t ByteA(const LayoutOption& o) { return static_cast<int8_t>(o.itemA); }
int32_t ByteB(const LayoutOption& o) { return static_cast<int8_t>(o.itemB); }
int32_t WordA(const LayoutOption& o) { return static_cast<int32_t>(o.wordA.get()); }
int32_t WordB(const LayoutOption& o) { return static_cast<int32_t>(o.wordB.get()); }
int32_t Short10(const LayoutOption& o) { return o.shortA; }
int32_t Short12(const LayoutOption& o) { return o.shortB; }
int32_t Plain14(const LayoutOption& o) { return Plain(o.flaggedA); }
int32_t Flagged14(const LayoutOption& o) { return Flagged(o.flaggedA); }
int32_t Plain16(const LayoutOption& o) { return Plain(o.flaggedB); }
int32_t Flagged16(const LayoutOption& o) { return Flagged(o.flaggedB); }
int32_t Plain18(const LayoutOption& o) { return Plain(o.flaggedBoth); }
int32_t Flagged18(const LayoutOption& o) { return Flagged(o.flaggedBoth); }
int32_t Byte23(const LayoutOption& o) { return o.byte23; }

}  // namespace

// ---- look-ups ------------------------------------------------------------------------------

GuestPtr<ListLayoutCell> ListCellAt(GuestPtr<ListLayoutRecord> record, int32_t row, int32_t column) {
    if (!record || record->file == 0 || !ListPositionValid(row, column)) return nullptr;
    const int32_t index = GuestPtr<ListLayoutFile>(record->file)->cellGrid[row][column];
    if (index < 0 || static_cast<uint32_t>(index) >= record->cellCount) return nullptr;
    return GuestPtr<ListLayoutCell>(record->cells.get() + static_cast<uint32_t>(index) * sizeof(ListLayoutCell));
}

GuestPtr<MapLayoutCell> MapCellAt(GuestPtr<MapPageRecord> record, int32_t group, int32_t row, int32_t column) {
    if (!record || record->file == 0 || !MapPositionValid(group, row, column)) return nullptr;
    const int32_t index = GuestPtr<MapLayoutFile>(record->file)->cellGrid[group][row][column];
    if (index < 0 || static_cast<uint32_t>(index) >= record->cellCount) return nullptr;
    return GuestPtr<MapLayoutCell>(record->cells.get() + static_cast<uint32_t>(index) * sizeof(MapLayoutCell));
}

OptionRun ListOptionRun(GuestPtr<ListLayoutRecord> record, int32_t row, int32_t column) {
    if (!record || record->file == 0 || !ListPositionValid(row, column)) return {};
    const int32_t first = GuestPtr<ListLayoutFile>(record->file)->optionGrid[row][column];
    return RunFrom(record->options, record->optionCount, first);
}

OptionRun MapOptionRun(GuestPtr<MapPageRecord> record, int32_t row, int32_t column) {
    if (!record || record->file == 0) return {};
    const int32_t group = record->group;
    if (!MapPositionValid(group, row, column)) return {};
    const int32_t first = GuestPtr<MapLayoutFile>(record->file)->optionGrid[group][row][column];
    return RunFrom(record->options, record->optionCount, first);
}

// ---- the list family ----------------------------------------------------------------------------

int32_t ListOptionByteA(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadList(r, row, col, n, List::A, 64, ByteA);
}
GUEST_ROUTINE_AT(0x82132FD0, ListOptionByteA);

int32_t ListOptionWordA(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadList(r, row, col, n, List::A, 0, WordA);
}
GUEST_ROUTINE_AT(0x82133040, ListOptionWordA);

int32_t ListOptionByteB(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadList(r, row, col, n, List::B, 64, ByteB);
}
GUEST_ROUTINE_AT(0x821330A8, ListOptionByteB);

int32_t ListOptionWordB(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadList(r, row, col, n, List::B, 0, WordB);
}
GUEST_ROUTINE_AT(0x82133118, ListOptionWordB);

int32_t ListOptionShort10(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadList(r, row, col, n, List::A, -1, Short10);
}
GUEST_ROUTINE_AT(0x82133180, ListOptionShort10);

int32_t ListOptionPlain16(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadList(r, row, col, n, List::B, -1, Plain16);
}
GUEST_ROUTINE_AT(0x821331E8, ListOptionPlain16);

int32_t ListOptionFlagged16(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadList(r, row, col, n, List::B, -1, Flagged16);
}
GUEST_ROUTINE_AT(0x82133258, ListOptionFlagged16);

int32_t ListOptionShort12(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadList(r, row, col, n, List::B, -1, Short12);
}
GUEST_ROUTINE_AT(0x821332C8, ListOptionShort12);

int32_t ListOptionPlain14(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadList(r, row, col, n, List::A, -1, Plain14);
}
GUEST_ROUTINE_AT(0x82133330, ListOptionPlain14);

int32_t ListOptionFlagged14(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadList(r, row, col, n, List::A, -1, Flagged14);
}
GUEST_ROUTINE_AT(0x821333A0, ListOptionFlagged14);

int32_t ListOptionTriple(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n, GuestPtr<be<int32_t>> a,
                         GuestPtr<be<int32_t>> b, GuestPtr<be<int32_t>> c) {
    return WriteTriple(ListOptionRun(r, row, col), n, a, b, c);
}
GUEST_ROUTINE_AT(0x82133410, ListOptionTriple);

int32_t ListOptionByte23(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadList(r, row, col, n, List::B, -1, Byte23);
}
GUEST_ROUTINE_AT(0x821334F8, ListOptionByte23);

int32_t ListOptionPlain18(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadList(r, row, col, n, List::Longer, -1, Plain18);
}
GUEST_ROUTINE_AT(0x82133568, ListOptionPlain18);

int32_t ListOptionFlagged18(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadList(r, row, col, n, List::Longer, -1, Flagged18);
}
GUEST_ROUTINE_AT(0x82133610, ListOptionFlagged18);

// ---- the map family -------------------------------------------------------------------------------

int32_t PageOptionCountA(GuestPtr<MapPageRecord> r, int32_t row, int32_t col) {
    return MapOptionRun(r, row, col).countA;
}
GUEST_ROUTINE_AT(0x82133AD0, PageOptionCountA);

int32_t PageOptionCountB(GuestPtr<MapPageRecord> r, int32_t row, int32_t col) {
    return MapOptionRun(r, row, col).countB;
}
GUEST_ROUTINE_AT(0x82133B28, PageOptionCountB);

int32_t PageOptionByteA(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadMap(r, row, col, n, List::A, 64, ByteA);
}
GUEST_ROUTINE_AT(0x82133B80, PageOptionByteA);

int32_t PageOptionWordA(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadMap(r, row, col, n, List::A, 0, WordA);
}
GUEST_ROUTINE_AT(0x82133BF0, PageOptionWordA);

int32_t PageOptionByteB(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadMap(r, row, col, n, List::B, 64, ByteB);
}
GUEST_ROUTINE_AT(0x82133C58, PageOptionByteB);

int32_t PageOptionWordB(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadMap(r, row, col, n, List::B, 0, WordB);
}
GUEST_ROUTINE_AT(0x82133CC8, PageOptionWordB);

int32_t PageOptionShort10(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadMap(r, row, col, n, List::A, -1, Short10);
}
GUEST_ROUTINE_AT(0x82133D38, PageOptionShort10);

int32_t PageOptionPlain16(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadMap(r, row, col, n, List::B, -1, Plain16);
}
GUEST_ROUTINE_AT(0x82133DA8, PageOptionPlain16);

int32_t PageOptionFlagged16(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadMap(r, row, col, n, List::B, -1, Flagged16);
}
GUEST_ROUTINE_AT(0x82133E18, PageOptionFlagged16);

int32_t PageOptionShort12(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadMap(r, row, col, n, List::B, -1, Short12);
}
GUEST_ROUTINE_AT(0x82133E90, PageOptionShort12);

int32_t PageOptionPlain14(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadMap(r, row, col, n, List::A, -1, Plain14);
}
GUEST_ROUTINE_AT(0x82133F00, PageOptionPlain14);

int32_t PageOptionFlagged14(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadMap(r, row, col, n, List::A, -1, Flagged14);
}
GUEST_ROUTINE_AT(0x82133F70, PageOptionFlagged14);

int32_t PageOptionTriple(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n, GuestPtr<be<int32_t>> a,
                         GuestPtr<be<int32_t>> b, GuestPtr<be<int32_t>> c) {
    return WriteTriple(MapOptionRun(r, row, col), n, a, b, c);
}
GUEST_ROUTINE_AT(0x82133FE8, PageOptionTriple);

int32_t PageOptionByte23(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadMap(r, row, col, n, List::B, -1, Byte23);
}
GUEST_ROUTINE_AT(0x82134100, PageOptionByte23);

int32_t PageOptionPlain18(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadMap(r, row, col, n, List::Longer, -1, Plain18);
}
GUEST_ROUTINE_AT(0x82134170, PageOptionPlain18);

int32_t PageOptionFlagged18(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n) {
    return ReadMap(r, row, col, n, List::Longer, -1, Flagged18);
}
GUEST_ROUTINE_AT(0x821341F8, PageOptionFlagged18);

}  // namespace game::frontend
