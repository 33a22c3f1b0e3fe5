// State 2 of the selection screen: the sides' input, joining, steps and the
// hand-off, on side panels with their real class table (cell, cursor input,
// cursor placing).
#include <cstring>

#include "game/frontend/selection/picker_objects.h"
#include "game/fight/tasks/character_setup.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/flow/match_rules/opponent_rules.h"
#include "game/flow/match_rules/team_rules.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/variant_table.h"
#include "game/frontend/selection/selection_cursors.h"
#include "game/frontend/selection/selection_grid.h"
#include "game/frontend/selection/selection_items.h"
#include "game/frontend/selection/drawing/selection_labels.h"
#include "game/frontend/selection/selection_prompts.h"
#include "game/frontend/selection/selection_side_steps.h"
#include "game/frontend/selection/selection_sides.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "game/text/screens/button_assignments.h"
#include "game/text/text_tables.h"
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
input::PadInputRecord& Pad(int p) { return input::PadTime()->input.slots[p]; }

using SideFake = FakeRoutine<void(GuestPtr<SelectionScreenTask>, int32_t)>;

class SideStepsTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        task_ = GuestPtr<SelectionScreenTask>(Alloc(sizeof(SelectionScreenTask)));
        const GuestAddress vtable = frontend::g_pickerImageData.pickerSlotClass;
        Store32(vtable + 4 * frontend::kSidePanelRefresh, kRefreshSlot);
        Store32(vtable + 4 * frontend::kSidePanelGetCurrent, GUEST_ADDRESS_OF(frontend::GetPickerCurrent));
        Store32(vtable + 4 * frontend::kSidePanelMoveCursor, GUEST_ADDRESS_OF(MoveGridCursor));
        Store32(vtable + 4 * frontend::kSidePanelPlaceCursor, GUEST_ADDRESS_OF(MoveCursorMark));
        for (int s = 0; s < 2; ++s) {
            GuestPtr<GridSidePanel> panel(Alloc(sizeof(GridSidePanel)));
            panel->vtable = vtable;
            panel->first = 0;
            panel->second = 29;
            panel->current = int16_t(s == 0 ? 6 : 8);
            panel->active = 1;
            task_->sidePanel[s] = panel;
            task_->sideJoined[s] = 1;
            task_->sideStep[s] = 1;
            task_->sideNameLabel[s] = Alloc(sizeof(ValueLabel));
            task_->sidePromptFlags[s] = 0xF;  // prompts already shown
            F(s)->controlKind = 0;
            F(s)->humanControlled = 1;
            F(s)->padNumber = int8_t(s);
        }
        flow::GetGameState()->gameMode = 1;
        flow::GetGameState()->modeSetB = 0;
        prompt_.Invokes([this](uint32_t, int32_t, GuestAddress, uint32_t, uint32_t, uint32_t) {
            return GuestPtr<TaskNode>(Alloc(sizeof(TaskNode)));
        });
        names_.Invokes([](uint32_t id) { return 0x30800000u + id; });
    }
    void Press(int s, uint32_t press, uint32_t step = 0) {
        F(s)->buttonsB = press;
        F(s)->directionB = step;
    }
    void Frame() {
        RunSideSelectionState(task_);
        for (int s = 0; s < 2; ++s) Press(s, 0, 0);
        for (int p = 0; p < 4; ++p) Pad(p).pressed = Pad(p).repeat = 0;
    }
    GuestPtr<GridSidePanel> P(int s) { return task_->sidePanel[s]; }

    static constexpr GuestAddress kRefreshSlot = 0x90F00300;
    GuestPtr<SelectionScreenTask> task_;
    FakeRoutine<void(GuestAddress, int32_t)> refresh_{kRefreshSlot};
    FakeRoutine<void(int32_t)> soundA_{&flow::PlayMenuSoundA};
    FakeRoutine<void(int32_t)> soundB_{&flow::PlayMenuSoundB};
    FakeRoutine<void(int32_t)> soundC_{&flow::PlayMenuSoundC};
    FakeRoutine<void(int32_t)> setSlot_{&flow::SetModeSlotWord};
    FakeRoutine<void(int32_t)> clearSlot_{&flow::ClearModeSlotWord};
    FakeRoutine<GuestPtr<TaskNode>(uint32_t, int32_t, GuestAddress, uint32_t, uint32_t, uint32_t)> prompt_{
        &framework::SpawnTaskUnderCurrent};
    FakeRoutine<GuestAddress(uint32_t, int32_t)> lookup_{&text::LookupText};
    SideFake present_{&StartSidePresentation};
    SideFake release_{&ReleaseSideFighter};
    SideFake reset_{&ResetPlayerSelection};
    SideFake show_{&ShowSidePanel};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t)> characterEx_{&fight::SetFighterCharacterEx};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t)> look_{&fight::SetFighterLook};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t)> optionWords_{&fight::SetFighterOptionWords};
    FakeRoutine<int32_t(GuestPtr<fight::FighterRecord>, int32_t)> rule_{&fight::EvaluateFighterRule};
    FakeRoutine<void(GuestPtr<ValueLabel>, uint32_t)> label_{&SetValueLabel};
    FakeRoutine<void(GuestPtr<SideItem>, uint32_t)> item_{&SetSelectionItemValue};
    FakeRoutine<void(GuestPtr<GridSidePanel>, GuestPtr<GridSidePanel>)> highlights_{&UpdatePanelHighlights};
    FakeRoutine<uint32_t(uint32_t)> names_{&text::GetCharacterTableWord};
    FakeRoutine<void(GuestAddress, int32_t)> sceneKind_{&flow::SetSceneKindForMode};
    FakeRoutine<int32_t(int32_t, float)> effect_{&sound::PlaySoundEffect};
    FakeRoutine<uint32_t()> random_{&framework::RandomNextA};
};

