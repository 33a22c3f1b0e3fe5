// The id list lookup and the cursors of the stage list and the information
// pages.
#include "game/frontend/selection/selection_lists.h"

#include "game/frontend/selection/selection_screen.h"

namespace game::frontend {

namespace {

using frontend::IsPickerEntrySelectable;
using frontend::kPickerEntries;

constexpr int32_t kNoImage = 73;      // the image of id 0
constexpr int32_t kBorrowingId = 19;  // the id whose image is fixed
constexpr int32_t kBorrowingImage = 33;

// A floor modulo, so that a wrapped position always lies in 0..n-1.
int32_t WrapIndex(int32_t i, int32_t n) {
    int32_t r = i % n;
    return r < 0 ? r + n : r;
}

}  // namespace

int32_t GetIdListEntry(int32_t id, int32_t variant) {
    if (id == 0) return kNoImage;
    if (id < 0 || id > kMaxCharacterId) return -1;
    if (variant < 0) return -1;
    if (id == kBorrowingId) return kBorrowingImage;
    GuestPtr<IdListTable> table(g_selectionImageData.idListTable);
    // Departure: before the selection's image data is in (a fight that did not
    // come through the selection screens) there is no table to read.
    if (!table) return -1;
    uint32_t row = table->rowIndex[id];
    if (row >= uint32_t(kGridCells)) return -1;  // the table has no row there
    const IdListRow& r = table->rows[row];
    if (variant >= r.variantCount || variant >= int32_t(sizeof r.firstImages)) return -1;
    return r.firstImages[variant];
}
GUEST_ROUTINE_AT(0x82152228, GetIdListEntry);

int32_t StepAvailableEntry(GuestPtr<StageList> list, int32_t steps) {
    int32_t current = list->current;
    if (steps == 0) return current;
    // Departure: the walk wraps over 0..last. Unlike the console (which searched
    // without end and read past the 20 entries), entries past the 20 are never
    // usable, an empty range or no usable entry keeps the current entry, and
    // whole rounds of the usable entries are taken off first.
    int32_t last = list->highest;
    if (last < 0) return current;
    int32_t n = last + 1;
    int32_t usable = 0;
    for (int32_t i = 0; i < n && i < kPickerEntries; ++i) usable += IsPickerEntrySelectable(list, i);
    if (usable == 0) return current;
    uint32_t magnitude = steps > 0 ? uint32_t(steps) : 0u - uint32_t(steps);
    int32_t count = int32_t((magnitude - 1) % uint32_t(usable)) + 1;
    int32_t i = steps > 0 ? WrapIndex(current + 1, n) : WrapIndex(current + last, n);
    for (;;) {
        if (IsPickerEntrySelectable(list, i) && --count == 0) return i;
        if (steps > 0) {
            i = i + 1 > last ? 0 : i + 1;
        } else {
            i = i - 1 < 0 ? last : i - 1;
        }
    }
}
GUEST_ROUTINE(StepAvailableEntry);

int32_t MoveStageListCursor(GuestPtr<StageList> list, uint32_t bits) {
    int32_t current = list->current;
    if ((bits & 0x3000) != 0) {
        // Departure: steps wrap between the first and the last entry. Unlike the
        // console's endless search, the walk ends after it has passed every
        // position it can reach, and keeps the current entry when none of
        // them is usable (entries past the 20 never are).
        int32_t first = list->first, last = list->highest;
        int32_t lo = first < current ? first : current;
        int32_t hi = last > current ? last : current;
        int32_t limit = hi - lo + 2;
        bool forward = (bits & 0x1000) != 0;
        int32_t i = current;
        for (int32_t k = 0; k < limit; ++k) {
            if (forward) {
                if (++i > last) i = first;
            } else {
                if (--i < first) i = last;
            }
            if (IsPickerEntrySelectable(list, i)) {
                list->current = static_cast<int16_t>(i);
                break;
            }
        }
    } else if ((bits & 0xC00) != 0 && current >= 0 && current < kPickerEntries) {
        GuestPtr<StageEntryRow> rows = Selection()->stageEntryTablePointer;
        if (rows) {
            int32_t count = rows[current].variantCount;
            int32_t v = list->value[current];
            if ((bits & 0x400) != 0) {
                if (++v >= count) v = 0;
            } else if (--v < 0) {
                v = int8_t(uint8_t(count)) - 1;
            }
            list->value[current] = static_cast<int8_t>(v);
        }
    }
    return frontend::GetCurrentEntryValue(list);
}
GUEST_ROUTINE(MoveStageListCursor);

int32_t StepScreenPageIndex(GuestPtr<InfoPanelTask> panel, uint32_t bits) {
    int32_t start = panel->page;
    int32_t e = start;
    int32_t step = (bits & 0x800) != 0 ? -1 : (bits & 0x400) != 0 ? 1 : 0;
    if (step != 0) {
        // A page outside 0..10 is never usable, and the walk ends after one
        // round of the pages even when it cannot come back to its start.
        for (int32_t k = 0; k <= kInfoPanelPages; ++k) {
            e += step;
            if (e < 0) e = kInfoPanelPages - 1;
            if (e > kInfoPanelPages - 1) e = 0;
            if (e == start) break;
            if (panel->pageUsable[e] != 0) {
                panel->page = static_cast<int16_t>(e);
                return e;
            }
        }
        e = start;
    }
    panel->page = static_cast<int16_t>(e);
    return e;
}
GUEST_ROUTINE(StepScreenPageIndex);

}  // namespace game::frontend
