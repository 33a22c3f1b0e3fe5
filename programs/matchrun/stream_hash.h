// The 64-bit XXH3 hash (seed 0) of a byte stream fed in pieces, with the
// distribution's library giving the same value for the same bytes, built for
// streams that are mostly one repeated byte: a 1 KiB block of the stream that
// is all one byte is taken in from a table instead of its bytes, and a run of
// a repeated byte the caller knows of (`Repeat`) is taken in without reading
// any memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace matchrun {

class StreamHash {
public:
    StreamHash();

    void Update(const void* data, size_t size);
    // `size` copies of `byte`, as Update would take them.
    void Repeat(uint8_t byte, size_t size);
    // The hash of everything taken in so far.
    uint64_t Digest() const;

    static constexpr size_t kBlock = 1024;  // the stripes between two scrambles

private:
    void TakeBlock(const uint8_t* p);
    void TakeRepeatedBlocks(uint8_t byte, size_t count);

    alignas(16) uint64_t acc_[8];
    alignas(16) uint8_t buffer_[kBlock];
    uint8_t lastStripe_[64];  // the end of the last block taken in
    size_t buffered_ = 0;
    uint64_t total_ = 0;
};

}  // namespace matchrun
