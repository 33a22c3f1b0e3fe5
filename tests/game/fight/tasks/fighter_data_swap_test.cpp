#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "../records/fighter_fixture.h"
#include "game/fight/tasks/fighter_data_swap.h"
#include "support/log_capture.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::FighterTest;

namespace {

using Field = std::pair<uint32_t, uint32_t>;  // offset, width

// The test's own account of which fields a record's file form carries
// little-endian.
struct Encoder {
    std::vector<Field> fields;
    void Add(uint32_t offset, uint32_t width) { fields.push_back({offset, width}); }
    void Shorts(uint32_t offset, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) Add(offset + 2 * i, 2);
    }
    // The file form of converted bytes: each field reversed.
    std::vector<uint8_t> Encode(std::vector<uint8_t> bytes) const {
        for (auto [offset, width] : fields) std::reverse(bytes.begin() + offset, bytes.begin() + offset + width);
        return bytes;
    }
};

constexpr uint32_t kEntries = 720, kActions = 912, kActionEntries = 1008, kBlockSize = 1024;

Encoder MotionBankFields(uint32_t entryCount, uint32_t actionCount, uint32_t actionEntryCount) {
    Encoder e;
    e.Shorts(0, 2);
    e.Add(36, 4);
    for (uint32_t k = 0; k < 4; ++k) {
        uint32_t b = 164 * k;
        e.Shorts(b + 40, 4);
        for (uint32_t w = 0; w < 7; ++w) e.Add(b + 48 + 4 * w, 4);
        e.Shorts(b + 76, 64);
    }
    for (uint32_t w = 0; w < 5; ++w) e.Add(696 + 4 * w, 4);
    for (uint32_t i = 0; i < entryCount; ++i) {
        uint32_t m = kEntries + 96 * i;
        for (uint32_t t : {0u, 16u}) {
            e.Shorts(m + t, 3);
            e.Add(m + t + 8, 4);
            e.Add(m + t + 12, 4);
        }
        e.Add(m + 32, 8);
        e.Add(m + 40, 8);
        for (uint32_t o : {48u, 52u, 56u, 80u, 84u}) e.Add(m + o, 4);
        e.Shorts(m + 88, 2);
    }
    for (uint32_t i = 0; i < actionCount; ++i) {
        uint32_t a = kActions + 96 * i;
        e.Add(a, 8);
        e.Shorts(a + 8, 42);
    }
    e.Shorts(kActionEntries, actionEntryCount);
    return e;
}

class DataSwapTest : public FighterTest {
protected:
    std::vector<uint8_t> Random(uint32_t size, uint32_t seed) {
        std::mt19937 rng(seed);
        std::vector<uint8_t> bytes(size);
        for (auto& b : bytes) b = static_cast<uint8_t>(rng());
        return bytes;
    }
    static void Put16(std::vector<uint8_t>& b, uint32_t at, uint16_t v) {
        b[at] = static_cast<uint8_t>(v >> 8);
        b[at + 1] = static_cast<uint8_t>(v);
    }
    static void Put32(std::vector<uint8_t>& b, uint32_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    }
    // A converted (big-endian) motion-bank block with consistent counts.
    std::vector<uint8_t> MotionBlock(int16_t entries, uint32_t actions, uint32_t actionEntries) {
        std::vector<uint8_t> b = Random(kBlockSize, 7);
        Put16(b, 0, 0);
        Put16(b, 2, static_cast<uint16_t>(entries));
        Put32(b, 48, kEntries);
        Put32(b, 56, kActions);
        Put32(b, 60, kActionEntries);
        Put32(b, 700, actions);
        Put32(b, 704, actionEntries);
        return b;
    }
    std::vector<uint8_t> Read(GuestAddress at, uint32_t size) {
        return std::vector<uint8_t>(HostPtr(at), HostPtr(at) + size);
    }
};

TEST_F(DataSwapTest, MotionBankBlockRoundTripsThroughTheEncoder) {
    std::vector<uint8_t> converted = MotionBlock(2, 1, 3);
    std::vector<uint8_t> file = MotionBankFields(2, 1, 3).Encode(converted);
    GuestAddress at = PlaceBytes(file.data(), kBlockSize);
    EXPECT_EQ(ConvertMotionBankBlock(at, kBlockSize, 0), at);
    EXPECT_EQ(Read(at, kBlockSize), converted);

    GuestAddress again = PlaceBytes(file.data(), kBlockSize);
    GuestAddress copy = Alloc(kBlockSize);
    EXPECT_EQ(ConvertMotionBankBlock(again, kBlockSize, copy), copy);
    EXPECT_EQ(Read(copy, kBlockSize), converted);
}

