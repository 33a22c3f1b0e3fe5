// The match session task, the selection screen's start routine, its exit
// state and its end routines.
#include <cstring>

#include "game/camera/blend_set.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_node.h"
#include "game/frontend/selection/selection_resident.h"
#include "game/frontend/selection/selection_session.h"
#include "game/fight/tasks/character_setup.h"
#include "game/fight/tasks/fighter_setters.h"
#include "game/framework/task_end.h"
#include "game/render/materials/texture_sets.h"
#include "game/flow/practice/practice_mode.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/progress/presence.h"
#include "game/flow/match/character_tables.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/online_hooks.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/framework/arena.h"
#include "game/framework/task.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/records_tables.h"
#include "game/input/pad_state.h"
#include "game/frontend/lobby/player_cards.h"
#include "game/online/session/listener_list.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/session_record.h"
#include "game/records/online_match_state.h"
#include "game/platform/memory.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/progress/session.h"
#include "game/progress/slot_maps.h"
#include "game/progress/stage_load.h"
#include "game/progress/storage_job.h"
#include "game/progress/system_jobs.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/frame/render_tasks.h"
#include "support/log_capture.h"
#include "game/render/frame/screen_effect.h"
#include "game/render/frame/view_setup.h"
#include "game/render/view_records.h"
#include "game/sound/sound_requests.h"
#include "game/text/hud_popup.h"
#include "game/text/text_tables.h"
#include "selection_fixture.h"
#include "support/fake_routine.h"
#include "game/progress/unlocks/unlock_scene.h"
#include "game/sound/music.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using game::frontend::testing::SelectionTest;
using guest::testing::FakeRoutine;

namespace {

using game::frontend::testing::F;

// ---- the match session task ------------------------------------------------------------------

class MatchSessionTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        task_ = GuestPtr<MatchSessionTask>(Alloc(sizeof(MatchSessionTask)));
        screenNode_ = Alloc(sizeof(SelectionScreenTask));
        spawn_.Returns(GuestPtr<framework::TaskNode>(screenNode_));
        g_selectionImageData.selectionScreenDescriptor = 0x8200B000;
        g_selectionImageData.listenerBaseClass = 0x8200B100;
        g_selectionImageData.listenerClass = 0x8200B200;
        flow::GetGameState()->gameMode = 3;
        flow::GetGameState()->modeSetB = 1;
        for (int i = 0; i < 2; ++i) {
            F(i)->controlKind = 0;
            F(i)->gridRowShown = int16_t(5 + i);
            F(i)->variantShown = 0;
            F(i)->short8C = int16_t(7 + i);
        }
    }
    // Fighter i's (character, variant, look) as its tasks were started.
    std::tuple<int32_t, int32_t, int32_t> Started(int i) {
        auto c = startTasks_.calls().at(size_t(i));
        EXPECT_EQ(std::get<0>(c), i);
        EXPECT_EQ(std::get<3>(c), 100);
        return {std::get<1>(c), std::get<2>(c), std::get<4>(c)};
    }

    GuestPtr<MatchSessionTask> task_;
    GuestAddress screenNode_ = 0;
    FakeRoutine<GuestPtr<framework::TaskNode>(uint32_t, int32_t, GuestAddress, uint32_t, uint32_t, uint32_t)> spawn_{
        &framework::SpawnTaskUnderCurrent};
    FakeRoutine<void(GuestAddress)> events_{&flow::FinishEventStream};
    FakeRoutine<void()> sceneZero_{&flow::ResetSceneToStart};
    FakeRoutine<void(int32_t, int32_t, int32_t, int32_t, int32_t)> startTasks_{&fight::StartFighterTasks};
    FakeRoutine<void(GuestAddress, int32_t)> controlKind_{&fight::SetFighterControlKind};
    FakeRoutine<void(int32_t, float, float)> floats_{&progress::LoadOffsetTableFloats};
    // The side task needs a task pool; its spawn is checked in the render tests.
    FakeRoutine<void(GuestPtr<framework::TaskNode>, int32_t)> helper_{&render::StartRenderSideTask};
    FakeRoutine<int32_t(camera::ControllerPtr, int32_t, int32_t, GuestAddress, float, float)> setupRig_{
        &camera::SetupCameraFromDefaults};
    FakeRoutine<camera::NodePtr(camera::ControllerPtr, int32_t)> switchRig_{&camera::SwitchCameraChild};
};

