// Builds data files that begin with the letters PAR (version 2, big-endian,
// with an extra-word table) for the device layer's loaders: each entry has
// a name in its element, a flag word as its attribute, extra word 0x100 + i
// and its data, 16-byte aligned, in entry order after the tables.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace game::render::device_testing {

struct ParEntry {
    std::string name;
    uint32_t flags = 0;
    std::vector<uint8_t> data = std::vector<uint8_t>(16, 0);
};

inline std::vector<uint8_t> BuildParFile(const std::vector<ParEntry>& entries, uint32_t countWord = 0xFFFFFFFF) {
    uint32_t n = static_cast<uint32_t>(entries.size());
    auto round16 = [](uint32_t v) { return (v + 15) & ~15u; };
    uint32_t offsets = 16, elements = 16 + round16(4 * n), attributes = elements + 32 * n;
    uint32_t extra = attributes + round16(4 * n);
    uint32_t at = round16(extra + 4 * n);
    std::vector<uint8_t> f(at, 0);
    auto put = [&](uint32_t where, uint32_t v) {
        f[where] = uint8_t(v >> 24), f[where + 1] = uint8_t(v >> 16), f[where + 2] = uint8_t(v >> 8),
        f[where + 3] = uint8_t(v);
    };
    f[0] = 'P', f[1] = 'A', f[2] = 'R', f[3] = 1;
    put(4, 2);
    put(8, countWord == 0xFFFFFFFF ? n : countWord);
    f[12] = 1;
    for (uint32_t i = 0; i < n; ++i) {
        put(offsets + 4 * i, at);
        std::memcpy(&f[elements + 32 * i], entries[i].name.data(), std::min<size_t>(31, entries[i].name.size()));
        put(attributes + 4 * i, entries[i].flags);
        put(extra + 4 * i, 0x100 + i);
        f.resize(round16(at + static_cast<uint32_t>(entries[i].data.size())), 0);
        std::copy(entries[i].data.begin(), entries[i].data.end(), f.begin() + at);
        at = static_cast<uint32_t>(f.size());
    }
    return f;
}

}  // namespace game::render::device_testing
