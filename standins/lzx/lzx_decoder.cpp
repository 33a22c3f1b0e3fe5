#include "standins/lzx/lzx_decoder.h"

#include <array>
#include <cstring>

namespace lzx {

namespace {

constexpr uint32_t kLiteralCount = 256;
constexpr uint32_t kPrimaryLengths = 7;
constexpr uint32_t kMinMatch = 2;
constexpr uint32_t kLengthSymbols = 249;
constexpr uint32_t kPretreeSymbols = 20;
constexpr uint32_t kAlignedSymbols = 8;
constexpr uint32_t kMaxCodeLength = 16;
constexpr uint32_t kMaxPositionSlots = 50;
constexpr uint32_t kMaxMainSymbols = kLiteralCount + kMaxPositionSlots * 8;

enum BlockType : uint32_t { kVerbatim = 1, kAligned = 2, kUncompressed = 3 };

struct SlotTables {
    std::array<uint8_t, kMaxPositionSlots> extraBits{};
    std::array<uint32_t, kMaxPositionSlots> base{};
    constexpr SlotTables() {
        for (uint32_t i = 0; i < kMaxPositionSlots; ++i) {
            uint32_t bits = i < 4 ? 0 : (i - 2) / 2;
            extraBits[i] = static_cast<uint8_t>(bits > 17 ? 17 : bits);
        }
        for (uint32_t i = 1; i < kMaxPositionSlots; ++i) base[i] = base[i - 1] + (1u << extraBits[i - 1]);
    }
};
constexpr SlotTables kSlots;

uint32_t PositionSlotsFor(uint32_t windowBits) {
    switch (windowBits) {
        case 15:
            return 30;
        case 16:
            return 32;
        case 17:
            return 34;
        case 18:
            return 36;
        case 19:
            return 38;
        case 20:
            return 42;
        case 21:
            return 50;
        default:
            return 0;
    }
}

class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // Reads `count` (0..24) bits; past the end of the input it fails.
    bool Read(uint32_t count, uint32_t* value) {
        while (bitCount_ < count) {
            if (position_ + 2 > size_) return false;
            uint32_t word = data_[position_] | (static_cast<uint32_t>(data_[position_ + 1]) << 8);
            position_ += 2;
            buffer_ |= static_cast<uint64_t>(word) << (48 - bitCount_);
            bitCount_ += 16;
        }
        *value = count == 0 ? 0 : static_cast<uint32_t>(buffer_ >> (64 - count));
        buffer_ <<= count;
        bitCount_ -= count;
        return true;
    }
    bool ReadBit(uint32_t* bit) { return Read(1, bit); }

    // Drops bits up to the next 16-bit word boundary.
    void AlignToWord() {
        uint32_t drop = bitCount_ & 15;
        buffer_ <<= drop;
        bitCount_ -= drop;
    }
    // The uncompressed-block alignment: 1 to 16 bits of padding.
    bool SkipPadding() {
        if (bitCount_ == 0) {
            uint32_t ignored;
            if (!Read(16, &ignored)) return false;
        }
        // Whatever is left of the buffered word(s) belongs to the padding;
        // buffered whole words go back to the input.
        position_ -= 2 * (bitCount_ / 16);
        buffer_ = 0;
        bitCount_ = 0;
        return true;
    }
    // Byte access for uncompressed blocks (only after SkipPadding).
    bool ReadBytes(uint8_t* out, size_t count) {
        if (count > size_ - position_) return false;
        std::memcpy(out, data_ + position_, count);
        position_ += count;
        return true;
    }
    bool SkipBytes(size_t count) {
        if (count > size_ - position_) return false;
        position_ += count;
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
    uint64_t buffer_ = 0;  // valid bits at the top
    uint32_t bitCount_ = 0;
};

// A canonical Huffman code from code lengths (shorter codes first, equal
// lengths in symbol order). An all-zero table is valid until used; an
// over-subscribed one is refused.
class HuffmanCode {
public:
    bool Build(const uint8_t* lengths, uint32_t symbols) {
        counts_.fill(0);
        for (uint32_t s = 0; s < symbols; ++s) {
            if (lengths[s] > kMaxCodeLength) return false;
            counts_[lengths[s]]++;
        }
        counts_[0] = 0;
        int32_t left = 1;
        for (uint32_t len = 1; len <= kMaxCodeLength; ++len) {
            left <<= 1;
            left -= counts_[len];
            if (left < 0) return false;
        }
        std::array<uint16_t, kMaxCodeLength + 2> offsets{};
        for (uint32_t len = 1; len <= kMaxCodeLength; ++len) offsets[len + 1] = offsets[len] + counts_[len];
        for (uint32_t s = 0; s < symbols; ++s)
            if (lengths[s] != 0) sorted_[offsets[lengths[s]]++] = static_cast<uint16_t>(s);
        return true;
    }

