// A fighter's camera-track block for the shot tests and the fuzz harness: an
// offset table (entry 0 the shot table, entry 1 the group table, entry 2 + s
// the key block of shot s), all big-endian.
#pragma once

#include <cstdint>
#include <vector>

namespace game::camera::testing {

struct ShotLayout {
    struct Shot {
        uint16_t sameLink, otherLink, fadeIn, fadeOut, frames;
    };
    std::vector<Shot> shots;
    std::vector<std::vector<uint16_t>> groups;  // shot numbers per group (255: no shot)
};

inline void PutBe16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}
inline void PutBe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// The block's bytes.
inline std::vector<uint8_t> BuildShotBlock(const ShotLayout& layout) {
    const size_t entries = 2 + layout.shots.size();
    const size_t tableBytes = 4 + 4 * (entries + 1);
    std::vector<size_t> offsets;
    size_t at = (tableBytes + 15) & ~size_t{15};
    offsets.push_back(at);
    at += 60 * layout.shots.size();
    offsets.push_back(at);
    at += 40 * (layout.groups.empty() ? 1 : layout.groups.size()) + 16;
    for (const ShotLayout::Shot& s : layout.shots) {
        offsets.push_back(at);
        at += 32 + 28 * size_t{s.frames};
    }
    offsets.push_back(at);
    std::vector<uint8_t> b(at, 0);
    PutBe32(b, 0, static_cast<uint32_t>(entries));
    for (size_t i = 0; i < offsets.size(); ++i) PutBe32(b, 4 + 4 * i, static_cast<uint32_t>(offsets[i]));
    for (size_t s = 0; s < layout.shots.size(); ++s) {
        const ShotLayout::Shot& shot = layout.shots[s];
        const size_t r = offsets[0] + 60 * s;
        PutBe16(b, r + 52, shot.sameLink);
        PutBe16(b, r + 54, shot.otherLink);
        PutBe16(b, r + 56, shot.fadeIn);
        PutBe16(b, r + 58, shot.fadeOut);
        PutBe16(b, offsets[2 + s] + 4, shot.frames);
    }
    const size_t g0 = offsets[1];
    PutBe16(b, g0 + 2, layout.groups.empty() ? 0 : static_cast<uint32_t>(layout.groups.size() - 1));
    for (size_t g = 0; g < layout.groups.size(); ++g) {
        PutBe16(b, g0 + 40 * g + 24, static_cast<uint32_t>(layout.groups[g].size()));
        for (size_t r = 0; r < layout.groups[g].size() && r < 4; ++r)
            PutBe16(b, g0 + 40 * g + 32 + 2 * r, layout.groups[g][r]);
    }
    return b;
}

}  // namespace game::camera::testing