TEST_F(MatchSessionTest, StartsTheScreenTheFightersAndTheRigs) {
    task_->matchOutcome = 5;
    GuestPtr<flow::PracticeModeState> practice = flow::GetPracticeModeState();
    practice->lastHit = 12.0f, practice->lastFactor = 1.5f, practice->dummyStateFlag = 1;
    for (flow::MoveListRecord& r : practice->moveLists) r.page = 4, r.fighter = 0;
    // View record 0's camera holds a child and its marks from before.
    camera::BlendSetPtr view0Camera(render::ViewRecordAt(0).Address() + offsetof(render::ViewRecord, camera));
    view0Camera->children[3] = camera::NodePtr(Alloc(sizeof(camera::CameraNode)));
    view0Camera->viewMatrixMark = 1;
    view0Camera->childUpdatesEnabled = 0;
    view0Camera->eyePosition.x = 2.0f;
    StartMatchSession(task_);
    // The practice readouts and both move lists start again.
    EXPECT_EQ(practice->lastHit, 0.0f);
    EXPECT_EQ(practice->lastFactor, 1.0f);
    EXPECT_EQ(practice->dummyStateFlag, 0);
    EXPECT_EQ(practice->moveLists[1].page, 0);
    EXPECT_EQ(practice->moveLists[1].fighter, fight::kFighterRecord1Address);
    EXPECT_EQ(task_->matchOutcome, 0);
    ASSERT_EQ(spawn_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(spawn_.calls()[0]), 0u);
    EXPECT_EQ(Load32(screenNode_), 0x8200B000u);
    EXPECT_EQ(Load32(screenNode_ + 80), 0x8200B200u);
    ASSERT_EQ(events_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(events_.calls()[0]), task_.Address());
    EXPECT_EQ(sceneZero_.callCount(), 1u);
    ASSERT_EQ(startTasks_.callCount(), 2u);
    EXPECT_EQ(Started(0), std::make_tuple(5, 0, 7));
    EXPECT_EQ(Started(1), std::make_tuple(6, 0, 8));
    ASSERT_EQ(controlKind_.callCount(), 2u);
    EXPECT_EQ(std::get<0>(controlKind_.calls()[1]), F(1).Address());
    EXPECT_EQ(std::get<0>(floats_.calls().at(0)), 0);
    EXPECT_EQ(std::get<1>(helper_.calls().at(0)), 400);
    EXPECT_EQ(std::get<0>(helper_.calls().at(0)).Address(), task_.Address());
    // View record 0's camera was reset: its slots empty, its marks cleared.
    EXPECT_FALSE(view0Camera->children[3]);
    EXPECT_EQ(view0Camera->viewMatrixMark, 0);
    EXPECT_EQ(view0Camera->childUpdatesEnabled, 1);
    EXPECT_FLOAT_EQ(view0Camera->eyePosition.x, 0.0f);
    ASSERT_EQ(setupRig_.callCount(), 3u);
    for (uint32_t r = 0; r < 3; ++r) {
        EXPECT_EQ(std::get<0>(setupRig_.calls()[r]).Address(), camera::CameraControllerAt(r).Address());
        EXPECT_EQ(std::get<1>(setupRig_.calls()[r]), 5);
        EXPECT_EQ(std::get<1>(switchRig_.calls().at(r)), 5);
    }
}

