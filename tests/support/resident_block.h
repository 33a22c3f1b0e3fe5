// Builds the resident data block the front end binds its tables to: a header
// word (the entry count), the offset table (one word per entry and one for
// the end), then each entry's bytes. Entries 2 (the variant record table), 3
// and 7 (map layouts) and 4 and 8 (list layouts) hold files as they come from
// the archive; the others are empty.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "game/frontend/pages/file_loading.h"
#include "guest/kit.h"
#include "support/layout_builder.h"

namespace guest::testing {

inline constexpr uint32_t kResidentBlockEntries = 9;

struct ResidentBlockPlan {
    std::vector<std::vector<uint8_t>> entries = std::vector<std::vector<uint8_t>>(kResidentBlockEntries);

    // The five front-end entries filled with well-formed files.
    static ResidentBlockPlan FrontEnd() {
        ResidentBlockPlan plan;
        std::vector<uint8_t> records(game::frontend::kRecordTableBytes);
        for (size_t i = 0; i < records.size(); ++i) records[i] = static_cast<uint8_t>(i * 7);
        plan.entries[2] = records;
        layout_test::LayoutPlan map = layout_test::LayoutPlan::Map();
        map.cellGrid[0] = 0;
        map.cells.push_back(layout_test::MakeCell(1));
        layout_test::LayoutPlan list = layout_test::LayoutPlan::List();
        list.cellGrid[0] = 0;
        list.cells.push_back(layout_test::MakeCell(2));
        plan.entries[3] = plan.entries[7] = map.Build(false);
        plan.entries[4] = plan.entries[8] = list.Build(false);
        return plan;
    }
    uint32_t TableBytes() const { return 4 + 4 * (static_cast<uint32_t>(entries.size()) + 1); }
    // The block's bytes (offsets big-endian), each entry 16-byte aligned.
    std::vector<uint8_t> Build() const {
        std::vector<uint8_t> out(TableBytes(), 0);
        auto put = [&](uint32_t at, uint32_t v) {
            for (int b = 0; b < 4; ++b) out[at + b] = static_cast<uint8_t>(v >> (24 - 8 * b));
        };
        put(0, static_cast<uint32_t>(entries.size()));
        for (size_t e = 0; e < entries.size(); ++e) {
            while (out.size() % 16) out.push_back(0);
            put(4 + 4 * static_cast<uint32_t>(e), static_cast<uint32_t>(out.size()));
            out.insert(out.end(), entries[e].begin(), entries[e].end());
        }
        put(4 + 4 * static_cast<uint32_t>(entries.size()), static_cast<uint32_t>(out.size()));
        return out;
    }
    // The offset of entry e in the built block.
    static uint32_t EntryOffset(const std::vector<uint8_t>& block, uint32_t e) {
        const uint8_t* p = block.data() + 4 + 4 * e;
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    }
};

}  // namespace guest::testing
