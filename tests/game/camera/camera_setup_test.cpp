// The match, intro and stage camera set-ups and the intro camera task.
#include "direction_fixture.h"
#include "game/camera/camera_tracks.h"
#include "game/framework/file_load_task.h"
#include "game/camera/stage_files.h"
#include "game/records/game_state.h"

namespace game::camera::testing {
namespace {

using guest::testing::FakeRoutine;

class CameraSetupTest : public DirectionTest {
protected:
    void EmptyLayout() {
        for (int32_t i = 0; i < 8; ++i) ClearCameraChild(controller_, i);
        InitCameraWorkTable(GetCameraWorkTable());
    }
};

TEST_F(CameraSetupTest, LayoutsByMode) {
    struct Case {
        int32_t mode;
        int16_t selector;
        int32_t classes[8];  // -2: left as the previous layout had it
        int32_t shown;
        int32_t slot7;
        int32_t selected;
    } cases[] = {
        {0, 0, {0, 6, -1, -1, 3, 1, 2, 1}, 0, 5, 9},        {1, 0, {0, 6, -1, -1, 3, 1, 2, 1}, 0, 5, 9},
        {2, 0, {-2, -2, -2, -2, -2, -2, -2, -2}, -1, 0, 9}, {3, 0, {-2, -2, -2, 1, 3, -2, -2, -2}, -1, 0, 9},
        {4, 0, {-2, -2, -2, 1, 3, -2, -2, -2}, -1, 0, 9},   {5, 0, {-1, -1, 7, 5, -1, 1, 2, -1}, 6, 0, 6},
        {5, 17, {-1, -1, 1, 1, -1, 1, 2, -1}, 6, 0, 6},     {6, 0, {-2, -2, -2, -2, -2, -2, -2, -2}, -1, 0, 9},
        {7, 0, {-2, -2, -2, -2, -2, -2, -2, -2}, -1, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " selector " << c.selector);
        EmptyLayout();
        // A layout the set-up may leave alone: children 2 and 6 as class 2.
        Build(2, 2, 0.0f);
        Build(6, 2, 0.0f);
        controller_->selectedChild = 9;
        int32_t before[8];
        for (int32_t i = 0; i < 8; ++i) before[i] = Class(i);
        GetCameraStateWords()->layoutSelector = c.selector;
        SetupMatchCamera(c.mode);
        EXPECT_EQ(GetCameraDirectionWords()->cameraSetupMode, c.mode);
        for (int32_t i = 0; i < 8; ++i)
            EXPECT_EQ(Class(i), c.classes[i] == -2 ? before[i] : c.classes[i]) << "child " << i;
        if (c.shown >= 0) {
            EXPECT_EQ(Shown(), c.shown);
        }
        EXPECT_EQ(Table()->kinds[7], c.slot7);
        EXPECT_EQ(controller_->selectedChild, c.selected);
    }
}

TEST_F(CameraSetupTest, MatchLayoutDetails) {
    EmptyLayout();
    SetupMatchCamera(0);
    GuestPtr<BoneCamera> bone(CameraGetChild(controller_, 4).Address());
    EXPECT_EQ(bone->linkedFighter.Address(), f0_.Address());
    EXPECT_EQ(bone->boneIndex, 5);
    EXPECT_FLOAT_EQ(bone->node.targetDistance, g_cameraSetupImageData.boneCameraDistance);
    NodePtr n7 = CameraGetChild(controller_, 7);
    EXPECT_FLOAT_EQ(n7->targetDistance, g_cameraSetupImageData.childSevenDistance);
    EXPECT_FLOAT_EQ(n7->angleRate, 1.0f);
    EXPECT_EQ(NameOf(7), "N7");
    GuestPtr<CameraWork> w = Work<CameraWork>(7);
    EXPECT_EQ(w->stepCounter, 0);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(Load32(w.Address() + sizeof(CameraWork) + 4 * i), 0u);

    // Modes 3 and 4 switch back to child 0 without selecting it and leave
    // the other children alone.
    for (int32_t mode : {3, 4}) {
        SetWeights({0, 0, 0, 0, 0, 0, 1, 0});
        controller_->selectedChild = 6;
        SetupMatchCamera(mode);
        EXPECT_EQ(Shown(), 0);
        EXPECT_EQ(controller_->selectedChild, 6);
        EXPECT_EQ(Class(7), 1);
        EXPECT_EQ(Class(1), 6);
    }

    // The presentation layout: node 5 on the view point, names by selector.
    SetupMatchCamera(5);
    NodePtr n5 = CameraGetChild(controller_, 5);
    EXPECT_FLOAT_EQ(n5->targetLookAt.y, g_cameraCommandImageData.viewLookHeight);
    EXPECT_FLOAT_EQ(n5->targetDistance, g_cameraCommandImageData.viewDistance);
    EXPECT_EQ(NameOf(3), "N10");
    EXPECT_EQ(NameOf(2), "N11");
    EXPECT_EQ(CameraGetChild(controller_, 3)->enabled, 0);
    GetCameraStateWords()->layoutSelector = 17;
    SetupMatchCamera(5);
    NodePtr n2 = CameraGetChild(controller_, 2);
    EXPECT_EQ(NameOf(2), "N8");
    EXPECT_EQ(NameOf(3), "N9");
    EXPECT_FLOAT_EQ(n2->followRate, g_cameraSetupImageData.presentationRate);
    EXPECT_EQ(n2->classResetWord, 1);
    EXPECT_FLOAT_EQ(n2->classResetFloat, g_cameraSetupImageData.presentationValue);
}

TEST_F(CameraSetupTest, WorkDefaultsEmptySlotSeven) {
    EmptyLayout();
    GetCameraStateWords()->shotCameraActive = 1;
    *CameraCommandId() = 9;
    InitCameraWorkDefaults();
    EXPECT_EQ(GetCameraStateWords()->shotCameraActive, 0);
    EXPECT_EQ(*CameraCommandId(), 0);
    EXPECT_EQ(Table()->kinds[7], 0);
    EXPECT_EQ(Class(0), 0);
    EXPECT_EQ(Class(1), 6);
    EXPECT_EQ(Table()->kinds[8], 1);
}

TEST_F(CameraSetupTest, IntroOutsideTheFrontEndPlaysTheStageTrack) {
    EmptyLayout();
    SetupMatchCamera(1);
    Build(3, 7, 0.0f);
    *CameraFlagWord() = 1;
    Permanent()->work.enabled = 0;
    StartIntroCamera();
    EXPECT_EQ(Shown(), 3);
    EXPECT_EQ(NameOf(3), "N1");
    EXPECT_EQ(Table()->kinds[3], 3);
    GuestPtr<TrackCameraWork> w = TrackCameraWorkBody();
    EXPECT_EQ(w->trackLoop, 1);
    EXPECT_EQ(w->work.stepCounter, 0);
    EXPECT_EQ(w->subject.Address(), 0x03u);
    EXPECT_EQ(*CameraFlagWord(), 0);
    EXPECT_EQ(Permanent()->work.enabled, 1);
    EXPECT_EQ(LiveTasks(), 1u);  // only the parent
}

TEST_F(CameraSetupTest, IntroTaskInTheFrontEnd) {
    const IntroCameraImageData& k = g_introCameraImageData;
    EmptyLayout();
    SetupMatchCamera(1);
    flow::GetGameState()->gameMode = 14;
    SetFrontEndObject(0x1234);
    // The controlling fighter appears only after the spawn.
    flow::GetGameState()->controllingPlayer = 0;
    AsParent([] { StartIntroCamera(); });
    ASSERT_EQ(LiveTasks(), 2u);
    EXPECT_EQ(Table()->kinds[3], 0);
    EXPECT_EQ(Permanent()->work.enabled, 1);
    GuestPtr<framework::TaskNode> task = manager_->firstActive;
    while (task && task.Address() == parent_.Address()) task = task->next;
    ASSERT_TRUE(task);
    GuestPtr<IntroCameraTaskWork> w(task.Address() + framework::kTaskWorkOffset);
    Frame();
    EXPECT_EQ(w->ready, 0);
    flow::GetGameState()->controllingPlayer = f0_.Address();
    f1_->facingYaw = 0.3f;
    Frame();  // fills the work area and selects child 5
    EXPECT_EQ(w->ready, 1);
    EXPECT_EQ(controller_->selectedChild, 5);
    EXPECT_FLOAT_EQ(w->yaw, 0.3f);
    NodePtr n5 = CameraGetChild(controller_, 5);
    std::vector<float> distances;
    for (int frame = 0; frame < 10 && LiveTasks() == 2u; ++frame) {
        Frame();
        distances.push_back(n5->targetDistance);
        EXPECT_FLOAT_EQ(n5->targetYaw, 0.3f);
        EXPECT_FLOAT_EQ(n5->targetPitch, k.pitch);
        EXPECT_FLOAT_EQ(n5->targetLookAt.y, k.lookY);
    }
    // Steps 9 -> 7.5 -> 6 -> 4.5 -> 3 (floored at the end distance), six steps.
    ASSERT_EQ(distances.size(), 6u);
    EXPECT_FLOAT_EQ(distances[0], 9.0f);
    EXPECT_FLOAT_EQ(distances[1], 7.5f);
    EXPECT_FLOAT_EQ(distances[4], 3.0f);
    EXPECT_FLOAT_EQ(distances[5], 3.0f);
    EXPECT_EQ(LiveTasks(), 1u);
}

TEST_F(CameraSetupTest, IntroTaskEndsWhenTheFrontEndModeEnds) {
    EmptyLayout();
    SetupMatchCamera(1);
    flow::GetGameState()->gameMode = 14;
    flow::GetGameState()->controllingPlayer = f0_.Address();
    SetFrontEndObject(0x1234);
    AsParent([] { StartIntroCamera(); });
    Frame();
    NodePtr n5 = CameraGetChild(controller_, 5);
    const float before = n5->targetDistance;
    flow::GetGameState()->gameMode = 1;
    Frame();
    EXPECT_EQ(LiveTasks(), 1u);
    EXPECT_FLOAT_EQ(n5->targetDistance, before);
}

TEST_F(CameraSetupTest, StageViewAndStageLoads) {
    EmptyLayout();
    SetupMatchCamera(1);
    Build(3, 7, 0.0f);
    StartStageViewCamera();
    EXPECT_EQ(Table()->kinds[3], 13);
    EXPECT_EQ(Shown(), 3);
    EXPECT_EQ(NameOf(3), "N2");
    EXPECT_EQ(TrackCameraWorkBody()->layoutWord, 1);
    EXPECT_EQ(TrackCameraWorkBody()->subject.Address(), 0x03u);

    FakeRoutine fileId(&camera::StageFileIdPlus);
    fileId.Returns(321);
    const GuestAddress buffer = Alloc(4096, 16);
    flow::CurrentStage()->stageVariant = 2;
    // In the front end with its object nothing is loaded.
    flow::GetGameState()->gameMode = 14;
    SetFrontEndObject(1);
    StartStageCameraLoad(parent_, buffer);
    EXPECT_EQ(fileId.callCount(), 0u);
    flow::GetGameState()->gameMode = 1;
    StartStageCameraLoad(parent_, buffer);
    ASSERT_EQ(fileId.callCount(), 1u);
    EXPECT_EQ(std::get<0>(fileId.calls()[0]), 0x1203);
    EXPECT_EQ(std::get<3>(fileId.calls()[0]), kStageCameraFileKind);

    Table()->kinds[3] = 0;
    StartCurrentStageCameraLoad(parent_, buffer);
    ASSERT_EQ(fileId.callCount(), 2u);
    EXPECT_EQ(std::get<1>(fileId.calls()[1]), 2);
    EXPECT_EQ(std::get<3>(fileId.calls()[1]), kStageViewCameraFileKind);
    // Two load tasks, each reading into the buffer.
    uint32_t loads = 0;
    for (GuestPtr<framework::TaskNode> t = manager_->firstActive; t; t = t->next) {
        if (t->wordB != GUEST_ADDRESS_OF(UpdateCameraTrackLoadTask)) continue;
        ++loads;
        EXPECT_EQ(GuestPtr<CameraTrackLoadWork>(t.Address() + framework::kTaskWorkOffset)->buffer, buffer);
    }
    EXPECT_EQ(loads, 2u);
    EXPECT_EQ(Table()->kinds[3], 13);  // command 13
    EXPECT_EQ(*CameraCommandId(), 13);
    EXPECT_EQ(TrackCameraWorkBody()->trackHeaderRef, buffer);
    EXPECT_EQ(TrackCameraWorkBody()->trackDataRef, buffer + 72);
    EXPECT_EQ(Permanent()->trackHeader, buffer);
    EXPECT_EQ(Permanent()->trackData, buffer + 72);
    EXPECT_EQ(GetCameraStateWords()->stageTrackBuffer[1], buffer + 72);
    EXPECT_EQ(Permanent()->trackLoaded, 0);
}

}  // namespace
}  // namespace game::camera::testing