TEST_F(SideStepsTest, AFreePadConfirmsAndIsHandedToTheSide) {
    F(0)->humanControlled = 0;
    F(0)->padNumber = -1;
    F(1)->padNumber = 1;
    Pad(1).pressed = 0x40;  // the other side's pad: not listened to
    Pad(2).pressed = 0x40;
    Frame();
    EXPECT_EQ(F(0)->humanControlled, 1);
    EXPECT_EQ(F(0)->padNumber, 2);
    EXPECT_EQ(task_->sideStep[0], 6);
    ASSERT_EQ(present_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(present_.calls()[0]), 0);
    ASSERT_EQ(characterEx_.callCount(), 1u);
    EXPECT_EQ(characterEx_.calls()[0], std::make_tuple(F(0).Address(), 7, int32_t(P(0)->currentVariant), 1));
}

TEST_F(SideStepsTest, TwoPadsAtOnceTheLowerWins) {
    F(0)->humanControlled = 0;
    F(0)->padNumber = -1;
    F(1)->padNumber = 1;
    Pad(3).pressed = 0x40;
    Pad(0).pressed = 0x40;
    Frame();
    EXPECT_EQ(F(0)->padNumber, 0);
}

TEST_F(SideStepsTest, AComputerSideGetsNoInputAndIsNeverJoinedHere) {
    F(1)->controlKind = 1;
    F(1)->humanControlled = 0;
    task_->sideJoined[1] = 0;
    task_->sideStep[1] = 6;
    Pad(2).pressed = 0x40;
    Pad(2).repeat = 0x400;
    Frame();
    EXPECT_EQ(show_.callCount(), 0u);
    EXPECT_EQ(task_->sideJoined[1], 0);
    EXPECT_EQ(P(1)->current, 8);
}

TEST_F(SideStepsTest, AnUnjoinedPlayerSideJoins) {
    task_->sideJoined[0] = 0;
    task_->sideStep[0] = 6;
    Frame();
    ASSERT_EQ(show_.callCount(), 1u);
    EXPECT_EQ(task_->sideStep[0], 1);
    task_->teamSelect = 1;
    task_->sideStep[0] = 6;
    Frame();
    EXPECT_EQ(task_->sideStep[0], 0);
}

TEST_F(SideStepsTest, TeamSizeAtItsBounds) {
    task_->teamSelect = 1;
    task_->maxMembers = 3;
    task_->sideStep[0] = 0;
    task_->sideStep[1] = 6;
    struct Case {
        int16_t count;
        uint32_t bits;
        int16_t after;
        size_t sounds;
    };
    const Case cases[] = {{1, 0x800, 1, 0}, {2, 0x800, 1, 1}, {3, 0x400, 3, 0}, {2, 0x400, 3, 1}, {2, 0xC00, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " " << c.bits);
        FakeRoutine<void(int32_t)> move(&flow::PlayMenuSoundC);
        task_->memberCount[0] = c.count;
        Press(0, 0, c.bits);
        Frame();
        EXPECT_EQ(task_->memberCount[0], c.after);
        EXPECT_EQ(move.callCount(), c.sounds);
    }
}

