// End to end: a match session task run by the task runner starts the
// selection screen, which goes from its set-up to the switch to the fight
// with scripted pads in game mode 3 (side 0 joins, moves, confirms, sets a
// level, turns the stage carousel and confirms a stage), and the way back to
// the menus when the selection is left.
#include <cstring>
#include <functional>
#include <map>

#include "game/camera/blend_set.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_node.h"
#include "game/fight/motion/pad_input.h"
#include "game/frontend/selection/selection_cursors.h"
#include "game/frontend/selection/selection_frame.h"
#include "game/frontend/selection/selection_grid.h"
#include "game/frontend/selection/drawing/selection_labels.h"
#include "game/frontend/selection/selection_lists.h"
#include "game/frontend/selection/selection_resident.h"
#include "game/frontend/selection/selection_session.h"
#include "game/frontend/selection/selection_sides.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/tasks/character_setup.h"
#include "game/fight/tasks/fighter_setters.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/task_runner.h"
#include "game/render/draw/sprite_entries.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/records/buffer_slot.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/skeleton/drift_element.h"
#include "game/frontend/selection/picker_objects.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/progress/presence.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/framework/accessors.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/online/session/online_manager.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/progress/session.h"
#include "game/progress/slot_maps.h"
#include "game/progress/stage_load.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/frame/render_tasks.h"
#include "game/render/frame/screen_effect.h"
#include "game/render/frame/view_setup.h"
#include "game/render/view_records.h"
#include "game/sound/sound_packs.h"
#include "game/sound/sound_requests.h"
#include "game/text/hud_popup.h"
#include "game/text/screens/button_assignments.h"
#include "game/text/text_tables.h"
#include "selection_fixture.h"
#include "support/fake_routine.h"
#include "game/progress/unlocks/unlock_scene.h"
#include "game/sound/music.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using framework::TaskNode;
using game::frontend::testing::SelectionTest;
using guest::testing::FakeRoutine;

