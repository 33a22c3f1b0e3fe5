// The stage: code splitting, file numbers, the availability table, the load
// frame by frame through the stage task, the stage model task, and stage files
// that cannot be taken.
#include <gtest/gtest.h>

#include <vector>

#include "game/camera/camera_commands.h"
#include "game/camera/camera_work.h"
#include "game/fight/ground/ground.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/framework/file_load_task.h"
#include "game/render/lights/light_records.h"
#include "game/framework/task.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/pages/page_layer.h"
#include "game/progress/slot_maps.h"
#include "game/render/lights/stage_environment.h"
#include "game/progress/stage_fixture.h"
#include "game/progress/stage_load.h"
#include "game/progress/transition.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/records/player_setup.h"
#include "game/render/frame/frame_render_data.h"
#include "game/render/frame/view_setup.h"
#include "game/render/model_instance.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_packs.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/log_capture.h"

namespace game::progress {
namespace {

using guest::testing::FakeRoutine;
using testing::StageBlock;
using testing::StageFixture;

class StageLoadTest : public StageFixture {};

TEST_F(StageLoadTest, SplitsTheCodeWhateverTheVariantArgument) {
    struct Case {
        int32_t code, variant;
        int32_t number, wantVariant, wantCode;
    };
    const Case cases[] = {
        {0x305, 9, 5, 3, 0x305}, {5, 3, 5, 3, 0x305},       {0x305, 0, 5, 3, 0x305},
        {16, 15, 16, 15, 0xF10}, {0x1F05, 2, 5, 15, 0xF05}, {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        StartStageLoad(c.code, 7, c.variant, nullptr);
        EXPECT_EQ(flow::CurrentStage()->stageKind, c.number) << c.code;
        EXPECT_EQ(flow::CurrentStage()->stageVariant, c.wantVariant) << c.code;
        EXPECT_EQ(flow::CurrentStage()->stageId, c.wantCode) << c.code;
        EXPECT_EQ(flow::CurrentStage()->stageLoadState, kStageRequested);
        SelectStage(c.code, c.variant);
        EXPECT_EQ(flow::CurrentStage()->stageId, c.wantCode) << c.code;
    }
}

TEST_F(StageLoadTest, TheThreeColumnTableAsksTheUnlocksForColumns1And2) {
    // Row r column c holds r + 1 for c = 0, 0 for column 2 of row 16, else 1.
    FakeRoutine status(&GetMenuItemStatus);
    struct Case {
        int32_t row, column, raw, unlocked, want;
    };
    const Case cases[] = {
        {12, 0, 0, 0, 13}, {12, 1, 0, 0, 0},    {12, 1, 0, 1, 1}, {13, 2, 0, 0, 0}, {16, 2, 0, 1, 0},
        {14, 1, 1, 0, 1},  {0x10C, 1, 0, 1, 1}, {3, 1, 0, 1, 1},  {3, 0, 0, 0, 4},
    };
    for (const Case& c : cases) {
        status.Returns(c.unlocked);
        EXPECT_EQ(GetThreeColumnEntry(c.row, c.column, c.raw), c.want) << c.row << "," << c.column << "," << c.raw;
    }
    // Only a non-zero column-1/2 entry without raw asks, with the row's low byte.
    ASSERT_GE(status.callCount(), 1u);
    EXPECT_EQ(std::get<0>(status.calls()[0]), 12);
}

// A game image whose stage table was not found (its values block damaged or
// missing, or a place on no guest data) offers no stage, says so once, and
// asks no unlock; a table that comes back is read again and its absence said
// anew.
TEST_F(StageLoadTest, NoStageTableOffersNoStageAndSaysSoOnce) {
    FakeRoutine status(&GetMenuItemStatus);
    status.Returns(1);
    const GuestAddress table = g_stageImageData.threeColumnTable;
    auto warnings = [](const guest::testing::LogCapture& log) {
        int n = 0;
        for (const auto& line : log.CategoryLines()) n += line.text.find("No stage table") != std::string::npos;
        return n;
    };
    // Not filled, then a place on the first page and one among the device registers.
    for (const GuestAddress missing : {0u, 0x800u, 0x7F000100u}) {
        guest::testing::LogCapture log("game");
        g_stageImageData.threeColumnTable = missing;
        for (int32_t column = 0; column < 3; ++column)
            for (int32_t row : {0, 1, 12, 16, 0xFF, 0x10C})
                for (int32_t raw : {0, 1}) EXPECT_EQ(GetThreeColumnEntry(row, column, raw), 0) << row << "," << column;
        EXPECT_EQ(warnings(log), 1) << std::hex << missing;
        EXPECT_EQ(status.callCount(), 0u);
        g_stageImageData.threeColumnTable = table;
        EXPECT_EQ(GetThreeColumnEntry(3, 0, 0), 4);
    }
}

// The same rows through the real unlock table: slots 83..87 for rows 12..16,
// locked and pending giving 0.
TEST_F(StageLoadTest, RowsTwelveToSixteenReadTheirUnlockSlots) {
    ClearStatusTable();
    StatusTable()->slots[83] = kLocked;
    StatusTable()->slots[84] = kPending;
    StatusTable()->slots[85] = kNew;
    StatusTable()->slots[86] = kSeen;
    PackStatusTable();
    EXPECT_EQ(GetThreeColumnEntry(12, 1, 0), 0);
    EXPECT_EQ(GetThreeColumnEntry(13, 1, 0), 0);
    EXPECT_EQ(GetThreeColumnEntry(14, 1, 0), 1);
    EXPECT_EQ(GetThreeColumnEntry(15, 2, 0), 1);
    EXPECT_EQ(GetThreeColumnEntry(13, 1, 1), 1);  // raw: no unlock check
    EXPECT_EQ(GetThreeColumnEntry(3, 1, 0), 1);   // other rows always pass
}

TEST_F(StageLoadTest, AStageOfMode4LoadsOverFramesAndHandsItsEntriesOn) {
    Start(4);
    EXPECT_EQ(State(), kStageRequested);
    Frame();  // the request
    ASSERT_EQ(reads_.size(), 1u);
    EXPECT_EQ(reads_[0].archive, kStageArchive);
    EXPECT_EQ(reads_[0].file, 100 + 10 * 5 + 7 * 0);
    EXPECT_EQ(reads_[0].buffer, flow::GetNamedArena(kStageArenaIndex)->base);
    EXPECT_EQ(State(), kStageLoadingFile);
    Frame();
    EXPECT_EQ(State(), kStageLoadingFile);  // not read yet
    Deliver(block_);
    Frame();  // read: the file is kept, the sounds registered
    EXPECT_EQ(State(), kStagePreparingModel);
    ASSERT_EQ(sounds_.callCount(), 1u);
    EXPECT_EQ(std::get<2>(sounds_.calls()[0]), block_.sizes[7]);
    EXPECT_EQ(std::get<1>(sounds_.calls()[0]), Arena()->base + block_.offsets[7]);
    EXPECT_EQ(channels_.callCount(), 1u);
    // N - S bytes (rounded up to 16) stay in the arena.
    EXPECT_EQ(Arena()->used, static_cast<int32_t>((block_.bytes.size() - block_.sizes[7] + 15) & ~size_t{15}));
    EXPECT_STREQ(Arena()->name, "STAGE05");
    Frame();  // the model, the set-up
    EXPECT_EQ(State(), kStageReady);
    ASSERT_EQ(model_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(model_.calls()[0]), Arena()->base + block_.offsets[0]);
    EXPECT_EQ(std::get<3>(model_.calls()[0]), block_.sizes[0]);
    ASSERT_EQ(ground_.callCount(), 1u);
    EXPECT_EQ(ground_.calls()[0], std::make_tuple(Arena()->base + block_.offsets[1], block_.sizes[1]));
    ASSERT_EQ(override_.callCount(), 1u);
    ASSERT_EQ(environment_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(environment_.calls()[0]), Arena()->base + block_.offsets[2]);
    EXPECT_EQ(render::RenderFloatPair()->first, 1.0f);
    EXPECT_EQ(render::RenderFloatPair()->second, 2.0f);
    ASSERT_TRUE(Stage()->stageModelTask);
    EXPECT_EQ(Stage()->stageModelTask->flags, 14);
    EXPECT_EQ(draw_.callCount(), 1u);
    EXPECT_EQ(IsStageReady(), 1);
    EXPECT_EQ(CallGuest<int32_t>(0x821E0020), 1);
}

TEST_F(StageLoadTest, WhichModesLoadAndWhen) {
    struct Case {
        int32_t mode, scene, frames, presentation;
        bool arena, loads;
    };
    const Case cases[] = {
        {4, 0, 0, 0, true, true},
        {9, 0, 0, 0, true, true},
        {21, 0, 0, 0, true, true},
        {41, 0, 0, 0, true, true},
        {8, 0, 0, 0, true, false},
        {7, 10, 0, 0, true, false},
        {7, 11, 0, 0, true, true},
        {7, 12, 0, 0, true, true},
        {7, 13, 0, 0, true, true},
        {7, 15, 0, 0, true, true},
        {7, 14, 40, 0, true, false},
        {7, 14, 41, 0, true, true},
        {7, 16, 0, 0, true, false},
        {7, 3, 0, 2, true, true},
        {7, 3, 0, 2, false, false},
        // The mode end asks for its stage and waits for it there.
        {7, 19, 0, 0, true, true},
    };
    for (const Case& c : cases) {
        Start(c.mode);
        flow::GetGameState()->sceneState = c.scene;
        flow::GetGameState()->stateFrames = c.frames;
        Stage()->presentationKind = static_cast<int16_t>(c.presentation);
        if (!c.arena) Arena()->state = framework::kArenaUnused;
        Frame();
        EXPECT_EQ(reads_.size(), c.loads ? 1u : 0u) << c.mode << " " << c.scene << " " << c.frames;
        EXPECT_EQ(State(), c.loads ? kStageLoadingFile : kStageRequested) << c.mode << " " << c.scene;
        EndStage();
    }
}

TEST_F(StageLoadTest, TheMuteWordAndUnreadyFightersHoldTheLoad) {
    Start(4);
    flow::GetGameState()->restartWord = 1;
    for (int f = 0; f < 3; ++f) Frame();
    EXPECT_EQ(State(), kStageRequested);
    EXPECT_EQ(stop31_.callCount(), 0u);
    flow::GetGameState()->restartWord = 0;
    // Scene state 11: an active fighter must have its first load state at 5.
    flow::GetGameState()->sceneState = 11;
    fight::GetFighterRecord(1)->active = 1u;
    fight::GetFighterRecord(1)->loadState1 = 4;
    Frame();
    EXPECT_EQ(reads_.size(), 0u);
    fight::GetFighterRecord(1)->loadState1 = fight::kLoadStateReady;
    Frame();
    EXPECT_EQ(reads_.size(), 1u);
    // Muted mid-load: nothing advances.
    Deliver(block_);
    flow::GetGameState()->restartWord = 1;
    Frame();
    EXPECT_EQ(State(), kStageLoadingFile);
    flow::GetGameState()->restartWord = 0;
    Frame();
    EXPECT_EQ(State(), kStagePreparingModel);
}

TEST_F(StageLoadTest, OtherScenesAskTheFighterRule) {
    FakeRoutine rule(&fight::EvaluateFighterRule);
    Start(4);
    fight::GetFighterRecord(0)->active = 1u;
    rule.Returns(0);
    Frame();
    EXPECT_EQ(reads_.size(), 0u);
    ASSERT_EQ(rule.callCount(), 1u);
    EXPECT_EQ(std::get<1>(rule.calls()[0]), 1);
    rule.Returns(1);
    Frame();
    EXPECT_EQ(reads_.size(), 1u);
}

TEST_F(StageLoadTest, TheModelWaitsForTheSoundsAndMode7ForTheTransition) {
    Start(7);
    flow::GetGameState()->sceneState = 11;
    Frame();
    Deliver(block_);
    Frame();
    ASSERT_EQ(State(), kStagePreparingModel);
    FakeRoutine resetCounter(&flow::ResetModeCounter);
    TransitionStateWord() = kTransitionRunning;
    Frame();
    EXPECT_EQ(resetCounter.callCount(), 0u);
    TransitionStateWord() = kTransitionFightSetUp;
    soundReady_.Returns(0);
    Frame();
    Frame();
    EXPECT_EQ(resetCounter.callCount(), 2u);  // again while the sounds wait
    EXPECT_EQ(State(), kStagePreparingModel);
    soundReady_.Returns(1);
    Frame();
    EXPECT_EQ(State(), kStageReady);
}

TEST_F(StageLoadTest, ModesWithExtras) {
    struct Case {
        int32_t mode, gameMode, presentation;
        StageLoadState after;
    };
    const Case cases[] = {
        {9, 1, 0, kStageLoadingExtras},   {21, 1, 0, kStageLoadingExtras}, {41, 1, 2, kStageReady},
        {41, 15, 2, kStageLoadingExtras}, {41, 15, 0, kStageReady},
    };
    FakeRoutine camera(&camera::StartStageCameraLoad);
    // The camera's set-ups need its controllers and works; the camera tests run them.
    FakeRoutine setUp(&camera::StartCurrentStageCameraLoad);
    for (const Case& c : cases) {
        Start(c.mode);
        flow::GetGameState()->gameMode = static_cast<int16_t>(c.gameMode);
        Stage()->presentationKind = static_cast<int16_t>(c.presentation);
        Load();
        EXPECT_EQ(State(), c.after) << c.mode << " " << c.gameMode;
        EndStage();
    }
    EXPECT_EQ(camera.callCount(), 2u);
    EXPECT_EQ(std::get<0>(camera.calls()[0]).Address(), flow::GetModeControl()->modeTask.Address());
    EXPECT_EQ(std::get<1>(camera.calls()[0]), flow::GetNamedArena(kStageCameraArenaIndex)->base);
    ASSERT_EQ(setUp.callCount(), 1u);
    EXPECT_EQ(std::get<1>(setUp.calls()[0]), flow::GetNamedArena(kStageBufferArenaIndex)->base + kStageExtrasOffset);
}

TEST_F(StageLoadTest, Mode9FinishesTheCameraAndMode21StaysInExtras) {
    FakeRoutine loaded(&camera::IsCameraWorkDataLoaded);
    FakeRoutine finish(&camera::StartStageViewCamera);
    FakeRoutine cameraLoad(&camera::StartStageCameraLoad);
    Start(9);
    Load();
    ASSERT_EQ(State(), kStageLoadingExtras);
    Frame();
    EXPECT_EQ(State(), kStageLoadingExtras);
    loaded.Returns(1);
    Frame();
    EXPECT_EQ(State(), kStageReady);
    EXPECT_EQ(finish.callCount(), 1u);
    EndStage();
    Start(21);
    Load();
    for (int f = 0; f < 5; ++f) Frame();
    EXPECT_EQ(State(), kStageLoadingExtras);
}

TEST_F(StageLoadTest, GameMode15LoadsItsTextTable) {
    FakeRoutine table(&text::SetTextTable);
    FakeRoutine packed(&text::GetPackedTableWord);
    packed.Returns(612u);
    Start(41);
    flow::GetGameState()->gameMode = 15;
    flow::GetGameState()->textLanguage = 3;
    Stage()->presentationKind = 2;
    Load();
    ASSERT_EQ(State(), kStageLoadingExtras);
    ASSERT_EQ(reads_.size(), 2u);
    EXPECT_EQ(reads_[1].archive, kModeTextArchive);
    EXPECT_EQ(reads_[1].file, 612);
    const GuestAddress extras = flow::GetNamedArena(kStageBufferArenaIndex)->base + kStageExtrasOffset;
    EXPECT_EQ(reads_[1].buffer, extras);
    EXPECT_EQ(packed.calls()[0], std::make_tuple(uint32_t{10}, int32_t{3}));
    Frame();
    EXPECT_EQ(State(), kStageLoadingExtras);
    StageBlock text = StageBlock::Build({64, 0, 0, 0, 0, 0, 0, 0});
    Deliver(text, extras);
    Frame();
    EXPECT_EQ(State(), kStageReady);
    ASSERT_EQ(table.callCount(), 1u);
    EXPECT_EQ(table.calls()[0], std::make_tuple(uint32_t{10}, extras + text.offsets[0], uint32_t{3}, uint32_t{64}));
}

TEST_F(StageLoadTest, ANewSelectionMidLoadRestartsAndTheEndReleases) {
    Start(4);
    Load();
    ASSERT_EQ(State(), kStageReady);
    GuestPtr<framework::TaskNode> model = Stage()->stageModelTask;
    ASSERT_TRUE(model);
    SelectStage(0x102, 0);
    EXPECT_EQ(State(), kStageRequested);
    EXPECT_FALSE(Stage()->stageModelTask);
    EXPECT_EQ(model->command, framework::kTaskCommandEnd);
    EXPECT_EQ(destroy_.callCount(), 2u);  // the start's, the selection's
    EXPECT_EQ(Arena()->used, 0);
    EXPECT_EQ(Stage()->stageSelected, 1);
    ASSERT_EQ(volume_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(volume_.calls()[0]), 0.625f);
    EXPECT_EQ(std::get<2>(volume_.calls()[0]), 30);
    Frame();
    ASSERT_EQ(reads_.size(), 2u);
    EXPECT_EQ(reads_[1].file, 120 + 7);
    EXPECT_EQ(GetStageSelected(), 1);
    ClearStageSelected();
    EXPECT_EQ(GetStageSelected(), 0);
    // The end routine releases the model, stops channel 31, clears the ground.
    size_t stops = stop31_.callCount(), clears = clearGround_.callCount();
    EndStage();
    EXPECT_EQ(destroy_.callCount(), 3u);
    EXPECT_EQ(stop31_.callCount(), stops + 1);
    EXPECT_EQ(clearGround_.callCount(), clears + 1);
}

TEST_F(StageLoadTest, TheModelTaskShowsTheStageOnlyOutsideTheTransition) {
    Start(4);
    Load();
    GuestPtr<framework::TaskNode> model = Stage()->stageModelTask;
    ASSERT_TRUE(model);
    const StageDrawWork& w = *GuestPtr<StageDrawWork>(model.Address() + framework::kTaskWorkOffset);
    EXPECT_EQ(w.model.Address(), kStageGlobalsAddress + offsetof(StageGlobals, stageModel));
    EXPECT_EQ(w.matrixPointer.Address(), model.Address() + framework::kTaskWorkOffset + 0x10);
    EXPECT_EQ(w.matrix.m[0][0], 1.0f);
    EXPECT_EQ(w.half0A, -1);
    struct Case {
        int32_t transition;
        uint8_t visible;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 0}, Case{2, 0}, Case{3, 1}}) {
        TransitionStateWord() = c.transition;
        uint32_t before = model->word44;
        StageModelTaskUpdate(model);
        EXPECT_EQ(w.visible, c.visible) << c.transition;
        EXPECT_EQ(model->word44, before + 1);
    }
    Stage()->stageViewHalf = 1;
    model->flags = static_cast<uint16_t>(model->flags | framework::kTaskUnhook);
    StageModelTaskUpdate(model);
    EXPECT_EQ(model->flags & (framework::kTaskHold | framework::kTaskUnhook), framework::kTaskHold);
    Stage()->stageViewHalf = 0;
    StageModelTaskUpdate(model);
    EXPECT_EQ(model->flags & (framework::kTaskHold | framework::kTaskUnhook), 0);
    // Not ready: hidden, and the loader's flags are 0.
    SelectStage(5, 0);
    EXPECT_FALSE(Stage()->stageModelTask);
}

TEST_F(StageLoadTest, TheStageTaskCopiesTheViewHalf) {
    Start(8);
    Stage()->stageViewHalf = 3;
    Frame();
    EXPECT_EQ(Stage()->stageViewByte, 1);
    Stage()->stageViewHalf = 0;
    Frame();
    EXPECT_EQ(Stage()->stageViewByte, 0);
}

TEST_F(StageLoadTest, AnEmptyModelEntryMakesNoModelButSetsTheStageUp) {
    block_ = StageBlock::Build({0, 96, 5724, 28, 0, 0, 0, 256});
    Start(4);
    Load();
    EXPECT_EQ(State(), kStageReady);
    EXPECT_EQ(model_.callCount(), 0u);
    EXPECT_FALSE(Stage()->stageModelTask);
    EXPECT_EQ(ground_.callCount(), 1u);
    model_.Returns(0);
}

// A stage file is requested only when its whole sectors fit the arena's room;
// a file whose offset table does not fit the bytes read installs nothing. Both
// end Ready, logged in "io" (the console read and used them unchecked).
TEST_F(StageLoadTest, AStageFileThatCannotBeTakenInstallsNothingAndEndsReady) {
    struct Case {
        const char* what;
        int kind;  // 0 too big, 1 short read, 2 entry past the bytes, 3 entries out of order
    };
    for (const Case& c : {Case{"too big", 0}, Case{"short", 1}, Case{"past", 2}, Case{"order", 3}}) {
        guest::testing::LogCapture log("io");
        Start(4);
        StageBlock bad = block_;
        if (c.kind == 0) entrySize_ = 0x560000 + 1;
        if (c.kind == 2) bad.SetWord(9, static_cast<uint32_t>(bad.bytes.size()) + 16);
        if (c.kind == 3) bad.SetWord(3, bad.Word(2) - 16);
        Frame();
        if (c.kind != 0) {
            ASSERT_EQ(reads_.size(), 1u) << c.what;
            Deliver(bad, 0, c.kind == 1 ? 24 : static_cast<int32_t>(bad.bytes.size()));
            Frame();
        } else {
            EXPECT_EQ(reads_.size(), 0u) << c.what;
        }
        EXPECT_EQ(State(), kStageReady) << c.what;
        Frame();
        EXPECT_EQ(sounds_.callCount(), 0u) << c.what;
        EXPECT_EQ(model_.callCount(), 0u) << c.what;
        EXPECT_EQ(ground_.callCount(), 0u) << c.what;
        EXPECT_EQ(environment_.callCount(), 0u) << c.what;
        EXPECT_EQ(override_.callCount(), 0u) << c.what;
        EXPECT_EQ(Arena()->used, 0) << c.what;
        EXPECT_FALSE(log.Lines().empty()) << c.what;
        EndStage();
        entrySize_ = 0;
    }
}

TEST_F(StageLoadTest, ShortEnvironmentEntriesAreNotHandedOn) {
    block_ = StageBlock::Build({128, 96, 100, 12, 0, 0, 0, 256});
    Start(4);
    Load();
    EXPECT_EQ(State(), kStageReady);
    EXPECT_EQ(environment_.callCount(), 0u);
    EXPECT_EQ(override_.callCount(), 0u);
    EXPECT_EQ(ground_.callCount(), 1u);
}

TEST_F(StageLoadTest, NoTaskNodeLoadsNothing) {
    while (framework::SpawnTask(GuestPtr<framework::TaskNode>(nullptr), 0, 0, 0, 0, 0, 0)) {}
    StartStageLoad(5, 7, 0, parent_);
    EXPECT_FALSE(Stage()->stageTask);
    EXPECT_EQ(State(), kStageRequested);
}

TEST_F(StageLoadTest, LoadOffsetTableFloatsHandsTheCommonBlocksEntryOn) {
    StageBlock common = StageBlock::Build({16, 32, 48, 0, 0, 0, 0, 0});
    GuestAddress block = Alloc(static_cast<uint32_t>(common.bytes.size()), 16);
    std::memcpy(HostPtr(block), common.bytes.data(), common.bytes.size());
    Store32(flow::kCommonDataBlockWordAddress, block);
    FakeRoutine apply(&render::ApplyStageEnvironment);
    LoadOffsetTableFloats(2, 0.5f, 0.25f);
    ASSERT_EQ(apply.callCount(), 1u);
    EXPECT_EQ(apply.calls()[0], std::make_tuple(block + common.offsets[2], 0.5f, 0.25f));
}

// The front-end page options and the map cell's level adjust the render scale
// and the remembered lights.
TEST_F(StageLoadTest, TheFrontEndSetUpScalesTheRenderPairAndTheRememberedLights) {
    g_stageImageData.frontEndRenderScale = 0.5f;
    Stage()->frontEndHalf = 1;
    game::fight::GetPlayerSetupTable()->entries[0].mask = 0x00010000u;
    *game::fight::PlayerItemWord(0, 1) = 1u;
    StageSetup();
    EXPECT_EQ(render::RenderFloatPair()->first, 0.5f);
    EXPECT_EQ(render::RenderFloatPair()->second, 1.5f);
    *game::fight::PlayerItemWord(0, 1) = 0u;
    StageSetup();
    EXPECT_EQ(render::RenderFloatPair()->first, 1.0f);
}

// With a front-end object, the remembered lights' colour value is scaled by
// (1 - the map cell's level) and the factors: the kind-5 lights by K1, the
// primary kind-2/6 light by K2 (the map cursor here names no cell: level 0).
TEST_F(StageLoadTest, TheFrontEndObjectScalesTheRememberedLights) {
    g_stageImageData.gridScaleK1 = 0.5f;
    g_stageImageData.gridScaleK2 = 0.25f;
    Stage()->frontEndHalf = 1;
    frontend::FrontEndStateBlock()->gridSource = 0x20000040u;
    flow::GetGameState()->gameMode = flow::kGameModeMap;
    GuestPtr<render::LightRecord> lights(Alloc(3 * sizeof(render::LightRecord), 16));
    render::EnvironmentRemembered& m = render::StageEnvironment()->remembered;
    m.kind5Primary = lights.Address();
    m.kind5Secondary = lights.Address() + sizeof(render::LightRecord);
    m.kind2Primary = lights.Address() + 2 * sizeof(render::LightRecord);
    for (int i = 0; i < 3; ++i) lights[i].baseColour.z = 2.0f;
    StageSetup();
    EXPECT_EQ(lights[0].baseColour.z, 1.0f);
    EXPECT_EQ(lights[1].baseColour.z, 1.0f);
    EXPECT_EQ(lights[2].baseColour.z, 0.5f);
    // Nothing remembered: nothing written.
    m.kind5Secondary = 0u;
    StageSetup();
    EXPECT_EQ(lights[0].baseColour.z, 0.5f);
}

}  // namespace
}  // namespace game::progress