// Each record conversion reached by its address reverses exactly its own
// fields and leaves every other byte, inside the record and around it, alone.
TEST_F(DataSwapTest, EachRecordConversionReversesOnlyItsFields) {
    auto trackEntry = [](Encoder& e, uint32_t at) {
        e.Shorts(at, 3);
        e.Add(at + 8, 4);
        e.Add(at + 12, 4);
    };
    auto entryHead = [&](Encoder& e) {
        trackEntry(e, 0);
        trackEntry(e, 16);
        e.Add(32, 8);
        e.Add(40, 8);
        for (uint32_t o : {48u, 52u, 56u}) e.Add(o, 4);
    };
    struct Case {
        const char* name;
        GuestAddress routine;
        int32_t row;  // the row argument of the bank row conversion, else -1
        Encoder fields;
    };
    std::vector<Case> cases;
    {
        Encoder e;
        e.Shorts(0, 3);
        cases.push_back({"short triple", GUEST_ADDRESS_OF(SwapShortTriple), -1, e});
    }
    {
        Encoder e;
        e.Add(0, 8);
        for (uint32_t t = 0; t < 7; ++t) e.Shorts(8 + 6 * t, 3);
        e.Shorts(50, 21);
        cases.push_back({"action record", GUEST_ADDRESS_OF(SwapActionRecord), -1, e});
    }
    {
        Encoder e;
        trackEntry(e, 0);
        cases.push_back({"track entry", GUEST_ADDRESS_OF(SwapTrackEntry), -1, e});
    }
    {
        Encoder e;
        entryHead(e);
        cases.push_back({"motion entry head", GUEST_ADDRESS_OF(SwapMotionEntryHead), -1, e});
    }
    {
        Encoder e;
        entryHead(e);
        e.Add(80, 4);
        e.Add(84, 4);
        e.Shorts(88, 2);
        cases.push_back({"motion entry", GUEST_ADDRESS_OF(SwapMotionEntry), -1, e});
    }
    for (int32_t row : {0, 7, 15}) {
        Encoder e;
        e.Shorts(36 + 8 * static_cast<uint32_t>(row), 4);
        cases.push_back({"bank row", GUEST_ADDRESS_OF(SwapMotionBankRow), row, e});
    }
    constexpr uint32_t kMargin = 16, kSpan = 96 + 2 * kMargin + 160;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " " << c.row);
        std::vector<uint8_t> before = Random(kSpan, 11);
        std::vector<uint8_t> expected = before;
        std::vector<uint8_t> record(before.begin() + kMargin, before.end());
        record = c.fields.Encode(record);
        std::copy(record.begin(), record.end(), expected.begin() + kMargin);
        GuestAddress at = PlaceBytes(before.data(), kSpan);
        if (c.row < 0) CallGuest<void>(c.routine, at + kMargin);
        else CallGuest<void>(c.routine, at + kMargin, c.row);
        EXPECT_EQ(Read(at, kSpan), expected);
    }
    // The track entry's two bytes at +6 and +7 keep their places.
    std::vector<uint8_t> entry = Random(16, 3);
    GuestAddress at = PlaceBytes(entry.data(), 16);
    CallGuest<void>(GUEST_ADDRESS_OF(SwapTrackEntry), at);
    EXPECT_EQ(Load8(at + 6), entry[6]);
    EXPECT_EQ(Load8(at + 7), entry[7]);
    EXPECT_EQ(Load16(at), static_cast<uint16_t>(entry[1] << 8 | entry[0]));
}

// The entry, action and action-entry tables are converted through one host
// pointer when they lie in one piece of the host view, and record by record at
// their guest addresses when they run across 0xE0000000: the same bytes.
TEST_F(DataSwapTest, TablesAcrossTheShiftedRangeConvertAsInOnePiece) {
    std::vector<uint8_t> converted = MotionBlock(2, 1, 3);
    std::vector<uint8_t> file = MotionBankFields(2, 1, 3).Encode(converted);
    struct Case {
        const char* what;
        GuestAddress at;
    };
    const Case cases[] = {
        {"in the fixture heap", PlaceBytes(file.data(), kBlockSize)},
        {"entries across", 0xE0000000u - kEntries - 96 - 40},
        {"actions across", 0xE0000000u - kActions - 56},
        {"action entries across", 0xE0000000u - kActionEntries - 4},
    };
    for (const Case& c : cases) {
        for (uint32_t i = 0; i < kBlockSize; ++i) Store8(c.at + i, file[i]);
        EXPECT_EQ(ConvertMotionBankBlock(c.at, kBlockSize, 0), c.at) << c.what;
        std::vector<uint8_t> got(kBlockSize);
        for (uint32_t i = 0; i < kBlockSize; ++i) got[i] = Load8(c.at + i);
        EXPECT_EQ(got, converted) << c.what;
    }
}

