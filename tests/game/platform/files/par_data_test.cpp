#include "case_names.h"
#include <cstring>
#include <vector>

#include "game/platform/files/par_data.h"
#include "support/guest_fixture.h"

using guest::testing::GuestTest;
using namespace guest;
using namespace game::platform;

namespace {

// Builds PAR files in either byte order.
struct ParSpec {
    uint32_t version = 2;
    uint32_t count = 3;
    bool extra = false;
    bool bigEndian = true;
    uint8_t orderByte = 1;
};

uint32_t Round16(uint32_t n) { return (n + 15) & ~15u; }

std::vector<uint8_t> BuildPar(const ParSpec& s) {
    uint32_t a = Round16(4 * s.count);
    uint32_t elementSize = s.version < 3 ? 32 : 128;
    uint32_t elements = 16 + a;
    uint32_t attributes = elements + s.count * elementSize;
    uint32_t attributeBytes = s.version < 2 ? Round16(s.count) : a;
    uint32_t extra = attributes + attributeBytes;
    uint32_t end = s.extra ? extra + 4 * s.count : attributes + attributeBytes;
    uint32_t dataStart = Round16(end);
    std::vector<uint8_t> f(dataStart + 16 * s.count, 0);
    auto put = [&](uint32_t at, uint32_t v) {
        if (s.bigEndian) {
            f[at] = uint8_t(v >> 24), f[at + 1] = uint8_t(v >> 16), f[at + 2] = uint8_t(v >> 8), f[at + 3] = uint8_t(v);
        } else {
            f[at] = uint8_t(v), f[at + 1] = uint8_t(v >> 8), f[at + 2] = uint8_t(v >> 16), f[at + 3] = uint8_t(v >> 24);
        }
    };
    f[0] = 'P', f[1] = 'A', f[2] = 'R', f[3] = s.bigEndian ? s.orderByte : 0;
    put(4, s.version);
    put(8, s.count);
    f[12] = s.extra ? 1 : 0;
    for (uint32_t i = 0; i < s.count; ++i) {
        put(16 + 4 * i, dataStart + 16 * i);
        f[elements + i * elementSize] = uint8_t(0xE0 + i);
        if (s.version < 2) f[attributes + i] = uint8_t(0xA0 + i);
        else put(attributes + 4 * i, 0xA000 + i);
        if (s.extra) put(extra + 4 * i, 0xE000 + i);
    }
    return f;
}

class ParDataTest : public GuestTest {
protected:
    GuestAddress Load(const std::vector<uint8_t>& bytes) {
        size_ = static_cast<uint32_t>(bytes.size());
        return PlaceBytes(bytes.data(), size_);
    }
    GuestPtr<ResourceTable> Table() { return GuestPtr<ResourceTable>(Alloc(sizeof(ResourceTable))); }
    uint32_t size_ = 0;
};

TEST_F(ParDataTest, LittleEndianFileIsConvertedOnce) {
    ParSpec s;
    s.bigEndian = false;
    s.extra = true;
    GuestAddress file = Load(BuildPar(s));
    auto table = Table();
    EXPECT_EQ(CallGuest<GuestAddress>(0x822C8418, table, file, size_), table.Address());
    EXPECT_EQ(table->classWord, kResourceTableClass);
    EXPECT_EQ(table->count, 3u);
    EXPECT_EQ(table->version, 2u);
    EXPECT_EQ(Load8(file + 3), 1u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Load8(GetResourceEntry(table, i)), 0u);
        EXPECT_EQ(GetResourceAttribute(table, i), 0xA000 + i);
        EXPECT_EQ(GetResourceExtraWord(table, i), 0xE000 + i);
        EXPECT_EQ(Load8(GetStrideElement(table, i)), 0xE0 + i);
    }
    // Loading the same bytes again swaps nothing.
    std::vector<uint8_t> before(HostPtr(file), HostPtr(file) + size_);
    auto again = Table();
    EXPECT_EQ(LoadParFile(again, file, size_), 1u);
    EXPECT_EQ(0, std::memcmp(before.data(), HostPtr(file), size_));
    EXPECT_EQ(again->count, 3u);
}

TEST_F(ParDataTest, BigEndianFileKeepsItsWordsAndNormalisesTheOrderByte) {
    ParSpec s;
    s.orderByte = 7;
    GuestAddress file = Load(BuildPar(s));
    std::vector<uint8_t> before(HostPtr(file), HostPtr(file) + size_);
    auto table = Table();
    EXPECT_EQ(LoadParFile(table, file, size_), 1u);
    EXPECT_EQ(Load8(file + 3), 1u);
    before[3] = 1;
    EXPECT_EQ(0, std::memcmp(before.data(), HostPtr(file), size_));
}

TEST_F(ParDataTest, LayoutOfVersionOneWithExtraWords) {
    ParSpec s;
    s.version = 1;
    s.count = 5;
    s.extra = true;
    GuestAddress file = Load(BuildPar(s));
    auto table = Table();
    ASSERT_EQ(LoadParFile(table, file, size_), 1u);
    EXPECT_EQ(table->offsets, file + 16);
    EXPECT_EQ(table->elements, file + 48);
    EXPECT_EQ(table->byteAttributes, file + 208);
    EXPECT_EQ(table->wordAttributes, 0u);
    EXPECT_EQ(table->extraWords, file + 224);
    EXPECT_EQ(GetResourceAttribute(table, 4), 0xA4u);
}

