// The page routines the flow, its pages and its panels share.
#include "game/frontend/menu_flow/page_routines.h"

#include <cstdint>

#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/page_slots.h"
#include "game/frontend/settings/item_marks.h"
#include "game/records/game_state.h"
#include "game/text/text_tables.h"

namespace game::frontend {

namespace {

constexpr int32_t kGridGroups = 10, kGridRows = 10, kGridColumns = 6;
constexpr int32_t kCategories = 16;
constexpr uint32_t kProfileBytes = 560;

}  // namespace

void FindFirstOpenGridEntry(GuestAddress pageRecord, GuestAddress rowOut, GuestAddress columnOut) {
    GuestPtr<MapPageRecord> record(pageRecord);
    // Departure: only a bound record's grid is read, and only entries its cell array
    // holds (the console followed the file's words and ids unchecked).
    const int32_t group = record->group;
    const GuestAddress file = record->file;
    if (file == 0 || group < 0 || group >= kGridGroups) return;
    GuestPtr<MapLayoutFile> grids(file);
    for (int32_t row = 0; row < kGridRows; ++row) {
        for (int32_t column = 0; column < kGridColumns; ++column) {
            const int32_t id = grids->cellGrid[group][row][column];
            if (id < 0 || static_cast<uint32_t>(id) >= record->cellCount) continue;
            const MapLayoutCell& cell = GuestPtr<MapLayoutCell>(record->cells)[id];
            if ((cell.flags & ~0x40u) != 0) continue;
            Store32(rowOut, static_cast<uint32_t>(row));
            Store32(columnOut, static_cast<uint32_t>(column));
            return;
        }
    }
}
GUEST_ROUTINE_AT(0x82137308, FindFirstOpenGridEntry);

void CopyMenuTextToBuffer(int32_t category, int32_t item) {
    const int32_t base = category >= 0 && category < kCategories
                             ? static_cast<int8_t>(Load8(kMenuItemBaseIndexTable + static_cast<uint32_t>(category)))
                             : 0;
    const GuestAddress text =
        text::LookupText(0x0C000011u + static_cast<uint32_t>(base + item), flow::GetGameState()->textLanguage);
    // Departure: cut to the buffer and always ended: the console copied the whole name,
    // over the notice ring that follows the buffer. Deliberate difference.
    uint32_t i = 0;
    for (; i + 1 < kSharedNameBufferBytes; ++i) {
        const uint8_t c = Load8(text + i);
        if (c == 0) break;
        Store8(kMenuScratchRecordAddress + i, c);
    }
    Store8(kMenuScratchRecordAddress + i, 0);
}
GUEST_ROUTINE_AT(0x82137430, CopyMenuTextToBuffer);

int32_t HasNameBlockChanged(GuestAddress holder) {
    if (CallCrtStringHelper(GuestPtr<be<uint32_t>>(holder)) == 0) return 0;  // HasProfileTag
    const GuestAddress block = Load32(holder);
    int32_t sum = 0;
    for (uint32_t i = 0; i < kProfileBytes; ++i) sum += static_cast<int8_t>(Load8(block + i));
    return static_cast<int32_t>(Load32(holder + 4)) != sum ? 1 : 0;
}
GUEST_ROUTINE_AT(0x821374A0, HasNameBlockChanged);

int32_t FindValueBandEntry(GuestAddress recordWord) {
    // Departure: a holder without a record compares 0 (the console read its word +32 at
    // address 32).
    const GuestAddress record = Load32(recordWord);
    const int32_t value = record != 0 ? static_cast<int32_t>(Load32(record + 32)) : 0;
    for (int32_t m = 0; m <= kLastBand; ++m)
        if (static_cast<int32_t>(Load32(kBandLimitsAddress + 8 * static_cast<uint32_t>(m))) > value)
            return static_cast<int32_t>(Load32(kBandResultsAddress + 8 * static_cast<uint32_t>(m)));
    return static_cast<int32_t>(Load32(kBandResultsAddress + 8));
}
GUEST_ROUTINE_AT(0x82137518, FindValueBandEntry);

}  // namespace game::frontend
