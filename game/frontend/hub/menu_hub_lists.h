// The list records of the menu hub and of the start menu: small objects of
// one class whose cursor, index range and entry table the hub's screens
// fill. They start empty, with their class word, before the game's main
// routine runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::frontend {

struct MenuHubList {
    be<uint32_t> classWord;   // +0x00  image::kMenuHubListClass; slot 4 answers the cursor
    be<int16_t> firstIndex;   // +0x04  always 0
    be<int16_t> lastIndex;    // +0x06  entry count - 1
    be<int16_t> cursor;       // +0x08  -1 when no entry is available
    uint8_t pad_0A[2];        // +0x0A
    be<uint32_t> entryTable;  // +0x0C  0 while the list is not filled
};
static_assert(offsetof(MenuHubList, firstIndex) == 0x04 && offsetof(MenuHubList, lastIndex) == 0x06);
static_assert(offsetof(MenuHubList, cursor) == 0x08 && offsetof(MenuHubList, entryTable) == 0x0C);
static_assert(sizeof(MenuHubList) == 16);

// The list class's virtual table in the game image (image::kMenuHubListClass):
// the slot of its cursor operation, GetMenuHubListCursor.
inline constexpr uint32_t kMenuHubListCursorSlot = 4;

// The hub's four lists (MenuHubLists), one per depth.
inline constexpr GuestAddress kMenuHubListsAddress = 0x82575F08;
inline constexpr uint32_t kMenuHubListCount = 4;
inline GuestPtr<MenuHubList> MenuHubListAt(uint32_t i) {
    return GuestPtr<MenuHubList>(kMenuHubListsAddress) + (i % kMenuHubListCount);
}

// The start menu's list (StartMenuList) and the one after it.
inline constexpr GuestAddress kStartMenuListsAddress = 0x82576034;
inline constexpr uint32_t kStartMenuListCount = 2;
inline GuestPtr<MenuHubList> StartMenuListAt(uint32_t i) {
    return GuestPtr<MenuHubList>(kStartMenuListsAddress) + (i % kStartMenuListCount);
}

}  // namespace game::frontend
