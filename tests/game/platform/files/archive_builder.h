// Builds archive files the way the game's tools lay them out: little-endian
// header rows, one row per member, member data on 2048-byte sectors.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace files_test {

struct ArchiveImage {
    std::vector<uint8_t> bytes;
    uint32_t dataBase = 0;
    std::vector<uint32_t> offsets;  // member offsets from the data base
};

inline void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8), b[at + 2] = uint8_t(v >> 16), b[at + 3] = uint8_t(v >> 24);
}

inline ArchiveImage BuildArchive(const std::vector<std::vector<uint8_t>>& members) {
    ArchiveImage a;
    uint32_t rows = static_cast<uint32_t>(members.size()) + 2;
    a.dataBase = (rows * 16 + 2047) & ~2047u;
    uint32_t at = 0;
    for (const auto& m : members) {
        a.offsets.push_back(at);
        at += (static_cast<uint32_t>(m.size()) + 2047) & ~2047u;
    }
    uint32_t dataSize = at;
    a.bytes.assign(a.dataBase + dataSize, 0);
    PutLe32(a.bytes, 0, static_cast<uint32_t>(members.size()));
    a.bytes[4] = 0x6F, a.bytes[5] = 0x6C, a.bytes[6] = 0x6E, a.bytes[7] = 0x6B;
    PutLe32(a.bytes, 16, a.dataBase);
    PutLe32(a.bytes, 20, dataSize);
    for (size_t j = 0; j < members.size(); ++j) {
        PutLe32(a.bytes, 32 + 16 * j, a.offsets[j]);
        PutLe32(a.bytes, 36 + 16 * j, static_cast<uint32_t>(members[j].size()));
        std::copy(members[j].begin(), members[j].end(), a.bytes.begin() + a.dataBase + a.offsets[j]);
    }
    return a;
}

}  // namespace files_test