TEST_F(SideStepsTest, TeamSizeConfirmStartsTheFirstMember) {
    task_->teamSelect = 1;
    task_->maxMembers = 3;
    task_->sideStep[0] = 0;
    task_->sideStep[1] = 6;
    task_->memberCount[0] = 2;
    task_->countPanel[0] = Alloc(sizeof(CountPanel));
    task_->memberSlot[0][0] = Alloc(sizeof(MemberSlot));
    Press(0, 0x40);
    Frame();
    EXPECT_EQ(task_->sideStep[0], 1);
    EXPECT_EQ(F(0)->word4BDC, 2);
    EXPECT_EQ(F(0)->progressTotal, 2);
    EXPECT_EQ(GuestPtr<CountPanel>(task_->countPanel[0])->state, 2);
    EXPECT_EQ(GuestPtr<MemberSlot>(task_->memberSlot[0][0])->state, kMemberChoosing);
    EXPECT_EQ(soundA_.callCount(), 1u);
}

TEST_F(SideStepsTest, AnyKeyClosesAPrompt) {
    const GuestAddress prompt = Alloc(sizeof(SidePrompt));
    task_->sidePrompt[0] = prompt;
    task_->sideStep[0] = 6;
    Press(0, 0, 0x0020);
    Frame();
    EXPECT_EQ(GuestPtr<SidePrompt>(prompt)->mode, kPromptClose);
    EXPECT_EQ(task_->sidePrompt[0], 0u);
}

TEST_F(SideStepsTest, APromptOncePerSide) {
    task_->sidePromptFlags[0] = 0;
    g_selectionImageData.promptDescriptor = 0x8200E000;
    lookup_.Returns(0x30A00000);
    Frame();
    ASSERT_NE(task_->sidePrompt[0], 0u);
    GuestPtr<SidePrompt> p(task_->sidePrompt[0]);
    EXPECT_EQ(p->side, 0);
    EXPECT_EQ(p->text, 0x30A00000u);
    EXPECT_EQ(std::get<0>(lookup_.calls().at(0)), 0x03000001u);
    EXPECT_EQ(Load32(p.Address()), 0x8200E000u);
    Frame();
    EXPECT_EQ(lookup_.callCount(), 1u);
}

TEST_F(SideStepsTest, MoveAndConfirmInOneFrameTheMoveWins) {
    Press(0, 0x40, 0x400);
    Frame();
    EXPECT_EQ(P(0)->current, 7);
    EXPECT_EQ(task_->sideStep[0], 1);
    EXPECT_EQ(soundC_.callCount(), 1u);
    EXPECT_EQ(characterEx_.callCount(), 0u);
    // The preview follows the move.
    ASSERT_EQ(look_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(look_.calls()[0]), 8);
    EXPECT_EQ(F(0)->gridRowShown, 8);
}

TEST_F(SideStepsTest, TimeUpConfirmsWithoutAPress) {
    task_->timeUp = 1;
    task_->inputBlocked = 1;
    Frame();
    EXPECT_EQ(task_->sideStep[0], 6);
    EXPECT_EQ(task_->sideStep[1], 6);
    EXPECT_EQ(characterEx_.callCount(), 2u);
}

TEST_F(SideStepsTest, GameMode7HandsSide1ToSide0sButtons) {
    flow::GetGameState()->gameMode = 7;
    F(1)->controlKind = 1;  // the computer's side, chosen by side 0's player
    F(1)->humanControlled = 0;
    task_->sideJoined[1] = 0;
    task_->sideStep[1] = 6;
    show_.Invokes([](GuestPtr<SelectionScreenTask> t, int32_t s) { t->sideJoined[s] = 1; });
    Press(0, 0x40);
    Frame();
    EXPECT_EQ(task_->sideJoined[1], 1);  // joined after the side loop
    EXPECT_EQ(task_->sideStep[0], 7);
    EXPECT_EQ(task_->sideStep[1], 3);
    // Side 1's cursor follows side 0's buttons now.
    Press(0, 0, 0x400);
    Frame();
    EXPECT_EQ(P(1)->current, 9);
    EXPECT_EQ(P(0)->current, 6);
    EXPECT_EQ(setSlot_.calls().back(), std::make_tuple(1));
    // Backing out of step 3: side 1 leaves, side 0 rests for the frame, then chooses again.
    Press(0, 0x20);
    Frame();
    ASSERT_EQ(reset_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(reset_.calls()[0]), 1);
    ASSERT_EQ(release_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(release_.calls()[0]), 0);
    EXPECT_EQ(task_->sideStep[0], 1);
}