TEST_F(ParDataTest, VersionThreeElementsAre128BytesApart) {
    ParSpec s;
    s.version = 3;
    s.count = 5;
    GuestAddress file = Load(BuildPar(s));
    auto table = Table();
    ASSERT_EQ(LoadParFile(table, file, size_), 1u);
    EXPECT_EQ(GetStrideElement(table, 2), table->elements + 256);
    EXPECT_EQ(GetResourceExtraWord(table, 0), 0xFFFFFFFFu);
    EXPECT_EQ(GetResourceEntry(table, 5), 0u);
}

TEST_F(ParDataTest, EmptyFileHasNoEntries) {
    ParSpec s;
    s.count = 0;
    GuestAddress file = Load(BuildPar(s));
    auto table = Table();
    ASSERT_EQ(LoadParFile(table, file, size_), 1u);
    EXPECT_EQ(GetResourceEntry(table, 0), 0u);
    EXPECT_EQ(table->elements, file + 16);
}

// Malformed files: each is refused, the table stays empty and the bytes are untouched.
struct Malformed {
    const char* name;
    void (*mutate)(std::vector<uint8_t>&);
    uint32_t sizeCut;  // bytes removed from the loaded size
};

void SetWord(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    f[at] = uint8_t(v >> 24), f[at + 1] = uint8_t(v >> 16), f[at + 2] = uint8_t(v >> 8), f[at + 3] = uint8_t(v);
}

const Malformed kMalformed[] = {
    {"first letter", [](std::vector<uint8_t>& f) { f[0] = 'Q'; }, 0},
    {"second letter", [](std::vector<uint8_t>& f) { f[1] = 'B'; }, 0},
    {"third letter", [](std::vector<uint8_t>& f) { f[2] = 'S'; }, 0},
    {"version 4", [](std::vector<uint8_t>& f) { SetWord(f, 4, 4); }, 0},
    {"reserved byte 13", [](std::vector<uint8_t>& f) { f[13] = 1; }, 0},
    {"reserved byte 15", [](std::vector<uint8_t>& f) { f[15] = 0x80; }, 0},
    {"count beyond the data", [](std::vector<uint8_t>& f) { SetWord(f, 8, 0x10000000); }, 0},
    {"count wrapping 32 bits", [](std::vector<uint8_t>& f) { SetWord(f, 8, 0x40000001); }, 0},
    {"offset beyond the data", [](std::vector<uint8_t>& f) { SetWord(f, 20, 0x7FFFFFF0); }, 0},
    {"extra table cut off", [](std::vector<uint8_t>& f) { f[12] = 1; }, 0},
    {"truncated tables", [](std::vector<uint8_t>&) {}, 200},
    {"shorter than a header", [](std::vector<uint8_t>&) {}, 0xFFFFFFFF},
};

class ParMalformedTest : public ParDataTest, public ::testing::WithParamInterface<Malformed> {};

TEST_P(ParMalformedTest, IsRefusedWithoutTouchingMemory) {
    ParSpec s;
    s.count = 4;
    std::vector<uint8_t> bytes = BuildPar(s);
    GetParam().mutate(bytes);
    // Only the bytes that were read count as loaded; a guard follows them.
    uint32_t loaded = GetParam().sizeCut == 0xFFFFFFFF ? 12 : static_cast<uint32_t>(bytes.size()) - GetParam().sizeCut;
    if (std::string(GetParam().name) == "extra table cut off") loaded = static_cast<uint32_t>(bytes.size()) - 16 * 4;
    bytes.resize(bytes.size() + 64, 0xCC);
    GuestAddress file = Load(bytes);
    std::vector<uint8_t> before(HostPtr(file), HostPtr(file) + bytes.size());
    auto table = Table();
    InitResourceTable(table, file, loaded);
    EXPECT_EQ(table->count, 0u);
    EXPECT_EQ(table->file, 0u);
    EXPECT_EQ(GetResourceEntry(table, 0), 0u);
    EXPECT_EQ(GetResourceExtraWord(table, 0), 0xFFFFFFFFu);
    EXPECT_EQ(0, std::memcmp(before.data(), HostPtr(file), bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, ParMalformedTest, ::testing::ValuesIn(kMalformed), files_test::CaseName());

TEST_F(ParDataTest, LittleEndianCountIsCheckedAfterConversion) {
    ParSpec s;
    s.bigEndian = false;
    std::vector<uint8_t> bytes = BuildPar(s);
    bytes[8] = 0, bytes[9] = 0, bytes[10] = 0, bytes[11] = 3;  // 0x03000000 in the file's order
    GuestAddress file = Load(bytes);
    auto table = Table();
    EXPECT_EQ(LoadParFile(table, file, size_), 0u);
    EXPECT_EQ(Load8(file + 3), 0u);
}

}  // namespace
