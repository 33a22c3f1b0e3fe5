// Builds executable containers byte by byte for the loader's tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

namespace zuk::testing {

struct ImageSpec {
    uint32_t entry = 0x82100000;
    std::optional<uint32_t> base = 0x82000000;
    std::optional<uint32_t> title_id = 0x4D5307E6;
    uint16_t encryption = 0;
    uint16_t compression = 0;
    bool with_format = true;
    bool with_entry = true;
    bool with_security = true;
    std::optional<uint32_t> image_size;  // the size the security information declares (default: the payload's)
    std::vector<uint8_t> payload = std::vector<uint8_t>(256, 0xAB);
};

inline void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

inline std::vector<uint8_t> BuildImage(const ImageSpec& layout) {
    std::vector<std::pair<uint32_t, uint32_t>> headers;
    if (layout.with_entry) headers.emplace_back(0x00010100, layout.entry);
    if (layout.base) headers.emplace_back(0x00010201, *layout.base);
    const uint32_t blocks =
        24 + 8 * uint32_t(headers.size() + (layout.with_format ? 1 : 0) + (layout.title_id ? 1 : 0));
    const uint32_t format_offset = blocks;
    const uint32_t exec_offset = format_offset + 8;
    if (layout.with_format) headers.emplace_back(0x000003FF, format_offset);
    if (layout.title_id) headers.emplace_back(0x00040006, exec_offset);
    const uint32_t security_offset = exec_offset + 24;
    const uint32_t data_offset = security_offset + (layout.with_security ? 8 : 0);
    std::vector<uint8_t> out = {'X', 'E', 'X', '2'};
    PutBe32(out, 0);
    PutBe32(out, data_offset);
    PutBe32(out, 0);
    PutBe32(out, layout.with_security ? security_offset : 0);
    PutBe32(out, uint32_t(headers.size()));
    for (auto [k, v] : headers) {
        PutBe32(out, k);
        PutBe32(out, v);
    }
    PutBe32(out, 8);
    out.push_back(uint8_t(layout.encryption >> 8));
    out.push_back(uint8_t(layout.encryption));
    out.push_back(uint8_t(layout.compression >> 8));
    out.push_back(uint8_t(layout.compression));
    for (int i = 0; i < 3; ++i) PutBe32(out, 0);
    PutBe32(out, layout.title_id.value_or(0));
    PutBe32(out, 0);
    PutBe32(out, 0);
    if (layout.with_security) {
        PutBe32(out, 8);
        PutBe32(out, layout.image_size.value_or(uint32_t(layout.payload.size())));
    }
    out.insert(out.end(), layout.payload.begin(), layout.payload.end());
    return out;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace zuk::testing
