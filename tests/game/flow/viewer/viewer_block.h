// Builders of the viewer's data block for the viewer's tests: an offset-table
// block of given entries and a voice table of n entries and given items.
#pragma once

#include <cstdint>
#include <vector>

#include "guest/kit.h"

namespace game::flow::testing {

// Places a block whose entry k is `parts[k]` (bytes) with `place(size)`;
// answers its address and sets `size` to its length.
template <typename Place>
GuestAddress PlaceViewerBlock(const std::vector<std::vector<uint8_t>>& parts, uint32_t& size, Place place) {
    const uint32_t table = 4 + 4 * uint32_t(parts.size() + 1);
    size = table;
    for (const auto& p : parts) size += uint32_t(p.size());
    const GuestAddress b = place(size);
    Store32(b, uint32_t(parts.size()));
    uint32_t at = table;
    for (uint32_t k = 0; k < parts.size(); ++k) {
        Store32(b + 4 + 4 * k, at);
        for (uint8_t c : parts[k]) Store8(b + at++, c);
    }
    Store32(b + 4 + 4 * uint32_t(parts.size()), at);
    return b;
}

// A voice table of n entries (bytes 0, 1, 2, ...) and the items given, with
// `trim` bytes cut off its end.
inline std::vector<uint8_t> ViewerVoiceTable(uint32_t n, const std::vector<uint16_t>& items, int trim = 0) {
    std::vector<uint8_t> t = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    for (uint32_t i = 0; i < 4 * n; ++i) t.push_back(uint8_t(i));
    t.push_back(uint8_t(items.size() >> 8)), t.push_back(uint8_t(items.size()));
    for (uint16_t v : items) t.push_back(uint8_t(v >> 8)), t.push_back(uint8_t(v));
    t.resize(t.size() - trim);
    return t;
}

}  // namespace game::flow::testing
