// The set-up of the list and map layout files. The files store every
// multi-byte field least-significant byte first.
// Departure: unlike the console, which converted in place with no size and trusted the file:
// the whole file is checked against its loaded size first (header offsets,
// every cell index, every option run and its 0xFF ends), a refused file is
// left untouched and its record unbound, and a cell or option entry that two
// grid entries share is converted once instead of being swapped back. The
// record keeps the lengths of the cell and option arrays so the readers never
// index past them.
#include "game/frontend/pages/layout_setup.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "game/frontend/pages/layout_files.h"
#include "game/frontend/pages/layout_readers.h"
#include "zuk/log.h"

namespace game::frontend {

namespace {

uint16_t LoadLe16(GuestAddress a) { return static_cast<uint16_t>(Load8(a) | (Load8(a + 1) << 8)); }
uint32_t LoadLe32(GuestAddress a) { return LoadLe16(a) | (static_cast<uint32_t>(LoadLe16(a + 2)) << 16); }
void LayoutSwap16(GuestAddress a) { Store16(a, LoadLe16(a)); }
void LayoutSwap32(GuestAddress a) { Store32(a, LoadLe32(a)); }

// What one kind of layout file looks like.
struct LayoutShape {
    const char* name;
    uint32_t gridEntries;  // of each grid
    uint32_t fixedSize;    // header and both grids
    // Cell halfwords converted besides the three strength words.
    uint32_t cellHalves[5];
    uint32_t cellHalfCount;
};

constexpr LayoutShape kListShape{"list", kListGridEntries, sizeof(ListLayoutFile), {20, 22, 24, 26, 28}, 5};
constexpr LayoutShape kMapShape{"map", kMapGridEntries, sizeof(MapLayoutFile), {12, 14, 16, 0, 0}, 3};

constexpr uint32_t kCellGrid = offsetof(ListLayoutFile, cellGrid);

struct CheckedLayout {
    uint32_t cellOffset = 0, optionOffset = 0;
    uint32_t cellCount = 0, optionCount = 0;
};

int32_t LeGridEntry(GuestAddress file, uint32_t grid, uint32_t i) {
    return static_cast<int16_t>(LoadLe16(file + grid + 2 * i));
}

// Length of a list from `first` while its byte is not 0xFF; -1 when the run
// has no end inside the array.
int32_t RunLength(GuestAddress options, uint32_t optionCount, uint32_t first, uint32_t byteOffset) {
    for (uint32_t i = first; i < optionCount; ++i)
        if (Load8(options + i * sizeof(LayoutOption) + byteOffset) == kOptionRunEnd)
            return static_cast<int32_t>(i - first);
    return -1;
}

// Checks the whole file before anything is converted; the reason on refusal.
const char* CheckLayout(const LayoutShape& shape, GuestAddress file, uint32_t size, CheckedLayout& out) {
    if (file == 0) return "no file";
    if ((file & 3) != 0) return "file not word-aligned";
    if (size < shape.fixedSize) return "shorter than its header and grids";
    if (static_cast<uint64_t>(file) + size > 0x100000000ull) return "file passes the end of memory";
    const uint32_t cellOffset = LoadLe32(file + offsetof(LayoutFileHeader, cellOffset));
    const uint32_t optionOffset = LoadLe32(file + offsetof(LayoutFileHeader, optionOffset));
    if (cellOffset < shape.fixedSize || optionOffset < shape.fixedSize) return "array offset inside the grids";
    // An array may be empty at the very end of the file.
    if (cellOffset > size || optionOffset > size) return "array offset past the end";
    if ((cellOffset & 3) != 0 || (optionOffset & 3) != 0) return "array offset not word-aligned";
    if (cellOffset == optionOffset) return "cell and option arrays overlap";
    // Each array runs to the other one or to the end of the file.
    if (cellOffset < optionOffset) {
        out.cellCount = (optionOffset - cellOffset) / sizeof(ListLayoutCell);
        out.optionCount = (size - optionOffset) / sizeof(LayoutOption);
    } else {
        out.optionCount = (cellOffset - optionOffset) / sizeof(LayoutOption);
        out.cellCount = (size - cellOffset) / sizeof(ListLayoutCell);
    }
    out.cellOffset = cellOffset;
    out.optionOffset = optionOffset;
    const uint32_t optionGrid = kCellGrid + 2 * shape.gridEntries;
    const GuestAddress options = file + optionOffset;
    for (uint32_t i = 0; i < shape.gridEntries; ++i) {
        const int32_t cell = LeGridEntry(file, kCellGrid, i);
        if (cell != -1 && (cell < 0 || static_cast<uint32_t>(cell) >= out.cellCount))
            return "cell index past the array";
        const int32_t first = LeGridEntry(file, optionGrid, i);
        if (first == -1) continue;
        if (first < 0 || static_cast<uint32_t>(first) >= out.optionCount) return "option index past the array";
        if (RunLength(options, out.optionCount, first, offsetof(LayoutOption, itemA)) < 0 ||
            RunLength(options, out.optionCount, first, offsetof(LayoutOption, itemB)) < 0)
            return "option run without its end";
    }
    return nullptr;
}

enum : uint8_t { kDoneA = 1, kDoneB = 2, kDoneBoth = 4 };

// Converts a checked file; every cell and option field once. A map's record,
// bound to the file already, counts each grid entry's lists through the map
// counting routines, which read the group from the record.
void ConvertLayout(const LayoutShape& shape, GuestAddress file, const CheckedLayout& layout,
                   GuestPtr<MapPageRecord> map) {
    LayoutSwap32(file + offsetof(LayoutFileHeader, word04));
    LayoutSwap16(file + offsetof(LayoutFileHeader, half0A));
    LayoutSwap32(file + offsetof(LayoutFileHeader, word10));
    LayoutSwap32(file + offsetof(LayoutFileHeader, cellOffset));
    LayoutSwap32(file + offsetof(LayoutFileHeader, optionOffset));

    const uint32_t optionGrid = kCellGrid + 2 * shape.gridEntries;
    const GuestAddress cells = file + layout.cellOffset;
    const GuestAddress options = file + layout.optionOffset;
    std::vector<uint8_t> cellDone(layout.cellCount, 0);
    std::vector<uint8_t> optionDone(layout.optionCount, 0);
    for (uint32_t i = 0; i < shape.gridEntries; ++i) {
        const int32_t cell = LeGridEntry(file, kCellGrid, i);
        const int32_t first = LeGridEntry(file, optionGrid, i);
        LayoutSwap16(file + kCellGrid + 2 * i);
        LayoutSwap16(file + optionGrid + 2 * i);
        if (cell >= 0 && !cellDone[cell]) {
            cellDone[cell] = 1;
            const GuestAddress c = cells + static_cast<uint32_t>(cell) * sizeof(ListLayoutCell);
            for (uint32_t w = 0; w < 3; ++w) LayoutSwap32(c + 4 * w);
            for (uint32_t h = 0; h < shape.cellHalfCount; ++h) LayoutSwap16(c + shape.cellHalves[h]);
        }
        if (first < 0) continue;
        int32_t countA, countB;
        if (map) {
            constexpr uint32_t kGroupEntries = kMapGridEntries / 10, kColumns = 6;
            map->group = static_cast<int32_t>(i / kGroupEntries);
            const int32_t row = static_cast<int32_t>(i % kGroupEntries / kColumns);
            const int32_t column = static_cast<int32_t>(i % kColumns);
            countA = PageOptionCountA(map, row, column);
            countB = PageOptionCountB(map, row, column);
        } else {
            countA = RunLength(options, layout.optionCount, first, offsetof(LayoutOption, itemA));
            countB = RunLength(options, layout.optionCount, first, offsetof(LayoutOption, itemB));
        }
        const int32_t longer = std::max(countA, countB);
        for (int32_t k = 0; k < longer; ++k) {
            const uint32_t index = static_cast<uint32_t>(first + k);
            const GuestAddress o = options + index * sizeof(LayoutOption);
            uint8_t& done = optionDone[index];
            if (k < countA && !(done & kDoneA)) {
                LayoutSwap32(o + offsetof(LayoutOption, wordA));
                LayoutSwap16(o + offsetof(LayoutOption, shortA));
                LayoutSwap16(o + offsetof(LayoutOption, flaggedA));
                done |= kDoneA;
            }
            if (k < countB && !(done & kDoneB)) {
                LayoutSwap32(o + offsetof(LayoutOption, wordB));
                LayoutSwap16(o + offsetof(LayoutOption, shortB));
                LayoutSwap16(o + offsetof(LayoutOption, flaggedB));
                done |= kDoneB;
            }
            if (!(done & kDoneBoth)) {
                LayoutSwap16(o + offsetof(LayoutOption, flaggedBoth));
                done |= kDoneBoth;
            }
        }
    }
}

template <class Record>
uint32_t SetUpLayout(const LayoutShape& shape, GuestPtr<Record> record, GuestAddress file, uint32_t size) {
    if (!record) return 0;
    record->file = 0;
    record->cells = 0;
    record->options = 0;
    record->cellCount = 0;
    record->optionCount = 0;
    CheckedLayout layout;
    if (const char* reason = CheckLayout(shape, file, size, layout)) {
        ZUK_LOG_WARN("io", "{} layout file at {:08X} ({} bytes) refused: {}", shape.name, file, size, reason);
        return 0;
    }
    record->file = file;
    record->cells = file + layout.cellOffset;
    record->options = file + layout.optionOffset;
    record->cellCount = layout.cellCount;
    record->optionCount = layout.optionCount;
    if constexpr (std::is_same_v<Record, MapPageRecord>) ConvertLayout(shape, file, layout, record);
    else ConvertLayout(shape, file, layout, GuestPtr<MapPageRecord>());
    return 1;
}

}  // namespace

uint32_t SetUpListLayout(GuestPtr<ListLayoutRecord> record, GuestAddress file, uint32_t size) {
    return SetUpLayout(kListShape, record, file, size);
}
GUEST_ROUTINE_AT(0x821367B0, SetUpListLayout);

uint32_t SetUpMapLayout(GuestPtr<MapPageRecord> record, GuestAddress file, uint32_t size) {
    const uint32_t bound = SetUpLayout(kMapShape, record, file, size);
    if (record) record->group = 0;
    return bound;
}
GUEST_ROUTINE_AT(0x82136DC0, SetUpMapLayout);

}  // namespace game::frontend
