// The character item page's set-up: its hidden icons at their places, the
// marker of the profile's character, the rectangles and the page's words.
#include <algorithm>
#include <string>

#include "../menu_flow/menu_world.h"

#include "game/fight/records/buffer_slot.h"
#include "game/flow/match_records.h"
#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/grid/item_page_setup.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/records/named_arenas.h"
#include "support/log_capture.h"

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;

class ItemPageSetUpTest : public MenuWorld {
protected:
    ItemPageSetUpTest() {
        StartFlow(0);
        StoreFloat(0x820007D8, 1.0f);  // the pixel scale
        StoreFloat(0x82003F38, 0.0f);
        StoreFloat(0x8200A07C, 50.0f);  // the list's first y
        StoreFloat(0x8200680C, 20.0f);  // its spacing
        StoreFloat(0x8200A1B0, 7.0f);
        // The resident block as the boot's load leaves it in named arena 5: ten
        // entries of four bytes, the arena taken up to their end.
        block_ = Alloc(96, 16);
        Store32(block_, 10);
        for (uint32_t e = 0; e <= 10; ++e) Store32(block_ + 4 + 4 * e, 48 + 4 * e);
        Store32(flow::kOffsetTableBlockWordAddress, block_);
        flow::GetNamedArena(kResidentArenaIndex)->current = block_ + 88;
        table_ = Alloc(4 * 33);
        Store32(table_ + 4 * 5, 12);
        Store32(0x8252EC6C, table_);
        Store8(GuestPtr<FrontEndSettingsBlock>(state()->settings).Address() + 525, 5);
        state()->pageTurn = 3;
        state()->inputLock = 1;
    }
    GuestAddress Slot(uint32_t k) const { return Load32(kFlowWork + kWorkObjectList + 4 * k); }
    GuestAddress block_ = 0;
    GuestAddress table_ = 0;
    FakeRoutine<void(GuestAddress, int32_t)> slots_{&fight::LayoutBufferSlots};
};

TEST_F(ItemPageSetUpTest, EachPictureSetIsReadOverItsEntryOfTheLoadedBlockOnly) {
    // Both sets over their entries, with their sizes.
    RunAsFlow([] { SetUpCharacterItemPage(); });
    ASSERT_EQ(loadedSets_.size(), 2u);
    EXPECT_EQ(loadedSets_[0].data, block_ + 52);
    EXPECT_EQ(loadedSets_[0].size, 4u);
    EXPECT_EQ(loadedSets_[1].data, block_ + 84);
    EXPECT_EQ(loadedSets_[1].size, 4u);

    // A block loaded short of entry 9, or whose entry 1 points past it: that set is not read (logged), the page
    // still set up.
    struct Case {
        const char* what;
        uint32_t loaded;
        uint32_t entryOneEnd;
        size_t sets;
    } cases[] = {{"entry 9 past the loaded bytes", 80, 56, 1}, {"entry 1 past the block", 88, 0x10000, 1}};
    for (const Case& c : cases) {
        loadedSets_.clear();
        flow::GetNamedArena(kResidentArenaIndex)->current = block_ + c.loaded;
        Store32(block_ + 4 + 4 * 2, c.entryOneEnd);
        guest::testing::LogCapture log("io");
        RunAsFlow([] { SetUpCharacterItemPage(); });
        EXPECT_EQ(loadedSets_.size(), c.sets) << c.what;
        const auto lines = log.CategoryLines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& l) {
            return l.text.find("refused") != std::string::npos;
        })) << c.what;
        EXPECT_NE(state()->dialogElement, 0u) << c.what;
        Store32(block_ + 4 + 4 * 2, 56);
    }
}

TEST_F(ItemPageSetUpTest, PlacesItsHiddenIconsAndResetsThePagesWords) {
    RunAsFlow([] { SetUpCharacterItemPage(); });
    ASSERT_EQ(slots_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(slots_.calls()[0]), 0x200000);
    ASSERT_NE(Slot(0), 0u);
    EXPECT_EQ(GuestPtr<MenuSpriteRecord>(Slot(0))->element, 12);  // the profile's character's picture
    for (uint32_t k = 0; k < 17; ++k) EXPECT_EQ(GuestPtr<MenuSpriteRecord>(Slot(k))->delay, -10) << k;
    EXPECT_FLOAT_EQ(GuestPtr<MenuSpriteRecord>(Slot(1))->x, 188.0f);
    EXPECT_FLOAT_EQ(GuestPtr<MenuSpriteRecord>(Slot(1))->y, 248.0f);
    EXPECT_FLOAT_EQ(GuestPtr<MenuSpriteRecord>(Slot(8))->x, 320.0f);
    EXPECT_FLOAT_EQ(GuestPtr<MenuSpriteRecord>(Slot(8))->y, 204.0f);
    EXPECT_FLOAT_EQ(GuestPtr<MenuSpriteRecord>(Slot(9))->x, 7.0f);
    EXPECT_FLOAT_EQ(GuestPtr<MenuSpriteRecord>(Slot(9))->y, 50.0f);
    EXPECT_FLOAT_EQ(GuestPtr<MenuSpriteRecord>(Slot(16))->y, 190.0f);
    EXPECT_EQ(GuestPtr<MenuSpriteRecord>(Slot(16))->scaleForm, 2);
    // The list icons' full heights are kept for the page's edge icons.
    for (uint32_t k = 0; k < 8; ++k)
        EXPECT_FLOAT_EQ(LoadFloat(kItemPageIconHeightsAddress + 4 * k),
                        GuestPtr<MenuSpriteRecord>(Slot(9 + k))->extentY);
    EXPECT_NE(TextureSetWords()->setD1, 0u);
    EXPECT_NE(TextureSetWords()->setD2, 0u);
    EXPECT_NE(state()->dialogElement, 0u);
    EXPECT_NE(state()->dialogElementB, 0u);
    EXPECT_EQ(state()->pageTurn, 0u);
    EXPECT_EQ(state()->inputLock, 0u);
    EXPECT_EQ(int32_t(state()->timer), kConfirmFrames);
}

}  // namespace
}  // namespace game::frontend::testing
