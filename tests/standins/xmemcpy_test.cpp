#include "standins/xapi/memory.h"
#include "support/guest_fixture.h"

using guest::GuestAddress;

namespace {

class XMemCpyTest : public guest::testing::GuestTest {};

TEST_F(XMemCpyTest, CopiesOverlapsAndRefusesWrappingRanges) {
    GuestAddress block = Alloc(64);
    for (uint32_t i = 0; i < 16; ++i) guest::Store8(block + i, static_cast<uint8_t>(i + 1));
    EXPECT_EQ(xapi::XMemCpy(block + 32, block, 16), block + 32);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(guest::Load8(block + 32 + i), i + 1);
    xapi::XMemCpy(block + 2, block, 8);  // overlapping, forwards
    EXPECT_EQ(guest::Load8(block + 2), 1);
    EXPECT_EQ(guest::Load8(block + 9), 8);
    xapi::XMemCpy(block + 40, block + 42, 4);  // overlapping, backwards
    EXPECT_EQ(guest::Load8(block + 40), 11);
    // Across the start of the shifted range, byte by byte to the right places.
    guest::Store8(0xDFFFFFFE, 0xAA);
    guest::Store8(0xDFFFFFFF, 0xBB);
    xapi::XMemCpy(block + 48, 0xDFFFFFFE, 2);
    EXPECT_EQ(guest::Load8(block + 48), 0xAA);
    EXPECT_EQ(guest::Load8(block + 49), 0xBB);
    xapi::XMemCpy(0xDFFFFFFF, block, 2);
    EXPECT_EQ(guest::Load8(0xDFFFFFFF), 1);
    EXPECT_EQ(guest::Load8(0xE0000000), 2);
    // Past the top of the address space: nothing copied.
    guest::Store8(0xFFFFFFFF, 0x5A);
    xapi::XMemCpy(0xFFFFFFFF, block, 2);
    EXPECT_EQ(guest::Load8(0xFFFFFFFF), 0x5A);
}

}  // namespace
