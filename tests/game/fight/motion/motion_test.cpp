#include <sys/mman.h>

#include <cmath>
#include <cstring>
#include <random>

#include "game/fight/motion/motion.h"
#include "../skeleton/pose_fixture.h"

using namespace pose_testing;
using guest::testing::BitWriter;

namespace {

using guest::testing::MotionPlan;

class MotionTest : public PoseTest {
protected:
    // Decodes through the routine of the motion's coding.
    void Decode(GuestPtr<MotionReference> ref, bool coding18, int32_t frame, GuestAddress rowA, GuestAddress rowB) {
        if (coding18) DecodeMotionFrame18(ref, frame, rowA, rowB);
        else DecodeMotionFrame8(ref, frame, rowA, rowB);
    }
};

std::vector<std::vector<int16_t>> RandomRows(std::mt19937& rng, int frames, int values) {
    std::vector<std::vector<int16_t>> rows(frames, std::vector<int16_t>(values));
    std::uniform_int_distribution<int> small(-40, 40), big(-32768, 32767), pick(0, 9);
    for (int i = 0; i < values; ++i) {
        int v = big(rng);
        for (int f = 0; f < frames; ++f) {
            // Mostly smooth motion, with jumps across the whole range.
            v = pick(rng) == 0 ? big(rng) : v + small(rng);
            rows[f][i] = static_cast<int16_t>(v);
        }
    }
    return rows;
}

TEST_F(MotionTest, EncodedRowsComeBackAtEveryFramePhaseWithAndWithoutTheNextRow) {
    std::mt19937 rng(7);
    for (bool coding18 : {false, true}) {
        for (int scheme : {0, 1}) {
            MotionPlan plan;
            plan.rows = RandomRows(rng, 29, 7);
            plan.flags = coding18 ? kMotionCoding18 : 0;
            plan.lengthScheme = scheme;
            GuestAddress bank = PlaceBank({plan});
            ASSERT_EQ(ValidateMotionBank(bank, bankSize_), 1);
            auto ref = PlaceReference(bank, 0, 0.0f);
            GuestPtr<be<int16_t>> a(Alloc(2 * 7)), b(Alloc(2 * 7));
            for (int f = 0; f < 29; ++f) {
                Decode(ref, coding18, f, a.Address(), 0);
                for (int i = 0; i < 7; ++i)
                    ASSERT_EQ(a[i], plan.rows[f][i]) << coding18 << " frame " << f << " value " << i;
                if (f + 1 == 29) continue;
                Decode(ref, coding18, f, a.Address(), b.Address());
                for (int i = 0; i < 7; ++i) {
                    ASSERT_EQ(a[i], plan.rows[f][i]) << "frame " << f;
                    ASSERT_EQ(b[i], plan.rows[f + 1][i]) << "next of frame " << f << " value " << i;
                }
            }
        }
    }
}

// The readers take eight bytes at once away from a page's end and byte by
// byte near it: a motion that ends where an unreadable page begins decodes,
// validates and samples to the same bits as one in the middle of a page.
TEST_F(MotionTest, AMotionEndingAtAnUnreadablePageReadsTheSameBits) {
    std::mt19937 rng(5);
    for (bool coding18 : {false, true}) {
        MotionPlan plan;
        plan.rows = RandomRows(rng, 21, 9);
        plan.flags = coding18 ? kMotionCoding18 : 0;
        plan.lengthScheme = 1;
        plan.presence = 0b111;
        std::vector<uint8_t> bank = guest::testing::BuildMotionBank({guest::testing::EncodeMotion(plan)});
        const uint32_t size = static_cast<uint32_t>(bank.size());
        ASSERT_LT(size + 8, 4096u);
        const GuestAddress area = Alloc(3 * 4096, 4096);
        const GuestAddress middle = area + 8;
        const GuestAddress guard = area + 2 * 4096;
        const GuestAddress edge = (guard - size) & ~7u;
        std::memcpy(HostPtr(middle), bank.data(), size);
        std::memcpy(HostPtr(edge), bank.data(), size);
        ASSERT_EQ(mprotect(HostPtr(guard), 4096, PROT_NONE), 0);
        EXPECT_EQ(ValidateMotionBank(edge, size), 1);
        auto types = PlaceTypes({ChannelRotation, ChannelTranslation, ChannelRotationOnly});
        GuestPtr<Float4> defaults(Alloc(16 * 64));
        GuestPtr<be<int16_t>> a(Alloc(2 * 9)), b(Alloc(2 * 9));
        for (int f = 0; f < 21; ++f) {
            auto ref = PlaceReference(edge, 0, 0.0f);
            Decode(ref, coding18, f, a.Address(), f + 1 < 21 ? b.Address() : 0);
            for (int i = 0; i < 9; ++i) {
                ASSERT_EQ(a[i], plan.rows[f][i]) << coding18 << " frame " << f << " value " << i;
                if (f + 1 < 21) {
                    ASSERT_EQ(b[i], plan.rows[f + 1][i]) << coding18 << " next of frame " << f;
                }
            }
            GuestPtr<BoneTransform> nodesMiddle(Alloc(sizeof(BoneTransform) * 3));
            GuestPtr<BoneTransform> nodesEdge(Alloc(sizeof(BoneTransform) * 3));
            const float time = static_cast<float>(f) + 0.375f;
            EXPECT_EQ(
                SampleMotionPose(PlaceReference(middle, 0, time), nodesMiddle, defaults, types, 0, ~0ull, 0.0f, 0.0f),
                SampleMotionPose(PlaceReference(edge, 0, time), nodesEdge, defaults, types, 0, ~0ull, 0.0f, 0.0f));
            EXPECT_EQ(std::memcmp(nodesMiddle.Get(), nodesEdge.Get(), sizeof(BoneTransform) * 3), 0)
                << coding18 << " time " << time;
        }
        ASSERT_EQ(mprotect(HostPtr(guard), 4096, PROT_READ | PROT_WRITE), 0);
    }
}

TEST_F(MotionTest, ValuesWrapAroundSixteenBits) {
    MotionPlan plan;
    plan.rows = {{32765}, {32766}, {32767}, {-32768}, {-32767}};
    GuestAddress bank = PlaceBank({plan});
    auto ref = PlaceReference(bank, 0, 0.0f);
    GuestPtr<be<int16_t>> a(Alloc(2));
    DecodeMotionFrame8(ref, 3, a.Address(), 0);
    EXPECT_EQ(a[0], -32768);
}

TEST_F(MotionTest, ReadBitsTakesBitsAcrossBytesMostSignificantFirst) {
    const uint8_t bytes[3] = {0b10110101, 0b11001010, 0b11110000};
    GuestAddress data = PlaceBytes(bytes, 3);
    GuestPtr<BitReader> reader(Alloc(sizeof(BitReader)));
    reader->address = data;
    reader->bitOffset = 5;
    // 3 bits of the first byte (101), 8 of the second, 1 of the third.
    EXPECT_EQ(ReadBits(reader, 12), 0b101110010101u);
    EXPECT_EQ(reader->address, data + 2);
    EXPECT_EQ(reader->bitOffset, 1u);
    EXPECT_EQ(ReadBits(reader, 0), 0u);
    EXPECT_EQ(reader->bitOffset, 1u);
    EXPECT_EQ(ReadSignedBits(reader, 3), -1);  // 111
    EXPECT_EQ(ReadBits(reader, 4), 0u);
    EXPECT_EQ(reader->address, data + 3);
    EXPECT_EQ(reader->bitOffset, 0u);
}

TEST_F(MotionTest, CanonicalCodeGivesTheLongestCodesTheSmallestValues) {
    // Lengths 1, 2, 2 for symbols 0, 1, 2 (three bits each), then the codes
    // of symbols 1, 2, 0, 0.
    BitWriter w;
    w.Put(1, 3);
    w.Put(2, 3);
    w.Put(2, 3);
    for (int s = 3; s < 8; ++s) w.Put(0, 3);
    w.Put(0b00, 2);
    w.Put(0b01, 2);
    w.Put(0b1, 1);
    w.Put(0b1, 1);
    w.Put(0, 8);
    GuestAddress data = PlaceBytes(w.bytes.data(), static_cast<uint32_t>(w.bytes.size()));
    GuestPtr<BitReader> reader(Alloc(sizeof(BitReader)));
    reader->address = data;
    GuestPtr<PrefixCodeTable> table(Alloc(sizeof(PrefixCodeTable)));
    ASSERT_EQ(BuildPrefixCodeTable(table, reader, 3, 8), 3);
    EXPECT_EQ(table->maxLength, 2);
    const struct {
        uint16_t code;
        uint8_t length, symbol;
    } want[3] = {{0, 2, 1}, {1, 2, 2}, {2, 1, 0}};
    for (int e = 0; e < 3; ++e) {
        EXPECT_EQ(table->entries[e].code, want[e].code);
        EXPECT_EQ(table->entries[e].length, want[e].length);
        EXPECT_EQ(table->entries[e].symbol, want[e].symbol);
    }
    EXPECT_EQ(DecodePrefixSymbol(table, reader), 1);
    EXPECT_EQ(DecodePrefixSymbol(table, reader), 2);
    EXPECT_EQ(DecodePrefixSymbol(table, reader), 0);
    EXPECT_EQ(DecodePrefixSymbol(table, reader), 0);
    // 24 bits of lengths and 6 bits of codes.
    EXPECT_EQ(reader->address, data + 3);
    EXPECT_EQ(reader->bitOffset, 6u);
    // A table no build could have made (codes longer than 15 bits, or an
    // entry longer than the maximum) decodes nothing and reads nothing.
    for (auto [maxLength, entryLength] : {std::pair{200, 1}, std::pair{2, 9}}) {
        table->maxLength = static_cast<uint8_t>(maxLength);
        table->entries[0].length = static_cast<uint8_t>(entryLength);
        EXPECT_EQ(DecodePrefixSymbol(table, reader), 0);
        EXPECT_EQ(reader->address, data + 3);
        EXPECT_EQ(reader->bitOffset, 6u);
    }
}

// A decode reads the code's maximum length and gives back what lies past the
// symbol's own code, also across bytes: with lengths 1..15 (symbol s is s
// zeros and a one, symbol 14 fifteen zeros, symbol 15 fourteen zeros and a
// one), every symbol leaves the reader just past its own bits.
TEST_F(MotionTest, DecodingGivesBackTheBitsPastTheSymbolsCodeAcrossBytes) {
    BitWriter w;
    for (int s = 0; s < 18; ++s) w.Put(s <= 14 ? static_cast<uint32_t>(s + 1) : s == 15 ? 15u : 0u, 4);
    const int sequence[] = {0, 13, 15, 14, 1, 7, 0, 14, 2, 15, 9, 0, 0, 12, 3};
    auto bitsOf = [](int s) {
        return s == 14 ? std::pair{0u, 15} : s == 15 ? std::pair{1u, 15} : std::pair{1u, s + 1};
    };
    for (int s : sequence) w.Put(bitsOf(s).first, bitsOf(s).second);
    w.Put(0, 32);
    GuestAddress data = PlaceBytes(w.bytes.data(), static_cast<uint32_t>(w.bytes.size()));
    GuestPtr<BitReader> reader(Alloc(sizeof(BitReader)));
    reader->address = data;
    GuestPtr<PrefixCodeTable> table(Alloc(sizeof(PrefixCodeTable)));
    ASSERT_EQ(BuildPrefixCodeTable(table, reader, 4, 18), 16);
    EXPECT_EQ(table->maxLength, 15);
    uint32_t at = 18 * 4;
    for (int s : sequence) {
        EXPECT_EQ(DecodePrefixSymbol(table, reader), s) << "at bit " << at;
        at += static_cast<uint32_t>(bitsOf(s).second);
        EXPECT_EQ(reader->address, data + at / 8) << "after symbol " << s;
        EXPECT_EQ(reader->bitOffset, at % 8) << "after symbol " << s;
    }
}

// A one-value motion of two frames whose bit stream is written by hand:
// key 0, then one symbol and its extra bits.
std::vector<uint8_t> HandMotion(bool coding18, const int* lengths, uint32_t code, int codeBits, uint32_t extra,
                                int extraBits) {
    std::vector<uint8_t> m;
    guest::testing::PutBe16(m, 2);
    guest::testing::PutBe16(m, 2);
    guest::testing::PutBe32(m, coding18 ? kMotionCoding18 : 0);
    for (int i = 0; i < 8; ++i) m.push_back(0);
    for (int i = 0; i < 12; ++i) m.push_back(i == 2 ? 0 : 0xFF);  // heading, slot parents, spare
    guest::testing::PutBe16(m, coding18 ? 2 : 1);                 // block 0 right after the table
    guest::testing::PutBe16(m, 0);                                // key value
    BitWriter w;
    for (int s = 0; s < (coding18 ? 18 : 8); ++s) w.Put(static_cast<uint32_t>(lengths[s]), coding18 ? 4 : 3);
    w.Put(code, codeBits);
    w.Put(extra, extraBits);
    w.Put(0, 32);
    m.insert(m.end(), w.bytes.begin(), w.bytes.end());
    return m;
}

TEST_F(MotionTest, SecondDifferencesOfBothCodings) {
    struct Case {
        bool coding18;
        int symbol;
        uint32_t extra;
        int extraBits;
        int16_t want;
    } cases[] = {
        {true, 0, 0, 0, -2},
        {true, 1, 0, 0, -1},
        {true, 2, 0, 0, 0},
        {true, 3, 0, 0, 1},
        {true, 4, 0b00, 2, -4},
        {true, 4, 0b01, 2, -3},
        {true, 4, 0b10, 2, 2},
        {true, 4, 0b11, 2, 3},
        {true, 17, 0x4000, 15, 16384},
        {true, 17, 0, 15, -32768},
        {false, 0, 0b11, 2, -1},
        {false, 0, 0b01, 2, 1},
        {false, 7, 0x8000, 16, -32768},
        {false, 7, 0x7FFF, 16, 32767},
        {false, 1, 0b1000, 4, -8},
    };
    for (const Case& c : cases) {
        int lengths[18] = {};
        // The case's symbol and one other, one bit each: the case's symbol
        // takes code 0 when it is the lower symbol number.
        const int other = c.symbol == 0 ? 1 : 0;
        lengths[c.symbol] = 1;
        lengths[other] = 1;
        const uint32_t code = c.symbol < other ? 0 : 1;
        std::vector<std::vector<uint8_t>> motions{HandMotion(c.coding18, lengths, code, 1, c.extra, c.extraBits)};
        std::vector<uint8_t> bank = guest::testing::BuildMotionBank(motions);
        GuestAddress at = PlaceBytes(bank.data(), static_cast<uint32_t>(bank.size()), 8);
        auto ref = PlaceReference(at, 0, 0.0f);
        GuestPtr<be<int16_t>> a(Alloc(4));
        Decode(ref, c.coding18, 1, a.Address(), 0);
        EXPECT_EQ(a[0], c.want) << "symbol " << c.symbol << " coding18 " << c.coding18;
    }
}

TEST_F(MotionTest, AKeyFrameWithoutNextRowDoesNotReadTheBitStream) {
    MotionPlan plan;
    std::mt19937 rng(3);
    plan.rows = RandomRows(rng, 24, 3);
    std::vector<uint8_t> motion = guest::testing::EncodeMotion(plan);
    std::vector<uint8_t> bank = guest::testing::BuildMotionBank({motion});
    GuestAddress at = PlaceBytes(bank.data(), static_cast<uint32_t>(bank.size()), 8);
    // Block 2's code lengths, right after its three key values, all zero: a
    // stream that cannot be decoded.
    const GuestAddress header = at + Load32(at + 8);
    int32_t sum = 0;
    for (int k = 0; k <= 2; ++k) sum += static_cast<int16_t>(Load16(header + 28 + 2 * k));
    const GuestAddress block2 = header + 28 + 2 * sum;
    for (int i = 0; i < 3; ++i) Store8(block2 + 6 + i, 0);
    auto ref = PlaceReference(at, 0, 0.0f);
    GuestPtr<be<int16_t>> a(Alloc(6)), b(Alloc(6));
    DecodeMotionFrame8(ref, 16, a.Address(), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], plan.rows[16][i]);
    // Frame 15 with its next row: seven steps in block 1, then block 2's key.
    DecodeMotionFrame8(ref, 15, a.Address(), b.Address());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a[i], plan.rows[15][i]);
        EXPECT_EQ(b[i], plan.rows[16][i]);
    }
    // Frame 17 needs block 2's stream: refused, nothing written.
    for (int i = 0; i < 3; ++i) a[i] = 111;
    DecodeMotionFrame8(ref, 17, a.Address(), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], 111);
    EXPECT_EQ(ValidateMotionBank(at, static_cast<uint32_t>(bank.size())), 0);
}