// The variant clash and the look values, each row from fresh fighters.
TEST_F(MatchSessionTest, VariantClashAndLookValues) {
    struct Case {
        const char* what;
        int16_t mode;
        int32_t modeSetB;
        uint8_t kind1;
        int16_t character1;
        int16_t variant;
        uint8_t yieldByte;
        int32_t variant0, variant1, look0, look1;
    };
    const Case cases[] = {
        {"variant 0 clash: fighter 1 takes 1", 3, 1, 0, 5, 0, 0, 0, 1, 7, 8},
        {"variant 3 clash: fighter 1 takes 2", 3, 1, 0, 5, 3, 0, 3, 2, 7, 8},
        {"the side byte: fighter 0 gives way", 3, 1, 0, 5, 3, 1, 2, 3, 7, 8},
        {"a computer side keeps its variant", 3, 1, 1, 5, 3, 0, 3, 3, 7, 8},
        {"character 24 looks with 1 in mode 3", 3, 1, 0, 24, 0, 0, 0, 0, 7, 1},
        {"the option pages off: both 1", 3, 0, 0, 6, 0, 0, 0, 0, 1, 1},
        {"team mode 4: both 1", 4, 1, 0, 6, 0, 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        flow::GetGameState()->gameMode = c.mode;
        flow::GetGameState()->modeSetB = c.modeSetB;
        flow::GetGameState()->playerSideCopy = c.yieldByte;
        F(0)->gridRowShown = 5;
        F(1)->gridRowShown = c.character1;
        F(1)->controlKind = c.kind1;
        F(0)->variantShown = c.variant;
        F(1)->variantShown = c.variant;
        FakeRoutine<void(int32_t, int32_t, int32_t, int32_t, int32_t)> start(&fight::StartFighterTasks);
        StartMatchSession(task_);
        ASSERT_EQ(start.callCount(), 2u);
        EXPECT_EQ(std::get<2>(start.calls()[0]), c.variant0);
        EXPECT_EQ(std::get<2>(start.calls()[1]), c.variant1);
        EXPECT_EQ(std::get<4>(start.calls()[0]), c.look0);
        EXPECT_EQ(std::get<4>(start.calls()[1]), c.look1);
    }
}

TEST_F(MatchSessionTest, AFailedSpawnAndTheEffectLayer) {
    spawn_.Returns(GuestPtr<framework::TaskNode>());
    const GuestAddress word = Alloc(4), layer = Alloc(96);
    Store32(word, layer);
    g_selectionImageData.effectLayerObjectWord = word;
    g_selectionImageData.effectLayerValue = 3.0f;
    g_selectionImageData.effectLayerLimit = 2.0f;
    StartMatchSession(task_);
    EXPECT_EQ(task_->matchOutcome, 0);
    EXPECT_EQ(startTasks_.callCount(), 2u);  // the rest still runs
    EXPECT_FLOAT_EQ(LoadFloat(layer + 84), 2.0f);
}

// Words of other areas that a damaged image names on no guest data (the first
// page, the device registers), and an effect layer object there, are not
// written through: each said in the log, and the rest of the start runs.
TEST_F(MatchSessionTest, WordsOnNoGuestDataAreNotWrittenThrough) {
    struct Case {
        const char* what;
        GuestAddress layerWord, layerObject, frameFlag;
        int said;
    };
    const GuestAddress word = Alloc(4), flag = Alloc(4);
    const Case cases[] = {
        {"the layer word on the first page", 0x800, 0, flag, 1},
        {"the layer word among the device registers", 0x7F000010, 0, flag, 1},
        {"the layer object on the first page", word, 0x10, flag, 1},
        {"the frame flag on the first page", 0, 0, 0x200, 1},
        {"all of them", 0x7FFFFFFC, 0, 0xFFF, 2},
    };
    for (const Case& c : cases) {
        guest::testing::LogCapture log("game");
        Store32(word, c.layerObject);
        Store8(flag, 1);
        g_selectionImageData.effectLayerObjectWord = c.layerWord;
        g_selectionImageData.modeSwitchFrameFlag = c.frameFlag;
        const size_t started = startTasks_.callCount();
        StartMatchSession(task_);
        EXPECT_EQ(startTasks_.callCount(), started + 2) << c.what;
        if (c.frameFlag == flag) EXPECT_EQ(Load8(flag), 0) << c.what;
        int said = 0;
        for (const auto& line : log.CategoryLines())
            said += line.text.find("lies on no guest data") != std::string::npos;
        EXPECT_EQ(said, c.said) << c.what;
    }
}

class MatchSessionUpdateTest : public MatchSessionTest {
protected:
    FakeRoutine<void(int32_t, int32_t)> request_{&flow::RequestModeChange};
    FakeRoutine<void()> hudFlag_{&text::SetHudObjectFlag};
    FakeRoutine<int32_t(GuestPtr<fight::FighterRecord>, int32_t)> rule_{&fight::EvaluateFighterRule};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t)> optionWords_{&fight::SetFighterOptionWords};
    FakeRoutine<void(int32_t, int32_t)> switch_{&flow::SwitchMode};
    FakeRoutine<void()> followUp_{&flow::ResetPhaseInMatchMode};
    FakeRoutine<void(float, float, int32_t, int32_t)> volume_{&sound::SetMusicVolume};
    FakeRoutine<void()> endTask_{&framework::EndCurrentTaskDescendants};
    FakeRoutine<void(int32_t)> sixteen_{&progress::RequestModeSixteen};
    FakeRoutine<GuestAddress()> flag1AA_{&progress::SetStateFlag1AA};
};

TEST_F(MatchSessionUpdateTest, WaitsForTheRulesThenSwitchesToTheFight) {
    UpdateMatchSession(task_);  // outcome 0: nothing
    EXPECT_EQ(rule_.callCount() + switch_.callCount() + endTask_.callCount(), 0u);
    task_->matchOutcome = 1;
    F(0)->active = 0;
    F(1)->active = 1;
    rule_.ReturnsInOrder({0, 0});
    UpdateMatchSession(task_);
    UpdateMatchSession(task_);
    EXPECT_EQ(switch_.callCount(), 0u);
    EXPECT_EQ(rule_.callCount(), 2u);  // only the active fighter is asked
    rule_.Returns(1);
    UpdateMatchSession(task_);
    ASSERT_EQ(switch_.callCount(), 1u);
    EXPECT_EQ(switch_.calls()[0], std::make_tuple(7, 0));
    ASSERT_EQ(optionWords_.callCount(), 2u);
    EXPECT_EQ(optionWords_.calls()[1], std::make_tuple(F(1).Address(), 1, -1, -1));
    EXPECT_EQ(followUp_.callCount(), 1u);
}