namespace {

using game::frontend::testing::F;
constexpr GuestAddress kCellUpdate = 0x90F00600;

class SelectionMatchTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        constexpr uint32_t kNodes = 160;
        GuestAddress block = Alloc(sizeof(TaskManager) + kNodes * sizeof(TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, kNodes);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        GuestPtr<render::ViewRecord> view(Alloc(sizeof(render::ViewRecord), 16));
        Store32(render::kCurrentViewAddress, view.Address());
        Store32(view.Address() + render::kViewNumberOffset, 1);
        input::PadTime()->frameStep = 1.0f;
        // The image's descriptors: the session, the screen, and grid cells
        // that come up on their first frame.
        SelectionImageData& d = g_selectionImageData;
        d.selectionScreenDescriptor =
            PlaceVtable({GUEST_ADDRESS_OF(StartSelectionScreen), GUEST_ADDRESS_OF(RunSelectionScreen),
                         GUEST_ADDRESS_OF(EndSelectionScreen), 0});
        d.gridCellDescriptor = PlaceVtable({0, kCellUpdate, 0, 0});
        d.stageChoiceWord = Alloc(4);
        Store32(d.stageChoiceWord, 1);
        d.confirmDelayFrames = 0.0f;
        d.spinRate = 0.5f;
        d.slideRateA = 0.5f;
        d.slideRateB = 0.5f;
        d.slideSnap = 0.01f;
        d.slideReverse = -1.0f;
        d.confirmDelayStep = 0.5f;
        cellUp_.Invokes([](GuestPtr<GridCell> cell) {
            if (cell->state == 0) cell->state = kGridCellIdle;
        });
        // The side panels and the stage list with their classes.
        const GuestAddress panelClass = frontend::g_pickerImageData.pickerSlotClass;
        Store32(panelClass + 4 * frontend::kPickerSlotSetSecond, GUEST_ADDRESS_OF(frontend::SetPickerSecond));
        Store32(panelClass + 4 * frontend::kSidePanelSetCurrent, GUEST_ADDRESS_OF(frontend::SetPickerCurrent));
        Store32(panelClass + 4 * frontend::kSidePanelGetCurrent, GUEST_ADDRESS_OF(frontend::GetPickerCurrent));
        Store32(panelClass + 4 * frontend::kSidePanelMoveCursor, GUEST_ADDRESS_OF(MoveGridCursor));
        Store32(panelClass + 4 * frontend::kSidePanelPlaceCursor, GUEST_ADDRESS_OF(MoveCursorMark));
        const GuestAddress listClass = frontend::g_pickerImageData.indexedPickerClass;
        Store32(listClass + 4 * frontend::kPickerSlotSetSecond, GUEST_ADDRESS_OF(frontend::SetPickerSecond));
        Store32(listClass + 4 * frontend::kStageListSetPosition, GUEST_ADDRESS_OF(frontend::SelectNthSelectable));
        Store32(listClass + 4 * frontend::kStageListMoveCursor, GUEST_ADDRESS_OF(MoveStageListCursor));
        Store32(listClass + 4 * frontend::kStageListGetValue, GUEST_ADDRESS_OF(frontend::GetCurrentEntryValue));
        GuestPtr<StageEntryRow> stages(Alloc(sizeof(StageEntryRow) * kStageItems));
        for (int i = 0; i < kStageItems; ++i) {
            stages[i].stageId = int16_t(i == 15 ? -1 : i);
            stages[i].variantCount = 1;
            stages[i].stageVariant[0] = 0;
        }
        d.stageEntryTable = stages.Address();
        // The main arena of memory mode 2 and the resident file, already read.
        arena_ = GuestPtr<framework::NamedArena>(Alloc(sizeof(framework::NamedArena)));
        arena_->base = Alloc(sizeof(SelectResidentBlock) + 0x4000, 16);
        arena_->current = arena_->base;
        arena_->capacity = int32_t(sizeof(SelectResidentBlock) + 0x4000);
        arena_->remaining = arena_->capacity;
        layout_.Returns(arena_);
        prepare_.Invokes([this]() {
            GuestPtr<SelectResidentBlock> b(arena_->base);
            b->selectLoadQueued = 1;
            b->selectLoad[2] = 1;
            b->selectLoad[3] = 0;
        });
        // The game: mode 3, side 0 a player on pad 0, side 1 the computer.
        flow::GetGameState()->gameMode = 3;
        flow::GetGameState()->modeSetB = 0;
        flow::GetGameState()->playerSideCopy = 1;  // the stage chooser is side 0
        flow::GetModeControl()->previousMode = 16;
        F(0)->controlKind = 0;
        F(0)->humanControlled = 1;
        F(0)->padNumber = 0;
        F(0)->active = 1;
        F(0)->displayEnableMain = 1;
        F(0)->levelSetting = 4;
        F(1)->controlKind = 1;
        F(1)->padNumber = -1;
        pads_.Invokes([this](GuestPtr<fight::FighterRecord> f, int32_t) {
            if (f->fighterIndex != 0) return;
            f->buttonsB = press_;
            f->directionB = step_;
        });
        rule_.Returns(1);
        popupState_.Returns(2);
        column_.Returns(1);
        F(1)->fighterIndex = 1;
    }
    void Frame(uint32_t press = 0, uint32_t step = 0) {
        press_ = press;
        step_ = step;
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
        press_ = step_ = 0;
    }
    GuestPtr<MatchSessionTask> StartSession() {
        GuestAddress descriptor =
            PlaceVtable({GUEST_ADDRESS_OF(StartMatchSession), GUEST_ADDRESS_OF(UpdateMatchSession), 0, 0});
        GuestPtr<TaskNode> node = framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        node->descriptor = GuestPtr<framework::TaskDescriptor>(descriptor);
        return GuestPtr<MatchSessionTask>(node.Address());
    }
    GuestPtr<SelectionScreenTask> Screen() {
        // The screen is the session's first child.
        for (uint32_t i = 0; i < 160; ++i) {
            GuestPtr<TaskNode> n(manager_->nodes.Address() + i * uint32_t(sizeof(TaskNode)));
            if (!framework::IsFreeTask(n) && n->descriptor.Address() == g_selectionImageData.selectionScreenDescriptor)
                return GuestPtr<SelectionScreenTask>(n.Address());
        }
        return GuestPtr<SelectionScreenTask>();
    }
    using TaskManager = framework::TaskManager;

