// The unlock-item purchase list: the items of one source list priced by
// their owning character's standing, drawn eight rows at a time with a
// cursor, and the check whether the item under the cursor can be bought.
#pragma once

#include <cstdint>

#include "game/frontend/pages/file_loading.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"

namespace game::frontend {

inline constexpr uint32_t kUnlockListRoom = 39;  // entries before the terminator
inline constexpr int32_t kUnlockListShownRows = 8;
inline constexpr int32_t kUnlockPriceCap = 2147483600;

// A source record and a built entry (12 bytes each).
struct UnlockItemRecord {
    be<uint32_t> word0;  // +0x00  item id in the high halfword (-1 ends a list)
    be<int32_t> price;   // +0x04  base price in a source record
    be<uint32_t> word8;  // +0x08
};
static_assert(sizeof(UnlockItemRecord) == 12);

// The list object the menu flow keeps at 0x82575878; IndexEntryGroups fills
// its group starts (the same object as its EntryGroupIndex).
struct UnlockItemList {
    be<uint32_t> limit;                             // +0x000  records in the source table (IndexEntryGroups' limit)
    be<uint32_t> source;                            // +0x004  UnlockItemRecord source table
    UnlockItemRecord entries[kUnlockListRoom + 1];  // +0x008  the built list, ended by the halfword -1
    be<int32_t> cursor;                             // +0x1E8
    be<int32_t> first;                              // +0x1EC  first entry shown
    be<int32_t> groupStart[16];                     // +0x1F0  start record of source list i
};
static_assert(offsetof(UnlockItemList, cursor) == 488 && offsetof(UnlockItemList, first) == 492);
static_assert(offsetof(UnlockItemList, groupStart) == 496 && sizeof(UnlockItemList) == 560);
static_assert(offsetof(UnlockItemList, limit) == offsetof(EntryGroupIndex, limit) &&
              offsetof(UnlockItemList, cursor) == offsetof(EntryGroupIndex, cursor) &&
              offsetof(UnlockItemList, groupStart) == offsetof(EntryGroupIndex, groupStart) &&
              sizeof(UnlockItemList) == sizeof(EntryGroupIndex));
inline constexpr GuestAddress kUnlockItemListAddress = 0x82575878;

// Image tables and constants.
inline constexpr GuestAddress kItemOwnerTable = 0x825158D0;  // owning character word per item id
inline constexpr GuestAddress kPriceThresholds[4] = {image::kFrictionA, image::kPriceThreshold1,
                                                     image::kPriceThreshold2, image::kWeaponScaleSlope};
inline constexpr GuestAddress kPriceFactors[4] = {image::kSpriteLargestScale, image::kAt82003F4C,
                                                  image::kLargestDistance, image::kAt82003FD0};

// The price of a base price with a factor: truncated, rounded up to 100.
int32_t UnlockItemPrice(int32_t base, float factor);

// Rebuilds the list from source list `group` (0..15; any other builds an
// empty list), reading no record at or past the list's `limit`: a group
// with no terminator before it ends there. Also called BuildUnlockPriceList.
void BuildUnlockItemList(GuestPtr<UnlockItemList> list, int32_t group);  // guest 0x821343F0
// Rebuilds, moves the cursor one step at most, draws. Also called
// DrawUnlockPriceList.
void DrawUnlockItemList(GuestPtr<UnlockItemList> list, float x, float y, int32_t group, int32_t funds,
                        uint32_t pressed);  // guest 0x821345E0
// Rebuilds; 1 with the item and its price when the item under the cursor can
// be bought, else 0 with both -1. Also called RefreshFrontEndEntryText.
int32_t CanBuyCursorItem(GuestPtr<UnlockItemList> list, int32_t group, int32_t funds, GuestPtr<be<int32_t>> idOut,
                         GuestPtr<be<int32_t>> priceOut);  // guest 0x82134AC0

}  // namespace game::frontend
