#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "lzx_golden.h"
#include "support/lzx_writer.h"
#include "standins/lzx/lzx_decoder.h"

namespace {

using lzx_writer::BlockKind;

std::vector<uint8_t> SampleData(size_t size, uint32_t seed) {
    // Text-like data with repeats near and far, so matches of every kind occur.
    std::mt19937 rng(seed);
    static const char* words[] = {"fighter ", "stage ", "motion ", "event ", "camera ", "sound ", "\x01\x02\x03", "zz"};
    std::vector<uint8_t> out;
    while (out.size() < size) {
        uint32_t r = rng() % 16;
        if (r < 8) {
            for (const char* w = words[r]; *w; ++w) out.push_back(static_cast<uint8_t>(*w));
        } else if (r < 12 && out.size() > 300) {
            size_t from = out.size() - 1 - rng() % 300;
            size_t n = 3 + rng() % 40;
            for (size_t i = 0; i < n; ++i) out.push_back(out[from + i]);
        } else {
            out.push_back(static_cast<uint8_t>(rng()));
        }
    }
    out.resize(size);
    return out;
}

std::vector<uint8_t> Decode(const std::vector<uint8_t>& packed, size_t size, uint32_t windowBits, lzx::Status* status) {
    lzx::Decoder decoder(windowBits);
    std::vector<uint8_t> out(size + 16, 0xCC);
    size_t produced = 0;
    *status = decoder.Decode(packed.data(), packed.size(), out.data(), size, &produced);
    for (size_t i = size; i < out.size(); ++i) EXPECT_EQ(out[i], 0xCC) << "write past the output at " << i;
    out.resize(produced);
    return out;
}

struct RoundTrip {
    BlockKind kind;
    size_t size;
    uint32_t blockSize;
    uint32_t windowBits;
};

class LzxRoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(LzxRoundTripTest, DecodesWhatTheWriterWrote) {
    const RoundTrip& c = GetParam();
    std::vector<uint8_t> data = SampleData(c.size, static_cast<uint32_t>(c.size));
    lzx_writer::Options options;
    options.kind = c.kind;
    options.blockSize = c.blockSize;
    options.windowBits = c.windowBits;
    std::vector<uint8_t> packed = lzx_writer::Compress(data, options);
    if (c.kind != BlockKind::kUncompressed && c.size > 1000) {
        EXPECT_LT(packed.size(), data.size());
    }
    lzx::Status status;
    std::vector<uint8_t> out = Decode(packed, data.size(), c.windowBits, &status);
    ASSERT_EQ(status, lzx::Status::kOk);
    EXPECT_EQ(out, data);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, LzxRoundTripTest,
    ::testing::Values(RoundTrip{BlockKind::kUncompressed, 1, 0, 17}, RoundTrip{BlockKind::kUncompressed, 1001, 0, 17},
                      RoundTrip{BlockKind::kUncompressed, 70000, 333, 15}, RoundTrip{BlockKind::kVerbatim, 5, 0, 17},
                      RoundTrip{BlockKind::kVerbatim, 5000, 0, 16}, RoundTrip{BlockKind::kVerbatim, 100000, 7001, 17},
                      RoundTrip{BlockKind::kAligned, 3000, 0, 17}, RoundTrip{BlockKind::kAligned, 80000, 20000, 21}));

// A stream made by another encoder than the tests' own writer, with the
// features that writer does not use: call translation, an aligned tree of
// unequal lengths and pre-tree runs of equal lengths.
TEST(LzxDecoderTest, DecodesAFixedStreamToItsKnownOutput) {
    std::vector<uint8_t> packed(std::begin(lzx_golden::kStream), std::end(lzx_golden::kStream));
    lzx::Status status;
    std::vector<uint8_t> out = Decode(packed, lzx_golden::kOutputSize, lzx_golden::kWindowBits, &status);
    ASSERT_EQ(status, lzx::Status::kOk);
    ASSERT_EQ(out.size(), lzx_golden::kOutputSize);
    uint64_t hash = 0xCBF29CE484222325ull;
    for (uint8_t b : out) hash = (hash ^ b) * 0x100000001B3ull;
    EXPECT_EQ(hash, lzx_golden::kOutputHash);
}

TEST(LzxDecoderTest, StopsAtTheRequestedSize) {
    std::vector<uint8_t> data = SampleData(9000, 3);
    std::vector<uint8_t> packed = lzx_writer::Compress(data);
    lzx::Status status;
    std::vector<uint8_t> out = Decode(packed, 4000, 17, &status);
    ASSERT_EQ(status, lzx::Status::kOk);
    EXPECT_EQ(out, std::vector<uint8_t>(data.begin(), data.begin() + 4000));
}

TEST(LzxDecoderTest, RefusesBadWindowSizes) {
    for (uint32_t bits : {0u, 14u, 22u, 32u}) {
        lzx::Decoder decoder(bits);
        EXPECT_FALSE(decoder.valid());
        uint8_t in[4] = {}, out[4];
        size_t produced = 99;
        EXPECT_EQ(decoder.Decode(in, 4, out, 4, &produced), lzx::Status::kBadParameter);
        EXPECT_EQ(produced, 0u);
    }
}

// Malformed streams fail cleanly and never write past the output.
TEST(LzxDecoderTest, MalformedStreamsFail) {
    std::vector<uint8_t> data = SampleData(6000, 9);
    std::vector<uint8_t> good = lzx_writer::Compress(data);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t want;
    };
    std::vector<Case> cases;
    cases.push_back({"empty input", {}, 10});
    cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), data.size()});
    cases.push_back({"asks for more than it holds", good, data.size() + 100});
    std::vector<uint8_t> badType = {0x00, 0x00, 0x00, 0x00};  // block type 0
    cases.push_back({"block type 0", badType, 10});
    std::vector<uint8_t> badType7 = {0xFF, 0xFF, 0xFF, 0xFF};
    cases.push_back({"block type 7 after translation header", badType7, 10});
    std::vector<uint8_t> flipped = good;
    for (size_t i = 2; i < flipped.size(); i += 7) flipped[i] ^= 0x5A;
    cases.push_back({"flipped bits", flipped, data.size()});
    // A first match reaching before the start of the output.
    lzx_writer::Options unc;
    unc.kind = BlockKind::kUncompressed;
    for (const Case& c : cases) {
        lzx::Status status;
        Decode(c.bytes, c.want, 17, &status);
        EXPECT_NE(status, lzx::Status::kOk) << c.name;
    }
}

}  // namespace
