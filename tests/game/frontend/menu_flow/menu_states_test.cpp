// The three menu states frame by frame through the task list: the set-ups
// and settles, the running sub-states' pad handling, the drawing's slot
// scales and pulse, and the confirm timer.
#include "menu_world.h"

#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/grid/map_page.h"
#include "game/frontend/menu_flow/book_view.h"
#include "game/frontend/menu_flow/frontend_banks.h"
#include "game/frontend/grid/map_steps.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/pages/page_layer.h"

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;

GuestPtr<MenuSpriteRecord> Sprite(int slot) { return GuestPtr<MenuSpriteRecord>(MenuSpriteSlots()[slot]); }

class CategoryMenuTest : public MenuWorld {
protected:
    CategoryMenuTest() {
        // Category 0 (opened, no entries: complete), 1 (new, two entries), 2 hidden.
        PlaceCategory(0, 3, 100, 200, {-1, 2, 1, 1});
        PlaceCategory(1, 1, 300, 400, {-1, -1, 0, 0}, {Entry(1, 2), Entry(3, 4)});
        PlaceCategory(2, 0, 500, 600, {});
        state()->category = 0;
        state()->musicTrack = 0xFFFFFFFFu;
    }
};

TEST_F(CategoryMenuTest, SetsUpTheOpenCategoriesAndSettlesIntoTheRunningSubState) {
    StartFlow(kFlowCategoryMenu);
    Frame();
    EXPECT_EQ(state()->subState, 0x10Du);
    // Category 0 is complete (element 17), category 1 not (15); both shadows 18.
    ASSERT_TRUE(Sprite(2) && Sprite(18) && Sprite(3) && Sprite(19));
    EXPECT_EQ(Sprite(2)->element, 17);
    EXPECT_EQ(Sprite(3)->element, 15);
    EXPECT_EQ(Sprite(18)->element, 18);
    EXPECT_FLOAT_EQ(Sprite(19)->x, 301.0f);
    EXPECT_EQ(MenuSpriteSlots()[4], 0u);  // the hidden category has none
    EXPECT_EQ(CategoryState(1), 2);       // a new category is seen now
    EXPECT_EQ(CategoryState(0), 3);
    // The cursor sprites at category 0's marker; its slots grow.
    ASSERT_TRUE(Sprite(0) && Sprite(1));
    EXPECT_EQ(Sprite(0)->element, 2);
    EXPECT_EQ(Sprite(1)->element, 3);
    EXPECT_EQ(StateBanks()->bytes[2], 1);
    EXPECT_EQ(StateBanks()->bytes[18], 1);
    ASSERT_EQ(music_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(music_.calls()[0]), 21);
    EXPECT_EQ(state()->musicTrack, 21u);
    ASSERT_GE(FramesUntil([&] { return state()->subState == 0x105u; }), 0);
    EXPECT_EQ(int32_t(state()->timer), kConfirmFrames);
    EXPECT_EQ(state()->inputLock, 0u);
    // Coming back with the track playing does not restart it.
    state()->subState = kSubEnter;
    Frame();
    EXPECT_EQ(music_.callCount(), 1u);
}

TEST_F(CategoryMenuTest, OnlyTheFirstDirectionBitCountsAndHiddenOrMissingNeighboursAreIgnored) {
    OpenMenu(kFlowCategoryMenu);
    struct Case {
        uint32_t movement;
        int32_t category;
    } cases[] = {
        {0x2000, 0},           // no neighbour up
        {0x1000, 0},           // the neighbour down is hidden
        {0x2000 | 0x0800, 0},  // up comes first and is ignored: left is not honoured
        {0x0800 | 0x0400, 1},  // left is the first set
    };
    for (const Case& c : cases) {
        state()->category = 0;
        const size_t sounds = Sounds().size();
        PressPad(0, c.movement);
        Frame();
        Release();
        EXPECT_EQ(state()->category, c.category) << std::hex << c.movement;
        EXPECT_EQ(Sounds().size() - sounds, c.category == 0 ? 0u : 1u);
    }
    EXPECT_EQ(Sounds().back(), 25);
    EXPECT_EQ(StateBanks()->bytes[2], -1);  // the old category shrinks
    EXPECT_EQ(StateBanks()->bytes[3], 1);   // the new one grows
    EXPECT_EQ(state()->entry, 0);
}

