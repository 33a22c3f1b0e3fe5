// The side set-up routines: presentation tasks, showing and releasing a
// side, and the levels.
#include <cstring>

#include "game/camera/blend_set.h"
#include "game/camera/camera_controller.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/framework/task.h"
#include "game/frontend/selection/drawing/selection_presentation.h"
#include "game/frontend/selection/selection_sides.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/sound/sound_requests.h"
#include "selection_fixture.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using game::frontend::testing::SelectionTest;
using guest::testing::FakeRoutine;

namespace {

constexpr GuestAddress kSetPositionAddress = 0x9FFF3000;
constexpr GuestAddress kDestroyAddress = 0x9FFF3100;
constexpr GuestAddress kPlaceCursorAddress = 0x9FFF3200;

class SelectionSidesTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        SelectionImageData& d = g_selectionImageData;
        d.sidePresentationDescriptor = Alloc(20);
        Store32(d.sidePresentationDescriptor + 16, kDestroyAddress);
        d.presentationDuration = 30.0f;
        d.previewResetHeight = 1.5f;
        d.previewViewAngle = 0.7f;
        for (int l = 0; l < 9; ++l) d.levelFactors[l] = 0.25f * float(l + 1);
        d.levelFactorDefault = 9.5f;
        // The rig fixture: three controllers, eight children each.
        GuestAddress cameraClass = Alloc(4 * 64);
        Store32(cameraClass + 4 * camera::kSlotSetPosition, kSetPositionAddress);
        for (uint32_t c = 0; c < 3; ++c) {
            auto controller = camera::CameraControllerAt(c);
            std::memset(HostPtr(controller.Address()), 0, sizeof(camera::CameraController));
            controller->blendSet = camera::BlendSetPtr(Alloc(sizeof(camera::CameraBlendSet)));
            for (int k = 0; k < 8; ++k) {
                camera::NodePtr n(Alloc(sizeof(camera::CameraNode)));
                n->vtable = cameraClass;
                n->targetLookAt.x = float(c * 10 + k);
                n->targetLookAt.y = 2.0f;
                n->targetLookAt.z = 3.0f;
                n->targetDistance = 0.1f * float(c + 1);
                controller->blendSet->children[k] = n;
            }
        }
        panelClass_ = Alloc(4 * 16);
        Store32(panelClass_ + 4 * frontend::kSidePanelPlaceCursor, kPlaceCursorAddress);
        screen_ = GuestPtr<SelectionScreenTask>(Alloc(sizeof(SelectionScreenTask)));
        for (int s = 0; s < 2; ++s) {
            GuestPtr<GridSidePanel> p(Alloc(sizeof(GridSidePanel)));
            p->vtable = panelClass_;
            screen_->sidePanel[s] = p;
            auto f = fight::GetFighterRecord(s);
            std::memset(HostPtr(f.Address()), 0, 0x100);
            f->fighterIndex = int8_t(s);
            f->word4BDC = 0;
        }
    }
    camera::NodePtr Preview(int side) {
        return camera::CameraGetChild(camera::CameraControllerAt(uint32_t(1 + side)), 5);
    }
    GuestAddress panelClass_ = 0;
    GuestPtr<SelectionScreenTask> screen_;
};

TEST_F(SelectionSidesTest, StartAndInitPresentation) {
    GuestAddress node = Alloc(416);
    FakeRoutine spawn(&framework::SpawnTaskUnderCurrent);
    spawn.Returns(GuestPtr<framework::TaskNode>(node));
    StartSidePresentation(screen_, 1);
    ASSERT_EQ(spawn.callCount(), 1u);
    EXPECT_EQ(std::get<0>(spawn.calls()[0]), 0u);
    EXPECT_EQ(std::get<1>(spawn.calls()[0]), 0);
    EXPECT_EQ(screen_->sideTask[1], node);
    EXPECT_EQ(Load32(node), g_selectionImageData.sidePresentationDescriptor);
    EXPECT_EQ(fight::GetFighterRecord(1)->word4BDC, 3);
    GuestPtr<SidePresentationTask> task(node);
    EXPECT_EQ(task->side, 1);
    InitSidePresentation(task);
    EXPECT_FLOAT_EQ(task->cameraPoint.x, 25.0f);  // controller 2, child 5
    EXPECT_FLOAT_EQ(task->cameraPoint.y, 2.0f);
    EXPECT_FLOAT_EQ(task->angleFrom, 0.3f);
    EXPECT_FLOAT_EQ(task->angleTo, 1.0f);
    EXPECT_FLOAT_EQ(task->countdown, 30.0f);
    EXPECT_FLOAT_EQ(task->duration, 30.0f);
    EXPECT_EQ(task->soundPlayed, 0);
}

