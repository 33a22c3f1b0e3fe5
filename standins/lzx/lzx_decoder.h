// An LZX decoder: the sliding-window codec with Huffman-coded literals and
// matches, three repeated offsets, verbatim, aligned-offset and uncompressed
// blocks, 32 KiB frames and the optional x86 call translation.
//
// Bitstream: 16-bit little-endian words read most significant bit first.
// A stream starts with one bit telling whether call translation is on (then a
// 32-bit translation size follows as two 16-bit halves). Each block starts
// with a 3-bit type (1 verbatim, 2 aligned offset, 3 uncompressed) and a
// 24-bit output size. Verbatim blocks carry the main tree (first the 256
// literal lengths, then the match lengths) and the length tree, each coded
// through a 20-symbol pre-tree; aligned-offset blocks carry eight 3-bit
// aligned-tree lengths first. An uncompressed block aligns to the next
// 16-bit word (a whole padding word when already aligned), stores the three
// repeated offsets as little-endian words and then its bytes, padded to an
// even count. After each 32 KiB of output the input realigns to 16 bits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lzx {

inline constexpr uint32_t kMinWindowBits = 15;
inline constexpr uint32_t kMaxWindowBits = 21;
inline constexpr uint32_t kFrameSize = 32768;

enum class Status { kOk, kBadParameter, kCorrupt, kTruncated };

class Decoder {
public:
    // windowBits 15..21; anything else makes every Decode fail.
    explicit Decoder(uint32_t windowBits);

    bool valid() const { return valid_; }

    // Decodes one complete stream from `input` until `outputSize` bytes have
    // been produced (the stream must describe at least that many). Writes
    // nothing past output[outputSize - 1]. Each call starts from a fresh
    // state. `produced` receives the bytes written.
    Status Decode(const uint8_t* input, size_t inputSize, uint8_t* output, size_t outputSize, size_t* produced);

private:
    bool valid_ = false;
    uint32_t windowBits_ = 0;
    uint32_t windowSize_ = 0;
    uint32_t positionSlots_ = 0;
};

}  // namespace lzx
