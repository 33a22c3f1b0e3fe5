// States 3 to 6 of the selection screen: the confirmation, the stage list's
// entry, the stage carousel and the way back, on a stage list with its real
// class table.
#include <cstring>

#include "game/frontend/selection/selection_grid.h"
#include "game/frontend/selection/selection_items.h"
#include "game/frontend/selection/drawing/selection_labels.h"
#include "game/frontend/selection/selection_lists.h"
#include "game/frontend/selection/selection_sides.h"
#include "game/frontend/selection/selection_stage_states.h"
#include "game/fight/tasks/character_setup.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/skeleton/drift_element.h"
#include "game/frontend/selection/picker_objects.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/flow/match_rules/stage_rules.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/online/session/online_manager.h"
#include "game/progress/slot_maps.h"
#include "game/progress/stage_load.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/text/screens/button_assignments.h"
#include "selection_fixture.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using framework::TaskNode;
using game::frontend::testing::SelectionTest;
using guest::testing::FakeRoutine;

namespace {

using game::frontend::testing::F;
using SideFake = FakeRoutine<void(GuestPtr<SelectionScreenTask>, int32_t)>;

class StageStatesTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        parent_ = Alloc(sizeof(TaskNode));
        task_ = GuestPtr<SelectionScreenTask>(Alloc(sizeof(SelectionScreenTask)));
        task_->parent = parent_;
        block_ = GuestPtr<SelectResidentBlock>(Alloc(sizeof(SelectResidentBlock), 16));
        task_->residentBlock = block_.Address();
        // The side panels: slot 4 the cell, 8 the cursor input, 9 the cursor placing.
        const GuestAddress panelClass = frontend::g_pickerImageData.pickerSlotClass;
        Store32(panelClass + 4 * frontend::kSidePanelGetCurrent, GUEST_ADDRESS_OF(frontend::GetPickerCurrent));
        Store32(panelClass + 4 * frontend::kSidePanelMoveCursor, GUEST_ADDRESS_OF(MoveGridCursor));
        Store32(panelClass + 4 * frontend::kSidePanelPlaceCursor, GUEST_ADDRESS_OF(MoveCursorMark));
        for (int s = 0; s < 2; ++s) {
            GuestPtr<GridSidePanel> panel(Alloc(sizeof(GridSidePanel)));
            panel->vtable = panelClass;
            panel->second = 29;
            panel->current = int16_t(5 + s);
            task_->sidePanel[s] = panel;
            task_->sideJoined[s] = 1;
            F(s)->controlKind = 0;
        }
        // The stage list with its class.
        const GuestAddress listClass = frontend::g_pickerImageData.indexedPickerClass;
        Store32(listClass + 4 * frontend::kPickerSlotSetSecond, GUEST_ADDRESS_OF(frontend::SetPickerSecond));
        Store32(listClass + 4 * frontend::kStageListSetPosition, GUEST_ADDRESS_OF(frontend::SelectNthSelectable));
        Store32(listClass + 4 * frontend::kStageListMoveCursor, GUEST_ADDRESS_OF(MoveStageListCursor));
        Store32(listClass + 4 * frontend::kStageListGetValue, GUEST_ADDRESS_OF(frontend::GetCurrentEntryValue));
        list_ = GuestPtr<StageList>(block_.Address() + offsetof(SelectResidentBlock, stageList));
        list_->vtable = listClass;
        list_->highest = 15;
        task_->stageList = list_;
        stages_ = GuestPtr<StageEntryRow>(Alloc(sizeof(StageEntryRow) * kStageItems));
        for (int i = 0; i < kStageItems; ++i) {
            stages_[i].stageId = int16_t(i == 15 ? -1 : 10 + i);
            stages_[i].variantCount = 1;
            for (int k = 0; k < 4; ++k) stages_[i].stageVariant[k] = uint8_t(k + 1);
        }
        Selection()->stageEntryTablePointer = stages_;
        for (int i = 0; i < kStageItems; ++i) block_->stageItems[i] = Alloc(sizeof(StageItem));
        for (int i = 0; i < kGridCells; ++i) block_->gridCells[i] = Load32(cells_ + 4u * uint32_t(i));
        Selection()->stageItemTable = block_.Address() + offsetof(SelectResidentBlock, stageItems);
        input::PadTime()->frameStep = 1.0f;
        flow::GetGameState()->gameMode = 1;
    }
    GuestPtr<StageItem> Item(int i) { return GuestPtr<StageItem>(block_->stageItems[i]); }
    void SelectAll() {
        for (int i = 0; i < kStageItems; ++i) list_->selectable[i] = 1;
    }

    GuestAddress parent_ = 0;
    GuestPtr<SelectionScreenTask> task_;
    GuestPtr<SelectResidentBlock> block_;
    GuestPtr<StageList> list_;
    GuestPtr<StageEntryRow> stages_;
    FakeRoutine<void(int32_t)> clearSlot_{&flow::ClearModeSlotWord};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t)> optionWords_{&fight::SetFighterOptionWords};
    FakeRoutine<int32_t(GuestPtr<fight::FighterRecord>, int32_t)> rule_{&fight::EvaluateFighterRule};
    FakeRoutine<void(int32_t, int32_t, int32_t, GuestPtr<TaskNode>)> load_{&progress::StartStageLoad};
    FakeRoutine<int32_t(int32_t)> choose_{&flow::ChooseMatchStage};
    FakeRoutine<GuestAddress()> manager_{&online::GetOnlineManager};
    FakeRoutine<uint32_t(GuestAddress)> host_{&online::IsLocalSessionHost};
    FakeRoutine<int32_t(int32_t, int32_t, int32_t)> column_{&progress::GetThreeColumnEntry};
    FakeRoutine<void(int32_t)> soundA_{&flow::PlayMenuSoundA};
    FakeRoutine<void(int32_t)> soundB_{&flow::PlayMenuSoundB};
    FakeRoutine<void(int32_t)> soundC_{&flow::PlayMenuSoundC};
    FakeRoutine<void(GuestAddress, int32_t)> sceneKind_{&flow::SetSceneKindForMode};
    FakeRoutine<GuestPtr<TaskNode>(uint32_t, int32_t, GuestAddress, uint32_t, uint32_t, uint32_t)> spawn_{
        &framework::SpawnTaskUnderCurrent};
    FakeRoutine<GuestPtr<render::TextureSetHolder>(GuestAddress, uint32_t)> textures_{&render::LoadTextureSet};
    FakeRoutine<void(int32_t, int32_t)> status_{&progress::SetMenuItemStatus};
    FakeRoutine<GuestAddress(GuestAddress, int32_t, GuestAddress, GuestAddress, GuestAddress, int32_t, GuestAddress,
                             int32_t)>
        banner_{&fight::SpawnDriftTask};
};

