// libFuzzer options: -max_len=2048
// The selection screen's cursors over random records and tables: the stage
// list's steps and moves, the picker's search and value, the page cursor, the
// id list lookup, the grid cursor and the variant steps, with random indexes,
// counts, flags and answers of the variant check. Every call ends, and
// nothing outside the records (the cells' mark and state fields, the panel,
// the list, the page) is written.
#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/frontend/selection/picker_objects.h"
#include "game/frontend/selection/selection_grid.h"
#include "game/frontend/selection/selection_lists.h"
#include "game/frontend/selection/selection_screen.h"

namespace fuzz_selection {

constexpr guest::GuestAddress kCheckMask = 0x20000000;

// The variant check: a bit of the input's mask per (row id, variant).
int32_t FuzzVariantCheck(int32_t rowId, int32_t variant) {
    uint32_t bit = static_cast<uint32_t>(rowId * 7 + variant) & 31u;
    return (guest::Load32(kCheckMask) >> bit) & 1u;
}
GUEST_ROUTINE(FuzzVariantCheck);

}  // namespace fuzz_selection

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace game;
    using namespace game::frontend;
    using namespace guest;
    static fuzz::GuestWorld world;
    constexpr GuestAddress kArea = 0x20001000;
    constexpr uint32_t kAreaSize = 0x4000;
    constexpr GuestAddress kTable = kArea + 0x40;
    constexpr GuestAddress kList = kArea + 0x600;
    constexpr GuestAddress kPanel = kArea + 0x700;
    constexpr GuestAddress kInfo = kArea + 0x800;
    constexpr GuestAddress kEntries = kArea + 0xA00;
    constexpr GuestAddress kCellTable = kArea + 0xB00;
    constexpr GuestAddress kCells = kArea + 0xC00;  // 30 cells of 128 bytes
    if (size < 16) return 0;

    // Every byte of the area from the input, repeated.
    std::vector<uint8_t> area(kAreaSize);
    for (uint32_t i = 0; i < kAreaSize; ++i) area[i] = data[i % size];
    std::memcpy(HostPtr(kArea), area.data(), kAreaSize);
    Store32(fuzz_selection::kCheckMask, uint32_t(data[0]) * 0x01010101u ^ uint32_t(data[1]) << 8);
    const GuestAddress check = GUEST_ADDRESS_OF(fuzz_selection::FuzzVariantCheck);
    GuestPtr<IdListTable> table(kTable);
    for (int i = 0; i < kGridCells; ++i) {
        uint32_t word = table->rows[i].variantCheckRoutine;
        table->rows[i].variantCheckRoutine = (word & 1) ? check : 0;
        table->rows[i].variantCount = static_cast<int16_t>(int16_t(table->rows[i].variantCount) % 12);
        uint8_t c = data[(i + 2) % size];
        Store32(kCellTable + 4u * i, (c & 7) == 0 ? 0u : kCells + 128u * i);
    }
    std::memcpy(HostPtr(kCellTable + 120), area.data(), 8);  // the words past the table stay as they are
    g_selectionImageData.idListTable = kTable;
    GuestPtr<SelectionGlobals> g = Selection();
    g->gridRowTablePointer = table;
    g->stageEntryTablePointer = GuestPtr<StageEntryRow>(data[2] & 1 ? kEntries : GuestAddress{0});
    g->gridCellTable = kCellTable;
    GuestPtr<GridSidePanel> panel(kPanel);
    panel->element = 0;
    std::memcpy(area.data(), HostPtr(kArea), kAreaSize);

    GuestPtr<StageList> list(kList);
    GuestPtr<InfoPanelTask> info(kInfo);
    const int32_t steps = int32_t(Load32(kArea + 4)), bits = int32_t(Load32(kArea + 8));
    StepAvailableEntry(list, steps);
    MoveStageListCursor(list, uint32_t(bits));
    MoveStageListCursor(list, uint32_t(bits) >> 3);
    frontend::SelectNthSelectable(list, steps >> 8);
    frontend::GetCurrentEntryValue(list);
    StepScreenPageIndex(info, uint32_t(bits));
    GetIdListEntry(int8_t(data[3]), int8_t(data[4]));
    GetIdListEntry(data[3] % 34, data[4] % 10);
    MoveGridCursor(panel, data[5] & 7, uint32_t(bits));
    MoveGridCursor(panel, data[6] & 7, uint32_t(bits) >> 4);
    StepVariantForward(panel, int8_t(data[7]) % 4);
    PickLowerVariant(panel, int8_t(data[8]) % 4);
    ClampVariantToUsable(panel);
    MoveCursorMark(panel, data[9] & 7, int8_t(data[10]));

    // What may change: the list's cursor and values, the panel, the page,
    // and the cells' mark bytes and states.
    auto allowed = [&](GuestAddress a) {
        if (a >= kList + 8 && a < kList + 10) return true;
        if (a >= kList + 32 && a < kList + 52) return true;
        if (a >= kPanel + 8 && a < kPanel + 28) return true;
        if (a >= kInfo + 310 && a < kInfo + 312) return true;
        if (a >= kCells && a < kCells + 128u * kGridCells) {
            uint32_t off = (a - kCells) % 128u;
            return off == 109 || (off >= 124 && off < 128);
        }
        return false;
    };
    for (uint32_t i = 0; i < kAreaSize; ++i)
        if (Load8(kArea + i) != area[i] && !allowed(kArea + i)) __builtin_trap();
    return 0;
}