// The pool exhausted: the slot holds 0 and the state is 3 all the same; the
// stop (twice) then only resets the camera.
TEST_F(SelectionSidesTest, PoolExhaustedAndStoppedTwice) {
    FakeRoutine spawn(&framework::SpawnTaskUnderCurrent);
    FakeRoutine<void(GuestAddress, int32_t)> destroy(kDestroyAddress);
    FakeRoutine<void(GuestAddress, float, float, float)> setPosition(kSetPositionAddress);
    screen_->sideTask[0] = 0x12345678;
    StartSidePresentation(screen_, 0);
    EXPECT_EQ(screen_->sideTask[0], 0u);
    EXPECT_EQ(fight::GetFighterRecord(0)->word4BDC, 3);
    StopSidePresentation(screen_, 0);
    StopSidePresentation(screen_, 0);
    EXPECT_EQ(destroy.callCount(), 0u);
    EXPECT_EQ(setPosition.callCount(), 2u);
    EXPECT_EQ(screen_->sideTask[0], 0u);
}

TEST_F(SelectionSidesTest, StopDestroysAndResetsThePreviewCamera) {
    GuestAddress node = Alloc(416);
    Store32(node, g_selectionImageData.sidePresentationDescriptor);
    screen_->sideTask[1] = node;
    FakeRoutine<void(GuestAddress, int32_t)> destroy(kDestroyAddress);
    FakeRoutine<void(GuestAddress, float, float, float)> setPosition(kSetPositionAddress);
    camera::NodePtr child = Preview(1);
    child->targetPitch = 5.0f;
    StopSidePresentation(screen_, 1);
    ASSERT_EQ(destroy.callCount(), 1u);
    EXPECT_EQ(destroy.calls()[0], std::make_tuple(node, 1));
    EXPECT_EQ(screen_->sideTask[1], 0u);
    ASSERT_EQ(setPosition.callCount(), 1u);
    EXPECT_EQ(setPosition.calls()[0], std::make_tuple(child.Address(), 0.0f, 1.5f, 0.0f));
    EXPECT_FLOAT_EQ(child->targetPitch, 0.0f);
    EXPECT_FLOAT_EQ(child->targetDistance, 0.7f);
    EXPECT_FLOAT_EQ(child->followRate, 1.0f);
    EXPECT_FLOAT_EQ(Preview(0)->targetDistance, 0.2f);  // the other side's rig untouched
}

TEST_F(SelectionSidesTest, ShowSidePanel) {
    FakeRoutine<void(GuestAddress, int32_t, int32_t)> place(kPlaceCursorAddress);
    auto f = fight::GetFighterRecord(1);
    f->gridRowShown = 12;
    f->variantShown = 3;
    table_->rowIndex[12] = 21;
    GuestAddress sprite = Alloc(256);
    screen_->sidePanel[1]->element = sprite;
    ShowSidePanel(screen_, 1);
    EXPECT_EQ(screen_->sideJoined[1], 1);
    EXPECT_EQ(screen_->sideJoined[0], 0);
    EXPECT_EQ(f->active, 1u);
    EXPECT_EQ(screen_->sidePanel[1]->active, 1);
    EXPECT_EQ(Load8(sprite + 188), 1);
    ASSERT_EQ(place.callCount(), 1u);
    EXPECT_EQ(place.calls()[0], std::make_tuple(screen_->sidePanel[1].Address(), 1, 21));
    EXPECT_EQ(screen_->sidePanel[1]->keptVariant, 3);
}

// An id outside 0..32 has no row: the panel keeps the one it shows.
TEST_F(SelectionSidesTest, ShowSidePanelWithAnIdWithoutARow) {
    FakeRoutine<void(GuestAddress, int32_t, int32_t)> place(kPlaceCursorAddress);
    for (int16_t id : {int16_t(-1), int16_t(33), int16_t(0x7FFF)}) {
        fight::GetFighterRecord(0)->gridRowShown = id;
        ShowSidePanel(screen_, 0);
    }
    EXPECT_EQ(place.callCount(), 0u);
    EXPECT_EQ(screen_->sidePanel[0]->active, 1);
}

