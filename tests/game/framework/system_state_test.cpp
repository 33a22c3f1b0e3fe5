// The global mode word the title screen waits on.
#include <gtest/gtest.h>

#include "game/framework/framework_data.h"
#include "game/framework/system_state.h"
#include "support/guest_fixture.h"

namespace game::framework {
namespace {

class SystemStateTest : public guest::testing::GuestTest {};

TEST_F(SystemStateTest, GetCurrentModeWordAnswersTheWholeGlobalWord) {
    // A fresh guest memory: no system step is active.
    EXPECT_EQ(GetCurrentModeWord(), 0);
    for (uint32_t value : {1u, 2u, 0x00010000u, 0xFFFFFFFFu, 0u}) {
        SCOPED_TRACE(value);
        Store32(kCurrentModeWordAddress, value);
        EXPECT_EQ(static_cast<uint32_t>(GetCurrentModeWord()), value);
        EXPECT_EQ(static_cast<uint32_t>(CallGuest<int32_t>(GUEST_ADDRESS_OF(GetCurrentModeWord))), value);
    }
}

TEST_F(SystemStateTest, TheModeWordLiesApartFromTheFadesEnvironmentColour) {
    Store32(kCurrentModeWordAddress, 0);
    for (uint32_t i = 0; i < 16; i += 4) Store32(kFrameworkDataPage + 0xD70 + i, 0xFFFFFFFFu);
    Store32(kCurrentModeWordAddress + 4, 0xFFFFFFFFu);
    EXPECT_EQ(GetCurrentModeWord(), 0);
}

}  // namespace
}  // namespace game::framework