TEST_F(MotionTest, MalformedMotionsAreRefusedWithoutWriting) {
    std::mt19937 rng(11);
    struct Case {
        const char* what;
        int values;
        bool decoderSees;  // a cheap check of the decoder catches it too
        void (*spoil)(GuestAddress header);
    } cases[] = {
        {"more than 135 values", 136, true, nullptr},
        {"block before the table", 4, true, [](GuestAddress h) { Store16(h + 28, 0x8000); }},
        {"blocks past the motion", 4, false, [](GuestAddress h) { Store16(h + 30, 0x7FFF); }},
        {"no code lengths at all", 4, true,
         [](GuestAddress h) {
             for (int i = 0; i < 3; ++i) Store8(h + 28 + 2 * 4 + 2 * 4 + i, 0);
         }},
    };
    for (const Case& c : cases) {
        MotionPlan plan;
        plan.rows = RandomRows(rng, 30, c.values);
        std::vector<uint8_t> bank = guest::testing::BuildMotionBank({guest::testing::EncodeMotion(plan)});
        GuestAddress at = PlaceBytes(bank.data(), static_cast<uint32_t>(bank.size()), 8);
        if (c.spoil) c.spoil(at + Load32(at + 8));
        EXPECT_EQ(ValidateMotionBank(at, static_cast<uint32_t>(bank.size())), 0) << c.what;
        if (!c.decoderSees) continue;
        auto ref = PlaceReference(at, 0, 0.0f);
        GuestPtr<be<int16_t>> a(Alloc(2 * 136));
        for (int i = 0; i < 136; ++i) a[i] = 77;
        EXPECT_FALSE(DecodeMotionFrame8(ref, c.values == 136 ? 0 : 3, a.Address(), 0)) << c.what;
        for (int i = 0; i < 136; ++i) ASSERT_EQ(a[i], 77) << c.what;
        // The sampler decodes through the same routine: it writes no node and
        // answers that it wrote none.
        GuestPtr<BoneTransform> nodes(Alloc(48 * 4));
        for (uint32_t b = 0; b < 48 * 4; ++b) Store8(nodes.Address() + b, 0x5A);
        GuestPtr<be<uint32_t>> types(Alloc(4 * kChannelTypeCount));
        for (int k = 0; k < kChannelTypeCount; ++k) types[k] = ChannelRotation;
        GuestPtr<Float4> defaults(Alloc(sizeof(Float4) * 64));
        EXPECT_EQ(SampleMotionPose(ref, nodes, defaults, types, 0, ~0ull, 0.0f, 0.0f), 0u) << c.what;
        for (uint32_t b = 0; b < 48 * 4; ++b) ASSERT_EQ(Load8(nodes.Address() + b), 0x5A) << c.what;
    }
}