// ---- state 3 ------------------------------------------------------------------------------------

TEST_F(StageStatesTest, AnUnjoinedPlayerSendsTheConfirmationBack) {
    task_->state = 3;
    task_->sideJoined[1] = 0;
    task_->framesInState = 1000;
    task_->sidePrompt[0] = Alloc(sizeof(SidePrompt));
    RunSelectionConfirmState(task_);
    EXPECT_EQ(task_->state, 2);
    EXPECT_EQ(task_->sidePrompt[0], 0u);
    EXPECT_EQ(load_.callCount() + optionWords_.callCount(), 0u);
}

TEST_F(StageStatesTest, TheNextStateByGameMode) {
    g_selectionImageData.confirmDelayFrames = 10.0f;
    const GuestAddress choice = Alloc(4);
    g_selectionImageData.stageChoiceWord = choice;
    choose_.Returns(0x0203);
    struct Case {
        int16_t mode;
        uint32_t stageChoice, host;
        int32_t next;
        size_t loads;
    };
    const Case cases[] = {{3, 1, 0, 4, 0},  {3, 0, 0, 8, 1},  {5, 0, 0, 8, 1},  {10, 1, 0, 4, 0}, {12, 0, 0, 8, 1},
                          {7, 0, 0, 4, 0},  {13, 0, 0, 4, 0}, {1, 0, 0, 8, 1},  {6, 1, 0, 8, 1},  {9, 0, 0, 8, 1},
                          {11, 0, 0, 8, 0}, {16, 0, 0, 8, 0}, {17, 0, 1, 4, 0}, {17, 0, 0, 7, 0}, {2, 0, 0, 8, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode << " choice " << c.stageChoice << " host " << c.host);
        FakeRoutine<void(int32_t, int32_t, int32_t, GuestPtr<TaskNode>)> load(&progress::StartStageLoad);
        flow::GetGameState()->gameMode = c.mode;
        Store32(choice, c.stageChoice);
        host_.Returns(c.host);
        task_->state = 3;
        task_->limitFrames = 3600;
        task_->framesInState = 9;
        RunSelectionConfirmState(task_);
        EXPECT_EQ(task_->state, 3);  // the delay
        task_->framesInState = 10;
        RunSelectionConfirmState(task_);
        EXPECT_EQ(task_->state, c.next);
        EXPECT_EQ(task_->framesInState, -1);
        ASSERT_EQ(load.callCount(), c.loads);
        if (c.loads != 0) {
            EXPECT_EQ(load.calls()[0], std::make_tuple(0x0203, 550, 0, GuestPtr<TaskNode>(parent_)));
        }
        if (c.next == 7) {
            EXPECT_EQ(task_->limitFrames, 3900);
        }
    }
}