    bool Decode(BitReader& in, uint32_t* symbol) const {
        int32_t code = 0, first = 0, index = 0;
        for (uint32_t len = 1; len <= kMaxCodeLength; ++len) {
            uint32_t bit;
            if (!in.ReadBit(&bit)) return false;
            code |= static_cast<int32_t>(bit);
            int32_t count = counts_[len];
            if (code - first < count) {
                *symbol = sorted_[index + (code - first)];
                return true;
            }
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return false;  // a code no symbol has
    }

private:
    std::array<uint16_t, kMaxCodeLength + 1> counts_{};
    std::array<uint16_t, kMaxMainSymbols> sorted_{};
};

// Reads lengths[first..last) as deltas from their previous values through a
// pre-tree.
bool ReadLengths(BitReader& in, uint8_t* lengths, uint32_t first, uint32_t last) {
    uint8_t pretreeLengths[kPretreeSymbols];
    for (uint32_t i = 0; i < kPretreeSymbols; ++i) {
        uint32_t v;
        if (!in.Read(4, &v)) return false;
        pretreeLengths[i] = static_cast<uint8_t>(v);
    }
    HuffmanCode pretree;
    if (!pretree.Build(pretreeLengths, kPretreeSymbols)) return false;
    uint32_t i = first;
    while (i < last) {
        uint32_t code;
        if (!pretree.Decode(in, &code)) return false;
        if (code == 17 || code == 18) {
            uint32_t extra;
            if (!in.Read(code == 17 ? 4 : 5, &extra)) return false;
            uint32_t run = (code == 17 ? 4 : 20) + extra;
            if (run > last - i) return false;
            while (run--) lengths[i++] = 0;
        } else if (code == 19) {
            uint32_t extra, z;
            if (!in.Read(1, &extra)) return false;
            uint32_t run = 4 + extra;
            if (!pretree.Decode(in, &z) || z > 16) return false;
            if (run > last - i) return false;
            uint8_t value = static_cast<uint8_t>((lengths[i] + 17 - z) % 17);
            while (run--) lengths[i++] = value;
        } else {
            lengths[i] = static_cast<uint8_t>((lengths[i] + 17 - code) % 17);
            ++i;
        }
    }
    return true;
}

// The x86 call translation, undone on the finished output frame by frame.
void UndoCallTranslation(uint8_t* data, size_t size, int32_t translationSize) {
    for (size_t frame = 0; frame < size; frame += kFrameSize) {
        size_t frameSize = size - frame < kFrameSize ? size - frame : kFrameSize;
        if (frame / kFrameSize >= 32768 || frameSize <= 10) continue;
        uint8_t* p = data + frame;
        uint8_t* end = p + frameSize - 10;
        int32_t current = static_cast<int32_t>(frame);
        while (p < end) {
            if (*p++ != 0xE8) {
                ++current;
                continue;
            }
            int32_t absolute =
                static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
            if (absolute >= -current && absolute < translationSize) {
                int32_t relative = absolute >= 0 ? absolute - current : absolute + translationSize;
                p[0] = static_cast<uint8_t>(relative);
                p[1] = static_cast<uint8_t>(relative >> 8);
                p[2] = static_cast<uint8_t>(relative >> 16);
                p[3] = static_cast<uint8_t>(static_cast<uint32_t>(relative) >> 24);
            }
            p += 4;
            current += 5;
        }
    }
}

}  // namespace

Decoder::Decoder(uint32_t windowBits) {
    positionSlots_ = PositionSlotsFor(windowBits);
    valid_ = positionSlots_ != 0;
    windowBits_ = windowBits;
    windowSize_ = valid_ ? 1u << windowBits : 0;
}

Status Decoder::Decode(const uint8_t* input, size_t inputSize, uint8_t* output, size_t outputSize, size_t* produced) {
    *produced = 0;
    if (!valid_) return Status::kBadParameter;
    if (outputSize == 0) return Status::kOk;
    if (input == nullptr || output == nullptr) return Status::kBadParameter;

    BitReader in(input, inputSize);
    const uint32_t mainSymbols = kLiteralCount + positionSlots_ * 8;
    std::array<uint8_t, kMaxMainSymbols> mainLengths{};
    std::array<uint8_t, kLengthSymbols> lengthLengths{};
    std::array<uint8_t, kAlignedSymbols> alignedLengths{};
    HuffmanCode mainCode, lengthCode, alignedCode;
    uint32_t r0 = 1, r1 = 1, r2 = 1;

    uint32_t translate;
    int32_t translationSize = 0;
    if (!in.ReadBit(&translate)) return Status::kTruncated;
    if (translate) {
        uint32_t high, low;
        if (!in.Read(16, &high) || !in.Read(16, &low)) return Status::kTruncated;
        translationSize = static_cast<int32_t>((high << 16) | low);
    }

    size_t out = 0;
    size_t nextFrame = kFrameSize;
    uint32_t blockType = 0;
    size_t blockRemaining = 0;
    bool oddPad = false;

    while (out < outputSize) {
        if (blockRemaining == 0) {
            if (blockType == kUncompressed && oddPad) {
                if (!in.SkipBytes(1)) return Status::kTruncated;
                // Back to bit reading on the next word boundary.
            }
            uint32_t high, low;
            if (!in.Read(3, &blockType) || !in.Read(16, &high) || !in.Read(8, &low)) return Status::kTruncated;
            blockRemaining = (high << 8) | low;
            if (blockRemaining == 0) return Status::kCorrupt;
            switch (blockType) {
                case kAligned:
                    for (uint32_t i = 0; i < kAlignedSymbols; ++i) {
                        uint32_t v;
                        if (!in.Read(3, &v)) return Status::kTruncated;
                        alignedLengths[i] = static_cast<uint8_t>(v);
                    }
                    if (!alignedCode.Build(alignedLengths.data(), kAlignedSymbols)) return Status::kCorrupt;
                    [[fallthrough]];
                case kVerbatim:
                    if (!ReadLengths(in, mainLengths.data(), 0, kLiteralCount) ||
                        !ReadLengths(in, mainLengths.data(), kLiteralCount, mainSymbols) ||
                        !mainCode.Build(mainLengths.data(), mainSymbols) ||
                        !ReadLengths(in, lengthLengths.data(), 0, kLengthSymbols) ||
                        !lengthCode.Build(lengthLengths.data(), kLengthSymbols))
                        return Status::kCorrupt;
                    break;
                case kUncompressed: {
                    if (!in.SkipPadding()) return Status::kTruncated;
                    uint8_t repeats[12];
                    if (!in.ReadBytes(repeats, sizeof(repeats))) return Status::kTruncated;
                    auto le32 = [&](int i) {
                        return repeats[i] | (repeats[i + 1] << 8) | (repeats[i + 2] << 16) |
                               (static_cast<uint32_t>(repeats[i + 3]) << 24);
                    };
                    r0 = le32(0);
                    r1 = le32(4);
                    r2 = le32(8);
                    oddPad = (blockRemaining & 1) != 0;
                    break;
                }
                default:
                    return Status::kCorrupt;
            }
        }

        // Decode up to the end of the block, the frame or the output.
        size_t limit = out + blockRemaining;
        if (limit > nextFrame) limit = nextFrame;
        if (limit > outputSize) limit = outputSize;

        if (blockType == kUncompressed) {
            size_t n = limit - out;
            if (!in.ReadBytes(output + out, n)) return Status::kTruncated;
            out += n;
            blockRemaining -= n;
            if (out == nextFrame) nextFrame += kFrameSize;
            continue;
        }

        while (out < limit) {
            uint32_t symbol;
            if (!mainCode.Decode(in, &symbol)) return Status::kCorrupt;
            if (symbol < kLiteralCount) {
                output[out++] = static_cast<uint8_t>(symbol);
                --blockRemaining;
                continue;
            }
            symbol -= kLiteralCount;
            uint32_t length = symbol & 7;
            if (length == kPrimaryLengths) {
                uint32_t footer;
                if (!lengthCode.Decode(in, &footer)) return Status::kCorrupt;
                length += footer;
            }
            length += kMinMatch;
            uint32_t slot = symbol >> 3;
            uint32_t offset;
            if (slot == 0) {
                offset = r0;
            } else if (slot == 1) {
                offset = r1;
                r1 = r0;
                r0 = offset;
            } else if (slot == 2) {
                offset = r2;
                r2 = r0;
                r0 = offset;
            } else {
                uint32_t extra = kSlots.extraBits[slot];
                offset = kSlots.base[slot] - 2;
                if (blockType == kAligned && extra >= 3) {
                    uint32_t high = 0, low;
                    if (extra > 3 && !in.Read(extra - 3, &high)) return Status::kTruncated;
                    if (!alignedCode.Decode(in, &low)) return Status::kCorrupt;
                    offset += (high << 3) + low;
                } else if (extra > 0) {
                    uint32_t bits;
                    if (!in.Read(extra, &bits)) return Status::kTruncated;
                    offset += bits;
                }
                r2 = r1;
                r1 = r0;
                r0 = offset;
            }
            // A match may reach back only into what this stream produced,
            // within the window, and ends inside the current block and frame.
            if (offset == 0 || offset > out || offset > windowSize_) return Status::kCorrupt;
            if (length > blockRemaining || out + length > nextFrame) return Status::kCorrupt;
            // Output stops at the size asked for, even inside a match.
            if (out + length > outputSize) length = static_cast<uint32_t>(outputSize - out);
            const uint8_t* from = output + out - offset;
            for (uint32_t i = 0; i < length; ++i) output[out + i] = from[i];
            out += length;
            blockRemaining -= length;
        }
        if (out >= nextFrame) {
            in.AlignToWord();
            while (nextFrame <= out) nextFrame += kFrameSize;
        }
    }

    if (translationSize != 0) UndoCallTranslation(output, out, translationSize);
    *produced = out;
    return Status::kOk;
}

}  // namespace lzx