TEST_F(MatchSessionUpdateTest, GameMode16GoesBackToTheMenus) {
    flow::GetGameState()->gameMode = 16;
    task_->matchOutcome = 1;
    UpdateMatchSession(task_);
    ASSERT_EQ(request_.callCount(), 1u);
    EXPECT_EQ(request_.calls()[0], std::make_tuple(13, 0));
    EXPECT_EQ(hudFlag_.callCount(), 1u);
    EXPECT_EQ(switch_.callCount() + optionWords_.callCount(), 0u);
}

TEST_F(MatchSessionUpdateTest, ALeftSelectionEndsTheTaskAndAsksForMode16) {
    flow::GetGameState()->gameMode = 17;
    Store8(progress::kOnlineFlagAddress, 1);
    const GuestAddress holder = Alloc(16);
    Store32(holder + 8, F(1).Address());
    flow::GetGameState()->fighterE0 = holder;
    task_->matchOutcome = -1;
    ASSERT_EQ(frontend::Hub()->listener, 0u);
    UpdateMatchSession(task_);
    EXPECT_EQ(flag1AA_.callCount(), 1u);
    ASSERT_EQ(volume_.callCount(), 1u);
    EXPECT_EQ(std::get<2>(volume_.calls()[0]), 30);
    EXPECT_EQ(endTask_.callCount(), 1u);
    ASSERT_EQ(controlKind_.callCount(), 1u);
    EXPECT_EQ(controlKind_.calls()[0], std::make_tuple(F(1).Address(), 1));
    ASSERT_EQ(sixteen_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(sixteen_.calls()[0]), 6);
    // The hub's listener is made again, with no owner.
    ASSERT_NE(frontend::Hub()->listener, 0u);
    EXPECT_EQ(GuestPtr<frontend::MenuHubListener>(frontend::Hub()->listener)->classWord,
              ::game::image::kMenuHubListenerClass);
    EXPECT_EQ(GuestPtr<frontend::MenuHubListener>(frontend::Hub()->listener)->owner, 0u);
    EXPECT_EQ(switch_.callCount(), 0u);
}

TEST_F(MatchSessionUpdateTest, AnAcceptedInvitationAsksTheScreenToGiveUp) {
    Store8(progress::kInvitationAcceptedAddress, 1);
    UpdateMatchSession(task_);
    EXPECT_EQ(Selection()->selectionAbortFlag, 1);
}

// ---- the selection screen's start ------------------------------------------------------------

class SelectionStartTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        parent_ = GuestPtr<MatchSessionTask>(Alloc(sizeof(MatchSessionTask)));
        task_ = GuestPtr<SelectionScreenTask>(Alloc(sizeof(SelectionScreenTask)));
        task_->parent = parent_.Address();
        arena_ = GuestPtr<framework::NamedArena>(Alloc(sizeof(framework::NamedArena)));
        arena_->base = Alloc(sizeof(SelectResidentBlock), 16);
        layout_.Returns(arena_);
        // The side panel class: slot 1 the last cell, slot 2 the position.
        Store32(frontend::g_pickerImageData.pickerSlotClass + 4, kLastCellSlot);
        Store32(frontend::g_pickerImageData.pickerSlotClass + 8, kPositionSlot);
        flow::GetGameState()->gameMode = 3;
        flow::GetModeControl()->previousMode = 16;
        for (int i = 0; i < 2; ++i) {
            F(i)->controlKind = 0;
            F(i)->short8C = int16_t(20 + i);
            F(i)->variantShown = int16_t(2 + i);
        }
    }
    GuestPtr<SelectResidentBlock> Block() { return GuestPtr<SelectResidentBlock>(arena_->base); }

    static constexpr GuestAddress kLastCellSlot = 0x90F00100, kPositionSlot = 0x90F00104;
    GuestPtr<MatchSessionTask> parent_;
    GuestPtr<SelectionScreenTask> task_;
    GuestPtr<framework::NamedArena> arena_;
    FakeRoutine<GuestPtr<framework::NamedArena>(int32_t)> layout_{&flow::SetupModeMemoryLayout};
    FakeRoutine<uint32_t(GuestPtr<framework::NamedArena>, int32_t)> alloc_{&framework::ArenaAlloc};
    FakeRoutine<void()> prepare_{&PrepareSelectResidentData};
    FakeRoutine<void(GuestAddress, int32_t)> lastCell_{kLastCellSlot};
    FakeRoutine<void(GuestAddress, int32_t)> position_{kPositionSlot};
    FakeRoutine<void(GuestPtr<render::ViewRecord>, float, float, float, float, float, float, uint32_t, uint32_t,
                     uint32_t, uint32_t)>
        views_{&render::SetViewportMapping};
    FakeRoutine<void(float, float)> timing_{&input::SetInputRepeatTiming};
    FakeRoutine<GuestAddress()> manager_{&online::GetOnlineManager};
    FakeRoutine<void(GuestAddress, uint32_t)> toggle_{&online::ToggleValueInList};
};