TEST_F(CategoryMenuTest, AChosenCategoryLocksTheInputAndTheTimerCountsByTwoUntilTheEntryMenu) {
    OpenMenu(kFlowCategoryMenu);
    // Without a choice the timer does not run.
    Frames(3);
    EXPECT_EQ(int32_t(state()->timer), kConfirmFrames);
    PressPad(0x40);
    Frame();
    Release();
    EXPECT_EQ(Sounds(), std::vector<int32_t>{26});
    EXPECT_EQ(state()->inputLock, 1u);
    EXPECT_EQ(int32_t(state()->timer), kConfirmFrames - 2);
    int frames = 0;
    while (state()->menuState == kFlowCategoryMenu && frames < 20) {
        Frame();
        ++frames;
    }
    // 4, 2, 0, then the frame whose value before the timer step is -1.
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(state()->menuState, kFlowEntryMenu);
    EXPECT_EQ(state()->subState, kSubEnter);
    EXPECT_EQ(Sounds(), std::vector<int32_t>{26});
}

TEST_F(CategoryMenuTest, DrawsTheSlotScalesAndPulsesFasterWhileAChoiceIsPending) {
    OpenMenu(kFlowCategoryMenu);
    Frames(3);
    // Slot 2 grew to the highlight scale (1.5), its shadow takes half of it.
    EXPECT_FLOAT_EQ(StateBanks()->floats[2], 1.5f);
    EXPECT_FLOAT_EQ(Sprite(2)->scaleX, 1.5f);
    EXPECT_EQ(Sprite(2)->scaleForm, 2);
    EXPECT_FLOAT_EQ(Sprite(18)->scaleY, 0.75f);
    EXPECT_EQ(Sprite(3)->scaleForm, 1);  // at rest at 1.0
    // The cursor sprites sit on the marker: the first opaque, the second at the pulse alpha.
    EXPECT_FLOAT_EQ(Sprite(0)->x, 100.0f);
    EXPECT_FLOAT_EQ(Sprite(1)->y, 200.0f);
    EXPECT_EQ(Load8(MenuSpriteSlots()[0] + offsetof(MenuSpriteRecord, colour) + 3), 255);
    EXPECT_EQ(Load8(MenuSpriteSlots()[1] + offsetof(MenuSpriteRecord, colour) + 3), 127);
    // With a full turn per period: frame 1 of the standard period (10) against
    // the fast one (4) while the choice is pending.
    StoreFloat(0x820007BC, 6.2831853f);
    input::PadTime()->frameCounter = 1;
    Frame();
    EXPECT_EQ(Load8(MenuSpriteSlots()[1] + offsetof(MenuSpriteRecord, colour) + 3), 202);
    input::PadTime()->frameCounter = 1;
    PressPad(0x40);
    Frame();
    Release();
    EXPECT_EQ(Load8(MenuSpriteSlots()[1] + offsetof(MenuSpriteRecord, colour) + 3), 255);
}

