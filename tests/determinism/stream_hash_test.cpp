// The state hash's stream hash gives the distribution's XXH3 value for the
// same bytes, however they are fed: in pieces of any size, with runs of one
// byte taken in without their bytes, long runs and short ones.
#include <xxhash.h>

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "programs/matchrun/stream_hash.h"

namespace {

using matchrun::StreamHash;

TEST(StreamHash, GivesTheLibrarysValueHoweverTheStreamIsFed) {
    std::mt19937 rng(5);
    // Every length up to a few blocks, then longer streams.
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 3 * StreamHash::kBlock + 70; ++n) lengths.push_back(n);
    for (int k = 0; k < 300; ++k) lengths.push_back(rng() % (k % 10 == 0 ? 300000 : 20000));
    for (size_t length : lengths) {
        std::vector<uint8_t> bytes(length);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
        // Fed in pieces: some bytes as they are (some of them one repeated
        // byte), some as a run of one byte the stream is told about.
        StreamHash hash;
        for (size_t at = 0; at < length;) {
            const size_t most = rng() % 8 == 0 ? 40 * StreamHash::kBlock : 3 * StreamHash::kBlock;
            const size_t n = std::min<size_t>(length - at, rng() % (most + 1));
            const uint8_t byte = rng() % 2 ? 0 : static_cast<uint8_t>(rng());
            switch (rng() % 3) {
                case 0:
                    hash.Update(bytes.data() + at, n);
                    break;
                case 1:
                    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, byte);
                    hash.Update(bytes.data() + at, n);
                    break;
                default:
                    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, byte);
                    hash.Repeat(byte, n);
                    break;
            }
            at += n;
        }
        ASSERT_EQ(hash.Digest(), XXH3_64bits(bytes.data(), bytes.size())) << "length " << length;
    }
}

TEST(StreamHash, OneByteDifferentAnywhereInALongRunChangesTheValue) {
    const size_t length = 64 * StreamHash::kBlock + 100;
    StreamHash whole;
    whole.Repeat(0, length);
    const uint64_t zeros = whole.Digest();
    for (size_t at : {size_t{0}, size_t{1023}, size_t{1024}, length / 2, length - 64, length - 1}) {
        StreamHash hash;
        hash.Repeat(0, at);
        const uint8_t one = 1;
        hash.Update(&one, 1);
        hash.Repeat(0, length - at - 1);
        EXPECT_NE(hash.Digest(), zeros) << at;
    }
}

}  // namespace
