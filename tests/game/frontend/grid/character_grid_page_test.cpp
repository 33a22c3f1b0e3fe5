// The character grid page's frame: the cursor's moves, the variant change,
// confirm and cancel by mode, the opening frames and a pulse period of 0.
#include "../menu_flow/menu_world.h"

#include <set>

#include "game/frontend/grid/character_grid_page.h"
#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/selection/selection_lists.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;

class CharacterGridPageTest : public MenuWorld {
protected:
    CharacterGridPageTest() {
        StartFlow(0);
        for (uint32_t k = 0; k < 21; ++k) {
            Store8(kCharacterGridTableAddress + 2 * k, 0);
            Store8(kCharacterGridTableAddress + 2 * k + 1, uint8_t(k + 1));
        }
        unlocked_.Invokes([this](int32_t character) { return locked_.count(character) ? 0 : 1; });
        ids_.Invokes([](int32_t, int32_t variant) { return variant < 3 ? 50 + variant : -1; });
        statuses_.Returns(1);
        StoreFloat(0x820067B8, 10.0f);
        StoreFloat(0x82003F48, 4.0f);
        state()->frameCounter = 8;
    }
    void Step(int32_t inScreen, uint32_t buttons, uint32_t direction) {
        PressPad(buttons, direction);
        RunAsFlow([inScreen] { UpdateCharacterGridPage(inScreen); });
        Release();
    }
    std::set<int32_t> locked_;
    FakeRoutine<int32_t(int32_t)> unlocked_{&progress::GetCharacterUnlockStatus};
    FakeRoutine<int32_t(int32_t, int32_t)> ids_{&GetIdListEntry};
    FakeRoutine<int32_t(int32_t, int32_t)> statuses_{&progress::GetEntryStatusByIndex};
};

TEST_F(CharacterGridPageTest, TheCursorMovesByItsRules) {
    struct Case {
        int32_t from;
        uint32_t direction;
        std::set<int32_t> locked;  // characters (cell + 1)
        int32_t to;
    } cases[] = {
        {2, 0x2000 | 0x1000, {}, 9},    // up in the top row: down is tested next
        {2, 0x1000 | 0x0400, {10}, 2},  // down onto a locked cell: nothing, no fall-through
        {10, 0x0800, {10, 9}, 7},       // left past two locked cells
        {10, 0x0800, {10, 9, 8}, 10},   // none unlocked on the left
        {13, 0x0400, {}, 13},           // right from the last column
        {8, 0x2000, {2}, 1},            // up takes the row above without a test
    };
    for (const Case& c : cases) {
        locked_ = c.locked;
        state()->word64 = uint32_t(c.from);
        const size_t sounds = Sounds().size();
        Step(0, 0, c.direction);
        EXPECT_EQ(int32_t(state()->word64), c.to) << c.from << " " << std::hex << c.direction;
        EXPECT_EQ(Sounds().size() - sounds, c.to != c.from ? 1u : 0u);
    }
}

TEST_F(CharacterGridPageTest, TheVariantCyclesBackToZeroPastTheLastOrALockedOne) {
    state()->word64 = 4;
    Step(0, 0x0200, 0);
    EXPECT_EQ(Load8(kCharacterGridTableAddress + 8), 1);
    Step(0, 0x0200, 0);
    EXPECT_EQ(Load8(kCharacterGridTableAddress + 8), 2);
    Step(0, 0x0200, 0);  // variant 3 does not exist
    EXPECT_EQ(Load8(kCharacterGridTableAddress + 8), 0);
    statuses_.Returns(0);
    Step(0, 0x0200, 0);  // variant 1 is locked
    EXPECT_EQ(Load8(kCharacterGridTableAddress + 8), 0);
    EXPECT_EQ(Sounds().back(), 13);
}

TEST_F(CharacterGridPageTest, ConfirmChoosesTheCellAndCancelWorksOnlyInTheMainMenu) {
    state()->word64 = 20;
    Store8(kCharacterGridTableAddress + 2 * 20 + 1, 24);
    Step(0, 0x8000, 0);
    GuestPtr<FrontEndSettingsBlock> profile(state()->settings);
    EXPECT_EQ(Load8(profile.Address() + 525), 24);
    EXPECT_EQ(state()->inputLock, 1u);
    for (GuestAddress w : {0x82515FDCu, 0x825160BCu, 0x8251619Cu}) EXPECT_EQ(Load32(w), 0u);
    state()->inputLock = 0;
    Step(1, 0x4000, 0);
    EXPECT_EQ(state()->inputLock, 0u);
    Step(0, 0x4000, 0);
    EXPECT_EQ(state()->inputLock, 1u);
    EXPECT_EQ(Sounds().back(), 27);
}

TEST_F(CharacterGridPageTest, TheOpeningFramesReadNothingInTheMainMenuButTheScreenReadsAtOnce) {
    state()->frameCounter = 3;
    state()->word64 = 2;
    Step(0, 0, 0x1000);
    EXPECT_EQ(state()->word64, 2u);
    Step(1, 0, 0x1000);
    EXPECT_EQ(state()->word64, 9u);
}

TEST_F(CharacterGridPageTest, APulsePeriodOfZeroLeavesThePulseColourAlone) {
    StoreFloat(0x820067B8, 0.0f);
    StoreFloat(0x8200094C, 0.25f);
    GuestPtr<GridPulseColour> pulse(kGridPulseColourAddress);
    Step(0, 0, 0);
    EXPECT_FLOAT_EQ(pulse->colour[0], 1.0f);  // initialised, not pulsed
    StoreFloat(0x820067B8, 10.0f);
    input::PadTime()->frameCounter = 0;
    Step(0, 0, 0);
    EXPECT_FLOAT_EQ(pulse->colour[0], 0.25f);  // sin(0) x scale + 0.25
}

}  // namespace
}  // namespace game::frontend::testing