// The mode manager's pad pass copies an A into a start while nobody has
// joined (or in the attract demo); the flow takes that copy back, so the A
// chooses. A start the pad holds, or one pressed once a player has joined,
// stays a start and opens the dialog.
TEST_F(CategoryMenuTest, AnAWhoseStartThePadPassCopiedChoosesAndAHeldStartStaysAStart) {
    struct Case {
        const char* what;
        int16_t players, attract;
        uint32_t pressed, held;
        uint32_t read;
    };
    const Case cases[] = {
        {"the pass's copy, nobody joined", 0, 0, 0x8040, 0x0040, 0x0040},
        {"the pass's copy in the attract demo", 2, 1, 0x8040, 0x0040, 0x0040},
        {"start held with the A", 0, 0, 0x8040, 0x8040, 0x8040},
        {"a player joined: no copy is made", 1, 0, 0x8040, 0x0040, 0x8040},
        {"start alone", 0, 0, 0x8000, 0x0000, 0x8000},
        {"A alone", 0, 0, 0x0040, 0x0040, 0x0040},
    };
    GuestPtr<input::PadInputRecord> pad(input::kPadTimeStateAddress);
    for (const Case& c : cases) {
        flow::GetGameState()->playerCount = c.players;
        flow::GetGameState()->attractFlag = c.attract;
        pad->held = c.held;
        EXPECT_EQ(TakeBackCopiedStart(c.pressed), c.read) << c.what;
    }
    // On the running category menu: the copy taken back, the A chooses.
    flow::GetGameState()->playerCount = 0;
    flow::GetGameState()->attractFlag = 0;
    OpenMenu(kFlowCategoryMenu);
    pad->held = 0x40;
    PressPad(0x8040);
    Frame();
    Release();
    EXPECT_EQ(Sounds(), std::vector<int32_t>{26});
    EXPECT_EQ(state()->inputLock, 1u);
    EXPECT_EQ(state()->subState, uint32_t(kSubRunning));
}

class EntryMenuTest : public MenuWorld {
protected:
    EntryMenuTest() {
        PlaceCategory(3, 3, 0, 0, {}, {Entry(10, 20), Entry(30, 40)});
        PlaceCategory(4, 2, 0, 0, {}, {Entry(50, 60)});
        state()->category = 3;
        state()->entry = 1;
    }
    FakeRoutine<int32_t()> notices_{&RunCategoryNoticeStep};
};

TEST_F(EntryMenuTest, ACategoryNotYetOpenedDivertsToItsIntro) {
    state()->category = 4;
    state()->entry = 0;
    StartFlow(kFlowEntryMenu);
    Frame();
    EXPECT_EQ(state()->menuState, kFlowBoot);
    EXPECT_EQ(state()->returnState, kFlowEntryMenu);
    EXPECT_EQ(state()->introFlag, 1u);
    EXPECT_EQ(state()->entry, 0);
}

TEST_F(EntryMenuTest, WithoutANoticeTheSettleEndsInItsFirstFrameAndSpawnsThePanels) {
    notices_.Returns(2);
    StartFlow(kFlowEntryMenu);
    Frame();
    EXPECT_EQ(state()->subState, 0x10Du);
    EXPECT_EQ(state()->inputLock, 1u);  // no notice waits
    ASSERT_TRUE(Sprite(0) && Sprite(1));
    EXPECT_FLOAT_EQ(Sprite(0)->x, 38.0f);  // entry 1 moved by the cursor offset
    // The drawing gives the cursor sprites the entry slot's scale.
    EXPECT_FLOAT_EQ(Sprite(1)->scaleX, StateBanks()->floats[3]);
    EXPECT_GT(StateBanks()->floats[3], 1.0f);
    EXPECT_EQ(Sprite(1)->move, kFlowWork + kWorkPictureMoveCommand);
    EXPECT_EQ(StateBanks()->bytes[3], 1);
    ASSERT_GE(FramesUntil([&] { return state()->subState == 0x105u; }), 0);
    EXPECT_EQ(state()->inputLock, 0u);
    EXPECT_EQ(int32_t(state()->timer), kConfirmFrames);
    EXPECT_NE(state()->panelHandles[2], 0u);  // the item panel
}

