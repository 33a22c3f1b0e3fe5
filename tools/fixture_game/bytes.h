// Byte helpers of the fixture's files: big-endian writers as the guest reads
// its data, and offset-table blocks.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace fixture {

using Bytes = std::vector<uint8_t>;

inline void SetBe16(Bytes& b, size_t at, uint16_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = uint8_t(v >> 8), b[at + 1] = uint8_t(v);
}
inline void SetBe32(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    b[at] = uint8_t(v >> 24), b[at + 1] = uint8_t(v >> 16), b[at + 2] = uint8_t(v >> 8), b[at + 3] = uint8_t(v);
}
inline void SetBeFloat(Bytes& b, size_t at, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    SetBe32(b, at, u);
}
inline uint32_t GetBe32(const Bytes& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | uint32_t(b[at + 3]);
}

// Appends big-endian values to a block of bytes.
class Writer {
public:
    Writer& U8(uint8_t v) {
        bytes_.push_back(v);
        return *this;
    }
    Writer& U16(uint16_t v) {
        bytes_.push_back(uint8_t(v >> 8));
        bytes_.push_back(uint8_t(v));
        return *this;
    }
    Writer& U32(uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(uint8_t(v >> shift));
        return *this;
    }
    Writer& F32(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return U32(u);
    }
    Writer& Raw(const Bytes& b) {
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }
    // The text and its terminating zero, padded with zeros to `width` bytes when given.
    Writer& Text(std::string_view text, size_t width = 0) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        bytes_.push_back(0);
        if (width > text.size() + 1) bytes_.resize(bytes_.size() + width - text.size() - 1);
        return *this;
    }
    Writer& Zeros(size_t n) {
        bytes_.resize(bytes_.size() + n);
        return *this;
    }
    Writer& Align(size_t to) {
        while (bytes_.size() % to) bytes_.push_back(0);
        return *this;
    }
    size_t size() const { return bytes_.size(); }
    Bytes& bytes() { return bytes_; }
    Bytes Take() { return std::move(bytes_); }

private:
    Bytes bytes_;
};

// An offset-table block: the entry count, then count + 1 offsets from the
// block's start (the last one the end of the data), then the entries, each
// starting on `align` bytes.
inline Bytes OffsetTableBlock(const std::vector<Bytes>& entries, uint32_t align = 16) {
    const uint32_t count = static_cast<uint32_t>(entries.size());
    Writer w;
    w.U32(count).Zeros(4 * (count + 1)).Align(align);
    for (uint32_t i = 0; i < count; ++i) {
        SetBe32(w.bytes(), 4 + 4 * i, static_cast<uint32_t>(w.size()));
        w.Raw(entries[i]).Align(align);
    }
    SetBe32(w.bytes(), 4 + 4 * count, static_cast<uint32_t>(w.size()));
    return w.Take();
}

}  // namespace fixture
