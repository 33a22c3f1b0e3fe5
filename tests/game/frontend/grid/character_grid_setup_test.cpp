// The character grid page's set-up: the cursor cell, locked portraits, the
// variant bytes and the cursor picture by language.
#include "../menu_flow/menu_world.h"

#include "game/frontend/grid/character_grid_setup.h"
#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/menu_flow/frontend_banks.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/selection/selection_lists.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_state.h"

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;

class CharacterGridSetUpTest : public MenuWorld {
protected:
    CharacterGridSetUpTest() {
        StartFlow(0);
        for (uint32_t k = 0; k < 21; ++k) {
            Store8(kCharacterGridTableAddress + 2 * k, 9);
            Store8(kCharacterGridTableAddress + 2 * k + 1, uint8_t(k + 1));
        }
        ids_.Invokes([](int32_t character, int32_t variant) { return 100 + character + variant; });
        unlocked_.Invokes([](int32_t character) { return character == 4 ? 0 : 1; });
        profile_ = GuestPtr<FrontEndSettingsBlock>(state()->settings);
        Store8(profile_.Address() + 524, 2);
    }
    GuestAddress Slot(uint32_t offset, uint32_t k) const { return Load32(kFlowWork + offset + 4 * k); }
    GuestPtr<FrontEndSettingsBlock> profile_;
    FakeRoutine<int32_t(int32_t, int32_t)> ids_{&GetIdListEntry};
    FakeRoutine<int32_t(int32_t)> unlocked_{&progress::GetCharacterUnlockStatus};
};

TEST_F(CharacterGridSetUpTest, TheCursorCellKeepsTheVariantAndALockedCharacterShows74) {
    Store8(profile_.Address() + 525, 9);  // cell 8
    RunAsFlow([] { SetUpCharacterGridPage(); });
    EXPECT_EQ(state()->word64, 8u);
    for (uint32_t k = 0; k < 21; ++k) EXPECT_EQ(Load8(kCharacterGridTableAddress + 2 * k), k == 8 ? 2 : 0) << k;
    ASSERT_NE(Slot(0x5520F8, 3), 0u);
    EXPECT_EQ(GuestPtr<MenuSpriteRecord>(Slot(0x5520F8, 3))->element, 74);  // character 4 is locked
    EXPECT_EQ(GuestPtr<MenuSpriteRecord>(Slot(0x5520F8, 8))->element, 100 + 9 + 2);
    EXPECT_EQ(GuestPtr<MenuSpriteRecord>(Slot(0x55214C, 0))->element, 71);
    EXPECT_EQ(GuestPtr<MenuSpriteRecord>(Slot(0x5521A0, 0))->element, 72);
    EXPECT_FLOAT_EQ(LoadFloat(kFlowWork + kWorkFloats + 4 * 8), 0.5f);
    EXPECT_EQ(int32_t(state()->timer), kConfirmFrames);
}

TEST_F(CharacterGridSetUpTest, ACharacterNotInTheTableStartsOnCellZeroAndTheCursorPictureFollowsTheLanguage) {
    Store8(profile_.Address() + 525, 40);
    struct Case {
        int32_t language;
        uint32_t picture;
    } cases[] = {{3, 61}, {5, 65}, {6, 63}, {0, 59}, {4, 59}};
    for (const Case& c : cases) {
        flow::GetGameState()->textLanguage = c.language;
        RunAsFlow([] { SetUpCharacterGridPage(); });
        EXPECT_EQ(state()->word64, 0u);
        ASSERT_NE(Slot(0x5521F4, 0), 0u);
        EXPECT_EQ(GuestPtr<MenuSpriteRecord>(Slot(0x5521F4, 0))->element, c.picture) << c.language;
        RunAsFlow([] { EndFrontEndFlowTask(); });  // the next set-up starts on an empty pool
    }
}

}  // namespace
}  // namespace game::frontend::testing
