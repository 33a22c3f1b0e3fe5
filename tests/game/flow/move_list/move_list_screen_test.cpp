// The move list screen: how its task closes, the menu's pages and cursor
// with their sounds, and the demonstration states frame by frame.
#include "game/flow/move_list/move_list_draw.h"
#include "game/flow/move_list/move_list_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/flow/practice/practice_mode.h"
#include "game/framework/game_state_fields.h"
#include "game/flow/match_records.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/placement.h"
#include "game/flow/scenes/restart_sequence.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_task.h"
#include "game/framework/task.h"
#include "game/frontend/in_match/mode_choice.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_support.h"
#include "game/opponent/cpu_sequence.h"
#include "game/opponent/cpu_session.h"
#include "game/opponent/cpu_step.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::flow {
namespace {

using framework::TaskNode;
using guest::testing::FakeRoutine;

class MoveListScreenTest : public guest::testing::GuestTest {
protected:
    MoveListScreenTest() {
        using namespace framework;
        manager_ = InitTaskManager(Alloc(15 + sizeof(TaskManager) + 8 * sizeof(TaskNode)), 0, 8);
        Scheduler()->manager = manager_;
        task_ = SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        Scheduler()->current = task_;
        p_->fighterIndex = 0, q_->fighterIndex = 1;
        p_->opponent = q_, q_->opponent = p_;
        p_->padNumber = 0, q_->padNumber = 1;
        r_ = MoveListRecordOf(0);
        ResetMoveListRecord(r_, p_.Address());
        r_->savedControlMode = 9;
        // Page 0: ten items, item i = (script 100 + i when odd, move 20 + i);
        // page 3: two items.
        for (int32_t page : {0, 1, 2, 3, 4, 5, 6, 7}) {
            const int16_t count = page == 3 ? 2 : 10;
            const GuestAddress t = Alloc(4 + 4 * count);
            Store16(t, uint16_t(count));
            for (int16_t i = 0; i < count; ++i) {
                Store16(t + 4 + 4 * i, uint16_t(i % 2 ? 100 + i : 0));
                Store16(t + 6 + 4 * i, uint16_t(20 + i));
            }
            r_->pageTables[page] = t;
        }
        kinds_ = Alloc(2 * 64);
        r_->dataRefs[kMoveListPlacementKindRef] = kinds_;
        Store32(0x825A028C, p_.Address());
        flow::GetGameState()->gameMode = 7;
    }
    GuestPtr<input::PadInputRecord> Pad(GuestPtr<FighterRecord> f) { return input::BlockPadRecord(f->padNumber); }
    void Press(uint32_t pressed, uint32_t repeat = 0, uint32_t held = 0) {
        Pad(p_)->pressed = pressed, Pad(p_)->repeat = repeat, Pad(p_)->held = held;
    }
    void Frame(uint32_t pressed = 0, uint32_t repeat = 0, uint32_t held = 0) {
        Press(pressed, repeat, held);
        task_->command = 0;
        UpdateMoveListScreen(r_);
    }
    std::vector<int32_t> Sounds() const {
        std::vector<int32_t> out;
        for (const auto& c : sound_.calls()) out.push_back(std::get<0>(c));
        return out;
    }

    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<TaskNode> task_;
    GuestPtr<FighterRecord> p_ = fight::GetFighterRecord(0), q_ = fight::GetFighterRecord(1);
    GuestPtr<MoveListRecord> r_;
    GuestAddress kinds_ = 0;
    FakeRoutine<decltype(sound::PlaySoundEffect)> sound_{&sound::PlaySoundEffect};
    FakeRoutine<decltype(flow::SetSceneKindForMode)> sceneKind_{&flow::SetSceneKindForMode};
    FakeRoutine<decltype(frontend::SetOpponentControlMode)> screenMode_{&frontend::SetOpponentControlMode};
    FakeRoutine<decltype(flow::PositionFightersForStage)> place_{&flow::PositionFightersForStage};
    FakeRoutine<decltype(opponent::SelectCpuSetupSequence)> script_{&opponent::SelectCpuSetupSequence};
    FakeRoutine<decltype(opponent::RunCpuSetupSequence)> step_{&opponent::RunCpuSetupSequence};
    FakeRoutine<decltype(flow::RunModeSevenHook)> hook_{&flow::RunModeSevenHook};
    FakeRoutine<decltype(frontend::RelinkCameraToPlayer)> relink_{&frontend::RelinkCameraToPlayer};
    FakeRoutine<decltype(framework::ClearGameStateFighterFlag)> clearFlag_{&framework::ClearGameStateFighterFlag};
    FakeRoutine<decltype(framework::SetGameStateFighterFlag)> setFlag_{&framework::SetGameStateFighterFlag};
    FakeRoutine<decltype(opponent::LoadCpuPresetsA)> presetsA_{&opponent::LoadCpuPresetsA};
    FakeRoutine<decltype(opponent::LoadCpuPresetsB)> presetsB_{&opponent::LoadCpuPresetsB};
    FakeRoutine<decltype(DrawMoveListPage)> page_{&DrawMoveListPage};
    FakeRoutine<decltype(DrawMoveListRow)> row_{&DrawMoveListRow};
    FakeRoutine<decltype(DrawRowBox)> box_{&DrawRowBox};
    FakeRoutine<decltype(DrawMoveListExtraPage)> extra_{&DrawMoveListExtraPage};
    FakeRoutine<decltype(DrawMoveListHint)> hint_{&DrawMoveListHint};
};

TEST_F(MoveListScreenTest, TheTaskClosesOnItsConditions) {
    FakeRoutine<decltype(frontend::ResumeCoveredTopScreen)> resume(&frontend::ResumeCoveredTopScreen);
    FakeRoutine<decltype(frontend::GetTopScreenControllerState)> controller(&frontend::GetTopScreenControllerState);
    FakeRoutine<decltype(UpdateMoveListScreen)> update(&UpdateMoveListScreen);
    const struct {
        const char* name;
        uint32_t fighter;
        bool opponent;
        uint32_t controllerState, pressed;
        int32_t state;
        bool ends, resumes;
        int32_t sound;  // -1: none
        bool updates;
    } cases[] = {
        {"runs", 0, true, 0, 0, 0, false, false, -1, true},
        {"no such fighter", 5, true, 0, 0, 0, true, true, -1, false},
        {"a negative number", uint32_t(-1), true, 0, 0, 0, true, true, -1, false},
        {"no opponent", 0, false, 0, 0, 0, true, true, -1, false},
        {"the screen list closes", 0, true, 256, 0, 0, true, false, -1, false},
        {"closed", 0, true, 0, 0x0020, 0, true, true, 15, false},
        {"left", 0, true, 0, 0x8000, 0, true, false, 15, false},
        {"close buttons in a demonstration", 0, true, 0, 0x4000, 3, false, false, -1, true},
    };
    for (const auto& c : cases) {
        const size_t resumed = resume.callCount(), sounds = sound_.callCount(), updates = update.callCount();
        Store32(kMoveListFighterWord, c.fighter);
        p_->opponent = c.opponent ? q_ : GuestPtr<FighterRecord>();
        controller.Returns(c.controllerState);
        Press(c.pressed);
        r_->state = c.state;
        p_->holdFlag = 1;
        task_->command = 0;
        RunMoveListTask();
        EXPECT_EQ(task_->command, c.ends ? 1u : 0u) << c.name;
        EXPECT_EQ(resume.callCount() - resumed, c.resumes ? 1u : 0u) << c.name;
        EXPECT_EQ(sound_.callCount() - sounds, c.sound < 0 ? 0u : 1u) << c.name;
        EXPECT_EQ(update.callCount() - updates, c.updates ? 1u : 0u) << c.name;
        if (c.pressed == 0x8000) {
            EXPECT_EQ(p_->holdFlag, 0) << c.name;
        }
    }
}

TEST_F(MoveListScreenTest, PagesRunThroughTheExtraPageBothWays) {
    struct Step {
        uint32_t repeat;
        int32_t page, extra;
    };
    const Step forward[] = {{0x0400, 1, 0}, {0x0400, 2, 0}, {0x0400, 3, 0}, {0x0400, 4, 0},
                            {0x0400, 5, 0}, {0x0400, 6, 0}, {0x0400, 7, 0}, {0x0400, 7, 1},
                            {0x0400, 0, 0}, {0x0800, 7, 1}, {0x0800, 7, 0}, {0x0800, 6, 0}};
    for (const Step& s : forward) {
        Frame(0, s.repeat);
        EXPECT_EQ(r_->page, s.page);
        EXPECT_EQ(r_->extraPage, s.extra) << s.page;
    }
    EXPECT_EQ(Sounds(), std::vector<int32_t>(12, 17));
    EXPECT_EQ(extra_.callCount(), 2u);
    // A fighter of kind 2 or 18 never reaches page 4.
    for (int16_t kind : {2, 18}) {
        p_->colourA = kind;
        r_->page = 3, r_->extraPage = 0;
        Frame(0, 0x0400);
        EXPECT_EQ(r_->page, 5) << kind;
        Frame(0, 0x0800);
        EXPECT_EQ(r_->page, 3) << kind;
    }
    // A held cursor button blocks the page buttons.
    p_->colourA = 0;
    const size_t sounds = sound_.callCount();
    Frame(0, 0x0400, 0x2000);
    EXPECT_EQ(r_->page, 3);
    EXPECT_EQ(sound_.callCount(), sounds);
}

TEST_F(MoveListScreenTest, TheCursorKeepsWithinThePageAndSoundsOnlyWhenItMoves) {
    const struct {
        const char* name;
        int32_t page, first, row;
        uint32_t repeat, held;
        int32_t firstAfter, rowAfter;
        bool sound;
    } cases[] = {
        {"up at the top", 0, 0, 0, 0x2000, 0, 0, 0, false},
        {"up scrolls", 0, 3, 0, 0x2000, 0, 2, 0, true},
        {"up a row", 0, 3, 2, 0x2000, 0, 3, 1, true},
        {"down a row", 0, 0, 1, 0x1000, 0, 0, 2, true},
        {"down scrolls", 0, 2, 3, 0x1000, 0, 3, 3, true},
        {"down at the end", 0, 6, 3, 0x1000, 0, 6, 3, false},
        {"a page of two items", 3, 0, 3, 0x1000, 0, 0, 3, false},
        {"blocked by a held page button", 0, 3, 2, 0x2000, 0x0800, 3, 2, false},
    };
    for (const auto& c : cases) {
        r_->page = c.page, r_->firstItem[c.page] = c.first, r_->cursorRow = c.row;
        const size_t sounds = sound_.callCount();
        Frame(0, c.repeat, c.held);
        EXPECT_EQ(r_->firstItem[c.page], c.firstAfter) << c.name;
        EXPECT_EQ(r_->cursorRow, c.rowAfter) << c.name;
        EXPECT_EQ(sound_.callCount() - sounds, c.sound ? 1u : 0u) << c.name;
    }
    EXPECT_EQ(page_.callCount(), 8u) << "the page is drawn every menu frame";
}

TEST_F(MoveListScreenTest, ADemonstrationStartsOnlyAfterThirtyFramesInPracticeMode) {
    for (int i = 0; i < 30; ++i) Frame(0x0040);
    EXPECT_EQ(r_->state, 0) << "30 frames are not enough";
    Frame(0x0040);
    EXPECT_EQ(r_->state, kDemonstrationSetUp);
    EXPECT_EQ(p_->controlMode, 40);
    EXPECT_EQ(std::get<1>(sceneKind_.calls().back()), 7);
    EXPECT_EQ(Sounds().back(), 19);
    r_->state = 0, r_->frameCounter = 100;
    flow::GetGameState()->gameMode = 5;
    Frame(0x0040);
    EXPECT_EQ(r_->state, 0) << "never outside game mode 7";
}

TEST_F(MoveListScreenTest, EachPlacementKindPlacesTheFightersAndSetsTheirModes) {
    const struct {
        uint16_t kind;
        int32_t separation, turn, flag, opponent, player;
        int32_t screenMode;  // -1: not set
    } cases[] = {
        {0, 1, -1, 0, 43, 40, -1},  {1, 0, -1, 0, 43, 40, -1}, {2, 0, 1, 1, 43, 40, -1},   {3, 0, 5, 1, 43, 40, -1},
        {4, 0, 3, 0, 43, 40, -1},   {5, 0, -1, 1, 6, 40, 6},   {6, 2, -1, 0, 43, 40, -1},  {7, 3, -1, 0, 43, 40, -1},
        {8, 0, -1, 0, 7, 40, 7},    {9, 0, -1, 0, 13, 40, 13}, {10, 0, -1, 0, 14, 40, 14}, {11, 0, -1, 0, -5, 13, -1},
        {12, 0, -1, 0, -5, 14, -1}, {13, 0, 4, 0, 43, 40, -1}, {14, 1, -1, 0, 43, 40, 43}, {200, 1, -1, 0, 43, 40, 43},
    };
    r_->cursorRow = 1;  // item 1: move 21
    for (const auto& c : cases) {
        Store16(kinds_ + 2 * 21, c.kind);
        r_->state = kDemonstrationSetUp;
        q_->controlMode = -5;
        const size_t modes = screenMode_.callCount();
        Frame();
        ASSERT_FALSE(place_.calls().empty());
        const auto [selector, separation, turn] = place_.calls().back();
        EXPECT_EQ(selector, -1);
        EXPECT_EQ(separation, c.separation) << c.kind;
        EXPECT_EQ(turn, c.turn) << c.kind;
        EXPECT_EQ(r_->placementFlag, c.flag) << c.kind;
        EXPECT_EQ(q_->controlMode, c.opponent) << c.kind;
        EXPECT_EQ(p_->controlMode, c.player) << c.kind;
        EXPECT_EQ(screenMode_.callCount() - modes, c.screenMode < 0 ? 0u : 1u) << c.kind;
        if (c.screenMode >= 0) {
            EXPECT_EQ(std::get<1>(screenMode_.calls().back()), c.screenMode) << c.kind;
        }
        EXPECT_EQ(r_->state, kDemonstrationPause);
        EXPECT_EQ(Load32(kDemonstrationPlacementWord), 1u);
    }
    EXPECT_GE(presetsA_.callCount(), 2u) << "kinds 11 and 12 load the controlling fighter's presets";
}

TEST_F(MoveListScreenTest, TheDemonstrationLoopsThroughItsStates) {
    r_->cursorRow = 1;  // item 1: first script 101, move 21
    r_->state = kDemonstrationSetUp;
    Frame();
    ASSERT_EQ(r_->state, kDemonstrationPause);
    int frames = 0;
    while (r_->state == kDemonstrationPause && frames < 100) Frame(), ++frames;
    EXPECT_EQ(frames, 32) << "the pause leaves on its 32nd frame";
    Frame();  // the scripts start: the first one runs
    EXPECT_EQ(r_->state, kDemonstrationFirstScript);
    EXPECT_EQ(std::get<1>(script_.calls().back()), 101);
    step_.Returns(0);
    Frame();
    EXPECT_EQ(r_->state, kDemonstrationFirstScript);
    step_.Returns(1);
    Frame();
    EXPECT_EQ(r_->state, kDemonstrationSecondScript);
    EXPECT_EQ(std::get<1>(script_.calls().back()), 21);
    Frame();
    EXPECT_EQ(r_->state, kDemonstrationRest);
    // At rest for 31 frames; one frame out of rest starts the count again.
    p_->shortVariables[1] = 1, p_->shortVariables[2] = 0;
    for (int i = 0; i < 20; ++i) Frame();
    p_->shortVariables[1] = 0;
    Frame();
    EXPECT_EQ(r_->idleFrames, 0);
    p_->shortVariables[1] = 1;
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(r_->state, kDemonstrationRest);
    Frame();
    EXPECT_EQ(r_->state, kDemonstrationSetUp) << "31 frames at rest: again";
    // With short variable 3 set it waits for 61.
    r_->state = kDemonstrationRest, r_->idleFrames = 0;
    p_->shortVariables[3] = 1;
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(r_->state, kDemonstrationRest);
    Frame();
    EXPECT_EQ(r_->state, kDemonstrationSetUp);
    // A first script of 0 goes straight to the second.
    r_->cursorRow = 0;
    r_->state = kDemonstrationStartScripts;
    Frame();
    EXPECT_EQ(r_->state, kDemonstrationSecondScript);
    EXPECT_EQ(std::get<1>(script_.calls().back()), 20);
    EXPECT_GE(hint_.callCount(), 100u) << "the hint line every demonstration frame";
}

TEST_F(MoveListScreenTest, AStopGivesTheOpponentBackAndOnlyThePauseResetsTheCamera) {
    for (int32_t state :
         {int32_t(kDemonstrationPause), int32_t(kDemonstrationFirstScript), int32_t(kDemonstrationRest)}) {
        const size_t relinked = relink_.callCount();
        r_->state = state;
        step_.Returns(0);
        Frame(0x4000);
        EXPECT_EQ(r_->state, kMoveListMenu) << state;
        EXPECT_EQ(p_->controlMode, 1);
        EXPECT_EQ(q_->controlMode, 9) << "the saved mode";
        EXPECT_EQ(std::get<1>(screenMode_.calls().back()), 9);
        EXPECT_EQ(p_->holdFlag, 1);
        EXPECT_EQ(Sounds().back(), 6);
        EXPECT_EQ(relink_.callCount() - relinked, state == kDemonstrationPause ? 1u : 0u) << state;
    }
    // In state 3 the pads are cleared before the check: no stop.
    r_->state = kDemonstrationStartScripts;
    Frame(0x4000);
    EXPECT_NE(r_->state, kMoveListMenu);
}

TEST_F(MoveListScreenTest, TheOverlayTogglesInADemonstrationAndTheFacingIsExchangedForFighterOne) {
    r_->state = kDemonstrationFirstScript;
    step_.Returns(0);
    Frame(0x0200);
    EXPECT_EQ(r_->rowOverlay, 0);
    Frame(0x0200);
    EXPECT_EQ(r_->rowOverlay, 1);
    EXPECT_EQ(row_.callCount(), 1u) << "the overlay row is drawn while the flag is on";
    r_->state = kMoveListMenu;
    Frame(0x0200);
    EXPECT_EQ(r_->rowOverlay, 1) << "no toggle in the menu";
    // Fighter 1's set-ups exchange the two records' facing and body block.
    GuestPtr<MoveListRecord> r1 = MoveListRecordOf(1);
    ResetMoveListRecord(r1, q_.Address());
    r1->pageTables[0] = r_->pageTables[0];
    p_->yaw = 1.0f, q_->yaw = 2.0f;
    p_->bodyX = 10.0f, q_->bodyX = 20.0f;
    for (float expected : {1.0f, 2.0f}) {
        r1->state = kDemonstrationSetUp;
        UpdateMoveListScreen(r1);
        EXPECT_EQ(q_->yaw, expected);
        EXPECT_EQ(p_->bodyX, expected == 1.0f ? 20.0f : 10.0f);
    }
}

TEST_F(MoveListScreenTest, ByteVariable51StopsTheScreen) {
    for (GuestPtr<FighterRecord> f : {p_, q_}) {
        p_->byteVariables[51] = 0, q_->byteVariables[51] = 0;
        f->byteVariables[51] = 1;
        r_->state = kDemonstrationRest;
        Frame();
        EXPECT_EQ(task_->command, 1u);
        EXPECT_EQ(r_->state, 0);
        EXPECT_EQ(q_->controlMode, 9);
        EXPECT_EQ(std::get<1>(sceneKind_.calls().back()), 3);
    }
}

}  // namespace
}  // namespace game::flow