TEST_F(MotionTest, ValidationChecksEveryOffsetAndTheBlockSize) {
    std::mt19937 rng(5);
    MotionPlan one, two;
    one.rows = RandomRows(rng, 12, 5);
    two.rows = RandomRows(rng, 17, 9);
    two.flags = kMotionCoding18 | kMotionExtraFrame;
    two.frameCount = 16;
    GuestAddress bank = PlaceBank({one, two});
    EXPECT_EQ(ValidateMotionBank(bank, bankSize_), 1);
    EXPECT_EQ(ValidateMotionBank(bank, bankSize_ - 60), 0);  // the last blocks cut short
    EXPECT_EQ(ValidateMotionBank(bank, 8), 0);
    EXPECT_EQ(ValidateMotionBank(0, 64), 0);
    Store32(bank + 12, bankSize_ + 4);  // the second motion outside the block
    EXPECT_EQ(ValidateMotionBank(bank, bankSize_), 0);
}

// ---- the sampler ----------------------------------------------------------------

class SamplerTest : public PoseTest {
protected:
    // A motion of `rows` whose entries are laid out by `types`.
    GuestAddress Motion(std::vector<std::vector<int16_t>> rows, uint64_t presence, uint32_t flags = 0,
                        int32_t frameCount = -1, uint16_t heading = 0) {
        MotionPlan plan;
        plan.rows = std::move(rows);
        plan.presence = presence;
        plan.flags = flags;
        plan.frameCount = frameCount;
        plan.heading = heading;
        return PlaceBank({plan});
    }

