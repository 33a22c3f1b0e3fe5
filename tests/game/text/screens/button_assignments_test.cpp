// Button assignments and the character words.
#include <cstring>
#include <vector>

#include "game/text/screens/button_assignments.h"
#include "support/guest_fixture.h"

using namespace game;
using namespace game::text;

namespace {

class ButtonTest : public guest::testing::GuestTest {
protected:
    ButtonTest() {
        masks_ = Alloc(32);
        outputs_ = Alloc(4 * 8);
        for (uint32_t k = 0; k < 8; ++k) Store32(masks_ + 4 * k, 1u << k);
        for (uint32_t n = 0; n < 8; ++n) Store32(outputs_ + 4 * n, 0x10000u << n);
        g_buttonImageData = ButtonImageData{masks_, outputs_, 8, 0};
        ResetButtonAssignments();
    }
    GuestAddress masks_ = 0, outputs_ = 0;
};

TEST_F(ButtonTest, MappingThroughTheDefaultAndSharedButtons) {
    EXPECT_EQ(std::memcmp(HostPtr(GetButtonAssignment(2).Address()), kDefaultButtonAssignment, 12), 0);
    // Pass-through bits stay whatever the record says.
    EXPECT_EQ(MapPadButtons(0, 0xBC00), 0xBC00u);
    // Inputs 0 and 3 both stand for button 3: one output, their union.
    EXPECT_EQ(MapPadButtons(1, 0x01), 0x80000u);
    EXPECT_EQ(MapPadButtons(1, 0x09), 0x80000u);
    EXPECT_EQ(MapPadButtons(1, 0x03 | 0x8000), 0x80000u | 0x10000u | 0x8000u);
    EXPECT_EQ(MapPadButtons(4, 0xFFFF), 0u);
}

TEST_F(ButtonTest, SetGetAndOutOfRangeSlots) {
    ButtonAssignment mine{{7, 7, 7, 7, 7, 7, 7, 7}, {9, 9, 9, 9}};
    SetButtonAssignment(3, GuestPtr<ButtonAssignment>(Place(mine)));
    EXPECT_EQ(GetButtonAssignment(3)->extra[0], 9);
    EXPECT_EQ(MapPadButtons(3, 0xFF), 0x10000u << 7);
    std::vector<uint8_t> before(48);
    std::memcpy(before.data(), HostPtr(kButtonAssignmentsAddress), 48);
    SetButtonAssignment(4, GuestPtr<ButtonAssignment>(Place(mine)));
    EXPECT_EQ(std::memcmp(before.data(), HostPtr(kButtonAssignmentsAddress), 48), 0);
    // A button number past the output table adds nothing.
    mine.buttons[0] = 200;
    EXPECT_EQ(MapButtonBits(GuestPtr<ButtonAssignment>(Place(mine)), 0x01), 0u);
}

// The four routines are reached at their console addresses, and the table is the pads' active button maps at
// 0x82565DA0 (12 bytes a pad).
TEST_F(ButtonTest, ReachedAtTheirAddresses) {
    EXPECT_EQ(GUEST_ADDRESS_OF(MapButtonBits), 0x82114B28u);
    EXPECT_EQ(GUEST_ADDRESS_OF(SetButtonAssignment), 0x82114B78u);
    EXPECT_EQ(GUEST_ADDRESS_OF(GetButtonAssignment), 0x82114BA0u);
    EXPECT_EQ(GUEST_ADDRESS_OF(MapPadButtons), 0x82114C18u);
    EXPECT_EQ(CallGuest<uint32_t>(0x82114BA0, 2u), 0x82565DA0u + 24);
    ButtonAssignment mine{{6, 5, 4, 3, 2, 1, 0, 7}, {1, 2, 3, 4}};
    CallGuest<void>(0x82114B78, 1u, Place(mine));
    EXPECT_EQ(std::memcmp(HostPtr(0x82565DA0 + 12), &mine, 12), 0);
    EXPECT_EQ(CallGuest<uint32_t>(0x82114C18, 1u, 0x8001u), 0x8000u | (0x10000u << 6));
    EXPECT_EQ(CallGuest<uint32_t>(0x82114C18, 4u, 0x8001u), 0u);
    EXPECT_EQ(CallGuest<uint32_t>(0x82114B28, Place(mine), 0x82u), 0x10000u << 5 | 0x10000u << 7);
}

TEST_F(ButtonTest, CharacterWords) {
    g_buttonImageData.characterWords = Alloc(4 * 33);
    for (uint32_t id = 0; id < 33; ++id) Store32(g_buttonImageData.characterWords + 4 * id, 100 + id);
    EXPECT_EQ(GetCharacterTableWord(0), 100u);
    EXPECT_EQ(GetCharacterTableWord(32), 132u);
    EXPECT_EQ(GetCharacterTableWord(33), 0u);
    EXPECT_EQ(GetCharacterTableWord(0xFFFFFFFF), 0u);
    EmptyRoutine();
}

}  // namespace