TEST_F(SelectionSidesTest, ReleaseStopsThePresentationBeforeTheFighterReset) {
    std::vector<std::string> order;
    FakeRoutine<void(GuestAddress, int32_t)> destroy(kDestroyAddress);
    FakeRoutine<void(GuestAddress, float, float, float)> setPosition(kSetPositionAddress);
    setPosition.Invokes([&](GuestAddress, float, float, float) { order.push_back("camera"); });
    FakeRoutine apply(&fight::ApplyFighterRoundParams);
    apply.Invokes([&](GuestAddress, float, float, float, float) { order.push_back("params"); });
    FakeRoutine reset(&fight::ResetFighterMotion);
    reset.Invokes([&](GuestAddress, int32_t) { order.push_back("motion"); });
    screen_->sidePanel[0]->pulseMode = 2;
    screen_->sideTask[0] = Alloc(416);
    Store32(screen_->sideTask[0], g_selectionImageData.sidePresentationDescriptor);
    ReleaseSideFighter(screen_, 0);
    EXPECT_EQ(fight::GetFighterRecord(0)->word4BDC, 2);
    EXPECT_EQ(screen_->sidePanel[0]->pulseMode, 0);
    EXPECT_EQ(destroy.callCount(), 1u);
    EXPECT_EQ(order, (std::vector<std::string>{"camera", "params", "motion"}));
    EXPECT_EQ(std::get<0>(apply.calls()[0]), fight::GetFighterRecord(0).Address());
    EXPECT_EQ(std::get<1>(reset.calls()[0]), 0);
}

TEST_F(SelectionSidesTest, Levels) {
    GuestPtr<SideLevelObject> level(Alloc(sizeof(SideLevelObject)));
    level->side = 1;
    auto f = fight::GetFighterRecord(1);
    struct Set {
        int32_t in, stored;
        float factor;
    } sets[] = {{10, 4, 1.0f}, {99, 4, 1.0f}, {-1, 4, 1.0f}, {0, 0, 9.5f}, {2, 2, 0.5f}, {9, 9, 2.25f}};
    for (const Set& c : sets) {
        SetSideLevel(level, c.in);
        EXPECT_EQ(level->level, c.stored) << c.in;
        EXPECT_EQ(f->levelSetting, c.stored);
        EXPECT_FLOAT_EQ(f->levelFactor, c.factor);
    }
    struct Step {
        int32_t from;
        uint32_t bits;
        int32_t want;
    } steps[] = {{9, 0x400, 9}, {0, 0x800, 0}, {5, 0xC00, 4}, {5, 0x400, 6}, {5, 0, 5}, {3, 0x1000, 3}};
    for (const Step& c : steps) {
        level->level = c.from;
        f->levelSetting = -7;
        f->levelFactor = -7.0f;
        EXPECT_EQ(StepSideLevel(level, c.bits), c.want) << c.from << " " << c.bits;
        EXPECT_EQ(f->levelSetting, c.want);  // rewritten with or without a step
        EXPECT_FLOAT_EQ(f->levelFactor, GetLevelFactor(c.want));
    }
    EXPECT_FLOAT_EQ(GetLevelFactor(4), 1.0f);
    EXPECT_FLOAT_EQ(GetLevelFactor(10), 9.5f);
    EXPECT_FLOAT_EQ(GetLevelFactor(-3), 9.5f);
}

class SelectionPresentationTest : public SelectionSidesTest {
protected:
    void SetUp() override {
        SelectionSidesTest::SetUp();
        SelectionImageData& d = g_selectionImageData;
        d.previewApproach = 0.5f;
        d.previewQuarterTurn = 0.25f;
        d.previewEaseScale = 1.0f;
        d.previewEaseRate = 0.01f;
        d.previewOverrunCap = 5.0f;
        d.previewOverrunRate = 0.1f;
        d.previewSoundThreshold = 2.0f;
        input::PadTime()->frameStep = 1.0f;
        model_ = Alloc(128);
        data_ = Alloc(256);
        Store8(model_ + 103, 1);
        Store32(model_ + 92, data_);
        for (uint32_t e : {64u, 192u})
            for (int k = 0; k < 3; ++k) StoreFloat(data_ + e + 48 + 4 * k, float(e + k));
        auto f = fight::GetFighterRecord(0);
        f->mainDisplayTask = GuestPtr<framework::TaskNode>(model_);
        f->characterId = 3;
        task_ = GuestPtr<SidePresentationTask>(Alloc(416));
        task_->side = 0;
        InitSidePresentation(task_);
        task_->countdown = 4.0f;
        task_->duration = 4.0f;
    }
    GuestAddress model_ = 0, data_ = 0;
    GuestPtr<SidePresentationTask> task_;
    FakeRoutine<int32_t(int32_t, float)> sound_{&sound::PlaySoundEffect};
    FakeRoutine<void(GuestAddress, float, float, float)> setPosition_{kSetPositionAddress};
};

