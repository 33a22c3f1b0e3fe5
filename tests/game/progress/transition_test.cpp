// The transition screen frame by frame and the mode file's choice and load.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "game/camera/camera_work.h"
#include "game/framework/task_end.h"
#include "game/framework/task_runner.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/tasks/scene_data.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/modes/mode_manager.h"
#include "game/flow/scenes/character_scene.h"
#include "game/framework/file_load_task.h"
#include "game/framework/task.h"
#include "game/frontend/menus/screens.h"
#include "game/platform/memory.h"
#include "game/progress/stage_load.h"
#include "game/progress/transition.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/read_completion.h"
#include "game/render/frame/screen_effect.h"
#include "game/sound/sound_state.h"
#include "game/text/elements/paused_overlay.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/log_capture.h"

namespace game::progress {
namespace {

using guest::testing::FakeRoutine;
using A = GuestAddress;

class TransitionTest : public guest::testing::GuestTest {
protected:
    TransitionTest() {
        GuestAddress pool = Alloc(sizeof(framework::TaskManager) + 24 * sizeof(framework::TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(pool, 0, 24);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        root_ = framework::SpawnTask(GuestPtr<framework::TaskNode>(nullptr), 0, 0, 0, 0, 0, 0);
        modeTask_ = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0);
        flow::GetModeControl()->modeTask = modeTask_;
        flow::SetupModeMemoryLayout(0);
        flow::SetupModeMemoryLayout(4);
        TransitionKindWord() = -1;
        Transition()->currentModeFile = -1;
        flow::GetGameState()->gameMode = 1;
        g_transitionImageData.transitionValue = 0.75f;
        g_transitionImageData.screenEffectDuration = 12.0f;
        g_transitionImageData.pictureX = 640.0f;
        size_.Returns(4096);
        read_.Invokes([this](int32_t, int32_t archive, int32_t file, A, A record, A handle, int32_t, uint32_t, int32_t,
                             int32_t, uint32_t) {
            reads_.push_back(file);
            EXPECT_EQ(archive, kModeFileArchive);
            record_ = record;
            Store64(handle, 0x100 + reads_.size());
        });
        holder_ = Alloc(16, 16);
        textures_.Returns(GuestPtr<render::TextureSetHolder>(holder_));
        camera_.Returns(1);
        // The scene may start: its data are in and the player's sounds with
        // them (a computer opponent, so the check is not skipped).
        flow::GetGameState()->controllingPlayer = fight::GetFighterRecord(0).Address();
        SceneLoad()->finished = 1;
        *sound::PendingLoadWord(0) = 0;
        flow::CurrentStage()->stageLoadState = kStageReady;
    }
    ~TransitionTest() override { g_transitionImageData = {}; }

    static GuestPtr<platform::ReadCompletion> SceneLoad() {
        return GuestPtr<platform::ReadCompletion>(fight::kSceneDataLoadAddress);
    }
    void Frame() { framework::RunTaskList(manager_); }
    void Deliver() {
        Store32(record_ + 12, 4096);
        Store32(record_ + 8, 1);
    }
    GuestPtr<framework::TaskNode> TransitionTask() {
        for (uint32_t i = 0; i < manager_->nodeCount; ++i) {
            GuestPtr<framework::TaskNode> n = manager_->nodes + static_cast<int32_t>(i);
            if (!framework::IsFreeTask(n) && n->wordB == GUEST_ADDRESS_OF(TransitionUpdate)) return n;
        }
        return nullptr;
    }
    int FramesUntilState(int32_t state, int limit = 1000) {
        for (int n = 0; n < limit; ++n) {
            if (TransitionStateWord() == state) return n;
            Frame();
        }
        return -1;
    }

    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<framework::TaskNode> root_, modeTask_;
    std::vector<int32_t> reads_;
    A record_ = 0, holder_ = 0;
    FakeRoutine<decltype(framework::GetLoadEntrySize)> size_{&framework::GetLoadEntrySize};
    FakeRoutine<decltype(framework::SpawnFileLoadTask)> read_{&framework::SpawnFileLoadTask};
    FakeRoutine<decltype(framework::RequestFileLoadEnd)> cancel_{&framework::RequestFileLoadEnd};
    FakeRoutine<decltype(render::LoadTextureSet)> textures_{&render::LoadTextureSet};
    FakeRoutine<decltype(render::ReleaseTextureSet)> release_{&render::ReleaseTextureSet};
    FakeRoutine<decltype(platform::OperatorDelete)> delete_{&platform::OperatorDelete};
    FakeRoutine<decltype(text::SpawnPausedOverlay)> overlay_{&text::SpawnPausedOverlay};
    FakeRoutine<decltype(camera::IsCameraWorkDataReady)> camera_{&camera::IsCameraWorkDataReady};
    FakeRoutine<decltype(render::StartScreenEffectTask)> effect_{&render::StartScreenEffectTask};
    FakeRoutine<decltype(flow::IsCharacter19Active)> character19_{&flow::IsCharacter19Active};
    FakeRoutine<decltype(flow::GetInputGateState)> gate_{&flow::GetInputGateState};
};

TEST_F(TransitionTest, TheTimelineFromTheShowToTheRelease) {
    StartTransition(1, 39);
    EXPECT_EQ(TransitionStateWord(), kTransitionRunning);
    EXPECT_EQ(TransitionKindWord(), 1);
    ASSERT_EQ(reads_, std::vector<int32_t>{39});
    GuestPtr<framework::TaskNode> task = TransitionTask();
    ASSERT_TRUE(task);
    EXPECT_EQ(task->parent.Address(), modeTask_.Address());  // the transition under the mode task
    for (int f = 0; f < 5; ++f) Frame();
    EXPECT_EQ(TransitionWorkOf(task)->frames, 0);  // nothing counts before the mode file
    Deliver();
    Frame();
    EXPECT_EQ(Transition()->currentModeFile, 39);
    ASSERT_TRUE(TransitionWorkOf(task)->pictureTask);
    ASSERT_EQ(overlay_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(overlay_.calls()[0]), 1);
    int shown = 1;
    while (TransitionWorkOf(task)->phase == 0 && shown < 100) {
        Frame();
        ++shown;
    }
    EXPECT_EQ(shown, 41);
    int waited = 0;
    while (TransitionWorkOf(task)->phase == 1 && waited < 400) {
        Frame();
        ++waited;
    }
    EXPECT_NEAR(waited, 123, 2);
    EXPECT_EQ(FramesUntilState(kTransitionFightSetUp), 2);
    EXPECT_EQ(Transition()->wipeFrameFlag, 1);
    EXPECT_EQ(FramesUntilState(kTransitionReady), 1);
    EXPECT_EQ(Transition()->transitionValue[0], 0.75f);
    EXPECT_EQ(FramesUntilState(kTransitionNone), 1);  // released at once (kind 1): ended in the same frame
    ASSERT_EQ(effect_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(effect_.calls()[0]), 12.0f);
    EXPECT_EQ(TransitionKindWord(), -1);
    // The picture child's set was released with the task.
    EXPECT_EQ(release_.callCount(), 1u);
    EXPECT_EQ(delete_.callCount(), 1u);
    EXPECT_EQ(Transition()->transitionPicture, 0u);
}

TEST_F(TransitionTest, PhaseWaitsAndTheFrontEndsLongerShow) {
    struct Case {
        bool stageLoading, muted, fighterNotReady;
    };
    for (const Case& c : {Case{true, false, false}, Case{false, true, false}, Case{false, false, true}}) {
        StartTransition(2, 39);
        Deliver();
        GuestPtr<framework::TaskNode> task = TransitionTask();
        flow::CurrentStage()->stageLoadState = c.stageLoading ? kStageLoadingFile : kStageReady;
        flow::GetGameState()->restartWord = c.muted ? 1 : 0;
        fight::GetFighterRecord(1)->active = c.fighterNotReady ? 1u : 0u;
        Transition()->progressStateB[1] = 2;
        for (int f = 0; f < 400; ++f) Frame();
        EXPECT_EQ(TransitionWorkOf(task)->phase, 1) << c.stageLoading << c.muted << c.fighterNotReady;
        flow::CurrentStage()->stageLoadState = kStageReady;
        flow::GetGameState()->restartWord = 0;
        Transition()->progressStateB[1] = 3;
        EXPECT_EQ(FramesUntilState(kTransitionNone), 5);
    }
    EXPECT_EQ(overlay_.callCount(), 0u);  // kind 2 shows no overlay
}

TEST_F(TransitionTest, Kind3IsHeldUntilReleasedAndPhase2WaitsForTheStageCameraAndSound) {
    StartTransition(3, 39);
    Deliver();
    flow::CurrentStage()->stageLoadState = kStagePreparingModel;
    SceneLoad()->finished = 0;  // the scene's data still loading
    ASSERT_NE(FramesUntilState(kTransitionFightSetUp), -1);
    for (int f = 0; f < 20; ++f) Frame();
    EXPECT_EQ(TransitionStateWord(), kTransitionFightSetUp);  // the stage is not ready
    flow::CurrentStage()->stageLoadState = kStageReady;
    for (int f = 0; f < 20; ++f) Frame();
    EXPECT_EQ(TransitionStateWord(), kTransitionFightSetUp);  // the scene is not ready
    SceneLoad()->finished = 1;
    camera_.Returns(0);
    flow::GetGameState()->gameMode = 15;  // the camera does not count in game mode 15
    EXPECT_EQ(FramesUntilState(kTransitionReady), 1);
    for (int f = 0; f < 50; ++f) Frame();
    EXPECT_EQ(TransitionStateWord(), kTransitionReady);
    EXPECT_EQ(effect_.callCount(), 0u);
    EXPECT_EQ(Load32(kTransitionReleaseAddress), 0u);
    // The match preparation releases it by the routine's console address.
    CallGuest<void>(0x821E0C20);
    EXPECT_EQ(Load32(kTransitionReleaseAddress), 1u);
    EXPECT_EQ(FramesUntilState(kTransitionNone), 1);
    EXPECT_EQ(effect_.callCount(), 1u);
}

// The release waits on the scene-readiness check of the fighters' scene data:
// two human players skip it; otherwise the scene data must be in. The
// player's sound-flag check answers ready with or without a sound load
// pending (its leading-zero count is 32 or 31, both non-zero).
TEST_F(TransitionTest, TheFightIsReadyWithBothFightersTheStageAndTheScene) {
    struct Case {
        const char* what;
        uint8_t twoHumans;
        uint32_t sceneLoaded, soundPending;
        bool ready;
    };
    const Case cases[] = {
        {"scene data in", 0, 1, 0, true},
        {"scene data in, the player's sounds loading", 0, 1, 1, true},
        {"scene data loading", 0, 0, 0, false},
        {"two human players", 1, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 2; ++i) fight::GetFighterRecord(i)->active = 1u;
        Transition()->progressStateB[0] = 3;
        Transition()->progressStateB[1] = 3;
        flow::GetGameState()->byte12 = c.twoHumans;
        SceneLoad()->finished = c.sceneLoaded;
        *sound::PendingLoadWord(0) = c.soundPending;
        StartTransition(3, 39);
        Deliver();
        ASSERT_NE(FramesUntilState(kTransitionFightSetUp), -1);
        for (int f = 0; f < 10; ++f) Frame();
        EXPECT_EQ(TransitionStateWord(), c.ready ? kTransitionReady : kTransitionFightSetUp);
        EXPECT_EQ(Transition()->transitionValue[1], c.ready ? 0.75f : 0.0f);
        // Let the transition end before the next case.
        SceneLoad()->finished = 1;
        ReleaseTransition();
        ASSERT_NE(FramesUntilState(kTransitionNone, 10), -1);
        Transition()->transitionValue[0] = 0.0f;
        Transition()->transitionValue[1] = 0.0f;
    }
}

TEST_F(TransitionTest, TheStateKindAndReleaseWordsLieAtTheirImageAddresses) {
    struct Case {
        int32_t kind;
        uint32_t release;
    };
    for (const Case& c : {Case{3, 0}, Case{1, 1}, Case{2, 1}, Case{0, 1}}) {
        SCOPED_TRACE(c.kind);
        Store32(0x8252EAD4, 0x55555555u);
        StartTransition(c.kind, 39);
        EXPECT_EQ(Load32(0x825A15D4), static_cast<uint32_t>(kTransitionRunning));
        EXPECT_EQ(Load32(0x8252EAD0), static_cast<uint32_t>(c.kind));
        EXPECT_EQ(Load32(0x8252EAD4), c.release);
        EXPECT_EQ(GetTransitionState(), kTransitionRunning);
        EXPECT_EQ(CallGuest<int32_t>(0x821E0C10), kTransitionRunning);
        EXPECT_EQ(GetTransitionKind(), c.kind);
        // Its end clears the state and the kind.
        GuestPtr<framework::TaskNode> task = TransitionTask();
        ASSERT_TRUE(task);
        TransitionEnd(task);
        EXPECT_EQ(Load32(0x825A15D4), 0u);
        EXPECT_EQ(Load32(0x8252EAD0), 0xFFFFFFFFu);
        framework::FreeTaskTree(task);
    }
}

TEST_F(TransitionTest, AStartWhileOneRunsDoesNothing) {
    StartTransition(1, 39);
    StartTransition(2, 40);
    EXPECT_EQ(reads_.size(), 1u);
    EXPECT_EQ(TransitionKindWord(), 1);
}

TEST_F(TransitionTest, ASecondRequestCancelsTheRead) {
    SpawnModeTask(41);
    ASSERT_EQ(reads_.size(), 1u);
    const uint64_t first = Transition()->modeFileRequest;
    SpawnModeTask(42);
    ASSERT_EQ(cancel_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(cancel_.calls()[0]), first);
    EXPECT_EQ(reads_, (std::vector<int32_t>{41, 42}));
    // The mode file task lives under the mode task's parent.
    Deliver();
    Frame();
    Frame();
    EXPECT_EQ(Transition()->currentModeFile, 42);
    EXPECT_EQ(Transition()->modeFileRequest, 0u);
    SpawnModeTask(42);  // in memory already
    EXPECT_EQ(reads_.size(), 2u);
}

TEST_F(TransitionTest, TheModeFileTaskIsAChildOfTheModeTasksParent) {
    SpawnModeTask(44);
    GuestPtr<framework::TaskNode> found;
    for (uint32_t i = 0; i < manager_->nodeCount; ++i) {
        GuestPtr<framework::TaskNode> n = manager_->nodes + static_cast<int32_t>(i);
        if (!framework::IsFreeTask(n) && n->wordB == GUEST_ADDRESS_OF(ModeFileTaskUpdate)) found = n;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(found->parent.Address(), root_.Address());
}

TEST_F(TransitionTest, TheModeFileByGameMode) {
    struct Case {
        int32_t gameMode;
        bool active0, active1;
        int32_t character0, character1, gate, stage;
        bool character19;
        int32_t file;
    };
    const Case cases[] = {
        {2, 1, 0, 0, 0, 0, 0, false, 41},    {3, 1, 0, 0, 0, 0, 0, false, 40},   {4, 1, 0, 0, 0, 0, 0, false, 43},
        {5, 1, 0, 0, 0, 0, 0, false, 43},    {6, 1, 0, 0, 0, 0, 0, false, 42},   {7, 1, 0, 0, 0, 0, 0, false, 44},
        {8, 1, 0, 0, 0, 0, 0, false, 39},    {10, 1, 0, 0, 0, 0, 0, false, 39},  {13, 1, 0, 0, 0, 0, 0, false, 39},
        {1, 1, 0, 0, 0, 0, 0, false, 39},    {16, 1, 0, 0, 0, 0, 0, false, 39},  {9, 1, 1, 2, 4, 0, 0, false, 509},
        {9, 0, 1, 2, 4, 0, 0, false, 504},   {9, 0, 0, 2, 4, 0, 0, false, 509},  {15, 1, 0, 30, 0, 0, 0, false, 503},
        {15, 1, 0, 15, 0, 0, 0, false, 506}, {14, 1, 0, 0, 0, 1, 0, false, 45},  {14, 1, 0, 0, 0, 2, 0, false, 505},
        {14, 1, 0, 0, 0, 3, 4, false, 48},   {14, 1, 0, 0, 0, 3, 15, false, 47}, {14, 1, 0, 0, 0, 4, 0, false, -1},
        {14, 1, 0, 0, 0, 4, 0, true, 46},    {2, 1, 0, 0, 0, 0, 0, true, 46},
    };
    GuestPtr<fight::FighterRecord> player(Alloc(sizeof(fight::FighterRecord), 16));
    player->characterId = int16_t{3};
    flow::GetGameState()->controllingPlayer = player.Address();
    for (const Case& c : cases) {
        flow::GetGameState()->gameMode = static_cast<int16_t>(c.gameMode);
        fight::GetFighterRecord(0)->active = c.active0 ? 1u : 0u;
        fight::GetFighterRecord(1)->active = c.active1 ? 1u : 0u;
        fight::GetFighterRecord(0)->characterId = static_cast<int16_t>(c.character0);
        fight::GetFighterRecord(1)->characterId = static_cast<int16_t>(c.character1);
        gate_.Returns(c.gate);
        flow::CurrentStage()->stageKind = c.stage;
        character19_.Returns(c.character19 ? 1u : 0u);
        EXPECT_EQ(ChooseModeFile(), c.file) << c.gameMode << " " << c.gate;
    }
}

// Game mode 14 past gate state 3 has no mode file: nothing is read and the
// file in memory counts as loaded (the console asked the loader for -1).
TEST_F(TransitionTest, NoModeFileIsReadForMinus1) {
    guest::testing::LogCapture log("io");
    flow::GetGameState()->gameMode = 14;
    gate_.Returns(4);
    StartTransition(1, -1);
    EXPECT_TRUE(reads_.empty());
    EXPECT_EQ(IsModeFileLoaded(), 1);
    EXPECT_FALSE(log.Lines().empty());
    Frame();
    EXPECT_TRUE(TransitionWorkOf(TransitionTask())->pictureTask);
}

TEST_F(TransitionTest, AModeFileLargerThanItsArenaIsNotRead) {
    size_.Returns(0x7000000u);
    SpawnModeTask(41);
    EXPECT_TRUE(reads_.empty());
    EXPECT_EQ(IsModeFileLoaded(), 1);
    EXPECT_EQ(Transition()->modeFileRecord.byteCount, 0);
}

// The mode file's header record, reset through its console address: the
// word 0, the pointer at the record's own float, the float 0.0, and nothing
// beside the record written.
TEST_F(TransitionTest, ResetModeFileHeaderClearsTheRecordAndPointsItAtItsFloat) {
    const A before = kModeFileHeaderAddress - 4, after = kModeFileHeaderAddress + sizeof(ModeFileHeader);
    Store32(before, 0xA5A5A5A5u);
    Store32(after, 0x5A5A5A5Au);
    ModeFileHeader& h = *GetModeFileHeader();
    h.word = -7;
    h.valuePointer = 0x12345678u;
    h.value = -3.5f;
    guest::CallGuest<void>(0x821E0FA8u);
    EXPECT_EQ(h.word, 0);
    EXPECT_EQ(h.valuePointer, kModeFileHeaderAddress + 8u);
    EXPECT_EQ(LoadFloat(h.valuePointer), 0.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(static_cast<float>(h.value)), 0u) << "+0.0";
    EXPECT_EQ(Load32(before), 0xA5A5A5A5u);
    EXPECT_EQ(Load32(after), 0x5A5A5A5Au);
}

}  // namespace
}  // namespace game::progress
