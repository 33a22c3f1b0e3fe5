// Builds list and map layout files for tests: the little-endian file as it
// comes from the archive, and the big-endian form a correct set-up leaves
// behind (only the fields the set-up converts are reversed: cells that a grid
// entry names, and the option fields of the lists that reach them).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/pages/layout_files.h"
#include "game/frontend/pages/layout_setup.h"
#include "guest/kit.h"

namespace layout_test {

struct CellPlan {
    uint32_t words[3] = {0, 0, 0};         // the strength floats' bits
    uint16_t halves[5] = {0, 0, 0, 0, 0};  // list: +20..+28; map: +12, +14, +16
    uint8_t bytes[10] = {};                // list: +12..+19; map: +18..+27
};

struct OptionPlan {
    uint32_t wordA = 0, wordB = 0;
    uint8_t itemA = 0, itemB = 0;  // 0xFF ends a list
    uint16_t shortA = 0, shortB = 0, flaggedA = 0, flaggedB = 0, flaggedBoth = 0;
    uint8_t triple[3] = {0, 0, 0};
    uint8_t byte23 = 0;
};

struct LayoutPlan {
    bool map = false;
    uint32_t word04 = 0x11223344, word10 = 0x55667788;
    uint16_t half0A = 0x99AA;
    bool optionsFirst = false;  // the option array before the cell array
    uint32_t gap = 0;           // bytes between the grids and the first array
    std::vector<int16_t> cellGrid, optionGrid;
    std::vector<CellPlan> cells;
    std::vector<OptionPlan> options;

    static LayoutPlan List() { return Make(false); }
    static LayoutPlan Map() { return Make(true); }
    static LayoutPlan Make(bool map) {
        LayoutPlan plan;
        plan.map = map;
        plan.cellGrid.assign(map ? 600 : 128, -1);
        plan.optionGrid.assign(map ? 600 : 128, -1);
        return plan;
    }
    uint32_t GridEntries() const { return map ? 600u : 128u; }
    uint32_t FixedSize() const { return 28 + 4 * GridEntries(); }
    // Grid position of a cell.
    uint32_t ListIndex(int row, int column) const { return static_cast<uint32_t>(row * 8 + column); }
    uint32_t MapIndex(int group, int row, int column) const {
        return static_cast<uint32_t>((group * 10 + row) * 6 + column);
    }
    uint32_t CellOffset() const {
        return optionsFirst ? FixedSize() + gap + 24 * static_cast<uint32_t>(options.size()) : FixedSize() + gap;
    }
    uint32_t OptionOffset() const {
        return optionsFirst ? FixedSize() + gap : FixedSize() + gap + 32 * static_cast<uint32_t>(cells.size());
    }
    uint32_t Size() const {
        return FixedSize() + gap + 32 * static_cast<uint32_t>(cells.size()) +
               24 * static_cast<uint32_t>(options.size());
    }

    // Length of the list from option `first`; -1 when it has no end.
    int RunLength(int first, bool listB) const {
        for (size_t i = static_cast<size_t>(first); i < options.size(); ++i)
            if ((listB ? options[i].itemB : options[i].itemA) == 0xFF) return static_cast<int>(i - first);
        return -1;
    }