TEST_F(DataSwapTest, ANegativeEntryCountConvertsNoEntries) {
    std::vector<uint8_t> converted = MotionBlock(-3, 0, 0);
    std::vector<uint8_t> file = MotionBankFields(0, 0, 0).Encode(converted);
    GuestAddress at = PlaceBytes(file.data(), kBlockSize);
    EXPECT_EQ(ConvertMotionBankBlock(at, kBlockSize, 0), at);
    EXPECT_EQ(Read(at, kBlockSize), converted);
}

TEST_F(DataSwapTest, SixtyFourBitMasksAreReversedWhole) {
    std::vector<uint8_t> converted = MotionBlock(1, 0, 0);
    const uint8_t mask[8] = {0x80, 0, 0, 0, 0, 0, 0, 0x01};
    std::copy(mask, mask + 8, converted.begin() + kEntries + 32);
    std::vector<uint8_t> file = MotionBankFields(1, 0, 0).Encode(converted);
    EXPECT_EQ(file[kEntries + 32], 0x01);
    GuestAddress at = PlaceBytes(file.data(), kBlockSize);
    ConvertMotionBankBlock(at, kBlockSize, 0);
    EXPECT_EQ(Load64(at + kEntries + 32), 0x8000000000000001ull);
}

TEST_F(DataSwapTest, MalformedMotionBankBlocksAreLeftAsTheyAre) {
    struct Case {
        const char* what;
        int32_t size;
        int16_t entries;
        uint32_t actions, actionEntries, entryOffset;
    };
    const Case cases[] = {
        {"too small for its header", 715, 0, 0, 0, kEntries},
        {"no size", 0, 0, 0, 0, kEntries},
        {"negative size", -1, 0, 0, 0, kEntries},
        {"entries past the end", 1024, 4, 0, 0, kEntries},
        {"entry offset past the end", 1024, 1, 0, 0, 0xFFFFFFF0},
        {"actions past the end", 1024, 0, 2, 0, kEntries},
        {"huge action count", 1024, 0, 0x80000000u, 0, kEntries},
        {"action entries past the end", 1024, 0, 0, 9, kEntries},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> converted = MotionBlock(c.entries, c.actions, c.actionEntries);
        Put32(converted, 48, c.entryOffset);
        std::vector<uint8_t> file = MotionBankFields(0, 0, 0).Encode(converted);
        GuestAddress at = PlaceBytes(file.data(), kBlockSize);
        guest::testing::LogCapture log("io");
        EXPECT_EQ(ConvertMotionBankBlock(at, c.size, Alloc(16)), 0u) << c.what;
        EXPECT_EQ(Read(at, kBlockSize), file) << c.what;
        EXPECT_EQ(log.CategoryLines().size(), 1u) << c.what;
    }
}

// Tables may overlap the block's header (an offset of 0 passes every bound
// check): converting them must not change the counts and places the other
// tables are converted by, which were checked against the block's size.
TEST_F(DataSwapTest, TablesOverTheHeaderKeepTheCheckedCountsOfTheOthers) {
    struct Case {
        const char* what;
        int16_t entries;
        uint32_t actions;
    } cases[] = {
        {"entries over the action-entry count", 8, 0},  // entry 7's 64-bit mask lies on +704..+711
        {"entries over the action count", 8, 1},        // entry 7's word +56 is the action count
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = Random(kBlockSize, 11);
        auto putLe16 = [&](uint32_t at, uint16_t v) { file[at] = uint8_t(v), file[at + 1] = uint8_t(v >> 8); };
        auto putLe32 = [&](uint32_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) file[at + i] = uint8_t(v >> (8 * i));
        };
        putLe16(2, static_cast<uint16_t>(c.entries));
        putLe32(48, 0);           // the entries from the block's start
        putLe32(56, 0);           // the actions too
        putLe32(60, kBlockSize);  // the action entries' offset: right past the block, unused with no entries
        putLe32(700, c.actions);
        putLe32(704, 0);  // no action entries; the word after it is not zero
        putLe32(708, 0x2F2F2F2F);
        const GuestAddress at = Alloc(kBlockSize + 4096);
        std::memcpy(HostPtr(at), file.data(), kBlockSize);
        // Bytes after the block that any swap would change.
        for (uint32_t i = 0; i < 4096; ++i) Store8(at + kBlockSize + i, uint8_t(i));
        EXPECT_EQ(ConvertMotionBankBlock(at, kBlockSize, 0), at) << c.what;
        for (uint32_t i = 0; i < 4096; ++i) ASSERT_EQ(Load8(at + kBlockSize + i), uint8_t(i)) << c.what << " +" << i;
    }
}

