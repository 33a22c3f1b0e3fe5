// What the game flow sets and reads of the progress: the play flag, the
// profile-changed byte, the music request word.
#include <gtest/gtest.h>

#include "game/progress/session.h"
#include "game/records/game_state.h"
#include "support/guest_fixture.h"
#include "game/progress/unlocks/unlock_table.h"

namespace game::progress {
namespace {

class SessionTest : public guest::testing::GuestTest {
protected:
    flow::GameState& State() { return *flow::GetGameState(); }
};

TEST_F(SessionTest, SetPlayFlagStoresOneInTheGameStateShortAndLeavesItsNeighbours) {
    State().profileChanged = 7;
    State().halfRateToggle = 5;
    State().playFlag = 0;
    SetPlayFlag();
    EXPECT_EQ(Load16(flow::kGameStateAddress + 0x1AC), 1u);
    EXPECT_EQ(State().profileChanged, 7);
    EXPECT_EQ(State().halfRateToggle, 5);
    // A second call keeps it at 1.
    CallGuest<void>(GUEST_ADDRESS_OF(SetPlayFlag));
    EXPECT_EQ(State().playFlag, 1);
}

TEST_F(SessionTest, TheProfileChangedByteIsSetAndClearedAlone) {
    State().pad_1AB = 0x5A;
    State().playFlag = 3;
    EXPECT_EQ(SetStateFlag1AA(), flow::kGameStateAddress + 0x1AA);
    EXPECT_EQ(Load8(flow::kGameStateAddress + 0x1AA), 1u);
    ClearStateFlag1AA();
    EXPECT_EQ(Load8(flow::kGameStateAddress + 0x1AA), 0u);
    EXPECT_EQ(State().pad_1AB, 0x5A);
    EXPECT_EQ(State().playFlag, 3);
    // Reached by address too.
    State().profileChanged = 1;
    CallGuest<void>(GUEST_ADDRESS_OF(ClearStateFlag1AA));
    EXPECT_EQ(State().profileChanged, 0);
}

TEST_F(SessionTest, TheMusicRequestWordIsReadAndClearedWhole) {
    for (uint32_t value : {0u, 1u, 0x8026u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(value);
        Store32(kMusicRequestAddress - 4, 0x11111111);
        Store32(kMusicRequestAddress + 4, 0x22222222);
        Store32(kMusicRequestAddress, value);
        EXPECT_EQ(static_cast<uint32_t>(GetMusicRequest()), value);
        EXPECT_EQ(static_cast<uint32_t>(CallGuest<int32_t>(GUEST_ADDRESS_OF(GetMusicRequest))), value);
        ClearModeWord1560();
        EXPECT_EQ(GetMusicRequest(), 0);
        EXPECT_EQ(Load32(kMusicRequestAddress - 4), 0x11111111u);
        EXPECT_EQ(Load32(kMusicRequestAddress + 4), 0x22222222u);
    }
}

}  // namespace
}  // namespace game::progress
