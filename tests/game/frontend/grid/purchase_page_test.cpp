// The item purchase page: its opening frames, the box's slide and its
// preselected decline, a purchase of the whole currency, refusals and back.
#include "../menu_flow/menu_world.h"

#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/grid/purchase_list.h"
#include "game/frontend/grid/purchase_page.h"
#include "game/progress/unlocks/unlock_notice.h"
#include "game/progress/unlocks/unlock_table.h"

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;

class PurchasePageTest : public MenuWorld {
protected:
    PurchasePageTest() {
        StartFlow(0);
        StoreFloat(0x8200DED0, 10.0f);   // the panels' step
        StoreFloat(0x82006F94, 100.0f);  // the box's open x
        StoreFloat(0x82006F24, 200.0f);  // the list's rest x
        StoreFloat(0x8200A230, 130.0f);  // the box's rest x
        idle_ = kConfirmFrames;
        state()->timer = uint32_t(idle_);
        state()->frameCounter = 8;
        state()->dialogElement = Alloc(16);
        state()->dialogElementB = Alloc(16);
        StoreFloat(state()->dialogElement, 200.0f);
        StoreFloat(state()->dialogElementB, 130.0f);
        profile_ = GuestPtr<FrontEndSettingsBlock>(state()->settings);
        profile_->funds = 500;
        buy_.Invokes(
            [this](GuestPtr<UnlockItemList>, int32_t, int32_t, GuestPtr<be<int32_t>> id, GuestPtr<be<int32_t>> price) {
                *id = slot_;
                *price = price_;
                return canBuy_;
            });
    }
    void Run() {
        RunAsFlow([] { RunItemPurchasePage(); });
    }
    int32_t idle_ = 0, slot_ = 40, price_ = 500, canBuy_ = 1;
    GuestPtr<FrontEndSettingsBlock> profile_;
    FakeRoutine<int32_t(GuestPtr<UnlockItemList>, int32_t, int32_t, GuestPtr<be<int32_t>>, GuestPtr<be<int32_t>>)> buy_{
        &CanBuyCursorItem};
    FakeRoutine<void(GuestPtr<UnlockItemList>, float, float, int32_t, int32_t, uint32_t)> draw_{&DrawUnlockItemList};
    FakeRoutine<void(int32_t, int32_t)> announce_{&progress::StartUnlockAnnouncement};
    FakeRoutine<int32_t()> busy_{&progress::IsUnlockAnnouncementRunning};
};

TEST_F(PurchasePageTest, TheFirstEightFramesDrawOnlyTheTexts) {
    state()->frameCounter = 7;
    PressPad(0x8000);
    Run();
    EXPECT_EQ(draw_.callCount(), 0u);
    EXPECT_EQ(int32_t(state()->timer), idle_);
}

TEST_F(PurchasePageTest, TheBoxOpensOnDeclineAndAConfirmAtOnceClosesIt) {
    PressPad(0x8000);
    Run();
    EXPECT_EQ(int32_t(state()->timer), 10000);
    EXPECT_EQ(state()->pageTurn, 1u);
    EXPECT_EQ(Sounds(), std::vector<int32_t>{14});
    for (int i = 0; i < 4 && int32_t(state()->timer) == 10000; ++i) Run();
    EXPECT_EQ(int32_t(state()->timer), 10002);
    EXPECT_FLOAT_EQ(LoadFloat(state()->dialogElementB), 100.0f);
    // While the box is open the list gets no movement.
    EXPECT_EQ(std::get<5>(draw_.calls().back()), 0u);
    Run();  // the pad is still held: choice 1 declines
    EXPECT_EQ(int32_t(state()->timer), 10001);
    EXPECT_EQ(Sounds().back(), 14);
    EXPECT_EQ(profile_->funds, 500);
    EXPECT_EQ(announce_.callCount(), 0u);
}

TEST_F(PurchasePageTest, BuyingAtTheWholeCurrencyLeavesZeroAndStartsTheAnnouncement) {
    state()->menuState = kFlowEntryMenu;
    state()->musicTrack = 7;
    state()->timer = 10002;
    state()->pageTurn = 0;
    PressPad(0x0040);
    Run();
    EXPECT_EQ(profile_->funds, 0);
    EXPECT_EQ(int32_t(state()->timer), 10003);
    ASSERT_EQ(announce_.callCount(), 1u);
    EXPECT_EQ(announce_.calls()[0], std::make_tuple(40, 1));
    EXPECT_EQ(Sounds().back(), 26);
    busy_.Returns(1);
    Release();
    Run();
    EXPECT_EQ(int32_t(state()->timer), 10003);
    busy_.Returns(0);
    Run();
    EXPECT_EQ(int32_t(state()->timer), 10004);
    EXPECT_EQ(state()->musicTrack, 21u);  // the menu music restarted (its word forced to -1 first)
}

TEST_F(PurchasePageTest, RefusedEntriesAndBack) {
    for (auto [slot, can] : {std::pair{40, 0}, std::pair{300, 1}}) {
        slot_ = slot;
        canBuy_ = can;
        PressPad(0x8000);
        Run();
        EXPECT_EQ(Sounds().back(), 22);
        EXPECT_EQ(int32_t(state()->timer), idle_);
    }
    PressPad(0x4000);
    Run();
    EXPECT_EQ(Sounds().back(), 27);
    EXPECT_EQ(state()->inputLock, 1u);
    EXPECT_EQ(state()->timer, 0u);
}

}  // namespace
}  // namespace game::frontend::testing