    // The file: little-endian as loaded, or the big-endian form after set-up.
    std::vector<uint8_t> Build(bool converted) const {
        std::vector<uint8_t> out(Size(), 0);
        std::vector<uint8_t> cellUsed(cells.size(), 0), optionMask(options.size(), 0);
        for (uint32_t i = 0; i < GridEntries(); ++i) {
            if (cellGrid[i] >= 0 && static_cast<size_t>(cellGrid[i]) < cells.size()) cellUsed[cellGrid[i]] = 1;
            const int first = optionGrid[i];
            if (first < 0) continue;
            const int a = RunLength(first, false), b = RunLength(first, true);
            for (int k = 0; k < std::max(a, b); ++k) {
                size_t index = static_cast<size_t>(first + k);
                if (index >= options.size()) break;
                optionMask[index] |= (k < a ? 1 : 0) | (k < b ? 2 : 0) | 4;
            }
        }
        auto put = [&](uint32_t at, uint64_t value, int width, bool be) {
            for (int k = 0; k < width; ++k) {
                int shift = be ? 8 * (width - 1 - k) : 8 * k;
                out[at + k] = static_cast<uint8_t>(value >> shift);
            }
        };
        std::memcpy(out.data(), "LAY0", 4);
        put(4, word04, 4, converted);
        out[8] = 0xC8;
        out[9] = 0xC9;
        put(10, half0A, 2, converted);
        std::memcpy(out.data() + 12, "HDR1", 4);
        put(16, word10, 4, converted);
        put(20, CellOffset(), 4, converted);
        put(24, OptionOffset(), 4, converted);
        for (uint32_t i = 0; i < GridEntries(); ++i) {
            put(28 + 2 * i, static_cast<uint16_t>(cellGrid[i]), 2, converted);
            put(28 + 2 * GridEntries() + 2 * i, static_cast<uint16_t>(optionGrid[i]), 2, converted);
        }
        for (size_t c = 0; c < cells.size(); ++c) {
            const uint32_t at = CellOffset() + 32 * static_cast<uint32_t>(c);
            const bool be = converted && cellUsed[c];
            for (int w = 0; w < 3; ++w) put(at + 4 * w, cells[c].words[w], 4, be);
            if (map) {
                for (int h = 0; h < 3; ++h) put(at + 12 + 2 * h, cells[c].halves[h], 2, be);
                for (int k = 0; k < 10; ++k) out[at + 18 + k] = cells[c].bytes[k];
            } else {
                for (int k = 0; k < 8; ++k) out[at + 12 + k] = cells[c].bytes[k];
                for (int h = 0; h < 5; ++h) put(at + 20 + 2 * h, cells[c].halves[h], 2, be);
            }
        }
        for (size_t i = 0; i < options.size(); ++i) {
            const uint32_t at = OptionOffset() + 24 * static_cast<uint32_t>(i);
            const OptionPlan& o = options[i];
            const bool a = converted && (optionMask[i] & 1), b = converted && (optionMask[i] & 2),
                       both = converted && (optionMask[i] & 4);
            put(at + 0, o.wordA, 4, a);
            put(at + 4, o.wordB, 4, b);
            out[at + 8] = o.itemA;
            out[at + 9] = o.itemB;
            put(at + 10, o.shortA, 2, a);
            put(at + 12, o.shortB, 2, b);
            put(at + 14, o.flaggedA, 2, a);
            put(at + 16, o.flaggedB, 2, b);
            put(at + 18, o.flaggedBoth, 2, both);
            for (int k = 0; k < 3; ++k) out[at + 20 + k] = o.triple[k];
            out[at + 23] = o.byte23;
        }
        return out;
    }
};

// An option of both lists with recognisable fields (seed s); `endA`/`endB`
// make it the end entry of list A or B.
inline OptionPlan MakeOption(uint32_t s, bool endA = false, bool endB = false) {
    OptionPlan o;
    o.wordA = 0xA0000000u | (s << 8) | 0x01;
    o.wordB = 0xB0000000u | (s << 8) | 0x02;
    o.itemA = endA ? 0xFF : static_cast<uint8_t>(s & 0x3F);
    o.itemB = endB ? 0xFF : static_cast<uint8_t>(0x40 | (s & 0x3F));
    o.shortA = static_cast<uint16_t>(0x0100 + s);
    o.shortB = static_cast<uint16_t>(0x0200 + s);
    o.flaggedA = static_cast<uint16_t>(0x0300 + s);
    o.flaggedB = static_cast<uint16_t>(0x4000 | (0x0400 + s));
    o.flaggedBoth = static_cast<uint16_t>(0x0500 + s);
    o.triple[0] = static_cast<uint8_t>(s);
    o.triple[1] = static_cast<uint8_t>(-static_cast<int>(s));
    o.triple[2] = 7;
    o.byte23 = static_cast<uint8_t>(0x80 | s);
    return o;
}

inline CellPlan MakeCell(uint32_t s) {
    CellPlan c;
    for (int w = 0; w < 3; ++w) c.words[w] = 0x3F800000u + (s << 12) + static_cast<uint32_t>(w);
    for (int h = 0; h < 5; ++h) c.halves[h] = static_cast<uint16_t>(0x1000 * (h + 1) + s);
    for (int k = 0; k < 10; ++k) c.bytes[k] = static_cast<uint8_t>(0x10 * k + s);
    return c;
}

// For callers of the front end's queries: binds map page 0 to a file whose
// only cell lies at group 0, row 0, column 0 with the flag byte and level
// given, and leaves the map cursor of page 0 there. `alloc` gives guest memory.
inline void BindMapCursorCell(const std::function<guest::GuestAddress(uint32_t)>& alloc, uint8_t flags, int8_t level) {
    LayoutPlan plan = LayoutPlan::Map();
    plan.cells.push_back(CellPlan{});
    plan.cells[0].bytes[0] = flags;
    plan.cells[0].bytes[3] = static_cast<uint8_t>(level);
    plan.cellGrid[0] = 0;
    plan.options.push_back(MakeOption(1, true, true));
    const std::vector<uint8_t> bytes = plan.Build(false);
    const guest::GuestAddress file = alloc(static_cast<uint32_t>(bytes.size()));
    std::memcpy(guest::HostPtr(file), bytes.data(), bytes.size());
    game::frontend::SetUpMapLayout(
        guest::GuestPtr<game::frontend::MapPageRecord>(game::frontend::kMapPageRecordsAddress), file,
        static_cast<uint32_t>(bytes.size()));
    game::frontend::FrontEndState& state = *game::frontend::FrontEndStateBlock();
    state.bookIndex = 0;
    state.gridRow = 0;
    state.gridColumn = 0;
}

}  // namespace layout_test