TEST_F(SelectionStartTest, BuildsTheBlockAndBothSides) {
    manager_.Returns(0x30000000);
    Store32(arena_->base, 0x11111111);
    task_->overlayRequest = 3;
    StartSelectionScreen(task_);
    EXPECT_EQ(task_->residentBlock, arena_->base);
    EXPECT_EQ(Block()->marker, kSelectResidentMarker);
    EXPECT_EQ(Block()->arena, arena_.Address());
    ASSERT_EQ(alloc_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(alloc_.calls()[0]), int32_t(kSelectResidentBlockSize));
    EXPECT_EQ(task_->residentLoad, 1);
    EXPECT_EQ(task_->overlayRequest, 0);
    EXPECT_EQ(task_->overlayScreenId, -1);
    EXPECT_EQ(prepare_.callCount(), 1u);
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(task_->sideJoined[s], 1);
        EXPECT_EQ(task_->sideStep[s], 1);
        EXPECT_EQ(task_->sideLookExtra[s], 20 + s);
        GuestPtr<GridSidePanel> panel = task_->sidePanel[s];
        EXPECT_EQ(panel.Address(), arena_->base + 5628u + 28u * uint32_t(s));
        EXPECT_EQ(panel->currentVariant, 2 + s);
        EXPECT_EQ(panel->keptVariant, 2 + s);
        EXPECT_EQ(panel->active, 0);
        EXPECT_EQ(lastCell_.calls().at(size_t(s)), std::make_tuple(panel.Address(), 29));
        EXPECT_EQ(position_.calls().at(size_t(s)), std::make_tuple(panel.Address(), 26));
    }
    EXPECT_EQ(task_->stageList.Address(), arena_->base + 5684u);
    EXPECT_EQ(Selection()->gridRowTablePointer.Address(), g_selectionImageData.idListTable);
    EXPECT_EQ(task_->runMask, 8);
    EXPECT_EQ(task_->teamSelect, 0);
    EXPECT_EQ(task_->limitFrames, 3600);
    EXPECT_EQ(task_->word1C, 1u);
    ASSERT_EQ(views_.callCount(), 4u);
    EXPECT_EQ(std::get<7>(views_.calls()[0]), 1u);
    EXPECT_EQ(std::get<9>(views_.calls()[3]), 0u);
    EXPECT_EQ(timing_.callCount(), 1u);
    ASSERT_EQ(toggle_.callCount(), 1u);
    EXPECT_EQ(toggle_.calls()[0], std::make_tuple(GuestAddress(0x30000000), task_.Address() + 80));
}

TEST_F(SelectionStartTest, AReturnFromMode6KeepsTheBlock) {
    flow::GetModeControl()->previousMode = 6;
    Store32(arena_->base, 0x12345678);
    Store32(arena_->base + 100, 0xABCDEF01);
    StartSelectionScreen(task_);
    EXPECT_EQ(Load32(arena_->base), 0x12345678u);
    EXPECT_EQ(Load32(arena_->base + 100), 0xABCDEF01u);
    EXPECT_EQ(alloc_.callCount(), 0u);
    EXPECT_EQ(task_->residentLoad, 0);
}

TEST_F(SelectionStartTest, ResidentLoadFlagByMode) {
    for (int16_t mode : {9, 10, 15, 16, 1, 7}) {
        SCOPED_TRACE(mode);
        flow::GetGameState()->gameMode = mode;
        StartSelectionScreen(task_);
        EXPECT_EQ(Block()->marker, kSelectResidentMarker);
        EXPECT_EQ(task_->residentLoad, (mode == 1 || mode == 7) ? 1 : 0);
    }
}

