// The return state after a match (its special results and the grid cell
// test), the category switch and the closing sequence, frame by frame.
#include "menu_world.h"

#include "game/frontend/grid/grid_marks.h"
#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/menu_flow/frontend_tasks.h"
#include "game/frontend/settings/item_marks.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/pages/page_layer.h"
#include "game/text/presentations/presentation_sequences.h"
#include "game/text/hud_popup.h"

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;

class ReturnStateTest : public MenuWorld {
protected:
    ReturnStateTest() {
        for (int k : {0, 9, 12, 13}) PlaceCategory(k, 3, 0, 0, {}, {Entry(0, 0), Entry(0, 0), Entry(0, 0)});
        words_ = Alloc(2 * 58 * 4);
        ItemMarks()->words = words_;
        for (int k = 0; k < 16; ++k) Store8(kMenuItemBaseIndexTable + uint32_t(k), uint8_t(3 * k));
    }
    void Return(uint32_t result, int32_t category, int32_t entry, uint32_t returnState = kFlowEntryMenu) {
        state()->result = result;
        state()->category = category;
        state()->entry = entry;
        state()->returnState = returnState;
        StartFlow(kFlowReturn);
        Frame();
    }
    GuestAddress words_ = 0;
    FakeRoutine<void(GuestPtr<MapPageRecord>, int32_t)> marks_{&ResetGridCellMarks};
    FakeRoutine<void(GuestPtr<MapPageRecord>, int32_t)> counters_{&ResetGridCellCounters};
};

TEST_F(ReturnStateTest, TheSpecialResultsInTheirOrder) {
    struct Case {
        uint32_t result;
        int32_t category, entry;
        uint32_t word;
        int32_t secondBook;
        uint32_t state;
        int32_t categoryAfter;
    } cases[] = {
        {2, 9, 2, 0x7001, 0, kFlowClosing, 9},  // cleared once: the closing sequence
        {2, 9, 2, 0x0002, 0, kFlowReturn, 9},   // more than once: the normal return
        {2, 12, 2, 0, 0, kFlowReturn, 12},      // no second book yet
        {2, 12, 2, 0, 1, kFlowBoot, 13},        // the second book: category 13 through the boot states
        {0, 12, 2, 0, 1, kFlowBoot, 13},
        {7, 12, 2, 0, 1, kFlowReturn, 12},  // another result skips the special cases
        {7, 9, 2, 0x0001, 0, kFlowReturn, 9},
    };
    for (const Case& c : cases) {
        Store32(words_ + 4 * (27 + 2), c.word);  // category 9 starts at index 27
        GuestPtr<FrontEndSettingsBlock>(state()->settings)->secondBook = c.secondBook;
        Store8(categoryStates_ + 13, 1);
        state()->introFlag = 0;
        Return(c.result, c.category, c.entry);
        EXPECT_EQ(state()->menuState, c.state) << c.result << " " << c.category << " " << std::hex << c.word;
        EXPECT_EQ(state()->category, c.categoryAfter);
        if (c.state == kFlowBoot) {
            EXPECT_EQ(state()->entry, 0);
            EXPECT_EQ(state()->returnState, kFlowEntryMenu);
            EXPECT_EQ(state()->introFlag, 1u);
        }
        if (c.state == kFlowReturn) {
            EXPECT_EQ(state()->subState, kSubRun);
            Frame();  // the slots are done: the return state follows
            EXPECT_EQ(state()->menuState, kFlowEntryMenu);
            EXPECT_EQ(state()->subState, kSubEnter);
            EXPECT_EQ(flow_->frameCount, 0);
        }
    }
}

TEST_F(ReturnStateTest, AMatchFromAFlaggedGridCellReturnsToTheEntryMenuAndReloadsTheGridFile) {
    MountArchive();
    layout_test::LayoutPlan map = layout_test::LayoutPlan::Map();
    map.cells.resize(2);
    map.cells[0].bytes[0] = 0x43;
    map.cells[1].bytes[0] = 0x03;
    map.cellGrid[map.MapIndex(0, 0, 0)] = 0;
    map.cellGrid[map.MapIndex(0, 0, 1)] = 1;
    BindPage(0, map);
    layout_test::LayoutPlan list = layout_test::LayoutPlan::List();
    list.cells.resize(1);
    list.cells[0].bytes[6] = 16;  // an even kind: file 249
    list.cellGrid[list.ListIndex(0, 1)] = 0;
    BindList(0, list);
    struct Case {
        uint32_t result;
        int32_t column;
        uint32_t returnState;
        uint32_t resets;
    } cases[] = {{0, 0, kFlowEntryMenu, 1}, {2, 1, kFlowGridPage, 1}, {7, 0, kFlowGridPage, 1}};
    for (const Case& c : cases) {
        state()->gridSource = 1;
        state()->gridRow = 0;
        state()->gridColumn = c.column;
        const size_t before = marks_.callCount();
        Return(c.result, 0, 1, kFlowGridPage);
        EXPECT_EQ(state()->returnState, c.returnState) << c.result << " " << c.column;
        EXPECT_EQ(marks_.callCount() - before, c.returnState == kFlowEntryMenu ? c.resets : 0u);
        EXPECT_EQ(counters_.callCount(), marks_.callCount());
        ASSERT_GE(FramesUntil([&] { return state()->menuState != kFlowReturn; }), 0);
        EXPECT_EQ(std::memcmp(HostPtr(kFlowWork + kWorkPictureBuffer), Member(249).data(), Member(249).size()), 0);
        EXPECT_EQ(state()->menuState, c.returnState);
    }
}

