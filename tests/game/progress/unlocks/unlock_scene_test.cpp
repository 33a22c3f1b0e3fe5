// The unlock scene as mode 16's task through the task runner, with the real
// announcements: nothing to do, changed progress without a pending slot,
// three pending slots announced in order and saved, character slots left
// alone, the way out by mode 9, failed and unstartable saves, and the online
// listener's life.
#include <gtest/gtest.h>

#include <vector>

#include "game/render/debugtext/debug_print.h"
#include "game/framework/task_runner.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/records/buffer_slot.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_task.h"
#include "game/framework/accessors.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/framework/file_load_task.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/frontend/lobby/notices.h"
#include "game/online/session/listener_list.h"
#include "game/online/session/online_manager.h"
#include "game/platform/files/archive.h"
#include "game/platform/memory.h"
#include "game/progress/match_banners.h"
#include "game/progress/session.h"
#include "game/progress/storage_job.h"
#include "game/progress/unlocks/unlock_notice.h"
#include "game/progress/unlocks/unlock_scene.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "game/sound/music.h"

namespace game::progress {
namespace {

using framework::TaskNode;
using guest::testing::FakeRoutine;
using A = GuestAddress;

class UnlockSceneTest : public guest::testing::GuestTest {
protected:
    UnlockSceneTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + 48 * sizeof(TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, 48);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        arena_ = Alloc(sizeof(framework::NamedArena), 16);
        GuestPtr<framework::NamedArena> a(arena_);
        a->base = Alloc(1u << 16, 16);
        a->current = a->base;
        a->capacity = 1 << 16;
        a->remaining = 1 << 16;
        layout_.Returns(GuestPtr<framework::NamedArena>(arena_));
        flow::GetNamedArena(kPopupArena)->base = Alloc(1u << 14, 16);
        flow::GetNamedArena(kPopupArena)->capacity = 1 << 14;
        size_.Invokes([](int32_t archive, int32_t member) -> uint32_t {
            return archive == 3 && (member == kUnlockSceneFile || member >= 296) ? 1000u : 0u;
        });
        load_.Invokes(
            [this](int32_t, int32_t, int32_t entry, A, A status, A, int32_t, uint32_t, int32_t, int32_t, uint32_t) {
                reads_.push_back(entry);
                // Read at once, whole.
                Store32(status + 8, 1);
                Store32(status + 12, 1000);
            });
        texture_.Invokes([this](A, uint32_t) { return GuestPtr<render::TextureSetHolder>(Alloc(16, 16)); });
        pad_ = Alloc(sizeof(input::PadInputRecord), 16);
        Store32(pad_ + offsetof(input::PadInputRecord, pressed), 0x8000u);  // confirm held: each banner leaves
        padSlot_.Returns(pad_);
        save_.Invokes([] {
            Store8(kProgressSaveResultAddress, 0);
            Progress()->progressChanged = 0;
        });
        for (int32_t s = 0; s < kSlotBytes; ++s) StatusTable()->slots[s] = 0;
        Progress()->progressChanged = 0;
        Store32(kSceneNextModeAddress, 4);
        flow::GetGameState()->gameMode = 1;
        // The announcements are the real ones: each plays its jingle right
        // after starting its pop-up, whose slot it records.
        music_.Invokes(
            [this](int32_t, int32_t, int32_t, int32_t) { announced_.push_back(Progress()->shownMessageSlot); });
    }