TEST_F(EntryMenuTest, ACategoryPageScrolledInReturnsToTheCategoryMenu) {
    notices_.Returns(0);
    StartFlow(kFlowEntryMenu);
    ASSERT_GE(FramesUntil([&] { return state()->menuState != kFlowEntryMenu; }), 0);
    EXPECT_EQ(state()->menuState, kFlowCategoryMenu);
    EXPECT_EQ(state()->subState, kSubEnter);
    EXPECT_EQ(Load32(kNoticeWriteIndexAddress), 0u);
}

TEST_F(EntryMenuTest, BackReturnsToTheCategoryMenuAndChooseOpensTheBook) {
    notices_.Returns(2);
    FakeRoutine<void(int32_t, int32_t, int32_t)> open{&OpenEntryBookView};
    OpenMenu(kFlowEntryMenu);
    PressPad(0x40);
    Frame();
    Release();
    ASSERT_EQ(open.callCount(), 1u);
    EXPECT_EQ(open.calls()[0], std::make_tuple(3, 1, 0));
    EXPECT_EQ(state()->subState, uint32_t(kSubAfterChoice));
    EXPECT_EQ(state()->returnSubState, 0x105u);
    state()->subState = kSubRunning;
    PressPad(0x4000);
    Frame();
    Release();
    EXPECT_EQ(state()->menuState, kFlowCategoryMenu);
    EXPECT_EQ(state()->subState, kSubEnter);
}

TEST_F(EntryMenuTest, TheBookViewsAnswersLeadBackOrToTheDialog) {
    notices_.Returns(2);
    FakeRoutine<int32_t()> book{&RunEntryBookView};
    FakeRoutine<int32_t(int32_t, int32_t)> dialog{&OpenFrontEndScreen};
    dialog.Returns(3);
    OpenMenu(kFlowEntryMenu);
    state()->subState = kSubAfterChoice;
    state()->returnSubState = kSubDialog;
    book.Returns(0);
    Frame();
    EXPECT_EQ(state()->subState, uint32_t(kSubAfterChoice));
    book.Returns(1);
    Frame();
    EXPECT_EQ(state()->subState, uint32_t(kSubDialog));
    ASSERT_EQ(dialog.callCount(), 1u);
    EXPECT_EQ(dialog.calls()[0], std::make_tuple(23, 0));
    EXPECT_EQ(state()->dialogResult, 3);
}

class GridPageTest : public MenuWorld {
protected:
    GridPageTest() {
        layout_test::LayoutPlan map = layout_test::LayoutPlan::Map();
        map.cells.resize(2);
        map.cells[0].bytes[0] = 0x40;  // a plain cell (only the separate flag)
        map.cells[1].bytes[0] = 0x03;  // a fight
        map.cellGrid[map.MapIndex(0, 0, 0)] = 0;
        map.cellGrid[map.MapIndex(0, 1, 0)] = 1;
        BindPage(0, map);
        state()->returnState = kFlowGridPage;  // the cursor stays where it is
    }
};

TEST_F(GridPageTest, CancelAndAPlainCellOpenTheYesNoBoxAndAFightCellIsChosen) {
    struct Case {
        uint32_t pad;
        int32_t row;
        uint32_t sub;
        int32_t sound;
    } cases[] = {{0x4000, 1, kSubChoiceBox, 14}, {0x40, 0, kSubChoiceBox, 14}, {0x40, 1, kSubAfterChoice, 26}};
    for (const Case& c : cases) {
        state()->gridRow = c.row;
        state()->gridColumn = 0;
        OpenMenu(kFlowGridPage);
        const size_t before = Sounds().size();
        PressPad(c.pad);
        Frame();
        Release();
        EXPECT_EQ(state()->subState, c.sub) << c.row;
        ASSERT_EQ(Sounds().size(), before + 1);
        EXPECT_EQ(Sounds().back(), c.sound);
        if (c.sub == kSubChoiceBox) EXPECT_EQ(state()->returnSubState, 0x105u);
        else EXPECT_EQ(state()->inputLock, 1u);
    }
}

}  // namespace
}  // namespace game::frontend::testing
