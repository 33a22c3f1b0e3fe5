// The game's data pages: the 64 KiB pages below the heap where each area of
// the game keeps the words no image address is known for (see each page's
// owner). One list names them all; the area they lie in is fixed, so a page
// added later lies in it whether or not the list names it yet.
#pragma once

#include <cstdint>
#include <span>

#include "guest/kit.h"

namespace game::platform {

inline constexpr uint32_t kDataPageSize = 0x10000;
inline constexpr GuestAddress kDataPagesBegin = 0x1BF00000;
inline constexpr GuestAddress kDataPagesEnd = 0x1C000000;  // the heap follows

struct DataPage {
    const char* name;
    GuestAddress address;  // the first page
    uint32_t pages;        // how many 64 KiB pages from there
};

// In address order.
std::span<const DataPage> GameDataPages();

}  // namespace game::platform
