// Sound packs and voice-line files built byte by byte, for the front-end's tests and harnesses.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace sound_packs {

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes& b, size_t at, uint32_t v, bool little = false) {
    for (int i = 0; i < 4; ++i) b[at + (little ? i : 3 - i)] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Put16(Bytes& b, size_t at, uint16_t v, bool little = false) {
    b[at + (little ? 0 : 1)] = static_cast<uint8_t>(v);
    b[at + (little ? 1 : 0)] = static_cast<uint8_t>(v >> 8);
}

struct Block {
    Bytes header;
    Bytes wave;
};

// A pack with the letters "SPK", version 256 and the blocks laid out one after another.
inline Bytes Pack(const std::vector<Block>& blocks, size_t minimum = 256) {
    Bytes p(24 + 16 * blocks.size(), 0);
    std::memcpy(p.data(), "SPK", 3);
    Put32(p, 16, 256);
    Put32(p, 20, static_cast<uint32_t>(blocks.size()));
    for (size_t i = 0; i < blocks.size(); ++i) {
        while (p.size() % 16) p.push_back(0);
        Put32(p, 24 + 16 * i, static_cast<uint32_t>(p.size()));
        Put32(p, 24 + 16 * i + 4, static_cast<uint32_t>(blocks[i].header.size()));
        p.insert(p.end(), blocks[i].header.begin(), blocks[i].header.end());
        while (p.size() % 16) p.push_back(0);
        Put32(p, 24 + 16 * i + 8, static_cast<uint32_t>(p.size()));
        Put32(p, 24 + 16 * i + 12, static_cast<uint32_t>(blocks[i].wave.size()));
        p.insert(p.end(), blocks[i].wave.begin(), blocks[i].wave.end());
    }
    if (p.size() < minimum) p.resize(minimum, 0);
    return p;
}

struct Header {
    int32_t volume = 127, levelChannel = 0, voiceChannel = 0;
};
inline Bytes BankHeader(const std::vector<Header>& entries) {
    Bytes h(16 + 32 * entries.size(), 0);
    Put32(h, 4, static_cast<uint32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        Put32(h, 16 + 32 * i + 4, static_cast<uint32_t>(entries[i].volume));
        Put32(h, 16 + 32 * i + 16, static_cast<uint32_t>(entries[i].levelChannel));
        Put32(h, 16 + 32 * i + 20, static_cast<uint32_t>(entries[i].voiceChannel));
    }
    return h;
}

// A voice-line file: `variants` per line (at most 8 lines), every entry naming frames [first, first + count)
// of a frame table of (shape, level) pairs; in the opposite byte order ("lbp" letters) when `foreign`.
inline Bytes VoiceLines(const std::vector<int32_t>& variants, const std::vector<std::pair<int16_t, int16_t>>& entries,
                        const std::vector<std::pair<int8_t, uint16_t>>& frames, bool foreign) {
    size_t dataOffset = 64 + 84 * entries.size();
    Bytes f(dataOffset + 14 * frames.size(), 0);
    if (foreign) std::memcpy(f.data(), "lbp", 3);
    else std::memcpy(f.data(), "pbl", 3);
    Put32(f, 16, 258, foreign);
    Put32(f, 24, static_cast<uint32_t>(dataOffset), foreign);
    Put32(f, 28, static_cast<uint32_t>(variants.size()), foreign);
    for (size_t k = 0; k < variants.size() && k < 8; ++k)
        Put32(f, 32 + 4 * k, static_cast<uint32_t>(variants[k]), foreign);
    for (size_t e = 0; e < entries.size(); ++e) {
        Put16(f, 64 + 84 * e, static_cast<uint16_t>(entries[e].first), foreign);
        Put16(f, 64 + 84 * e + 2, static_cast<uint16_t>(entries[e].second), foreign);
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        f[dataOffset + 14 * i] = static_cast<uint8_t>(frames[i].first);
        f[dataOffset + 14 * i + 2] = static_cast<uint8_t>(frames[i].second);
        f[dataOffset + 14 * i + 3] = static_cast<uint8_t>(frames[i].second >> 8);
    }
    return f;
}

}  // namespace sound_packs