// A side that backs out of its finished choice (the other side has joined)
// goes back to choosing its character; while the fighter's word +0x1540 is 0
// the mode's progress tables start again: 33 shorts from 0x825A1120 cleared,
// the 99 from 0x825A1168 set to -1, the team tables' counters cleared.
TEST_F(SideStepsTest, BackingOutOfAFinishedChoiceResetsTheProgressTables) {
    constexpr GuestAddress kCleared = 0x825A1120, kUnset = 0x825A1168;
    for (uint32_t word : {0u, 1u}) {
        SCOPED_TRACE(word);
        task_->sideStep[0] = 6;
        F(0)->word1540 = word;
        Store16(kCleared + 2 * 32, 7);
        Store16(kUnset, 7);
        Store16(kUnset + 2 * 98, 7);
        Store16(kUnset + 2 * 99, 7);  // past the 99
        Store16(flow::kTeamTableAddress, 3), Store16(flow::kTeamTableAddress + 6, 5);
        Store16(flow::kTeamTableAddress + 8, 0xFFFF);
        Store16(flow::kTeamTableExtendedAddress, 0xFFFF);
        Press(0, 0x20);
        Frame();
        EXPECT_EQ(task_->sideStep[0], 1);
        const bool reset = word == 0;
        EXPECT_EQ(int16_t(Load16(kCleared + 2 * 32)), reset ? 0 : 7);
        EXPECT_EQ(int16_t(Load16(kUnset)), reset ? -1 : 7);
        EXPECT_EQ(int16_t(Load16(kUnset + 2 * 98)), reset ? -1 : 7);
        EXPECT_EQ(int16_t(Load16(kUnset + 2 * 99)), 7);
        EXPECT_EQ(int16_t(Load16(flow::kTeamTableAddress + 6)), reset ? 0 : 5);
    }
}

TEST_F(SideStepsTest, ARandomCellWithNothingToPickConfirmsNothing) {
    P(0)->current = kRandomCell;
    table_->rows[kRandomCell].rowId = -2;
    for (int i = 0; i < kGridCells; ++i) Cell(i)->locked = uint8_t(i == kRandomCell ? 0 : 1);
    Press(0, 0x40);
    Frame();
    EXPECT_EQ(task_->sideStep[0], 1);
    EXPECT_EQ(random_.callCount(), 0u);
    EXPECT_EQ(characterEx_.callCount(), 0u);
    // With one cell open the pick lands there.
    Cell(11)->locked = 0;
    random_.Returns(7);
    Press(0, 0x40);
    Frame();
    EXPECT_EQ(P(0)->current, 11);
    EXPECT_EQ(task_->sideStep[0], 6);
}

TEST_F(SideStepsTest, TheSideThatMovedOntoTheSameLookGivesWay) {
    P(0)->current = 7;
    P(0)->currentVariant = 2;
    P(0)->keptVariant = 2;
    P(1)->current = 8;
    P(1)->currentVariant = 2;
    P(1)->keptVariant = 2;
    Press(1, 0, 0x800);  // side 1 onto side 0's cell
    Frame();
    EXPECT_EQ(P(1)->current, 7);
    EXPECT_EQ(P(0)->currentVariant, 2);
    EXPECT_NE(P(1)->currentVariant, 2);
}

TEST_F(SideStepsTest, BothReachTheSameCellSide0GivesWay) {
    P(0)->current = 6;
    P(1)->current = 8;
    for (int s = 0; s < 2; ++s) P(s)->currentVariant = P(s)->keptVariant = 1;
    Press(0, 0, 0x400);
    Press(1, 0, 0x800);
    Frame();
    EXPECT_EQ(P(0)->current, 7);
    EXPECT_EQ(P(1)->current, 7);
    EXPECT_NE(P(0)->currentVariant, P(1)->currentVariant);
    EXPECT_EQ(P(1)->currentVariant, 1);
}

TEST_F(SideStepsTest, TheHandOffWaitsForTheReadyWord) {
    task_->sideStep[0] = 6;
    task_->sideJoined[1] = 0;
    F(1)->controlKind = 1;
    F(1)->humanControlled = 0;
    Frame();
    EXPECT_EQ(task_->state, 0);
    EXPECT_EQ(std::get<1>(sceneKind_.calls().at(0)), 0);  // decided
    F(0)->displayEnableMain = 1;
    Frame();
    EXPECT_EQ(task_->state, 3);
    // In a team battle at once.
    task_->state = 2;
    F(0)->displayEnableMain = 0;
    task_->teamSelect = 1;
    Frame();
    EXPECT_EQ(task_->state, 3);
}