    GuestPtr<BoneTransform> Nodes(int n = 64) {
        GuestPtr<BoneTransform> nodes(Alloc(48 * n));
        for (int i = 0; i < n; ++i) {
            nodes[i].q.w = 7.0f;  // untouched marker
            nodes[i].t.w = 7.0f;
            nodes[i].s.w = 7.0f;
        }
        return nodes;
    }

    GuestPtr<Float4> Defaults() {
        GuestPtr<Float4> d(Alloc(16 * 64));
        for (int k = 0; k < 64; ++k) {
            d[k].x = static_cast<float>(k);
            d[k].y = 0.5f;
            d[k].z = -1.0f;
            d[k].w = 1.0f;
        }
        return d;
    }
};

TEST_F(SamplerTest, TranslationsInterpolateAndClampToTheMotionsFrames) {
    // Entry 0 a translation of node 0: x = 1024 * frame.
    std::vector<std::vector<int16_t>> rows;
    for (int f = 0; f < 10; ++f) rows.push_back({static_cast<int16_t>(1024 * f), 0, 0});
    GuestAddress bank = Motion(rows, 1);
    auto types = PlaceTypes({ChannelTranslation});
    struct Case {
        uint32_t flags;
        float time;
        float wantX;
    } cases[] = {
        {0, -3.0f, 0.0f},
        {0, 2.25f, 2.25f},
        {0, 9.0f, 9.0f},
        {0, 40.0f, 9.0f},
        {0, NAN, 0.0f},
        {kMotionHalfRate, 9.0f, 4.0f},  // L = 5.5: frame 4 with no next row
        {kMotionHalfRate, 7.0f, 3.5f},  // frames 3 and 4, t = 0.5
    };
    for (const Case& c : cases) {
        Store32(bank + Load32(bank + 8) + 4, c.flags);
        auto ref = PlaceReference(bank, 0, c.time);
        auto nodes = Nodes();
        const uint64_t written = SampleMotionPose(ref, nodes, Defaults(), types, 0, ~0ull, 0.0f, 0.0f);
        EXPECT_EQ(written, 1u);
        EXPECT_FLOAT_EQ(nodes[0].t.x, c.wantX) << "time " << c.time << " flags " << c.flags;
        EXPECT_FLOAT_EQ(nodes[0].t.w, 1.0f);
        EXPECT_FLOAT_EQ(nodes[0].q.w, 7.0f);  // no rotation written
        if (!std::isnan(c.time)) {
            EXPECT_FLOAT_EQ(ref->frame, c.time);  // the reference is not changed
        }
    }
}