    void Spawn() {
        scene_ = framework::SpawnTask(nullptr, 0, 0, 0, GUEST_ADDRESS_OF(UnlockSceneStart),
                                      GUEST_ADDRESS_OF(UnlockSceneUpdate), GUEST_ADDRESS_OF(UnlockSceneEnd));
        scene_->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    }
    void Frame() {
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
        framework::Scheduler()->current = nullptr;
    }
    int32_t State() const { return UnlockSceneOf(scene_)->sceneState; }
    // Frames until the scene asked to leave (at most `limit`).
    int RunUntilLeft(int limit = 3000) {
        int n = 0;
        while (leave_.callCount() == 0 && attract_.callCount() == 0 && n < limit) {
            Frame();
            if (State() == kUnlockSceneSave && Load8(kProgressSaveResultAddress) == 0 && n % 5 == 4)
                Store8(kProgressSaveResultAddress, saveResult_);
            ++n;
        }
        return n;
    }

    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<TaskNode> scene_;
    A arena_ = 0, pad_ = 0;
    uint8_t saveResult_ = 1;
    std::vector<int32_t> reads_, announced_;
    FakeRoutine<decltype(flow::SetupModeMemoryLayout)> layout_{&flow::SetupModeMemoryLayout};
    FakeRoutine<decltype(platform::GetArchiveMemberSize)> size_{&platform::GetArchiveMemberSize};
    FakeRoutine<decltype(framework::SpawnFileLoadTask)> load_{&framework::SpawnFileLoadTask};
    FakeRoutine<decltype(render::LoadTextureSet)> texture_{&render::LoadTextureSet};
    FakeRoutine<decltype(render::ReleaseTextureSet)> release_{&render::ReleaseTextureSet};
    FakeRoutine<decltype(platform::OperatorDelete)> delete_{&platform::OperatorDelete};
    FakeRoutine<decltype(sound::PlayMusicTrack)> music_{&sound::PlayMusicTrack};
    FakeRoutine<decltype(sound::SetMusicVolume)> volume_{&sound::SetMusicVolume};
    FakeRoutine<decltype(framework::FadeStart)> fade_{&framework::FadeStart};
    FakeRoutine<decltype(framework::DimUpdate)> dim_{&framework::DimUpdate};
    FakeRoutine<decltype(flow::RequestModeChange)> leave_{&flow::RequestModeChange};
    FakeRoutine<decltype(flow::ChooseAttractScreen)> attract_{&flow::ChooseAttractScreen};
    FakeRoutine<decltype(flow::SetSceneKindForMode)> kind_{&flow::SetSceneKindForMode};
    FakeRoutine<decltype(SpawnPictureElement)> picture_{&SpawnPictureElement};
    FakeRoutine<decltype(fight::LayoutBufferSlots)> slots_{&fight::LayoutBufferSlots};
    FakeRoutine<decltype(SaveProgressIfChanged)> save_{&SaveProgressIfChanged};
    FakeRoutine<decltype(IsStorageRequestPending)> pending_{&IsStorageRequestPending};
    FakeRoutine<decltype(UploadOnlineRecord)> upload_{&UploadOnlineRecord};
    FakeRoutine<decltype(framework::GetPlayerRecordSlot)> padSlot_{&framework::GetPlayerRecordSlot};
    FakeRoutine<decltype(render::DrawScreenRectAt)> rect_{&render::DrawScreenRectAt};
    FakeRoutine<decltype(fight::SetGlobalFloatPair)> anchor_{&fight::SetGlobalFloatPair};
    FakeRoutine<void(float, float, A, uint32_t, A)> print_{GUEST_ADDRESS_OF(render::DebugPrintAt)};
    FakeRoutine<float(float, float, A, uint32_t, A)> lines_{GUEST_ADDRESS_OF(text::DrawTextLinesAt)};
};

TEST_F(UnlockSceneTest, RequestModeSixteenAsksForTheSceneAndKeepsTheNextMode) {
    RequestModeSixteen(28);
    ASSERT_EQ(kind_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(kind_.calls()[0]), 0);
    ASSERT_EQ(leave_.callCount(), 1u);
    EXPECT_EQ(leave_.calls()[0], std::make_tuple(16, 30));
    EXPECT_EQ(Load32(kSceneNextModeAddress), 28u);
}

TEST_F(UnlockSceneTest, NothingToDoLeavesAtOnceWithoutAFadeOrItsFile) {
    StatusTable()->slots[290] = 1;  // a character slot is no work for the scene
    Spawn();
    Frame();
    EXPECT_EQ(State(), kUnlockSceneNothing);
    ASSERT_EQ(leave_.callCount(), 1u);
    EXPECT_EQ(leave_.calls()[0], std::make_tuple(4, 0));
    EXPECT_TRUE(reads_.empty());
    EXPECT_EQ(save_.callCount(), 0u);
}

TEST_F(UnlockSceneTest, ChangedProgressWithoutAPendingSlotSavesAndLeavesWithAFade) {
    Progress()->progressChanged = 1;
    Spawn();
    EXPECT_LT(RunUntilLeft(), 20);
    EXPECT_EQ(reads_, (std::vector<int32_t>{kUnlockSceneFile}));
    EXPECT_TRUE(announced_.empty());
    EXPECT_EQ(save_.callCount(), 1u);
    ASSERT_EQ(texture_.callCount(), 1u);
    ASSERT_EQ(picture_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(picture_.calls()[0]), 1.0f);
    ASSERT_EQ(slots_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(slots_.calls()[0]), GuestPtr<framework::NamedArena>(arena_)->base + 1008)
        << "the buffer slots after the reserved file";
    ASSERT_EQ(fade_.callCount(), 1u);
    EXPECT_EQ(fade_.calls()[0], std::make_tuple(2, 30, 0.0f, 0.0f, 0.0f));
    Frame();
    ASSERT_GE(leave_.callCount(), 1u);
    EXPECT_EQ(leave_.calls()[0], std::make_tuple(4, 30));
    // The end releases the background once and sets scene kind 0.
    scene_->command = framework::kTaskCommandEnd;
    Frame();
    EXPECT_EQ(release_.callCount(), 1u);
    EXPECT_EQ(UnlockNotices()->sceneTextures, 0u);
    EXPECT_EQ(std::get<1>(kind_.calls().back()), 0);
}

TEST_F(UnlockSceneTest, ThreePendingSlotsAreAnnouncedInOrderThenSaved) {
    for (int32_t s : {200, 5, 90, 300}) StatusTable()->slots[s] = 1;
    Spawn();
    RunUntilLeft();
    EXPECT_EQ(announced_, (std::vector<int32_t>{5, 90, 200})) << "slot order; character slot 300 is not shown";
    for (int32_t s : {5, 90, 200}) EXPECT_EQ(StatusTable()->slots[s], 2);
    EXPECT_EQ(StatusTable()->slots[300], 1);
    EXPECT_EQ(save_.callCount(), 1u) << "one save, after the last announcement";
    EXPECT_EQ(music_.callCount(), 3u) << "a jingle each";
    EXPECT_EQ(IsUnlockAnnouncementRunning(), 0);
}

TEST_F(UnlockSceneTest, FailedAndUnstartableSavesLeaveTheSceneToo) {
    for (uint8_t result : {uint8_t{255}, uint8_t{1}}) {
        SCOPED_TRACE(int{result});
        saveResult_ = result;
        leave_.Invokes([](int32_t, int32_t) {});
        const size_t before = leave_.callCount();
        Progress()->progressChanged = 1;
        Spawn();
        for (int f = 0; f < 40 && leave_.callCount() == before; ++f) {
            Frame();
            if (State() == kUnlockSceneSave && f > 6) Store8(kProgressSaveResultAddress, result);
        }
        EXPECT_GT(leave_.callCount(), before);
        scene_->command = framework::kTaskCommandEnd;
        Frame();
    }
}

TEST_F(UnlockSceneTest, AStorageRequestHoldsTheSave) {
    Progress()->progressChanged = 1;
    pending_.Returns(1);
    saveResult_ = 1;
    Spawn();
    for (int f = 0; f < 30; ++f) {
        Frame();
        if (State() == kUnlockSceneSave) Store8(kProgressSaveResultAddress, 1);
    }
    EXPECT_EQ(State(), kUnlockSceneSave);
    EXPECT_EQ(leave_.callCount(), 0u);
    pending_.Returns(0);
    Frame();
    Frame();
    EXPECT_GE(leave_.callCount(), 1u);
}

TEST_F(UnlockSceneTest, NextModeNineLeavesThroughTheAttractChoice) {
    Store32(kSceneNextModeAddress, 9);
    Spawn();
    Frame();
    ASSERT_EQ(attract_.callCount(), 1u);
    EXPECT_EQ(attract_.calls()[0], std::make_tuple(0, 0));
    EXPECT_EQ(leave_.callCount(), 0u);
    scene_->command = framework::kTaskCommandEnd;
    Frame();
    const size_t before = attract_.callCount();
    Progress()->progressChanged = 1;
    Spawn();
    for (int f = 0; f < 40 && attract_.callCount() == before; ++f) {
        Frame();
        if (State() == kUnlockSceneSave) Store8(kProgressSaveResultAddress, 1);
    }
    ASSERT_EQ(attract_.callCount(), before + 1);
    EXPECT_EQ(attract_.calls().back(), std::make_tuple(30, 0));
}

TEST_F(UnlockSceneTest, OnlineTheListenerIsAddedAnsweredRemovedAndDestroyed) {
    flow::GetGameState()->gameMode = 17;
    const A manager = Alloc(64, 16);
    FakeRoutine<decltype(online::GetOnlineManager)> online{&online::GetOnlineManager};
    online.Returns(manager);
    FakeRoutine<decltype(online::ToggleValueInList)> add{&online::ToggleValueInList};
    FakeRoutine<decltype(online::RemoveValueFromList)> remove{&online::RemoveValueFromList};
    FakeRoutine<decltype(frontend::AddRecentId)> recent{&frontend::AddRecentId};
    FakeRoutine<decltype(platform::OperatorNew)> allocate{&platform::OperatorNew};
    const A object = Alloc(16, 16);
    allocate.Returns(object);
    const A fighter = Alloc(sizeof(fight::FighterRecord), 16);
    GuestPtr<fight::FighterRecord>(fighter)->padNumber = 3;
    flow::GetGameState()->controllingPlayer = fighter;
    Progress()->progressChanged = 1;
    Spawn();
    Frame();
    ASSERT_EQ(add.callCount(), 1u);
    EXPECT_EQ(add.calls()[0], std::make_tuple(manager, object));
    EXPECT_EQ(UnlockNotices()->unlockSceneListener, object);
    // An event through the listener's class table.
    CallVirtual<void>(object, kUnlockListenerEventSlot, int32_t{77});
    EXPECT_EQ(UnlockNotices()->onlineEventFlag, 1);
    EXPECT_EQ(UnlockNotices()->onlineEventPad, 3);
    ASSERT_EQ(recent.callCount(), 1u);
    EXPECT_EQ(std::get<0>(recent.calls()[0]), 77);
    CallVirtual<void>(object, 2, int32_t{5});  // the other slots do nothing
    EXPECT_EQ(recent.callCount(), 1u);
    RunUntilLeft();
    EXPECT_EQ(upload_.callCount(), 1u) << "the online statistics go with the save";
    scene_->command = framework::kTaskCommandEnd;
    Frame();
    ASSERT_EQ(remove.callCount(), 1u);
    EXPECT_EQ(remove.calls()[0], std::make_tuple(manager, object));
    ASSERT_EQ(delete_.callCount(), 2u) << "the background's holder and the listener";
    EXPECT_EQ(std::get<0>(delete_.calls()[1]), object);
    EXPECT_EQ(UnlockNotices()->unlockSceneListener, 0u);
    flow::GetGameState()->controllingPlayer = 0u;
}

TEST_F(UnlockSceneTest, ADataFileLargerThanTheArenaIsNotReadAndTheSceneRunsOn) {
    size_.Invokes([](int32_t, int32_t member) -> uint32_t { return member == kUnlockSceneFile ? 1u << 20 : 1000u; });
    StatusTable()->slots[7] = 1;
    Spawn();
    RunUntilLeft();
    EXPECT_TRUE(reads_.empty() || reads_[0] != kUnlockSceneFile);
    EXPECT_EQ(picture_.callCount(), 0u) << "no background";
    EXPECT_EQ(announced_, (std::vector<int32_t>{7}));
    EXPECT_EQ(save_.callCount(), 1u);
}

}  // namespace
}  // namespace game::progress
