// The boot's picture sequence over a test archive: its states and fades in
// order, the picture elements, the end routine's releases and completion
// byte, an early end, a load that never completes and the files it refuses.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../platform/files/archive_mounting.h"
#include "../../platform/files/file_read_fixture.h"
#include "../../render/model/par_builder.h"
#include "game/framework/task_runner.h"
#include "game/render/materials/texture_sets.h"
#include "game/flow/modes/front_modes.h"
#include "game/flow/modes/picture_sequence.h"
#include "game/framework/fade.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/platform/files/archive_mount.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/progress/system_jobs.h"
#include "game/records/game_state.h"
#include "game/render/view_records.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"

namespace {

using namespace game;
using framework::TaskNode;
using guest::testing::FakeRoutine;

constexpr float kColour = 0.25f;

class PictureSequenceTest : public files_test::FileReadTest {
protected:
    PictureSequenceTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + 32 * sizeof(TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, 32);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        GuestAddress view = Alloc(5040);
        Store32(render::kCurrentViewAddress, view);
        Store32(view + render::kViewNumberOffset, 1);
        Store32(platform::kRootPathTable, Str("data"));
        effect_ = Alloc(0x100, 16);
        Store32(framework::kScreenEffectPointerAddress, effect_);
        StoreFloat(::game::image::kPictureFadeColour, kColour);
        StoreFloat(flow::kPictureElementFloatAAddress, 3.0f);
        StoreFloat(flow::kPictureElementFloatBAddress, 2.0f);
        StoreFloat(flow::kPictureElementFloatCAddress, 1.0f);
        Store32(::game::flow::kFrontEndFileNameWordsAddress, Str("pictures"));
        textures_.Invokes([](GuestAddress, uint32_t) {
            return GuestPtr<render::TextureSetHolder>(platform::OperatorNew(sizeof(render::TextureSetHolder)));
        });
        completion_ = Alloc(4);
    }

    // Archive 3 of the main archive, its member 24 the pictures.
    void MountPictures(const std::vector<uint8_t>& file) {
        std::vector<std::vector<uint8_t>> members(25);
        members[flow::kPictureFileMember] = file;
        files_test::WriteMainArchiveWithArchiveThree(top_, members, Str("MAIN.ARC"));
        GuestAddress owner = Alloc(4);
        platform::StartArchiveMountTask(framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0), owner);
        for (int i = 0; i < 500 && !(Load32(owner) == 0 && platform::IsArchiveReadBusy() == 0); ++i) Frame();
        ASSERT_EQ(Load32(owner), 0u);
    }
    static std::vector<uint8_t> ThreePictures() {
        return render::device_testing::BuildParFile(
            {{"p0", 0, Pattern(100, 1)}, {"p1", 0, Pattern(200, 2)}, {"p2", 0, Pattern(300, 3)}});
    }

    GuestPtr<TaskNode> Start() {
        parent_ = framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        parent_->descriptor = framework::kGenericTaskDescriptorAddress;
        GuestPtr<TaskNode> node = framework::SpawnTask(parent_, 0, 0, 0, 0, 0, 0);
        flow::StartPictureSequence(node, completion_);
        return node;
    }
    GuestPtr<flow::PictureSequenceWork> Work(GuestPtr<TaskNode> n) {
        return GuestPtr<flow::PictureSequenceWork>(n.Address() + framework::kTaskWorkOffset);
    }
    void Frame() {
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
        platform::PumpArchiveRequests();
        WaitForWorkerIdle();
    }
    flow::FadeBlock& Fade() { return flow::GetModeControl()->fade; }

    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<TaskNode> parent_;
    GuestAddress effect_ = 0, completion_ = 0;
    FakeRoutine<GuestPtr<render::TextureSetHolder>(GuestAddress, uint32_t)> textures_{&render::LoadTextureSet};
    FakeRoutine<void(GuestPtr<render::TextureSetHolder>)> release_{&render::ReleaseTextureSet};
};