TEST_F(SamplerTest, AbsentEntriesConsumeNothingAndTheEnableMaskOnlyStopsWriting) {
    // Entries: 0 translation (absent), 1 scale, 2 mark, 3 rotation (present).
    GuestAddress bank = Motion({{4096, 0, 8192, 0, 0, 0}}, 0b1110);
    auto types = PlaceTypes({ChannelTranslation, ChannelScale, ChannelMark, ChannelRotation});
    auto ref = PlaceReference(bank, 0, 0.0f);
    auto defaults = Defaults();
    auto nodes = Nodes();
    GuestAddress buffer = Alloc(540);
    const uint64_t written = SampleMotionPose(ref, nodes, defaults, types, buffer, ~0ull, 0.0f, 0.0f);
    // The scale (node 1) sets no bit; the mark (node 2) and the rotation (node 3) do.
    EXPECT_EQ(written, 0b1100u);
    EXPECT_FLOAT_EQ(nodes[1].s.x, 1.0f);
    EXPECT_FLOAT_EQ(nodes[1].s.z, 2.0f);
    EXPECT_FLOAT_EQ(nodes[0].t.w, 7.0f);
    EXPECT_FLOAT_EQ(nodes[3].q.w, 1.0f);                    // angle 0: identity
    EXPECT_FLOAT_EQ(nodes[3].t.x, 3.0f);                    // the entry's default offset
    EXPECT_EQ(static_cast<int16_t>(Load16(buffer)), 4096);  // the caller's value buffer holds row A
    // Enable only entries 0 and 1: the rotation's values are still consumed.
    nodes = Nodes();
    EXPECT_EQ(SampleMotionPose(ref, nodes, defaults, types, 0, 3, 0.0f, 0.0f), 0u);
    EXPECT_FLOAT_EQ(nodes[1].s.x, 1.0f);
    EXPECT_FLOAT_EQ(nodes[3].q.w, 7.0f);
}

