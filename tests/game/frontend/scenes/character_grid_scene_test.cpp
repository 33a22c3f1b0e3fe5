// The character grid scene over the mounted archive: its files load, the
// page is built, a confirm and the countdown lead to mode 28 with the
// profile's choice and the name block's marker.
#include "../menu_flow/menu_world.h"

#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/selection/selection_lists.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/framework/task_spawning.h"
#include "game/frontend/scenes/character_grid_scene.h"
#include "game/progress/session.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/sound/music.h"

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;

class CharacterGridSceneTest : public MenuWorld {
protected:
    CharacterGridSceneTest() {
        MountArchive();
        for (uint32_t k = 0; k < 21; ++k) Store8(kCharacterGridTableAddress + 2 * k + 1, uint8_t(k + 1));
        unlocked_.Returns(1);
        ids_.Returns(3);
        std::memcpy(HostPtr(0x82009DD8), "MARK!\0", 6);
    }
    FakeRoutine<int32_t(int32_t)> unlocked_{&progress::GetCharacterUnlockStatus};
    FakeRoutine<int32_t(int32_t, int32_t)> ids_{&GetIdListEntry};
    FakeRoutine<void()> pause_{&sound::ToggleMusicPause};
    FakeRoutine<GuestAddress()> changed_{&progress::SetStateFlag1AA};
};

TEST_F(CharacterGridSceneTest, LoadsBuildsRunsAndLeavesForTheNameMode) {
    state()->menuState = 0;
    SpawnTaskWithBaseVtable(root_, 0, 5, 0, 0, GUEST_ADDRESS_OF(RunCharacterGridScene), 0);
    Frame();
    EXPECT_EQ(state()->menuState, 1u);
    ASSERT_EQ(music_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(music_.calls()[0]), 21);
    ASSERT_GE(FramesUntil([&] { return state()->menuState == 2u; }), 0);
    EXPECT_EQ(pause_.callCount(), 2u);
    EXPECT_EQ(std::memcmp(HostPtr(kFlowWork), Member(203).data(), Member(203).size()), 0);
    state()->word64 = 6;
    PressPad(0x8000);
    ASSERT_GE(FramesUntil([&] { return state()->inputLock != 0; }), 0);
    Release();
    EXPECT_EQ(switchMode_.callCount(), 0u);
    ASSERT_GE(FramesUntil([&] { return switchMode_.callCount() > 0; }), 0);
    EXPECT_EQ(std::get<0>(switchMode_.calls()[0]), 28);
    EXPECT_EQ(state()->returnState, 0x108u);
    GuestPtr<FrontEndSettingsBlock> profile(state()->settings);
    EXPECT_EQ(Load8(profile.Address() + 525), 7);
    EXPECT_EQ(std::memcmp(profile->tag, "MARK!", 5), 0);
    EXPECT_EQ(changed_.callCount(), 1u);
}

}  // namespace
}  // namespace game::frontend::testing