TEST_F(StageStatesTest, Mode15LoadsTheJoinedSidesHomeStage) {
    flow::GetGameState()->gameMode = 15;
    g_selectionImageData.confirmDelayFrames = 0.0f;
    table_->rows[table_->rowIndex[3]].homeStage = 0x2007;
    table_->rows[table_->rowIndex[4]].homeStage = 0x1009;
    F(0)->characterId = 3;
    F(1)->characterId = 4;
    task_->sideJoined[0] = 0;
    F(0)->controlKind = 1;
    RunSelectionConfirmState(task_);
    ASSERT_EQ(load_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(load_.calls()[0]), 9);
    EXPECT_EQ(std::get<2>(load_.calls()[0]), 1);
    task_->sideJoined[0] = 1;
    task_->state = 3;
    task_->framesInState = 0;
    RunSelectionConfirmState(task_);
    ASSERT_EQ(load_.callCount(), 2u);
    EXPECT_EQ(std::get<0>(load_.calls()[1]), 7);
    EXPECT_EQ(std::get<2>(load_.calls()[1]), 2);
}

TEST_F(StageStatesTest, TheFighterRefresh) {
    task_->framesInState = 0;
    g_selectionImageData.confirmDelayFrames = 100.0f;
    table_->rows[5].rowId = -2;  // side 0 on a cell without a character
    rule_.Returns(1);
    task_->sideItem[1] = Alloc(sizeof(SideItem));
    RunSelectionConfirmState(task_);
    ASSERT_EQ(optionWords_.callCount(), 2u);
    EXPECT_EQ(optionWords_.calls()[0], std::make_tuple(F(0).Address(), 0, -1, -1));
    EXPECT_EQ(optionWords_.calls()[1], std::make_tuple(F(1).Address(), 1, -1, -1));
    EXPECT_EQ(GuestPtr<SideItem>(task_->sideItem[1])->request, kItemReset);
}

// ---- state 4 ------------------------------------------------------------------------------------

TEST_F(StageStatesTest, TheStageListOpensAfter24Frames) {
    GuestPtr<fight::DriftElement> sprite(Alloc(sizeof(fight::DriftElement)));
    sprite->placed = 1;
    task_->sidePanel[0]->element = sprite.Address();
    Selection()->stageItemTable = 0;
    column_.Invokes([](int32_t id, int32_t, int32_t) { return id % 2; });
    flow::GetGameState()->modeSetB = 1;
    flow::GetGameState()->playerSideCopy = 0;
    for (int frame = 0; frame < 24; ++frame) {
        task_->framesInState = frame;
        RunStageListEntryState(task_);
    }
    EXPECT_EQ(Cell(0)->state, kGridCellFlyingOff);
    EXPECT_EQ(sprite->placed, 0);
    EXPECT_EQ(column_.callCount(), 0u);
    EXPECT_EQ(Selection()->stageItemTable, 0u);
    task_->framesInState = 24;
    RunStageListEntryState(task_);
    EXPECT_EQ(task_->state, 5);
    EXPECT_EQ(Selection()->stageItemTable, block_.Address() + 2460u);
    EXPECT_EQ(std::get<1>(column_.calls().at(0)), 2);
    EXPECT_EQ(list_->selectable[0], 0);   // stage 10
    EXPECT_EQ(list_->selectable[1], 1);   // stage 11
    EXPECT_EQ(list_->selectable[15], 1);  // the random entry
    EXPECT_EQ(list_->highest, 15);
    EXPECT_EQ(task_->stageChooserSide, 1);
    EXPECT_FLOAT_EQ(task_->stageListScale, 1.0f);
}

