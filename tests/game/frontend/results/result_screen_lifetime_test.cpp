// The result screens through the task runner: spawned as the scene flow
// spawns them, run to their finished flags and ended, leaving no task behind;
// 600 of their frames allocate nothing.
#include <gtest/gtest.h>

#include "game/frontend/results/result_count_screen.h"
#include "game/frontend/results/result_screens.h"
#include "game/frontend/results/result_two_list.h"
#include "game/frontend/results/result_versus.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "result_screen_world.h"
#include "support/fake_routine.h"
#include "support/host_allocations.h"

namespace game::frontend {
namespace {

using testing::ResultScreenWorld;

class ResultScreenLifetimeTest : public ResultScreenWorld {
protected:
    void SetUp() override {
        ResultScreenWorld::SetUp();
        for (uint32_t e = 0; e < kCharacterNameCount; ++e) {
            Store8(kCountedCharacterTableAddress + kCharacterNameEntrySize * e, static_cast<uint8_t>(e));
            Store16(kCharacterCountsAddress + 2 * e, 0);
        }
        for (GuestAddress f : {fight::kFighterRecord0Address, fight::kFighterRecord1Address})
            std::memset(HostPtr(f), 0, sizeof(fight::FighterRecord));
        Store32(kControllingFighterWordAddress, fight::kFighterRecord0Address);
    }
    // A team of n members for a side, each beaten by the opponent it met.
    static void Team(GuestAddress fighter, int32_t n) {
        GuestPtr<fight::FighterRecord> f(fighter);
        f->progressTotal = n;
        for (int32_t k = 0; k < n; ++k) {
            f->teamMembers[k].character = static_cast<int16_t>(k);
            f->teamMembers[k].unplayed = static_cast<uint8_t>(k % 3 == 0 ? 0xFF : k);
            f->teamMembers[k].byte7 = static_cast<uint8_t>(k & 1);
        }
    }
    // 600 frames with both allocators watched.
    void SixHundredFramesAllocateNothing() {
        constexpr GuestAddress kHook = 0x82FF0300;
        guest::testing::FakeRoutine<GuestAddress(uint32_t, uint32_t)> guestAllocations(kHook);
        Store32(platform::kAllocationHook, kHook);
        guest::testing::StartCountingHostAllocations();
        for (int frame = 0; frame < 600; ++frame) {
            // The cursor steps now and then.
            Store32(input::kPadTimeStateAddress + 12, frame % 50 == 0   ? kStepUpBit
                                                      : frame % 70 == 0 ? kStepDownBit
                                                                        : 0u);
            RunFrame();
        }
        EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
        Store32(platform::kAllocationHook, 0);
        EXPECT_EQ(guestAllocations.callCount(), 0u);
    }
};

TEST_F(ResultScreenLifetimeTest, TheCharacterCountScreenRunsToItsFlagAndEndsWithItsIcons) {
    for (uint32_t id : {1u, 3u, 4u, 8u, 9u, 10u, 11u, 12u, 20u}) Store16(kCharacterCountsAddress + 2 * id, 2);
    Store32(kModeSubModeWordAddress, 9);
    const GuestPtr<framework::TaskNode> task = SpawnScreen(GUEST_ADDRESS_OF(CharacterCountScreenStartEntry),
                                                           GUEST_ADDRESS_OF(CharacterCountScreenUpdateEntry));
    ASSERT_TRUE(task);
    const int frames = RunUntilFinished(kCountScreenFinishedAddress, 1000);
    EXPECT_GT(frames, 133);
    EXPECT_LT(frames, 140);
    EXPECT_EQ(LiveTasks(), 11u);  // the screen, nine grid icons and the player's
    EXPECT_EQ(CallRegistered<&IsCharacterCountScreenFinished>(), 1u);
    const long sounds = testing::g_resultCalls[testing::kSounds];
    EXPECT_EQ(sounds, 10);  // nine cells and the total
    SixHundredFramesAllocateNothing();
    EXPECT_EQ(testing::g_resultCalls[testing::kSounds], sounds);
    EndScreen(task);
    EXPECT_EQ(LiveTasks(), 0u);
}

TEST_F(ResultScreenLifetimeTest, WithAllTwentyFiveCountedTheLastIconOpensAFourthRowAndStaysHidden) {
    for (uint32_t id = 0; id < kCharacterNameCount; ++id) Store16(kCharacterCountsAddress + 2 * id, 1);
    StoreFloat(kCountFirstIconXAddress, 100.0f);
    StoreFloat(image::kCountFirstIconY, 50.0f);
    StoreFloat(image::kCountColumnStep, 10.0f);
    StoreFloat(image::kCountRowStep, 20.0f);
    StoreFloat(image::kCountRowRewind, 80.0f);
    const GuestPtr<framework::TaskNode> task = SpawnScreen(GUEST_ADDRESS_OF(CharacterCountScreenStartEntry),
                                                           GUEST_ADDRESS_OF(CharacterCountScreenUpdateEntry));
    EXPECT_EQ(RunUntilFinished(kCountScreenFinishedAddress, 1000), 7 * 25 + 72);  // the start's frame, then 7 n + 71
    ASSERT_EQ(Load32(kCountScreenCountAddress), 25u);
    EXPECT_EQ(LiveTasks(), 27u);
    const auto icon = [](uint32_t slot) {
        return GuestPtr<ScreenIconTask>(Load32(kCountScreenIconsAddress + 4 * slot));
    };
    for (uint32_t slot = 0; slot < 24; ++slot) EXPECT_EQ(icon(slot)->sprite.display, 1) << slot;
    EXPECT_EQ(icon(24)->sprite.display, 0);
    EXPECT_EQ(static_cast<float>(icon(24)->sprite.position.x), 100.0f);
    EXPECT_EQ(static_cast<float>(icon(24)->sprite.position.y), 110.0f);
    EXPECT_EQ(static_cast<float>(icon(8)->sprite.position.y), 70.0f);
    EndScreen(task);
    EXPECT_EQ(LiveTasks(), 0u);
}

TEST_F(ResultScreenLifetimeTest, TheTwoListScreenRunsToItsFlagAndEndsWithItsIcons) {
    Team(fight::kFighterRecord0Address, 8);
    Team(fight::kFighterRecord1Address, 8);
    const GuestPtr<framework::TaskNode> task =
        SpawnScreen(GUEST_ADDRESS_OF(TwoListScreenStartEntry), GUEST_ADDRESS_OF(TwoListScreenUpdateEntry));
    ASSERT_TRUE(task);
    RunFrame();  // the start and frame 0
    const int32_t m = std::max<int32_t>(Load32(kTwoListCountAAddress), Load32(kTwoListCountBAddress));
    EXPECT_GT(m, 8);
    EXPECT_EQ(RunUntilFinished(kTwoListFinishedAddress, 1000), 24 * m + 91);  // frame 24 m + 91
    EXPECT_EQ(LiveTasks(), 1u + Load32(kTwoListCountAAddress) + Load32(kTwoListCountBAddress));
    SixHundredFramesAllocateNothing();
    EXPECT_EQ(Load8(kTwoListFinishedAddress), 1);
    EndScreen(task);
    EXPECT_EQ(LiveTasks(), 0u);
}

TEST_F(ResultScreenLifetimeTest, TheVersusScreenIsFinishedAfterItsFirstFrameAndEndsWithItsIcons) {
    const GuestPtr<framework::TaskNode> task =
        SpawnScreen(GUEST_ADDRESS_OF(VersusResultScreenStartEntry), GUEST_ADDRESS_OF(VersusResultScreenUpdateEntry));
    ASSERT_TRUE(task);
    EXPECT_LE(RunUntilFinished(kVersusFinishedAddress, 10), 2);
    EXPECT_EQ(LiveTasks(), 3u);  // the screen and both fighters' icons
    SixHundredFramesAllocateNothing();
    EndScreen(task);
    EXPECT_EQ(LiveTasks(), 0u);
}

}  // namespace
}  // namespace game::frontend
