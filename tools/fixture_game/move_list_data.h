// The move list the fixture's opponent data file holds (its entries 5 and 6,
// which the loader binds to the move list's references and pages): one move
// on the first page, whose command the list draws in its glyphs; no names,
// descriptions or marks, and the other pages empty.
#pragma once

#include <cstdint>
#include <vector>

#include "game/opponent/cpu_data.h"
#include "tools/fixture_game/bytes.h"

namespace fixture {

// The first page's move: its number in the move tables and its command, in
// the letters the list turns into glyphs (a direction, then two buttons).
inline constexpr uint16_t kMoveListMove = 0;
inline constexpr char kMoveListCommand[] = "6PK";

// Entry 5's nested entries, by the loader's order: entry 1 the command pool
// (offset 0 names no command, so the pool starts with an empty string),
// entry 2 the command offsets by move.
inline std::vector<Bytes> MoveListMoveRefs() {
    std::vector<Bytes> refs(game::opponent::kCpuMoveRefCount, Bytes(4, 0));
    Bytes pool(1, 0);
    for (const char* c = kMoveListCommand; *c != 0; ++c) pool.push_back(static_cast<uint8_t>(*c));
    pool.push_back(0);
    while (pool.size() % 4 != 0) pool.push_back(0);
    refs[1] = pool;
    Bytes offsets(2 * (kMoveListMove + 2u), 0);
    SetBe16(offsets, 2u * kMoveListMove, 1);
    refs[2] = offsets;
    return refs;
}

// Entry 6's pages: a count, then an item of four bytes each (the move's
// number in its second half); the first page holds the one move.
inline std::vector<Bytes> MoveListPageRefs() {
    std::vector<Bytes> pages(game::opponent::kCpuPageRefCount, Bytes(8, 0));
    SetBe16(pages[0], 0, 1);
    SetBe16(pages[0], 6, kMoveListMove);
    return pages;
}

}  // namespace fixture