TEST_F(StageStatesTest, TheChooserByGameMode) {
    flow::GetGameState()->soloFighter = 1;
    for (auto [mode, byte18, chooser] : {std::tuple{10, 1, 1}, {7, 0, 1}, {17, 0, 1}, {1, 1, 0}, {3, 0, 1}}) {
        flow::GetGameState()->gameMode = int16_t(mode);
        flow::GetGameState()->playerSideCopy = uint8_t(byte18);
        task_->framesInState = 24;
        RunStageListEntryState(task_);
        EXPECT_EQ(task_->stageChooserSide, chooser) << mode;
    }
}

// ---- state 5 ------------------------------------------------------------------------------------

class CarouselTest : public StageStatesTest {
protected:
    void SetUp() override {
        StageStatesTest::SetUp();
        SelectAll();
        task_->state = 5;
        task_->stageChooserSide = 0;
        g_selectionImageData.confirmDelayStep = 0.6f;
        g_selectionImageData.slideRateA = 0.5f;
        g_selectionImageData.slideRateB = 0.5f;
        g_selectionImageData.slideSnap = 0.01f;
        g_selectionImageData.slideReverse = -1.0f;
        spawn_.Invokes([this](uint32_t, int32_t, GuestAddress, uint32_t, uint32_t, uint32_t) {
            return GuestPtr<TaskNode>(Alloc(sizeof(StagePreview)));
        });
    }
    void Frame(uint32_t press = 0, uint32_t step = 0) {
        F(0)->buttonsB = press;
        F(0)->directionB = step;
        RunStageSelectState(task_);
        task_->framesInState = task_->framesInState + 1;
        F(0)->buttonsB = 0;
        F(0)->directionB = 0;
        F(1)->buttonsB = 0;
    }
};

TEST_F(CarouselTest, NothingBeforeFrame17ThenThePreview) {
    for (int f = 0; f < 17; ++f) Frame(0x40);
    EXPECT_EQ(spawn_.callCount(), 0u);
    EXPECT_EQ(task_->stageConfirmed, 0);
    EXPECT_EQ(soundA_.callCount(), 0u);
    Frame();
    ASSERT_EQ(spawn_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(spawn_.calls()[0]), 2u);
    ASSERT_NE(task_->stagePreview, 0u);
    GuestPtr<StagePreview> preview(task_->stagePreview);
    EXPECT_EQ(preview->entries, block_.Address() + 2544u);
    EXPECT_EQ(std::get<1>(sceneKind_.calls().at(0)), 2);
}

TEST_F(CarouselTest, ConfirmLoadsTheStageAndMarksItsLowByte) {
    task_->framesInState = 18;
    list_->current = 2;
    list_->value[2] = 2;  // variant k = 2
    Frame(0x40);
    EXPECT_EQ(task_->stageConfirmed, 1);
    EXPECT_EQ(soundA_.callCount(), 1u);
    Frame();
    EXPECT_EQ(load_.callCount(), 0u);
    Frame();  // the delay passes 1.0
    ASSERT_EQ(load_.callCount(), 1u);
    EXPECT_EQ(load_.calls()[0], std::make_tuple(12, 550, 3, GuestPtr<TaskNode>(parent_)));
    ASSERT_EQ(status_.callCount(), 1u);
    EXPECT_EQ(status_.calls()[0], std::make_tuple(12, -1));
    EXPECT_EQ(task_->state, 8);
}

// A variant byte past the row's four (the console read the next row).
TEST_F(CarouselTest, AVariantPastTheRowsFourTakesTheFirst) {
    task_->framesInState = 18;
    list_->current = 1;
    list_->value[1] = 6;
    task_->stageConfirmed = 1;
    task_->confirmDelay = 0.9f;
    Frame();
    ASSERT_EQ(load_.callCount(), 1u);
    EXPECT_EQ(std::get<2>(load_.calls()[0]), 1);
}

