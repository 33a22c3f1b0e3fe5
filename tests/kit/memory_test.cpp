#include <cmath>
#include <cstring>
#include <string>

#include "support/guest_fixture.h"

namespace kit_test {
using namespace guest;
using guest::testing::GuestTest;

struct SampleRecord {
    be<uint32_t> flags;
    be<int16_t> count;
    uint8_t pad_06[2];
    be<float> scale;
    GuestPtr<SampleRecord> next;
    be<uint64_t> stamp;
};
static_assert(sizeof(SampleRecord) == 24);
static_assert(offsetof(SampleRecord, scale) == 8);
static_assert(offsetof(SampleRecord, next) == 12);
static_assert(offsetof(SampleRecord, stamp) == 16);

using MemoryTest = GuestTest;

TEST_F(MemoryTest, AddressesFromE0000000OnAreShiftedByOnePage) {
    EXPECT_EQ(HostPtr(0xDFFFFFFFu), g_memoryBase + 0xDFFFFFFFull);
    EXPECT_EQ(HostPtr(0xE0000000u), g_memoryBase + 0xE0001000ull);
    EXPECT_EQ(HostPtr(0xFFFFFFFFu), g_memoryBase + 0x100000FFFull);
    EXPECT_EQ(GuestAddressOf(HostPtr(0xE0000010u)), 0xE0000010u);
    EXPECT_EQ(GuestAddressOf(HostPtr(0x82000000u)), 0x82000000u);
    // Both ends of the reservation are usable.
    Store32(0xFFFFFFFCu, 0x01020304);
    EXPECT_EQ(Load32(0xFFFFFFFCu), 0x01020304u);
}

TEST_F(MemoryTest, TheHotPathTranslationAnswersAsHostPtrOnBothSidesOfTheTopRange) {
    for (GuestAddress a :
         {0x00000000u, 0x00100000u, 0x82575D68u, 0xDFFFFFFFu, 0xE0000000u, 0xE0000FFFu, 0xF0000010u, 0xFFFFFFFFu})
        EXPECT_EQ(HostPtrLikelyLow(a), HostPtr(a)) << std::hex << a;
}

TEST_F(MemoryTest, DataRangesLieAboveTheFirstPageOutsideTheDeviceRegistersAndBelowTheTop) {
    const struct {
        GuestAddress first;
        uint64_t bytes;
        bool data;
    } cases[] = {
        {0x00000000u, 4, false},       {0x00000FFCu, 4, false},
        {0x00000FFEu, 4, false},       {0x00001000u, 4, true},
        {0x00100000u, 0, true},        {0x7EFFFFFCu, 4, true},
        {0x7EFFFFFEu, 4, false},       {0x7F000000u, 4, false},
        {0x7FFFFFFCu, 4, false},       {0x80000000u, 4, true},
        {0x82000000u, 0x670000, true}, {0xFFFFFFFCu, 4, true},
        {0xFFFFFFFEu, 4, false},       {0x00001000u, 0x100000000ull, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsGuestDataRange(c.first, c.bytes), c.data) << std::hex << c.first << " + " << c.bytes;
}

TEST_F(MemoryTest, StoresPutTheMostSignificantByteFirst) {
    GuestAddress at = Alloc(32);
    Store32(at, 0x11223344);
    EXPECT_EQ(HostPtr(at)[0], 0x11);
    EXPECT_EQ(HostPtr(at)[3], 0x44);
    Store16(at + 4, 0xA1B2);
    EXPECT_EQ(HostPtr(at + 4)[0], 0xA1);
    Store64(at + 8, 0x0102030405060708ull);
    EXPECT_EQ(HostPtr(at + 8)[0], 0x01);
    EXPECT_EQ(HostPtr(at + 8)[7], 0x08);
    EXPECT_EQ(Load64(at + 8), 0x0102030405060708ull);
    StoreFloat(at + 16, 1.0f);
    EXPECT_EQ(Load32(at + 16), 0x3F800000u);
    EXPECT_EQ(LoadFloat(at + 16), 1.0f);
}

TEST_F(MemoryTest, VectorAccessReversesAllSixteenBytes) {
    GuestAddress at = Alloc(16);
    for (int i = 0; i < 16; ++i) HostPtr(at)[i] = static_cast<uint8_t>(i);
    Vector128 v = Load128(at);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(v.bytes[i], 15 - i);
    Store128(at, v);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(HostPtr(at)[i], i);
}

TEST_F(MemoryTest, RecordsReadAndWriteThroughTypedPointers) {
    GuestPtr<SampleRecord> a(Alloc(sizeof(SampleRecord)));
    GuestPtr<SampleRecord> b(Alloc(sizeof(SampleRecord)));
    a->flags = 0x80000001u;
    a->count = -2;
    a->scale = 0.5f;
    a->next = b;
    a->stamp = 0x1122334455667788ull;
    a->flags |= 0x10u;

    GuestAddress base = a.Address();
    EXPECT_EQ(Load32(base), 0x80000011u);
    EXPECT_EQ(Load16(base + 4), 0xFFFEu);
    EXPECT_EQ(LoadFloat(base + 8), 0.5f);
    EXPECT_EQ(Load32(base + 12), b.Address());
    EXPECT_EQ(Load64(base + 16), 0x1122334455667788ull);

    a->next->count = 7;
    EXPECT_EQ(b->count, 7);
    EXPECT_EQ((a + 1).Address(), base + sizeof(SampleRecord));
    EXPECT_EQ(&a[0], a.Get());
    EXPECT_FALSE(GuestPtr<SampleRecord>(nullptr));
    EXPECT_TRUE(a);
    GuestPtr<SampleRecord> unset;
    EXPECT_FALSE(unset) << "a default-constructed pointer is null";
}

TEST_F(MemoryTest, SignallingNanKeepsItsBitsInMemory) {
    GuestAddress at = Alloc(8);
    Store32(at, 0x7F800001u);
    float f = LoadFloat(at);
    StoreFloat(at + 4, f);
    EXPECT_EQ(Load32(at + 4), 0x7F800001u);
}

// A bounded text copy in guest memory: up to the terminator, zeros after it,
// no terminator when the text fills the count, nothing past the count; a
// record's name copied onto itself stays as it was.
TEST_F(MemoryTest, BoundedTextCopyPadsWithZerosAndStopsAtTheCount) {
    struct Case {
        const char* text;
        size_t count;
        std::string expected;  // the first count + 1 bytes of the destination
    } cases[] = {
        {"ab", 5, std::string("ab\0\0\0\xEE", 6)},
        {"abcdef", 4, std::string("abcd\xEE", 5)},
        {"", 3, std::string("\0\0\0\xEE", 4)},
        {"abc", 0, std::string("\xEE", 1)},
    };
    for (const Case& c : cases) {
        GuestAddress source = Alloc(16), destination = Alloc(16);
        std::memcpy(HostPtr(source), c.text, std::strlen(c.text) + 1);
        std::memset(HostPtr(destination), 0xEE, 16);
        char* out = reinterpret_cast<char*>(HostPtr(destination));
        GuestStrNCopy(out, reinterpret_cast<const char*>(HostPtr(source)), c.count);
        EXPECT_EQ(std::string(out, c.count + 1), c.expected) << c.text << " / " << c.count;
    }
    GuestAddress name = Alloc(32);
    std::memcpy(HostPtr(name), "shape\0\x55\x55", 8);
    char* text = reinterpret_cast<char*>(HostPtr(name));
    GuestStrNCopy(text, text, 7);
    EXPECT_EQ(std::string(text, 8), std::string("shape\0\0\x55", 8));
}

}  // namespace kit_test