TEST_F(SelectionPresentationTest, TargetEntryByCharacter) {
    for (auto [id, entry] :
         {std::pair{int16_t(24), 64.0f}, std::pair{int16_t(3), 192.0f}, std::pair{int16_t(25), 192.0f}}) {
        fight::GetFighterRecord(0)->characterId = id;
        UpdateSidePresentation(task_);
        EXPECT_FLOAT_EQ(task_->targetPoint.x, entry) << id;
        EXPECT_FLOAT_EQ(task_->targetPoint.z, entry + 2.0f);
        EXPECT_FLOAT_EQ(task_->targetPoint.w, 1.0f);
    }
}

TEST_F(SelectionPresentationTest, NotReadyOrWithoutCameraDataNothingMoves) {
    struct Case {
        bool model, ready, data, child;
    } cases[] = {
        {false, true, true, true}, {true, false, true, true}, {true, true, false, true}, {true, true, true, false}};
    for (const Case& c : cases) {
        auto f = fight::GetFighterRecord(0);
        f->mainDisplayTask = GuestPtr<framework::TaskNode>(c.model ? model_ : 0u);
        Store8(model_ + 103, c.ready ? 1 : 0);
        Store32(model_ + 92, c.data ? data_ : 0u);
        camera::CameraControllerAt(1)->blendSet->children[5] =
            c.child ? Preview(1) : camera::NodePtr();  // side 1's child stands in when kept
        UpdateSidePresentation(task_);
        EXPECT_FLOAT_EQ(task_->countdown, 4.0f);
        EXPECT_EQ(setPosition_.callCount(), 0u);
        EXPECT_EQ(sound_.callCount(), 0u);
    }
}

TEST_F(SelectionPresentationTest, CountdownSoundOnceAndOverrunCap) {
    std::vector<float> lerps;
    for (int f = 0; f < 14; ++f) {
        const float before = task_->cameraPoint.x;
        UpdateSidePresentation(task_);
        const float target = task_->targetPoint.x;
        lerps.push_back(before == target ? 1.0f : (float(task_->cameraPoint.x) - before) / (target - before));
    }
    ASSERT_EQ(sound_.callCount(), 1u);
    EXPECT_EQ(sound_.calls()[0], std::make_tuple(33, 0.0f));
    EXPECT_EQ(task_->soundPlayed, 1);
    EXPECT_FLOAT_EQ(task_->countdown, -10.0f);
    EXPECT_EQ(setPosition_.callCount(), 14u);
    // Countdown frames 4, 3, 2, 1: factor (1 - r) x 0.5; then overrun x up to the cap 5.
    EXPECT_NEAR(lerps[0], 0.0f, 1e-5f);
    EXPECT_NEAR(lerps[1], 0.125f, 1e-5f);
    EXPECT_NEAR(lerps[4], 0.5f, 1e-5f);   // countdown 0: x = 0
    EXPECT_NEAR(lerps[6], 0.7f, 1e-5f);   // x = 2
    EXPECT_NEAR(lerps[9], 1.0f, 1e-5f);   // x = 5 (the cap)
    EXPECT_NEAR(lerps[12], 1.0f, 1e-5f);  // x = 8 capped at 5
    EXPECT_FLOAT_EQ(task_->easeAngle, 0.05f);
}

TEST_F(SelectionPresentationTest, ThresholdBelowZeroNeverSounds) {
    g_selectionImageData.previewSoundThreshold = -1.0f;
    for (int f = 0; f < 10; ++f) UpdateSidePresentation(task_);
    EXPECT_EQ(sound_.callCount(), 0u);
    EXPECT_EQ(task_->soundPlayed, 0);
}

}  // namespace