TEST_F(SelectionStartTest, SidesByModeAndControlKind) {
    struct Case {
        const char* what;
        int16_t mode;
        int32_t modeSetB;
        uint8_t kind;
        int32_t presentation;
        int32_t teamSize;
        int16_t joined, step, count, countSet, look;
    };
    const Case cases[] = {
        {"mode 4, fresh team", 4, 0, 0, 1, 0, 1, 0, 3, 0, 20},
        {"mode 5, fresh team", 5, 0, 0, 1, 0, 1, 0, 4, 0, 20},
        {"mode 4, a kept team of 2", 4, 0, 0, 3, 2, 1, 1, 2, 1, 20},
        {"mode 4, a team size of 9 is kept to 3", 4, 0, 0, 3, 9, 1, 1, 3, 1, 20},
        {"mode 5, a team size of 0 is kept to 1", 5, 0, 0, 3, 0, 1, 1, 1, 1, 20},
        {"a computer side in mode 7 with the pages off", 7, 0, 1, 0, 0, 0, 6, 0, 0, 1},
        {"a computer side in mode 7 with the pages on", 7, 1, 1, 0, 0, 0, 6, 0, 0, 20},
        {"a computer side in mode 10", 10, 0, 1, 0, 0, 0, 6, 0, 0, 20},
        {"a computer side in mode 3", 3, 1, 1, 0, 0, 0, 6, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(HostPtr(task_.Address() + 80), 0, sizeof(SelectionScreenTask) - 80);
        task_->parent = parent_.Address();
        flow::GetGameState()->gameMode = c.mode;
        flow::GetGameState()->modeSetB = c.modeSetB;
        F(0)->controlKind = c.kind;
        F(0)->word4BDC = c.presentation;
        F(0)->progressTotal = c.teamSize;
        StartSelectionScreen(task_);
        EXPECT_EQ(task_->sideJoined[0], c.joined);
        EXPECT_EQ(task_->sideStep[0], c.step);
        EXPECT_EQ(task_->memberCount[0], c.count);
        EXPECT_EQ(task_->memberCountSet[0], c.countSet);
        EXPECT_EQ(task_->sideLookExtra[0], c.look);
        EXPECT_EQ(task_->teamSelect, (c.mode == 4 || c.mode == 5) ? 1 : 0);
    }
}

TEST_F(SelectionStartTest, RecordScoresOfGameMode6) {
    flow::GetGameState()->gameMode = 6;
    flow::GetGameState()->word24 = 9;
    g_selectionImageData.recordsBlock = 0x30100000;
    FakeRoutine<void(GuestAddress, GuestAddress, int32_t, int32_t)> fill(GUEST_ADDRESS_OF(FillRecordRow));
    fill.Invokes([](GuestAddress, GuestAddress row, int32_t, int32_t e) {
        Store8(row, uint8_t(e));
        Store32(row + 16, e == 0 ? 1500u : e == 1 ? 998u : uint32_t(e));
    });
    FakeRoutine<int16_t(int32_t)> code(&flow::GetCharacterCode);
    code.Invokes([](int32_t character) { return int16_t(character == 20 ? 40 : character + 2); });
    StartSelectionScreen(task_);
    ASSERT_EQ(fill.callCount(), 21u);
    EXPECT_EQ(std::get<0>(fill.calls()[0]), GuestAddress(0x30100000));
    EXPECT_EQ(std::get<2>(fill.calls()[0]), 11);
    EXPECT_EQ(std::get<3>(fill.calls()[20]), 20);
    EXPECT_EQ(task_->recordValueByCharacter[2], 999);
    EXPECT_EQ(task_->recordValueByCharacter[3], 998);
    EXPECT_EQ(task_->recordValueByCharacter[21], 19);
    EXPECT_EQ(task_->recordValueByCharacter[0], 0);  // code 40 has no place: skipped
}

TEST_F(SelectionStartTest, RecordsTableKindBySelector) {
    flow::GetGameState()->gameMode = 6;
    for (auto [selector, kind] : {std::pair{8, 10}, {9, 11}, {10, 12}, {3, 4}}) {
        FakeRoutine<void(GuestAddress, GuestAddress, int32_t, int32_t)> fill(GUEST_ADDRESS_OF(FillRecordRow));
        flow::GetGameState()->word24 = selector;
        StartSelectionScreen(task_);
        EXPECT_EQ(std::get<2>(fill.calls().at(0)), kind);
    }
}

// The arena without a base: nothing is built and the selection is left.
TEST_F(SelectionStartTest, AnArenaWithoutABaseLeavesTheSelection) {
    arena_->base = 0;
    StartSelectionScreen(task_);
    EXPECT_EQ(task_->residentBlock, 0u);
    EXPECT_EQ(parent_->matchOutcome, -1);
    EXPECT_EQ(alloc_.callCount() + prepare_.callCount() + lastCell_.callCount() + toggle_.callCount(), 0u);
    EXPECT_EQ(task_->state, 0);
    EXPECT_EQ(task_->overlayScreenId, -1);
}

TEST_F(SelectionStartTest, TheOnlineModeCopiesTheSessionAndOpensNamePlates) {
    flow::GetGameState()->gameMode = 17;
    manager_.Returns(0x30000000);
    GuestPtr<online::SessionRecord> session(Alloc(sizeof(online::SessionRecord)));
    session->context0 = 11;
    session->property2 = 22;
    session->property3 = 33;
    session->voice = 1;
    online::MatchState()->requestWord24 = 5;
    const GuestAddress entries = Alloc(8);
    Store32(entries, 0x30200000);
    Store32(entries + 4, 0x30200100);
    session->entriesBegin = entries;
    session->entriesEnd = entries + 8;
    FakeRoutine<GuestAddress(GuestAddress)> record(&online::GetSessionRecord);
    record.Returns(session.Address());
    FakeRoutine<uint32_t(GuestAddress)> host(&online::IsLocalSessionHost);
    host.Returns(1);
    FakeRoutine<GuestAddress(uint32_t, int32_t)> lookup(&text::LookupText);
    lookup.Returns(0x30300000);
    const GuestAddress notice = Alloc(416), plate0 = Alloc(416), plate1 = Alloc(416);
    FakeRoutine<GuestPtr<framework::TaskNode>(uint32_t, int32_t, GuestAddress, uint32_t, uint32_t, uint32_t)> spawn(
        &framework::SpawnTaskUnderCurrent);
    spawn.ReturnsInOrder({GuestPtr<framework::TaskNode>(notice), GuestPtr<framework::TaskNode>(plate0),
                          GuestPtr<framework::TaskNode>(plate1)});
    FakeRoutine<GuestAddress(GuestAddress, GuestAddress, GuestAddress, GuestAddress, uint32_t, uint32_t, uint32_t)>
        card(&frontend::InitPlayerStatsCard);
    card.ReturnsInOrder({0x30400000, 0x30400100});
    g_selectionImageData.onlineNoticeDescriptor = 0x8200C000;
    StartSelectionScreen(task_);
    // The round count, the round time and the voice flag the online mode's
    // rules and the peer icons take; the user context stays as it was.
    EXPECT_EQ(online::MatchState()->requestWord28, 22u);
    EXPECT_EQ(online::MatchState()->requestWord32, 33u);
    EXPECT_EQ(online::MatchState()->requestYesNo, 1u);
    EXPECT_EQ(online::MatchState()->requestWord24, 5u);
    GuestPtr<OnlineNoticeTask> n(notice);
    EXPECT_EQ(n->hostFlag, 1u);
    EXPECT_EQ(n->text, 0x30300000u);
    EXPECT_EQ(Load32(notice), 0x8200C000u);
    EXPECT_EQ(std::get<0>(lookup.calls().at(0)), 0x0F000035u);
    ASSERT_EQ(card.callCount(), 2u);
    EXPECT_EQ(std::get<0>(card.calls()[1]), plate1);
    EXPECT_EQ(std::get<3>(card.calls()[1]), F(1).Address() + 69180u);
    EXPECT_EQ(std::get<5>(card.calls()[1]), 0x30200100u);
    EXPECT_EQ(Selection()->onlineNamePlateA, 0x30400000u);
    EXPECT_EQ(Selection()->onlineNamePlateB, 0x30400100u);
}

// ---- the exit state and the end routines ------------------------------------------------------

class SelectionExitTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        parent_ = GuestPtr<MatchSessionTask>(Alloc(sizeof(MatchSessionTask)));
        task_ = GuestPtr<SelectionScreenTask>(Alloc(sizeof(SelectionScreenTask)));
        task_->parent = parent_.Address();
        flow::GetGameState()->gameMode = 3;
    }
    GuestPtr<MatchSessionTask> parent_;
    GuestPtr<SelectionScreenTask> task_;
    FakeRoutine<void(uint32_t, GuestAddress)> popup_{&text::StartHudObject};
    FakeRoutine<int32_t()> popupState_{&text::GetCurrentHudObjectState};
    FakeRoutine<void()> stopMusic_{&sound::StopMusic};
    FakeRoutine<int32_t(int32_t, int32_t)> presence_{&progress::UpdateUserPresenceContexts};
    FakeRoutine<void(int32_t, int32_t)> status_{&progress::SetCharacterCodeStatus};
    FakeRoutine<void()> endTask_{&framework::EndCurrentTaskDescendants};
};