TEST_F(PictureSequenceTest, ShowsThreePicturesWithTheirFadesAndEnds) {
    MountPictures(ThreePictures());
    GuestPtr<TaskNode> node = Start();
    EXPECT_EQ(node->descriptor.Address(), ::game::image::kPictureSequenceDescriptor);
    EXPECT_EQ(node->descriptor->update, GUEST_ADDRESS_OF(flow::RunPictureSequenceState));
    EXPECT_EQ(node->descriptor->end, GUEST_ADDRESS_OF(flow::EndPictureSequence));
    EXPECT_NE(Work(node)->buffer, 0u);
    EXPECT_EQ(Work(node)->stateRoutines[5], GUEST_ADDRESS_OF(progress::EndCurrentTaskState));
    struct Change {
        int32_t state;
        int32_t frames;  // frames spent in the state left
        int32_t fadeMode;
        float tint;
        bool operator==(const Change&) const = default;
    };
    std::vector<Change> changes;
    std::vector<GuestAddress> elements;
    int32_t state = 0, since = 0;
    for (int frame = 0; frame < 2000 && !framework::IsFreeTask(node); ++frame) {
        Fade().fadeMode = -1;
        Frame();
        ++since;
        if (framework::IsFreeTask(node)) break;
        if (Work(node)->state != state) {
            state = Work(node)->state;
            changes.push_back({state, since, Fade().fadeMode,
                               Fade().fadeMode == -1 ? -1.0f : LoadFloat(effect_ + framework::kEffectTintRed)});
            since = 0;
            if (state == 2) elements.push_back(Work(node)->element);
        }
    }
    const std::vector<Change> expected = {
        {1, 1, -1, -1.0f},                                              // the load starts
        {4, 0, 1, 0.0f},                                                // read (frames vary): one-frame fade
        {2, 60, 2, kColour}, {3, 60, -1, -1.0f}, {4, 120, 1, kColour},  // picture 0
        {2, 60, 2, kColour}, {3, 60, -1, -1.0f}, {4, 120, 1, 0.0f},     // picture 1
        {2, 60, 2, 0.0f},    {3, 60, -1, -1.0f}, {4, 120, 1, 0.0f},     // picture 2
        {5, 60, -1, -1.0f},
    };
    ASSERT_EQ(changes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(changes[i].state, expected[i].state);
        if (i != 1) {
            EXPECT_EQ(changes[i].frames, expected[i].frames);
        }
        EXPECT_EQ(changes[i].fadeMode, expected[i].fadeMode);
        EXPECT_EQ(changes[i].tint, expected[i].tint);
    }
    EXPECT_TRUE(framework::IsFreeTask(node));
    EXPECT_EQ(Load8(completion_), 1);
    // Each picture's entry with its size: up to the next entry (the file's
    // entries are 16-byte aligned) or the end of the file.
    ASSERT_EQ(textures_.callCount(), 3u);
    EXPECT_EQ(std::get<1>(textures_.calls()[0]), 112u);
    EXPECT_EQ(std::get<1>(textures_.calls()[1]), 208u);
    EXPECT_EQ(std::get<1>(textures_.calls()[2]), 304u);
    EXPECT_EQ(std::get<0>(textures_.calls()[1]) - std::get<0>(textures_.calls()[0]), 112u);
    EXPECT_EQ(release_.callCount(), 3u);
    // Each element ends the one before it; they carry the picture.
    ASSERT_EQ(elements.size(), 3u);
    GuestPtr<TaskNode> last(elements[2]);
    EXPECT_EQ(last->descriptor.Address(), flow::kPictureElementDescriptorAddress);
    EXPECT_EQ(Load32(elements[2] + 96), flow::kPictureElementRecordAddress);
    EXPECT_EQ(Load32(elements[2] + 92), elements[2] + 112);
    EXPECT_EQ(Load16(elements[2] + 88), 1u);
    EXPECT_EQ(Load32(elements[2] + 144), 0xFFFFFFFFu);
    EXPECT_EQ(LoadFloat(elements[2] + 112), 1.0f);
    EXPECT_EQ(LoadFloat(elements[2] + 116), 2.0f);
    EXPECT_EQ(LoadFloat(elements[2] + 120), 3.0f);
    EXPECT_EQ(LoadFloat(elements[2] + 168), 1.0f);
    EXPECT_EQ(Load8(elements[2] + 105), 1);
    EXPECT_EQ(Load8(elements[2] + 104), 0);
}

TEST_F(PictureSequenceTest, AnEarlyEndReleasesWhatExistsAndSetsTheByte) {
    MountPictures(ThreePictures());
    GuestPtr<TaskNode> node = Start();
    for (int frame = 0; frame < 500 && Work(node)->next < 2; ++frame) Frame();
    ASSERT_EQ(Work(node)->next, 2);
    node->command = framework::kTaskCommandEnd;
    Frame();
    EXPECT_TRUE(framework::IsFreeTask(node));
    EXPECT_EQ(release_.callCount(), 2u);
    EXPECT_EQ(Load8(completion_), 1);
}

TEST_F(PictureSequenceTest, ALoadThatNeverCompletesWaitsWithoutFading) {
    MountPictures(ThreePictures());
    xapi::SetOverlappedReadPolls(1000000);
    GuestPtr<TaskNode> node = Start();
    Fade().fadeMode = -1;
    for (int frame = 0; frame < 200; ++frame) Frame();
    EXPECT_EQ(Work(node)->state, 1);
    EXPECT_EQ(Fade().fadeMode, -1);
    EXPECT_EQ(Load8(completion_), 0);
    node->command = framework::kTaskCommandEnd;
    Frame();
    EXPECT_EQ(Load8(completion_), 1);  // even with nothing loaded
}

TEST_F(PictureSequenceTest, AFileItCannotUseEndsTheTaskAndSetsTheByte) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    for (const Case& c : {Case{"missing", {}}, Case{"not a data file", Pattern(500)},
                          Case{"larger than the buffer", std::vector<uint8_t>(flow::kPictureBufferSize + 1, 1)}}) {
        SCOPED_TRACE(c.name);
        MountPictures(c.file);
        Store8(completion_, 0);
        guest::testing::LogCapture log("io", spdlog::level::err);
        GuestPtr<TaskNode> node = Start();
        for (int frame = 0; frame < 30 && !framework::IsFreeTask(node); ++frame) Frame();
        EXPECT_TRUE(framework::IsFreeTask(node));
        EXPECT_EQ(Load8(completion_), 1);
        EXPECT_EQ(log.CategoryLines().size(), 1u);
        parent_->command = framework::kTaskCommandEnd;
        Frame();
    }
    EXPECT_EQ(textures_.callCount(), 0u);
}

}  // namespace
