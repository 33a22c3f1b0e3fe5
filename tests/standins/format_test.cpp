#include <cstring>
#include <string>
#include <vector>

#include "standins/crt/format.h"
#include "support/guest_fixture.h"

using guest::testing::GuestTest;
using namespace guest;

namespace {

constexpr uint8_t kGuard = 0xA5;
constexpr uint32_t kGuardBytes = 16;

class GuestFormatTest : public GuestTest {
protected:
    // A buffer of `size` bytes with guard bytes on both sides.
    GuestAddress GuardedBuffer(uint32_t size) {
        GuestAddress block = Alloc(size + 2 * kGuardBytes);
        std::memset(HostPtr(block), kGuard, size + 2 * kGuardBytes);
        return block + kGuardBytes;
    }
    void ExpectGuardsIntact(GuestAddress buffer, uint32_t size) {
        for (uint32_t i = 1; i <= kGuardBytes; ++i) {
            EXPECT_EQ(Load8(buffer - i), kGuard) << "before the buffer, byte -" << i;
            EXPECT_EQ(Load8(buffer + size + i - 1), kGuard) << "after the buffer, byte +" << i - 1;
        }
    }
    std::string Text(GuestAddress at) { return std::string(reinterpret_cast<const char*>(HostPtr(at))); }
};

struct IntCase {
    const char* format;
    int64_t value;
    const char* expected;
};

TEST_F(GuestFormatTest, IntegerConversionsWithFlagsWidthAndPrecision) {
    const IntCase cases[] = {
        {"%d", 42, "42"},
        {"%d", -42, "-42"},
        {"%i", 7, "7"},
        {"%5d", 42, "   42"},
        {"%-5d|", 42, "42   |"},
        {"%05d", -42, "-0042"},
        {"%+d", 42, "+42"},
        {"% d", 42, " 42"},
        {"%.4d", 42, "0042"},
        {"%8.4d", -42, "   -0042"},
        {"%08.3d", 42, "     042"},
        {"%.0d", 0, ""},
        {"%u", -1, "4294967295"},
        {"%x", 0xBEEF, "beef"},
        {"%X", 0xBEEF, "BEEF"},
        {"%#x", 0xBEEF, "0xbeef"},
        {"%#X", 0xBEEF, "0XBEEF"},
        {"%#x", 0, "0"},
        {"%#010x", 0x1F, "0x0000001f"},
        {"%o", 8, "10"},
        {"%#o", 8, "010"},
        {"%#.0o", 0, "0"},
        {"%hd", 0x12345, "9029"},
        {"%hd", 0xFFFF, "-1"},
        {"%hu", -1, "65535"},
        {"%hhx", 0x1FF, "ff"},
        {"%ld", -5, "-5"},
        {"%lx", 0x100000001ll, "1"},  // long is 32 bits on the console
        {"%lld", -9000000000ll, "-9000000000"},
        {"%llx", 0x123456789ABCDEFll, "123456789abcdef"},
        {"%lld", INT64_MIN, "-9223372036854775808"},
        {"%d", INT32_MIN, "-2147483648"},
        {"%c", 'A', "A"},
        {"%3c|", 'A', "  A|"},
        {"%-3c|", 'A', "A  |"},
        {"%p", 0x8200ABCD, "8200ABCD"},
        {"%12p|", 0x10, "    00000010|"},
    };
    for (const IntCase& c : cases) {
        GuestAddress buffer = GuardedBuffer(64);
        uint32_t stored = crt::sprintf(buffer, 64, c.format, c.value);
        EXPECT_EQ(Text(buffer), c.expected) << c.format;
        EXPECT_EQ(stored, std::strlen(c.expected)) << c.format;
        ExpectGuardsIntact(buffer, 64);
    }
}

struct FloatCase {
    const char* format;
    double value;
    const char* expected;
};

TEST_F(GuestFormatTest, FloatingConversions) {
    const FloatCase cases[] = {
        {"%f", 1.5, "1.500000"},
        {"%.2f", 3.14159, "3.14"},
        {"%8.3f", -2.5, "  -2.500"},
        {"%-8.1f|", 2.25, "2.2     |"},
        {"%+.1f", 1.0, "+1.0"},
        {"%08.2f", -1.5, "-0001.50"},
        {"%.0f", 2.5, "2"},
        {"%#.0f", 2.0, "2."},
        {"%e", 12345.678, "1.234568e+04"},
        {"%.2E", 0.000125, "1.25E-04"},
        {"%g", 0.0001, "0.0001"},
        {"%g", 1234567.0, "1.23457e+06"},
        {"%G", 1e-10, "1E-10"},
        {"%.3g", 100.0, "100"},
        {"%.0f", 1.0 / 0.0, "inf"},
        {"%.0f", -1.0 / 0.0, "-inf"},
        {"%5.0f", __builtin_nan(""), "  nan"},
        {"%.0f", 1e15, "1000000000000000"},
        {"%.0f", -0.0, "-0"},
        {"%.0f", 0.5, "0"},
    };
    for (const FloatCase& c : cases) {
        GuestAddress buffer = GuardedBuffer(64);
        uint32_t stored = crt::sprintf(buffer, 64, c.format, c.value);
        EXPECT_EQ(Text(buffer), c.expected) << c.format;
        EXPECT_EQ(stored, std::strlen(c.expected)) << c.format;
        ExpectGuardsIntact(buffer, 64);
    }
    // Values whose text outruns the buffer are cut at its end.
    for (double v : {1e308, -1e308, 1.7976931348623157e308}) {
        GuestAddress cut = GuardedBuffer(64);
        EXPECT_EQ(crt::sprintf(cut, 64, "%.0f", v), 63u) << v;
        EXPECT_EQ(Text(cut).size(), 63u) << v;
        ExpectGuardsIntact(cut, 64);
    }
    // A float argument travels as a double.
    GuestAddress buffer = GuardedBuffer(32);
    crt::sprintf(buffer, 32, "%.1f", 0.25f);
    EXPECT_EQ(Text(buffer), "0.2");
}

TEST_F(GuestFormatTest, StringsFromGuestMemory) {
    GuestAddress name = PlaceString("fighter");
    struct Case {
        const char* format;
        GuestAddress text;
        const char* expected;
    } cases[] = {
        {"[%s]", name, "[fighter]"}, {"[%10s]", name, "[   fighter]"}, {"[%-10s]", name, "[fighter   ]"},
        {"[%.3s]", name, "[fig]"},   {"[%5.2s]", name, "[   fi]"},     {"[%s]", 0, "[(null)]"},
        {"[%.2s]", 0, "[(n]"},       {"[%s]", 0x10, "[(null)]"},  // the inaccessible first page
    };
    for (const Case& c : cases) {
        GuestAddress buffer = GuardedBuffer(64);
        uint32_t stored = crt::sprintf(buffer, 64, c.format, c.text);
        EXPECT_EQ(Text(buffer), c.expected) << c.format;
        EXPECT_EQ(stored, std::strlen(c.expected)) << c.format;
        ExpectGuardsIntact(buffer, 64);
    }
    GuestPtr<char> typed(name);
    GuestAddress buffer = GuardedBuffer(16);
    crt::sprintf(buffer, 16, "%s!", typed);
    EXPECT_EQ(Text(buffer), "fighter!");
}

TEST_F(GuestFormatTest, StarsTakeWidthAndPrecisionFromTheArguments) {
    GuestAddress buffer = GuardedBuffer(64);
    crt::sprintf(buffer, 64, "[%*d][%-*d][%*d][%.*f][%.*d]", 4, 7, 3, 8, -3, 9, 2, 1.25, -1, 5);
    // A negative width left-justifies; a negative precision counts as none.
    EXPECT_EQ(Text(buffer), "[   7][8  ][9  ][1.25][5]");
    ExpectGuardsIntact(buffer, 64);
}

TEST_F(GuestFormatTest, PercentNAndUnknownConversionsAreText) {
    const char* cases[][2] = {
        {"a%nb", "a%nb"}, {"%5n|", "%5n|"}, {"%q%d", "%q7"}, {"%%", "%"},
        {"100%", "100%"}, {"x%-", "x%-"},   {"%lq", "%lq"},
    };
    for (auto& c : cases) {
        GuestAddress buffer = GuardedBuffer(32);
        crt::sprintf(buffer, 32, c[0], 7);
        EXPECT_EQ(Text(buffer), c[1]) << c[0];
        ExpectGuardsIntact(buffer, 32);
    }
}

TEST_F(GuestFormatTest, CutsToTheBufferAndAlwaysTerminates) {
    struct Case {
        uint32_t size;
        const char* format;
        const char* expected;
    } cases[] = {
        {1, "abc", ""},      {4, "abcdef", "abc"},         {4, "%d", "123"},
        {5, "%10d", "    "}, {6, "%-10s|", "long "},       {8, "%.100d", "0000000"},
        {3, "%f", "12"},     {6, "%2147483647d", "     "}, {6, "%s%s%s", "longl"},
    };
    GuestAddress word = PlaceString("long");
    for (const Case& c : cases) {
        GuestAddress buffer = GuardedBuffer(c.size);
        uint32_t stored;
        if (std::strchr(c.format, 's')) stored = crt::sprintf(buffer, c.size, c.format, word, word, word);
        else if (std::strchr(c.format, 'f')) stored = crt::sprintf(buffer, c.size, c.format, 12.5);
        else stored = crt::sprintf(buffer, c.size, c.format, 12345);
        EXPECT_EQ(Text(buffer), c.expected) << c.format;
        EXPECT_EQ(stored, std::strlen(c.expected)) << c.format;
        ExpectGuardsIntact(buffer, c.size);
    }
    // Size 0 and a null buffer store nothing at all.
    GuestAddress buffer = GuardedBuffer(0);
    EXPECT_EQ(crt::sprintf(buffer, 0, "abc"), 0u);
    ExpectGuardsIntact(buffer, 0);
    EXPECT_EQ(crt::sprintf(0, 100, "abc"), 0u);
}

TEST_F(GuestFormatTest, HugeWidthsAndPrecisionsStayBounded) {
    GuestAddress buffer = GuardedBuffer(600);
    uint32_t stored = crt::sprintf(buffer, 600, "%.9999f", 1e308);
    EXPECT_EQ(stored, 599u);
    EXPECT_EQ(Text(buffer).substr(0, 4), "1000");
    ExpectGuardsIntact(buffer, 600);

    buffer = GuardedBuffer(400);
    stored = crt::sprintf(buffer, 400, "%0300.1f|", -2.5);
    std::string text = Text(buffer);
    EXPECT_EQ(stored, 301u);
    EXPECT_EQ(text.front(), '-');
    EXPECT_EQ(text.substr(295), "002.5|");
    ExpectGuardsIntact(buffer, 400);

    buffer = GuardedBuffer(400);
    crt::sprintf(buffer, 400, "%-300e|", 1.0);
    EXPECT_EQ(Text(buffer).size(), 301u);
    EXPECT_EQ(Text(buffer).substr(0, 13), "1.000000e+00 ");
}

TEST_F(GuestFormatTest, VsprintfReadsTheGuestArgumentSlots) {
    // Integers in the low word of each 8-byte slot, doubles as their bits.
    GuestAddress slots = Alloc(8 * 4, 8);
    Store64(slots, static_cast<uint64_t>(-3));
    StoreDouble(slots + 8, 0.5);
    Store64(slots + 16, PlaceString("ok"));
    Store64(slots + 24, 0x1122334455667788ull);
    GuestAddress format = PlaceString("%d %.2f %s %llx");
    GuestAddress buffer = GuardedBuffer(64);
    uint32_t stored = crt::vsprintf(buffer, 64, format, slots);
    EXPECT_EQ(Text(buffer), "-3 0.50 ok 1122334455667788");
    EXPECT_EQ(stored, 27u);
    ExpectGuardsIntact(buffer, 64);
}

TEST_F(GuestFormatTest, GuestFormatStringsAndMissingArguments) {
    GuestAddress format = PlaceString("id %d of %s");
    GuestAddress buffer = GuardedBuffer(32);
    crt::sprintf(buffer, 32, format, 3);  // the string's slot was never given: read as 0
    EXPECT_EQ(Text(buffer), "id 3 of (null)");
    ExpectGuardsIntact(buffer, 32);

    buffer = GuardedBuffer(8);
    EXPECT_EQ(crt::sprintf(buffer, 8, GuestAddress{0}), 0u);  // a null format is empty
    EXPECT_EQ(Load8(buffer), 0u);
}

}  // namespace
