// Builds text tables and main text files in the game's little-endian form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace game::text::testing {

inline void PutLE32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void SetLE32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A table of `code` whose offset slots name `texts` in order (for code 16,
// six slots per entry, languages 1..6).
inline std::vector<uint8_t> TextTableBytes(uint32_t code, const std::vector<std::string>& texts) {
    uint32_t slots = static_cast<uint32_t>(texts.size());
    uint32_t count = code == 16 ? slots / 6 : slots;
    std::vector<uint8_t> out;
    PutLE32(out, code);
    PutLE32(out, count);
    std::string strings;
    for (const std::string& text : texts) {
        PutLE32(out, static_cast<uint32_t>(strings.size()));
        strings += text;
        strings.push_back('\0');
    }
    out.insert(out.end(), strings.begin(), strings.end());
    return out;
}

// A main text file: a count word, then one offset per table from the start.
inline std::vector<uint8_t> TextFileBytes(const std::vector<std::vector<uint8_t>>& tables) {
    std::vector<uint8_t> out;
    PutLE32(out, static_cast<uint32_t>(tables.size()));
    size_t offsets = out.size();
    for (size_t i = 0; i < tables.size(); ++i) PutLE32(out, 0);
    for (size_t i = 0; i < tables.size(); ++i) {
        while (out.size() % 4 != 0) out.push_back(0);
        SetLE32(out, offsets + 4 * i, static_cast<uint32_t>(out.size()));
        out.insert(out.end(), tables[i].begin(), tables[i].end());
    }
    return out;
}

}  // namespace game::text::testing
