// The match items: the chosen cell's items copied into the block the fight
// reads, the fixed items of other match set-ups, and the shared items a
// fighter event moves from one side to the other.
#include "game/frontend/grid/match_items.h"

#include "game/frontend/pages/layout_files.h"
#include "game/frontend/pages/layout_readers.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/page_slots.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "zuk/log.h"

namespace game::frontend {

// The set-up table's item words are the match items' words.
static_assert(sizeof(fight::PlayerSetupEntry) == sizeof(be<uint32_t>) * kMatchItemCount);
static_assert(offsetof(fight::PlayerSetupEntry, stageMask) == 4 + 4 * kItemStageWalls);
static_assert(offsetof(fight::PlayerSetupEntry, launch) == 4 + 4 * kItemLaunch);
static_assert(offsetof(fight::PlayerSetupEntry, lifeEffect) == 4 + 4 * kItemLifeEffect);
static_assert(offsetof(fight::PlayerSetupEntry, hitCount) == 4 + 4 * kItemHitCount);
static_assert(offsetof(fight::PlayerSetupEntry, groundB) == 4 + 4 * kItemGroundB);
static_assert(offsetof(fight::PlayerSetupEntry, dealt) == 4 + 4 * kItemDealt);
static_assert(fight::kPlayerItemCount == kMatchItemCount);

namespace {

// The current cell's item numbers and strengths (selection rule of the cell
// queries); without a cell every position is empty.
struct CellItems {
    int32_t item[kMatchItemPositions] = {0, 0, 0};
    float strength[kMatchItemPositions] = {0.0f, 0.0f, 0.0f};
    uint32_t sides[kMatchItemPositions] = {0, 0, 0};
};

CellItems CurrentCellItems() {
    CellItems c;
    const FrontEndState& s = *FrontEndStateBlock();
    const int32_t page = s.bookIndex;
    if (page < 0 || page >= kLayoutPageCount) return c;
    if (s.gridSource != 0) {
        GuestPtr<MapPageRecord> record = GuestPtr<MapPageRecord>(kMapPageRecordsAddress) + page;
        GuestPtr<MapLayoutCell> cell = MapCellAt(record, record->group, s.gridRow, s.gridColumn);
        if (!cell) return c;
        for (int k = 0; k < kMatchItemPositions; ++k) {
            c.item[k] = cell->items[k];
            c.strength[k] = cell->strength[k];
        }
    } else {
        GuestPtr<ListLayoutCell> cell =
            ListCellAt(GuestPtr<ListLayoutRecord>(kListLayoutRecordsAddress) + page, s.category, s.entry);
        if (!cell) return c;
        for (int k = 0; k < kMatchItemPositions; ++k) {
            c.item[k] = cell->items[k];
            c.strength[k] = cell->strength[k];
        }
    }
    for (int k = 0; k < kMatchItemPositions; ++k)
        c.sides[k] = GetPageCellByte(s.category, s.entry, s.gridRow, s.gridColumn, k, page);
    return c;
}

// The side byte +0 of a player's fighter record; -1 for a missing record.
int32_t PlayerSide(GuestAddress record) { return record == 0 ? -1 : static_cast<int8_t>(Load8(record)); }

bool ValidSide(int32_t side) { return side == 0 || side == 1; }

// Departure: item numbers are bytes of a loaded layout file but index 71 slot words,
// and a side byte may be neither 0 nor 1: such an item or side is skipped
// (the console wrote past the slot words).
bool ItemFits(int32_t item) {
    if (item >= 0 && item < kMatchItemCount) return true;
    ZUK_LOG_WARN("game", "Match item {} is past the {} item slots: skipped", item, kMatchItemCount);
    return false;
}

void ClearItemsAndSlots(MatchItemBlock& b) {
    for (int32_t s = 0; s < 2; ++s)
        for (int32_t v = 0; v < kMatchItemCount; ++v) *fight::PlayerItemWord(s, v) = 0u;
    for (auto& side : b.itemNumbers)
        for (auto& w : side) w = 0;
}

void GiveBoth(MatchItemBlock& b, int32_t item) {
    if (!ItemFits(item)) return;
    *fight::PlayerItemWord(0, item) = 1u;
    *fight::PlayerItemWord(1, item) = 1u;
}

}  // namespace

void ResetFrontEndState() {
    MatchItemBlock& b = *MatchItems();
    if (flow::GetGameState()->gameMode != flow::kGameModeMap) {
        Store32(fight::kPlayerSetupTableAddress, 0);
        return;
    }
    const int32_t p1 = PlayerSide(flow::GetGameState()->controllingPlayer);
    const int32_t p2 = PlayerSide(flow::GetGameState()->opponentFighter);
    if (!ValidSide(p1) || !ValidSide(p2))
        ZUK_LOG_WARN("game", "Match items: side bytes {} and {}; a side other than 0 and 1 gets none", p1, p2);
    const CellItems cell = CurrentCellItems();
    ClearItemsAndSlots(b);
    for (int k = 0; k < kMatchItemPositions; ++k) {
        const uint32_t f = cell.sides[k];
        if ((f & 1) && ValidSide(p1)) b.itemNumbers[p1][k] = cell.item[k];
        if ((f & 2) && ValidSide(p2)) b.itemNumbers[p2][k] = cell.item[k];
    }
    uint32_t masks[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        masks[s] = (b.itemNumbers[s][0] != 0 ? 1u : 0u) | (b.itemNumbers[s][1] != 0 ? 2u : 0u) |
                   (b.itemNumbers[s][2] != 0 ? 4u : 0u);
        for (int k = 0; k < kMatchItemPositions; ++k) {
            const int32_t v = b.itemNumbers[s][k];
            const uint32_t f = cell.sides[k];
            const uint32_t bit = 1u << k;
            if (!ItemFits(v)) continue;
            if ((f & 0x41) && ValidSide(p1)) {
                *fight::PlayerItemWord(p1, v) = bit;
                b.setup.optionValues[p1][bit] = cell.strength[k];
            }
            if ((f & 0x42) && ValidSide(p2)) {
                *fight::PlayerItemWord(p2, v) = bit;
                b.setup.optionValues[p2][bit] = cell.strength[k];
            }
        }
    }
    b.setup.entries[0].mask = (masks[1] & 0xFFFFu) << 16 | (masks[0] & 0xFFFFu);
}
GUEST_ROUTINE_AT(0x82134F58, ResetFrontEndState);

void SetSingleMatchItem(int32_t item, float strength) {
    MatchItemBlock& b = *MatchItems();
    ClearItemsAndSlots(b);
    GiveBoth(b, item);
    b.setup.optionValues[0][1] = strength;
    b.setup.optionValues[1][1] = strength;
    Store32(fight::kPlayerSetupTableAddress, 0x00010001u);
}
GUEST_ROUTINE_AT(0x82135280, SetSingleMatchItem);

void SetTwoMatchItems(int32_t first, int32_t second, float strength) {
    MatchItemBlock& b = *MatchItems();
    ClearItemsAndSlots(b);
    GiveBoth(b, first);
    GiveBoth(b, second);
    b.setup.optionValues[0][1] = strength;
    b.setup.optionValues[1][1] = strength;
    Store32(fight::kPlayerSetupTableAddress, 0x00010001u);
}
GUEST_ROUTINE_AT(0x82135320, SetTwoMatchItems);

void MoveSharedMatchItems(int32_t direction) {
    const CellItems cell = CurrentCellItems();
    for (int k = 0; k < kMatchItemPositions; ++k) {
        if ((cell.sides[k] & 0x40) == 0) continue;
        if (!ItemFits(cell.item[k])) continue;
        const uint32_t w = *fight::PlayerItemWord(0, cell.item[k]);
        const uint32_t m = Load32(fight::kPlayerSetupTableAddress);
        Store32(fight::kPlayerSetupTableAddress, direction == 0 ? ((m | w) & ~(w << 16)) : ((w << 16) | (m & ~w)));
    }
}
GUEST_ROUTINE_AT(0x821353C0, MoveSharedMatchItems);

}  // namespace game::frontend