TEST_F(CarouselTest, TheRandomEntryAndTheOnlineMode) {
    task_->framesInState = 18;
    list_->current = 15;
    choose_.Returns(0x0314);
    task_->stageConfirmed = 1;
    task_->confirmDelay = 0.9f;
    Frame();
    EXPECT_EQ(load_.calls().at(0), std::make_tuple(0x0314, 550, 3, GuestPtr<TaskNode>(parent_)));
    flow::GetGameState()->gameMode = 17;
    task_->state = 5;
    task_->confirmDelay = 0.9f;
    list_->current = 4;
    task_->limitFrames = 3900;
    Frame();
    EXPECT_EQ(task_->state, 7);
    EXPECT_EQ(task_->onlineStage[0], 14);
    EXPECT_EQ(task_->onlineStage[1], 1);
    EXPECT_EQ(task_->limitFrames, 3600);
    EXPECT_EQ(load_.callCount(), 1u);
}

TEST_F(CarouselTest, TimeUpConfirms) {
    task_->framesInState = 18;
    task_->timeUp = 1;
    task_->inputBlocked = 1;
    Frame();
    EXPECT_EQ(task_->stageConfirmed, 1);
}

TEST_F(CarouselTest, PagesWhileSlidingAreQueuedAndReplayed) {
    task_->framesInState = 18;
    task_->slideA = 1.0f;
    g_selectionImageData.slideRateA = 0.9f;
    Frame(0x1000);
    Frame(0x1000);
    EXPECT_EQ(task_->stageStep, 2);
    EXPECT_EQ(soundC_.callCount(), 2u);
    EXPECT_EQ(list_->current, 0);
    task_->slideA = 0.0f;
    Frame();
    EXPECT_EQ(task_->stageStep, 1);
    EXPECT_NE(list_->current, 0);
    EXPECT_EQ(soundC_.callCount(), 2u);  // a replayed step makes no sound
}

TEST_F(CarouselTest, BackPressesByMode) {
    struct Case {
        int16_t mode;
        bool chooser, other;
        int32_t state;
        uint32_t mask;
    };
    const Case cases[] = {{7, false, true, 5, 0}, {7, true, false, 6, 2}, {3, false, true, 6, 2},
                          {3, true, true, 6, 3},  {17, true, true, 5, 0}, {10, true, true, 6, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        flow::GetGameState()->gameMode = c.mode;
        task_->state = 5;
        task_->sideReturnMask = 0;
        task_->framesInState = 18;
        F(1)->buttonsB = c.other ? 0x20u : 0u;
        Frame(c.chooser ? 0x4000 : 0);
        EXPECT_EQ(task_->state, c.state);
        EXPECT_EQ(task_->sideReturnMask, c.mask);
    }
}

TEST_F(CarouselTest, ASidewaysMoveChangesTheBanner) {
    task_->framesInState = 18;
    banner_.Returns(Alloc(sizeof(fight::DriftElement)));
    const GuestAddress old = Alloc(sizeof(TaskNode));
    task_->stageBanner = old;
    list_->current = 1;
    stages_[1].variantCount = 2;
    stages_[1].sprite[1] = 77;
    GuestPtr<StagePreview> preview(Alloc(sizeof(StagePreview)));
    task_->stagePreview = preview.Address();
    Frame(0, 0x400);  // the entry's next variant
    EXPECT_EQ(list_->current, 1);
    EXPECT_EQ(list_->value[1], 1);
    EXPECT_EQ(Item(1)->group.cellByte, 77);
    EXPECT_FLOAT_EQ(task_->slideB, 1.0f);
    EXPECT_EQ(GuestPtr<TaskNode>(old)->state, 12);
    EXPECT_EQ(banner_.callCount(), 1u);
    EXPECT_NE(task_->stageBanner, 0u);
    EXPECT_NE(task_->stageBanner, old);
    EXPECT_EQ(preview->arrows, 1);
    EXPECT_EQ(soundC_.callCount(), 1u);
}

// ---- state 6 ------------------------------------------------------------------------------------

class ListReturnTest : public StageStatesTest {
protected:
    void SetUp() override {
        StageStatesTest::SetUp();
        SelectAll();
        task_->state = 6;
        g_selectionImageData.listFade = 0.25f;
    }
    SideFake release_{&ReleaseSideFighter};
    FakeRoutine<void(GuestPtr<SideItem>, uint32_t)> item_{&SetSelectionItemValue};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t)> look_{&fight::SetFighterLook};
    FakeRoutine<void(GuestPtr<ValueLabel>, uint32_t)> label_{&SetValueLabel};
    FakeRoutine<uint32_t(uint32_t)> names_{&text::GetCharacterTableWord};
};