    GuestPtr<TaskManager> manager_;
    GuestPtr<framework::NamedArena> arena_;
    uint32_t press_ = 0, step_ = 0;
    FakeRoutine<void(GuestPtr<GridCell>)> cellUp_{kCellUpdate};
    // The session and the start.
    FakeRoutine<void(GuestAddress)> events_{&flow::FinishEventStream};
    FakeRoutine<void()> sceneZero_{&flow::ResetSceneToStart};
    FakeRoutine<void(int32_t, int32_t, int32_t, int32_t, int32_t)> fighterTasks_{&fight::StartFighterTasks};
    FakeRoutine<void(GuestAddress, int32_t)> controlKind_{&fight::SetFighterControlKind};
    FakeRoutine<void(int32_t, float, float)> floats_{&progress::LoadOffsetTableFloats};
    // The side task needs a task pool; its spawn is checked in the render tests.
    FakeRoutine<void(GuestPtr<framework::TaskNode>, int32_t)> helper_{&render::StartRenderSideTask};
    FakeRoutine<int32_t(camera::ControllerPtr, int32_t, int32_t, GuestAddress, float, float)> rig_{
        &camera::SetupCameraFromDefaults};
    FakeRoutine<camera::NodePtr(camera::ControllerPtr, int32_t)> rigChild_{&camera::SwitchCameraChild};
    FakeRoutine<int32_t(GuestPtr<fight::FighterRecord>, int32_t)> rule_{&fight::EvaluateFighterRule};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t)> optionWords_{&fight::SetFighterOptionWords};
    FakeRoutine<void(int32_t, int32_t)> switch_{&flow::SwitchMode};
    FakeRoutine<void()> followUp_{&flow::ResetPhaseInMatchMode};
    FakeRoutine<GuestPtr<framework::NamedArena>(int32_t)> layout_{&flow::SetupModeMemoryLayout};
    FakeRoutine<void()> prepare_{&PrepareSelectResidentData};
    FakeRoutine<void(GuestPtr<render::ViewRecord>, float, float, float, float, float, float, uint32_t, uint32_t,
                     uint32_t, uint32_t)>
        views_{&render::SetViewportMapping};
    FakeRoutine<void(float, float)> timing_{&input::SetInputRepeatTiming};
    FakeRoutine<GuestAddress()> online_{&online::GetOnlineManager};
    // The frame.
    FakeRoutine<uint32_t()> dim_{&framework::DimUpdate};
    FakeRoutine<void(GuestPtr<fight::FighterRecord>, int32_t)> pads_{&fight::ApplyPadAssignments};
    FakeRoutine<void(int32_t)> resetText_{&render::ResetDebugText};
    FakeRoutine<void()> modeCounter_{&flow::ResetModeCounter};
    // The set-up.
    FakeRoutine<uint32_t(GuestPtr<framework::NamedArena>, GuestAddress)> consume_{&flow::ArenaConsumeForHeader};
    FakeRoutine<GuestPtr<render::TextureSetHolder>(GuestAddress, uint32_t)> textures_{&render::LoadTextureSet};
    FakeRoutine<void(GuestAddress, int32_t)> buffers_{&fight::LayoutBufferSlots};
    FakeRoutine<GuestAddress(GuestAddress, int32_t, GuestAddress, GuestAddress, GuestAddress, int32_t, GuestAddress,
                             int32_t)>
        drift_{&fight::SpawnDriftTask};
    FakeRoutine<void(GuestPtr<GridSidePanel>, GuestAddress, int32_t)> cursor_{&SpawnPanelCursorSprite};
    FakeRoutine<void(GuestAddress, float, float, float, float)> round_{&fight::ApplyFighterRoundParams};
    FakeRoutine<void(int32_t, int32_t, float, float, float)> fade_{&framework::FadeStart};
    FakeRoutine<void(GuestPtr<render::SpriteList>, uint32_t, GuestAddress, float, float, uint32_t, uint32_t, uint32_t,
                     float, float, float, uint32_t)>
        entry_{&render::SetSpriteEntry};
    FakeRoutine<int32_t(int32_t)> itemStatus_{&progress::GetMenuItemStatus};
    FakeRoutine<void(GuestAddress, int32_t)> sceneKind_{&flow::SetSceneKindForMode};
    FakeRoutine<void()> channel_{&sound::SetChannel1Level};
    FakeRoutine<void(int32_t, int32_t, int32_t, int32_t)> music_{&sound::PlayMusicTrack};
    // The sides.
    FakeRoutine<void(GuestPtr<ValueLabel>, uint32_t)> label_{&SetValueLabel};
    FakeRoutine<uint32_t(uint32_t)> names_{&text::GetCharacterTableWord};
    FakeRoutine<void(int32_t)> soundA_{&flow::PlayMenuSoundA};
    FakeRoutine<void(int32_t)> soundB_{&flow::PlayMenuSoundB};
    FakeRoutine<void(int32_t)> soundC_{&flow::PlayMenuSoundC};
    FakeRoutine<void(int32_t)> setSlot_{&flow::SetModeSlotWord};
    FakeRoutine<void(int32_t)> clearSlot_{&flow::ClearModeSlotWord};
    FakeRoutine<GuestAddress(uint32_t, int32_t)> lookup_{&text::LookupText};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t)> characterEx_{&fight::SetFighterCharacterEx};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t)> look_{&fight::SetFighterLook};
    FakeRoutine<void(GuestPtr<GridSidePanel>, GuestPtr<GridSidePanel>)> highlights_{&UpdatePanelHighlights};
    FakeRoutine<void(GuestPtr<SelectionScreenTask>, int32_t)> present_{&StartSidePresentation};
    // The stage.
    FakeRoutine<int32_t(int32_t, int32_t, int32_t)> column_{&progress::GetThreeColumnEntry};
    FakeRoutine<void(int32_t, int32_t, int32_t, GuestPtr<TaskNode>)> load_{&progress::StartStageLoad};
    FakeRoutine<void(int32_t, int32_t)> status_{&progress::SetMenuItemStatus};
    // The exit and the way back.
    FakeRoutine<void(uint32_t, GuestAddress)> popup_{&text::StartHudObject};
    FakeRoutine<int32_t()> popupState_{&text::GetCurrentHudObjectState};
    FakeRoutine<void()> stopMusic_{&sound::StopMusic};
    FakeRoutine<int32_t(int32_t, int32_t)> presence_{&progress::UpdateUserPresenceContexts};
    FakeRoutine<void(float, float, int32_t, int32_t)> volume_{&sound::SetMusicVolume};
    FakeRoutine<void(int32_t)> sixteen_{&progress::RequestModeSixteen};
};