TEST_F(DataSwapTest, AMotionBankBlockOffItsBoundaryIsRefused) {
    // An offset table may put the block at any byte: one off a 4-byte
    // boundary is left as it is, with one line said.
    std::vector<uint8_t> file = MotionBankFields(2, 1, 3).Encode(MotionBlock(2, 1, 3));
    for (uint32_t shift : {1u, 2u, 3u}) {
        const GuestAddress at = Alloc(kBlockSize + 4) + shift;
        std::memcpy(HostPtr(at), file.data(), kBlockSize);
        guest::testing::LogCapture log("io");
        EXPECT_EQ(ConvertMotionBankBlock(at, kBlockSize, 0), 0u) << shift;
        EXPECT_EQ(Read(at, kBlockSize), file) << shift;
        EXPECT_EQ(log.CategoryLines().size(), 1u) << shift;
    }
}

TEST_F(DataSwapTest, GroupTablesConvertTheirCountAndGroups) {
    for (int32_t n : {0, 2}) {
        const uint32_t size = 4 + 52 * 2;
        std::vector<uint8_t> converted = Random(size, 3);
        Put32(converted, 0, static_cast<uint32_t>(n));
        Encoder e;
        e.Add(0, 4);
        for (int32_t g = 0; g < n; ++g) e.Shorts(4 + 52 * g, 26);
        std::vector<uint8_t> file = e.Encode(converted);
        GuestAddress at = PlaceBytes(file.data(), size);
        EXPECT_EQ(ConvertGroupTable(at, size, 0), at);
        EXPECT_EQ(Read(at, size), converted) << n;
    }
}

TEST_F(DataSwapTest, RangeTablesTakeTheirSecondLevelCountFromTheLastFirstEntry) {
    const uint32_t size = 20 + 3 * 8 + 14 * 8;
    for (uint32_t first : {3u, 0u}) {
        std::vector<uint8_t> converted = Random(size, 5);
        Put32(converted, 0, first);
        Put32(converted, 4, 20);
        Put32(converted, 8, 44);
        Put16(converted, 20 + 16, 10);
        Put16(converted, 20 + 18, 4);
        Encoder e;
        for (uint32_t w = 0; w < 5; ++w) e.Add(4 * w, 4);
        if (first) {
            e.Shorts(20, 12);
            e.Shorts(44, 4 * 14);
        }
        std::vector<uint8_t> file = e.Encode(converted);
        GuestAddress at = PlaceBytes(file.data(), size);
        EXPECT_EQ(ConvertRangeTable(at, size, 0), at);
        EXPECT_EQ(Read(at, size), converted) << first;
    }
}

TEST_F(DataSwapTest, MalformedTablesAreLeftAsTheyAre) {
    struct Case {
        const char* what;
        bool group;
        uint32_t size;
        std::vector<uint32_t> header;  // converted header words
        uint16_t lastIndex, lastCount;
    };
    const Case cases[] = {
        {"group count past the end", true, 108, {3}, 0, 0},
        {"group count huge", true, 108, {0x7FFFFFFF}, 0, 0},
        {"group table without its count", true, 3, {0}, 0, 0},
        {"range header cut", false, 19, {0, 20, 44, 0, 0}, 0, 0},
        {"first level past the end", false, 156, {20, 20, 44, 0, 0}, 0, 0},
        {"first level offset past the end", false, 156, {1, 0xFFFFFFF8, 44, 0, 0}, 0, 0},
        {"second level past the end", false, 156, {3, 20, 44, 0, 0}, 10, 5},
        {"second level offset past the end", false, 156, {3, 20, 150, 0, 0}, 0, 1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> converted = Random(160, 9);
        for (size_t w = 0; w < c.header.size(); ++w) Put32(converted, 4 * static_cast<uint32_t>(w), c.header[w]);
        Put16(converted, 36, c.lastIndex);
        Put16(converted, 38, c.lastCount);
        Encoder e;
        for (size_t w = 0; w < c.header.size(); ++w) e.Add(4 * static_cast<uint32_t>(w), 4);
        e.Shorts(36, 2);
        std::vector<uint8_t> file = e.Encode(converted);
        GuestAddress at = PlaceBytes(file.data(), 160);
        int32_t size = static_cast<int32_t>(c.size);
        EXPECT_EQ(c.group ? ConvertGroupTable(at, size, 0) : ConvertRangeTable(at, size, 0), 0u) << c.what;
        EXPECT_EQ(Read(at, 160), file) << c.what;
    }
}

}  // namespace