TEST_F(SelectionExitTest, StartsThePopupThenWaitsForIt) {
    flow::GetModeControl()->popupDone = 9;
    g_selectionImageData.exitPopupStyle = 4;
    RunSelectionExitState(task_);
    EXPECT_EQ(F(0)->word4BDC, 3);
    EXPECT_EQ(F(1)->word4BDC, 3);
    EXPECT_EQ(flow::GetModeControl()->popupDone, 0);
    ASSERT_EQ(popup_.callCount(), 1u);
    EXPECT_EQ(popup_.calls()[0],
              std::make_tuple(4u, GuestAddress(flow::kModeControlAddress + offsetof(flow::ModeControl, popupDone))));
    EXPECT_EQ(stopMusic_.callCount(), 1u);
    EXPECT_EQ(task_->exitStarted, 1);
    EXPECT_EQ(popupState_.callCount(), 0u);
    popupState_.ReturnsInOrder({1, 3});
    RunSelectionExitState(task_);
    RunSelectionExitState(task_);
    EXPECT_EQ(parent_->matchOutcome, 0);
    EXPECT_EQ(endTask_.callCount(), 0u);
    popupState_.Returns(2);
    RunSelectionExitState(task_);
    EXPECT_EQ(parent_->matchOutcome, 1);
    EXPECT_EQ(endTask_.callCount(), 1u);
    EXPECT_EQ(presence_.callCount(), 1u);  // game mode 3
    EXPECT_EQ(popup_.callCount(), 1u);
}