TEST_F(SelectionMatchTest, FromTheSetUpToTheFight) {
    GuestPtr<MatchSessionTask> session = StartSession();
    // The switch replaces the scene: the session's tree ends with it.
    switch_.Invokes(
        [session](int32_t, int32_t) { GuestPtr<TaskNode>(session.Address())->command = framework::kTaskCommandEnd; });
    Frame();  // the session starts the screen
    GuestPtr<SelectionScreenTask> screen = Screen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->parent, session.Address());
    std::map<int32_t, int> statesSeen;
    auto run = [&](uint32_t press, uint32_t step) {
        Frame(press, step);
        if (GuestPtr<SelectionScreenTask> s = Screen()) ++statesSeen[s->lastMainState];  // the state that ran
    };
    for (int f = 0; f < 4; ++f) run(0, 0);  // set-up and the grid
    ASSERT_EQ(screen->state, 2);
    EXPECT_EQ(screen->sideStep[0], 1);
    const int16_t startCell = screen->sidePanel[0]->current;
    run(0, 0x400);  // one cell right
    EXPECT_EQ(screen->sidePanel[0]->current, startCell + 1);
    run(0x40, 0);  // the character
    EXPECT_EQ(screen->sideStep[0], 5);
    run(0, 0);
    run(0, 0x400);  // a level up
    EXPECT_EQ(F(0)->levelSetting, 5);
    run(0x40, 0);  // the level
    EXPECT_EQ(screen->sideStep[0], 6);
    for (int f = 0; f < 3 && screen->state != 4; ++f) run(0, 0);
    ASSERT_EQ(screen->state, 4);
    for (int f = 0; f < 30 && screen->state != 5; ++f) run(0, 0);
    ASSERT_EQ(screen->state, 5);
    for (int f = 0; f < 20; ++f) run(0, 0);  // the carousel spins in
    const int16_t before = screen->stageList->current;
    run(0, 0x1000);  // turn it
    EXPECT_NE(screen->stageList->current, before);
    const int32_t chosen = screen->stageList->current;
    for (int f = 0; f < 10; ++f) run(0, 0);
    run(0x40, 0);  // the stage
    for (int f = 0; f < 10 && Screen(); ++f) run(0, 0);
    EXPECT_FALSE(Screen());  // the screen has ended
    Frame();                 // the session sees the outcome
    Frame();
    ASSERT_EQ(load_.callCount(), 1u);
    EXPECT_EQ(load_.calls()[0], std::make_tuple(chosen, 550, 0, GuestPtr<TaskNode>(session.Address())));
    EXPECT_EQ(session->matchOutcome, 1);
    ASSERT_EQ(characterEx_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(characterEx_.calls()[0]), int32_t(table_->rows[startCell + 1].rowId));
    ASSERT_EQ(switch_.callCount(), 1u);
    EXPECT_EQ(switch_.calls()[0], std::make_tuple(7, 0));
    for (int state : {1, 2, 3, 4, 5}) EXPECT_GT(statesSeen[state], 0) << state;
}

TEST_F(SelectionMatchTest, ALeftSelectionGoesBackToTheMenus) {
    GuestPtr<MatchSessionTask> session = StartSession();
    Frame();
    ASSERT_TRUE(Screen());
    Frame();
    ASSERT_EQ(frontend::Hub()->listener, 0u);
    Selection()->selectionAbortFlag = 1;
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(session->matchOutcome, -1);
    EXPECT_TRUE(framework::IsFreeTask(GuestPtr<TaskNode>(session.Address())));  // the session ended too
    ASSERT_EQ(sixteen_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(sixteen_.calls()[0]), 6);
    // The hub's listener is made again, with no owner.
    ASSERT_NE(frontend::Hub()->listener, 0u);
    EXPECT_EQ(GuestPtr<frontend::MenuHubListener>(frontend::Hub()->listener)->classWord,
              ::game::image::kMenuHubListenerClass);
    EXPECT_EQ(GuestPtr<frontend::MenuHubListener>(frontend::Hub()->listener)->owner, 0u);
    EXPECT_EQ(switch_.callCount(), 0u);
    EXPECT_FALSE(Screen());
}

}  // namespace