TEST_F(SideStepsTest, CharactersWithoutPagesPassStep2InOneFrame) {
    flow::GetGameState()->modeSetB = 1;
    task_->sideStep[1] = 6;
    for (int16_t code : {24, 30, 31, 32}) {
        SCOPED_TRACE(code);
        FakeRoutine<void(int32_t)> confirm(&flow::PlayMenuSoundA);
        table_->rows[6].rowId = code;
        task_->sideStep[0] = 2;
        task_->stepEntered[0] = 0;
        Frame();
        EXPECT_EQ(task_->sideStep[0], 6);
        EXPECT_EQ(confirm.callCount(), code == 24 ? 0u : 1u);
    }
}

TEST_F(SideStepsTest, TheOptionPageStepPagesAndGoesBack) {
    flow::GetGameState()->modeSetB = 1;
    task_->sideStep[1] = 6;
    task_->sideStep[0] = 2;
    GuestPtr<InfoPanelTask> info(Alloc(sizeof(InfoPanelTask)));
    task_->sideInfoPanel[0] = info.Address();
    task_->sideLookExtra[0] = 2;
    FakeRoutine<int32_t(int32_t, int32_t, int32_t, GuestPtr<be<uint32_t>>)> texts(&GetIndexedTextPointer);
    texts.Returns(0x101);
    FakeRoutine<int32_t(GuestPtr<InfoPanelTask>, uint32_t)> scroll(&ScrollInfoPanelText);
    Frame();  // entering the step
    EXPECT_EQ(info->page, 1);
    EXPECT_EQ(info->character, 7);
    EXPECT_EQ(info->pageUsable[10], 1);
    EXPECT_EQ(task_->stepEntered[0], 1);
    for (int p = 0; p < kInfoPanelPages; ++p) info->pageUsable[p] = 1;
    Press(0, 0, 0x400);
    Frame();
    EXPECT_EQ(info->page, 2);
    // The new page (plus 1) becomes the fighter's item and its part is asked for again.
    EXPECT_EQ(F(0)->short8C, 3);
    EXPECT_EQ(F(0)->loadState2, 1);  // a load request
    EXPECT_EQ(task_->sideLookExtra[0], 3);
    Press(0, 0x20);
    Frame();
    EXPECT_EQ(task_->sideStep[0], 1);
    EXPECT_EQ(info->slideState, 2);
}

TEST_F(SideStepsTest, TheLevelStep) {
    flow::GetGameState()->gameMode = 3;
    task_->sideStep[1] = 6;
    task_->sideStep[0] = 5;
    GuestPtr<SideLevelObject> level(Alloc(sizeof(SideLevelObject)));
    level->side = 0;
    task_->sideLevelSelector[0] = level.Address();
    F(0)->levelSetting = 4;
    Frame();
    EXPECT_EQ(level->level, 4);
    Press(0, 0, 0x400);
    Frame();
    EXPECT_EQ(level->level, 5);
    EXPECT_EQ(soundC_.callCount(), 1u);
    Press(0, 0x40);
    Frame();
    EXPECT_EQ(task_->sideStep[0], 6);
    EXPECT_EQ(level->state, 2);
    EXPECT_EQ(present_.callCount(), 1u);
}

TEST_F(SideStepsTest, ATeamOfThreeNeedsThreeConfirms) {
    flow::GetGameState()->gameMode = 5;
    task_->teamSelect = 1;
    task_->memberCount[0] = 3;
    task_->maxMembers = 8;
    task_->sideStep[1] = 6;
    for (int k = 0; k < 3; ++k) {
        Press(0, 0x40);
        Frame();
        EXPECT_EQ(task_->memberIndex[0], k + 1);
        EXPECT_EQ(F(0)->teamMembers[k].character, int16_t(table_->rows[P(0)->current].rowId));
        EXPECT_NE(Cell(P(0)->current)->lockBits & 1, 0);
        // The same character cannot be taken again.
        Press(0, 0x40);
        Frame();
        EXPECT_EQ(task_->memberIndex[0], k + 1);
        if (k < 2) {
            EXPECT_EQ(task_->sideStep[0], 1);
            Press(0, 0, 0x400);
            Frame();
        }
    }
    EXPECT_EQ(task_->sideStep[0], 6);
}

}  // namespace