class CategorySwitchTest : public MenuWorld {
protected:
    CategorySwitchTest() {
        PlaceCategory(5, 3, 0, 0, {}, {Entry(10, 10), Entry(20, 20)});
        state()->category = 5;
        state()->entry = 1;
    }
};

TEST_F(CategorySwitchTest, AnimatesUntilTheCursorArrivesThenRunsTheNewEntryMenu) {
    StartFlow(kFlowCategorySwitch);
    state()->subState = 0x105;
    state()->inputLock = 1;
    Store32(kFlowWork + kWorkMapPageTasks, 0);
    Store32(kFlowWork + kWorkMapPageTasks + 4, 0x1234);
    GuestPtr<SpriteMoveCommand> move(kFlowWork + kWorkPictureMoveCommand);
    move->command = 1;
    move->offsetX = 5.0f;
    move->arrived = 0;
    StateBanks()->bytes[3] = 1;
    StateBanks()->floats[3] = 1.0f;
    Frames(2);
    EXPECT_EQ(state()->menuState, kFlowCategorySwitch);
    EXPECT_GT(StateBanks()->floats[3], 1.0f);  // the new entry's slot grows
    move->arrived = 1;
    Frame();
    EXPECT_EQ(state()->menuState, kFlowEntryMenu);
    EXPECT_EQ(state()->subState, 0x105u);
    EXPECT_EQ(state()->inputLock, 0u);
    EXPECT_EQ(int32_t(state()->timer), 60);
    EXPECT_EQ(move->command, 0);
    EXPECT_FLOAT_EQ(move->offsetX, 0.0f);
    EXPECT_EQ(Load32(kFlowWork + kWorkMapPageTasks), 0x1234u);
    EXPECT_EQ(Load32(kFlowWork + kWorkMapPageTasks + 4), 0u);
    EXPECT_NE(state()->panelHandles[2], 0u);
}

class ClosingTest : public MenuWorld {
protected:
    ClosingTest() {
        flagA_.Invokes([this] { return a_; });
        flagB_.Invokes([this] { return b_; });
    }
    uint32_t a_ = 0, b_ = 0;
    FakeRoutine<uint32_t()> flagA_{&text::GetScreenFlagByteA};
    FakeRoutine<uint32_t()> flagB_{&text::GetScreenFlagByteB};
    FakeRoutine<void()> start_{&text::BeginPresentationTwo};
    FakeRoutine<void()> step_{&text::RunPresentationTwo};
    FakeRoutine<void()> end_{&text::EndPresentationTwo};
    FakeRoutine<void()> reenter_{&EnterMenuMemoryMode2};
};

TEST_F(ClosingTest, TheButtonSkipsOnlyOnceFlagAIsSetAndTheEndComesOnThe122ndFrame) {
    StartFlow(kFlowClosing);
    Frame();
    EXPECT_EQ(start_.callCount(), 1u);
    EXPECT_EQ(state()->subState, kSubRun);
    PressPad(0x8000);
    Frame();
    EXPECT_EQ(state()->subState, kSubRun);  // not yet skippable
    a_ = 1;
    Frame();
    Release();
    EXPECT_EQ(state()->subState, uint32_t(kSubClosingFade));
    EXPECT_EQ(int32_t(state()->timer), 120);
    // Skipped: the sequence plays on under the fade.
    const size_t steps = step_.callCount();
    int frames = 0;
    while (state()->subState == kSubClosingFade && frames < 200) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 122);
    EXPECT_EQ(step_.callCount() - steps, 121u);
    EXPECT_EQ(end_.callCount(), 1u);
    Frame();
    EXPECT_EQ(state()->menuState, kFlowRestartToBoot);
    EXPECT_EQ(state()->result, 5u);
    EXPECT_EQ(state()->category, 0);
    EXPECT_EQ(reenter_.callCount(), 1u);
}

TEST_F(ClosingTest, AFinishedSequenceFadesOutWithoutInputAndIsNoLongerStepped) {
    StartFlow(kFlowClosing);
    Frame();
    b_ = 1;
    Frame();
    EXPECT_EQ(state()->subState, uint32_t(kSubClosingFade));
    const size_t steps = step_.callCount();
    Frames(121);
    EXPECT_EQ(step_.callCount(), steps);
    EXPECT_EQ(state()->subState, uint32_t(kSubClosingFade));
    Frame();
    EXPECT_EQ(state()->subState, uint32_t(kSubClosingEnd));
}

}  // namespace
}  // namespace game::frontend::testing