TEST_F(SamplerTest, EndStepBackAndHeldNodes) {
    // 0 lead translation (holds node 0), 1 rotation-only of node 0, 2 step
    // back, 3 mark (node 1 again: the step-back entry did not advance), 4 end
    // (not enabled, still ends), 5 mark (never reached).
    GuestAddress bank = Motion({{1024, 2048, 0, 0, 0, 0}}, 0b111111);
    auto types = PlaceTypes(
        {ChannelLeadTranslation, ChannelRotationOnly, ChannelStepBack, ChannelMark, ChannelEnd, ChannelMark});
    auto ref = PlaceReference(bank, 0, 0.0f);
    auto nodes = Nodes();
    const uint64_t written = SampleMotionPose(ref, nodes, Defaults(), types, 0, ~(1ull << 4), 0.0f, 0.0f);
    EXPECT_EQ(written, 0b11u);
    EXPECT_FLOAT_EQ(nodes[0].t.x, 1.0f);
    EXPECT_FLOAT_EQ(nodes[0].t.y, 2.0f);
    EXPECT_FLOAT_EQ(nodes[0].q.w, 1.0f);
}

TEST_F(SamplerTest, AngleZTakesTheShortWayRound) {
    GuestAddress bank = Motion({{30000}, {-30000}}, 1);
    auto types = PlaceTypes({ChannelAngleZ});
    auto ref = PlaceReference(bank, 0, 0.5f);
    auto nodes = Nodes();
    SampleMotionPose(ref, nodes, Defaults(), types, 0, ~0ull, 0.0f, 0.0f);
    // 32768 steps: half a turn about Z.
    EXPECT_NEAR(nodes[0].q.z, 1.0f, 1e-6f);
    EXPECT_NEAR(nodes[0].q.w, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(nodes[0].t.x, 0.0f);
}

TEST_F(SamplerTest, RootHeadingWrapsAndTurnsTheTranslation) {
    // hA = 0.9 turns, hB = 0.1 turns: interpolated through 0.
    g_poseImageData.angleStep = 1.0f / 32768.0f;
    GuestAddress bank = Motion({{1024, 0, 0, 29491}, {1024, 0, 0, 3277}}, 1);
    Store32(bank + Load32(bank + 8) + 4, 0);
    auto types = PlaceTypes({ChannelRoot});
    auto ref = PlaceReference(bank, 0, 0.5f);
    auto nodes = Nodes();
    EXPECT_EQ(SampleMotionPose(ref, nodes, Defaults(), types, 0, ~0ull, 0.25f, 0.25f), 1u);
    EXPECT_NEAR(Pose()->motionPhaseA, 0.0f, 1e-4f);
    EXPECT_NEAR(Pose()->motionPhaseB, 0.25f, 1e-4f);
    // Translation (1, 0, 0) turned a quarter turn about Y.
    EXPECT_NEAR(nodes[0].t.x, 0.0f, 1e-5f);
    EXPECT_NEAR(nodes[0].t.z, -1.0f, 1e-5f);
}

// The walk reached by its address works on the rows, masks and fraction it is
// given, not on the motion's own: the motion supplies only its header (flags,
// heading) and its number of values.
TEST_F(SamplerTest, TheChannelWalkUsesTheRowsAndMasksItIsHanded) {
    // The motion's own mask names entry 0 only and its one row is all zeros.
    GuestAddress bank = Motion({{0, 0, 0, 0, 0, 0}}, 1);
    auto types = PlaceTypes({ChannelTranslation, ChannelScale, ChannelTranslation});
    auto ref = PlaceReference(bank, 0, 0.0f);
    auto row = [this](std::initializer_list<int16_t> values) {
        GuestPtr<be<int16_t>> r(Alloc(2 * 8));
        int i = 0;
        for (int16_t v : values) r[i++] = v;
        return r;
    };
    auto rowA = row({1024, 2048, 0, 3072, 0, 0});
    auto rowB = row({3072, 2048, 0, 1024, 0, 0});
    struct Case {
        uint64_t presence, enable;
        uint64_t written;
        bool node2;
    } cases[] = {
        {0b101, ~0ull, 0b101, true},   // the absent scale consumes no values
        {0b101, 0b001, 0b001, false},  // a present entry not enabled is only consumed
        {0b000, ~0ull, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.presence << " " << c.enable);
        auto nodes = Nodes();
        const uint64_t written = CallGuest<uint64_t>(GUEST_ADDRESS_OF(ApplyMotionChannels), ref, rowA, nodes,
                                                     Defaults(), c.presence, c.enable, rowB, types, 0.0f, 0.0f, 0.25f);
        EXPECT_EQ(written, c.written);
        if (c.presence != 0) {
            // Node 0: a quarter of the way from row A's (1024, 2048, 0) to row B's (3072, 2048, 0).
            EXPECT_FLOAT_EQ(nodes[0].t.x, 1.5f);
            EXPECT_FLOAT_EQ(nodes[0].t.y, 2.0f);
        } else {
            EXPECT_FLOAT_EQ(nodes[0].t.w, 7.0f);
        }
        EXPECT_FLOAT_EQ(nodes[1].s.w, 7.0f);  // the absent scale writes nothing
        EXPECT_FLOAT_EQ(nodes[1].t.w, 7.0f);
        if (c.node2) EXPECT_FLOAT_EQ(nodes[2].t.x, 2.5f);  // from 3072 toward 1024
        else EXPECT_FLOAT_EQ(nodes[2].t.w, 7.0f);
        EXPECT_FLOAT_EQ(nodes[0].q.w, 7.0f);
    }
}

TEST_F(SamplerTest, WrapPhase) {
    struct Case {
        float x, want;
    } cases[] = {{2.25f, 0.25f}, {-2.25f, -0.25f}, {0.5f, 0.5f}, {0.75f, -0.25f}, {-0.5f, 0.5f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(WrapPhase(c.x), c.want) << c.x;
    g_poseImageData.phaseWrapLow = -0.6f;
    EXPECT_FLOAT_EQ(WrapPhase(0.5f), -0.5f);
}

TEST_F(SamplerTest, APresenceMaskAskingForMoreValuesThanTheRowHoldsIsRefused) {
    GuestAddress bank = Motion({{1, 2, 3}, {4, 5, 6}}, 0b11);
    auto types = PlaceTypes({ChannelTranslation, ChannelTranslation});
    auto ref = PlaceReference(bank, 0, 0.0f);
    auto nodes = Nodes();
    GuestAddress buffer = Alloc(540);
    Store16(buffer, 0x5555);
    EXPECT_EQ(SampleMotionPose(ref, nodes, Defaults(), types, buffer, ~0ull, 0.0f, 0.0f), 0u);
    EXPECT_FLOAT_EQ(nodes[0].t.w, 7.0f);
    EXPECT_EQ(Load16(buffer), 0x5555);
}

}  // namespace
