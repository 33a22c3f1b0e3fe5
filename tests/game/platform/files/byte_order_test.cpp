#include <array>

#include "game/platform/files/byte_order.h"
#include "support/guest_fixture.h"

using guest::testing::GuestTest;
using namespace guest;
using namespace game::platform;

class ByteOrderTest : public GuestTest {};

TEST_F(ByteOrderTest, EachMemberReversesItsValuesAndNothingElse) {
    struct Case {
        const char* name;
        GuestAddress routine;
        uint32_t bytes;                // bytes the routine may touch
        std::array<uint8_t, 64> want;  // for input 00 01 02 ...
    };
    auto words = [](uint32_t count) {
        std::array<uint8_t, 64> out{};
        for (uint32_t i = 0; i < 64; ++i) out[i] = static_cast<uint8_t>(i);
        for (uint32_t w = 0; w < count; ++w)
            for (uint32_t b = 0; b < 4; ++b) out[4 * w + b] = static_cast<uint8_t>(4 * w + 3 - b);
        return out;
    };
    std::array<uint8_t, 64> half{}, whole64{};
    for (uint32_t i = 0; i < 64; ++i) half[i] = whole64[i] = static_cast<uint8_t>(i);
    half[0] = 1;
    half[1] = 0;
    for (uint32_t i = 0; i < 8; ++i) whole64[i] = static_cast<uint8_t>(7 - i);
    const Case cases[] = {
        {"16", GUEST_ADDRESS_OF(ByteSwap16InPlace), 2, half},
        {"32", GUEST_ADDRESS_OF(ByteSwap32InPlace), 4, words(1)},
        {"64", GUEST_ADDRESS_OF(ByteSwap64InPlace), 8, whole64},
        {"2 words", GUEST_ADDRESS_OF(ByteSwap2WordsInPlace), 8, words(2)},
        {"3 words", GUEST_ADDRESS_OF(ByteSwap3WordsInPlace), 12, words(3)},
        {"4 words", GUEST_ADDRESS_OF(ByteSwap4WordsInPlace), 16, words(4)},
        {"16 words", GUEST_ADDRESS_OF(ByteSwap16WordsInPlace), 64, words(16)},
    };
    for (const Case& c : cases) {
        // A guard byte on each side of the 64 bytes.
        GuestAddress area = Alloc(72);
        for (uint32_t i = 0; i < 72; ++i) Store8(area + i, static_cast<uint8_t>(i < 4 || i >= 68 ? 0xEE : i - 4));
        CallGuest<void>(c.routine, area + 4);
        for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(Load8(area + 4 + i), c.want[i]) << c.name << " byte " << i;
        for (uint32_t i : {0u, 1u, 2u, 3u, 68u, 69u, 70u, 71u}) EXPECT_EQ(Load8(area + i), 0xEE) << c.name;
        // Twice restores the input.
        CallGuest<void>(c.routine, area + 4);
        for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(Load8(area + 4 + i), i) << c.name << " twice, byte " << i;
    }
}

TEST_F(ByteOrderTest, KnownAddresses) {
    EXPECT_EQ(GUEST_ADDRESS_OF(ByteSwap16InPlace), 0x822C9148u);
    EXPECT_EQ(GUEST_ADDRESS_OF(ByteSwap32InPlace), 0x822C9160u);
    EXPECT_EQ(GUEST_ADDRESS_OF(ByteSwap64InPlace), 0x822C9170u);
    EXPECT_EQ(GUEST_ADDRESS_OF(ByteSwap4WordsInPlace), 0x822C9188u);
    EXPECT_EQ(GUEST_ADDRESS_OF(ByteSwap3WordsInPlace), 0x822C91B8u);
    EXPECT_EQ(GUEST_ADDRESS_OF(ByteSwap2WordsInPlace), 0x822C91E8u);
    EXPECT_EQ(GUEST_ADDRESS_OF(ByteSwap16WordsInPlace), 0x822C9218u);
}
