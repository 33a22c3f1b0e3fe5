// The fixture game's image as its file holds it: the words at guest
// addresses, read from the data folder's image file (the checks of what the
// fixture's data says, before any run).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "guest/kit.h"
#include "zuk/xex.h"

namespace fixture_image {

struct ImageFile {
    std::vector<uint8_t> data;
    uint32_t base = 0, offset = 0, size = 0;
    bool Load(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const zuk::xex::ParseResult parsed = zuk::xex::ParseHeader(data.data(), data.size());
        if (!parsed.header) return false;
        base = parsed.header->image_base.value_or(0x82000000);
        offset = parsed.header->data_offset;
        size = parsed.header->image_size;
        return true;
    }
    // A byte, half-word or word of the image; all ones outside it.
    uint32_t Bytes(guest::GuestAddress at, uint32_t n) const {
        const size_t i = offset + (at - base);
        if (at < base || at + n > base + size || i + n > data.size()) return n == 4 ? 0xDEADBEEF : 0xFFFFFFFF;
        uint32_t v = 0;
        for (uint32_t k = 0; k < n; ++k) v = v << 8 | data[i + k];
        return v;
    }
    uint32_t Word(guest::GuestAddress at) const { return Bytes(at, 4); }
    uint16_t Half(guest::GuestAddress at) const { return static_cast<uint16_t>(Bytes(at, 2)); }
    uint8_t Byte(guest::GuestAddress at) const { return static_cast<uint8_t>(Bytes(at, 1)); }
};

}  // namespace fixture_image