TEST_F(SelectionExitTest, WhatEachModeDoesOnTheWayOut) {
    struct Case {
        int16_t mode;
        size_t status, presence;
        uint32_t otherActive;
    };
    const Case cases[] = {{16, 1, 0, 1}, {9, 0, 0, 0}, {15, 0, 0, 0}, {5, 0, 1, 0}, {1, 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        FakeRoutine<void(int32_t, int32_t)> status(&progress::SetCharacterCodeStatus);
        FakeRoutine<int32_t(int32_t, int32_t)> presence(&progress::UpdateUserPresenceContexts);
        flow::GetGameState()->gameMode = c.mode;
        flow::GetGameState()->controllingPlayer = F(0).Address();
        flow::GetGameState()->opponentFighter = F(1).Address();
        F(0)->characterId = 12;
        F(1)->active = 0;
        task_->exitStarted = 1;
        popupState_.Returns(2);
        RunSelectionExitState(task_);
        EXPECT_EQ(status.callCount(), c.status);
        if (c.status != 0) {
            EXPECT_EQ(status.calls()[0], std::make_tuple(12, -1));
        }
        EXPECT_EQ(presence.callCount(), c.presence);
        EXPECT_EQ(F(1)->active, c.otherActive);
    }
}

class SelectionEndTest : public SelectionExitTest {
protected:
    FakeRoutine<void(float, float)> timing_{&input::SetInputRepeatTiming};
    FakeRoutine<void(int32_t)> clearSlot_{&flow::ClearModeSlotWord};
    FakeRoutine<void(GuestPtr<render::TextureSetHolder>)> release_{&render::ReleaseTextureSet};
    FakeRoutine<void(GuestAddress)> free_{&platform::OperatorDelete};
    FakeRoutine<GuestAddress()> manager_{&online::GetOnlineManager};
    FakeRoutine<void(GuestAddress, uint32_t)> remove_{&online::RemoveValueFromList};
    FakeRoutine<void()> renew_{&flow::ReplaceSceneSyncListener};
};

TEST_F(SelectionEndTest, UndoesTheScreensSetUp) {
    manager_.Returns(0x30000000);
    for (uint32_t v = 0; v < 4; ++v) {
        render::ViewRecordAt(v)->pendingFlags[0] = 1;
        render::ViewRecordAt(v)->pendingFlags[1] = 1;
    }
    task_->screenTextures = 0x30500000;
    EndSelectionScreen(task_);
    EXPECT_EQ(render::ViewRecordAt(0)->pendingFlags[0], 1);
    for (uint32_t v = 1; v < 4; ++v) {
        EXPECT_EQ(render::ViewRecordAt(v)->pendingFlags[0], 0);
        EXPECT_EQ(render::ViewRecordAt(v)->pendingFlags[1], 0);
    }
    EXPECT_EQ(timing_.callCount(), 1u);
    ASSERT_EQ(clearSlot_.callCount(), 2u);
    EXPECT_EQ(std::get<0>(clearSlot_.calls()[1]), 1);
    ASSERT_EQ(release_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(free_.calls().at(0)), 0x30500000u);
    EXPECT_EQ(task_->screenTextures, 0u);
    ASSERT_EQ(remove_.callCount(), 1u);
    EXPECT_EQ(remove_.calls()[0], std::make_tuple(GuestAddress(0x30000000), task_.Address() + 80));
    EXPECT_EQ(renew_.callCount(), 0u);
}

TEST_F(SelectionEndTest, NoTexturesAndTheOnlineListener) {
    manager_.Returns(0x30000000);
    flow::GetGameState()->gameMode = 17;
    parent_->matchOutcome = -1;
    EndSelectionScreen(task_);
    EXPECT_EQ(release_.callCount() + free_.callCount(), 0u);
    EXPECT_EQ(remove_.callCount(), 1u);
    EXPECT_EQ(renew_.callCount(), 0u);  // aborted: not renewed
    parent_->matchOutcome = 1;
    EndSelectionScreen(task_);
    EXPECT_EQ(renew_.callCount(), 1u);
}

TEST_F(SelectionEndTest, TheInformationPanelsTextures) {
    GuestPtr<InfoPanelTask> panel(Alloc(sizeof(InfoPanelTask)));
    EndInfoPanel(panel);
    EXPECT_EQ(release_.callCount(), 0u);
    panel->textures = 0x30600000;
    EndInfoPanel(panel);
    EXPECT_EQ(std::get<0>(free_.calls().at(0)), 0x30600000u);
    EXPECT_EQ(panel->textures, 0u);
}

}  // namespace