TEST_F(ListReturnTest, ReleasesOnlyTheMarkedSide) {
    task_->sideReturnMask = 2;
    task_->sideNameLabel[0] = Alloc(sizeof(ValueLabel));
    task_->sideNameLabel[1] = Alloc(sizeof(ValueLabel));
    task_->sideItem[1] = Alloc(sizeof(SideItem));
    task_->sideStep[0] = 6;
    GuestPtr<StagePreview> preview(Alloc(sizeof(StagePreview)));
    preview->level = 1.0f;
    task_->stagePreview = preview.Address();
    RunStageListReturnState(task_);
    EXPECT_EQ(preview->fadeOut, 1);
    ASSERT_EQ(release_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(release_.calls()[0]), 1);
    ASSERT_EQ(look_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(look_.calls()[0]), F(1).Address());
    EXPECT_EQ(item_.callCount(), 1u);
    EXPECT_EQ(label_.callCount(), 1u);
    EXPECT_EQ(task_->sideStep[1], 1);
    EXPECT_EQ(task_->sideStep[0], 6);
}

TEST_F(ListReturnTest, TheEntriesFadeAndHide) {
    for (int frame : {0, 2, 4, 5}) {
        task_->framesInState = frame;
        for (int i = 0; i < kStageItems; ++i) {
            Item(i)->shown = 1;
            Item(i)->opacity = 9.0f;
        }
        RunStageListReturnState(task_);
        const float level = 1.0f - 0.25f * float(frame);
        for (int i = 0; i < kStageItems; ++i) {
            if (level <= 0.0f) {
                EXPECT_EQ(Item(i)->shown, 0) << frame;
            } else {
                EXPECT_FLOAT_EQ(Item(i)->opacity, level) << frame;
            }
        }
    }
}

TEST_F(ListReturnTest, TeamModeTakesBackTheLastMember) {
    task_->teamSelect = 1;
    task_->sideReturnMask = 3;
    task_->memberIndex[0] = 2;
    task_->memberIndex[1] = 0;  // no member to take back
    F(0)->teamMembers[1].character = 9;
    F(0)->teamMembers[1].item = 4;
    Cell(table_->rowIndex[9])->lockBits = 3;
    RunStageListReturnState(task_);
    EXPECT_EQ(task_->memberIndex[0], 1);
    EXPECT_EQ(Cell(table_->rowIndex[9])->lockBits, 2);
    EXPECT_EQ(task_->sideLookExtra[0], 4);
    EXPECT_EQ(task_->memberIndex[1], 0);
    EXPECT_EQ(look_.callCount(), 0u);
}

TEST_F(ListReturnTest, TheGridComesBackAndTheSidesChooseAgain) {
    GuestPtr<StagePreview> preview(Alloc(sizeof(StagePreview)));
    preview->level = 0.0f;
    task_->stagePreview = preview.Address();
    task_->framesInState = 24;
    Cell(0)->state = 3;
    RunStageListReturnState(task_);
    EXPECT_EQ(preview->taskState, 12);
    EXPECT_EQ(task_->stagePreview, 0u);
    EXPECT_EQ(Cell(0)->state, 0);
    EXPECT_EQ(task_->state, 6);
    task_->framesInState = 25;
    RunStageListReturnState(task_);
    EXPECT_EQ(task_->state, 6);  // the grid is not up yet
    Cell(0)->state = kGridCellIdle;
    RunStageListReturnState(task_);
    EXPECT_EQ(task_->state, 2);
    EXPECT_EQ(task_->sidePanel[0]->active, 1);
}

}  // namespace
