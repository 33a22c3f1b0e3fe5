#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/camera/blend_set.h"
#include "game/camera/camera_classes.h"
#include "game/camera/camera_node.h"
#include "game/framework/accessors.h"
#include "game/framework/math/math_native.h"
#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/records/pad_time.h"
#include "game/render/lights/light_records.h"
#include "game/render/view_records.h"
#include "game/render/frame/view_setup.h"
#include "render_fixture.h"

namespace game::render::testing {
namespace {

class ViewRecordsTest : public RenderTest {
protected:
    static constexpr GuestAddress kSlotBase = 0x82120000;
    static constexpr uint32_t kFogSlot = 12;

    ViewRecordsTest()
        : slot1_(kSlotBase + 4),
          slot7_(kSlotBase + 28),
          slot10_(kSlotBase + 40),
          childUpdate_(kSlotBase + 0x100),
          fog_(kSlotBase + 4 * kFogSlot) {
        // The fog reaches the current view's render object through its fog slot.
        render::g_lightImageData.renderObjectFogSlot = kFogSlot;
        std::vector<GuestAddress> slots(16, 0);
        for (uint32_t i = 0; i < 16; ++i) slots[i] = kSlotBase + 4 * i;
        GuestAddress table = Alloc(64);
        for (uint32_t i = 0; i < 16; ++i) Store32(table + 4 * i, slots[i]);
        for (uint32_t j = 0; j < kViewRecordCount; ++j)
            Store32(ViewRecordAt(j).Address() + offsetof(ViewRecord, renderObject), table);
        slot7_.Invokes([this](GuestAddress, GuestAddress m, uint32_t flag) {
            calls_.push_back("7:" + std::to_string(m) + "," + std::to_string(flag));
        });
        slot10_.Invokes([this](GuestAddress, GuestAddress block) { calls_.push_back("10:" + std::to_string(block)); });
        Store32(render::kDrawLightEnvironmentPointerAddress, 0x20FF0000);
    }

    ~ViewRecordsTest() override { render::g_lightImageData = {}; }

    GuestPtr<ViewRecord> Enabled() {
        GuestPtr<ViewRecord> view = ViewRecordAt(1);
        view->enabled = 1;
        view->screenScale = 3.5f;
        view->projectionMatrix = GuestPtr<framework::Matrix44>(view.Address() + 256);
        view->viewMatrix = GuestPtr<framework::Matrix44>(view.Address());
        Store32(kCurrentViewAddress, view.Address());
        return view;
    }

    guest::testing::FakeRoutine<void(GuestAddress, GuestAddress)> slot1_;
    guest::testing::FakeRoutine<void(GuestAddress, GuestAddress, uint32_t)> slot7_;
    guest::testing::FakeRoutine<void(GuestAddress, GuestAddress)> slot10_;
    // A child camera's frame update: what the view's blend-set update reaches.
    guest::testing::FakeRoutine<void(GuestAddress, int32_t, int32_t)> childUpdate_;
    // (render object, near/far/fractions, colour, enable)
    guest::testing::FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress, uint32_t)> fog_;
    std::vector<std::string> calls_;
};

TEST_F(ViewRecordsTest, StartUpSetsUpFiveRecordsWithOnlyViewZeroEnabled) {
    SetUpViewRecords();
    for (uint32_t j = 0; j < kViewRecordCount; ++j) {
        GuestPtr<ViewRecord> view = ViewRecordAt(j);
        EXPECT_EQ(view.Address(), 0x825A1EB0u + 5040u * j);
        EXPECT_EQ(view->viewNumber, j + 1);
        EXPECT_EQ(view->base, view.Address());
        EXPECT_EQ(view->secondAreaAddress, view.Address() + 768);
        EXPECT_EQ(view->enabled, j == 0 ? 1 : 0) << j;
    }
    EXPECT_EQ(ViewRecordAt(0)->viewSwitch, 1);
    EXPECT_EQ(Load32(kCurrentViewAddress), ViewRecordAt(0).Address());
    // Each record: matrices at set-up and again after its number is written.
    // Each record's matrices are laid out over its own matrix block.
    for (uint32_t j = 0; j < kViewRecordCount; ++j) {
        GuestPtr<ViewRecord> view = ViewRecordAt(j);
        EXPECT_EQ(view->viewMatrix.Address(), view.Address()) << j;
        EXPECT_EQ(view->projectionMatrix.Address(), view.Address() + 256) << j;
        EXPECT_EQ(view->pixelToClip.Address(), view.Address() + 704) << j;
        EXPECT_EQ(view->depthOnly.Address(), view.Address() + 640) << j;
    }
    // Every record got the default mapping.
    for (uint32_t j = 0; j < kViewRecordCount; ++j) {
        EXPECT_FLOAT_EQ(ViewRecordAt(j)->intensity, 1.0f) << j;
        EXPECT_EQ(ViewRecordAt(j)->alpha, 128) << j;
        EXPECT_FLOAT_EQ(ViewRecordAt(j)->depthRangeFar, 1.0f) << j;
    }
    ASSERT_EQ(slot1_.callCount(), 5u);
    EXPECT_EQ(std::get<1>(slot1_.calls()[2]), ViewRecordAt(2).Address() + 2412);
    EXPECT_EQ(std::get<0>(slot1_.calls()[2]), ViewRecordAt(2).Address() + 4464);
}

TEST_F(ViewRecordsTest, FinishViewMakesThePendingFlagsCurrent) {
    GuestPtr<ViewRecord> view = ViewRecordAt(3);
    const uint8_t pending[4] = {1, 0, 1, 0};
    for (int i = 0; i < 4; ++i) view->pendingFlags[i] = pending[i];
    view->viewSwitch = 1;
    FinishView(view);
    EXPECT_EQ(view->enabled, 1);
    EXPECT_EQ(view->viewSwitch, 0);
    EXPECT_EQ(view->clearColourFlag, 1);
    EXPECT_EQ(view->clearDepthFlag, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(view->pendingFlags[i], pending[i]);
}

// The flagged refresh of the view task: the latch into the top byte of the
// task's first work word; with the latch set the current view's pass set-up,
// without it nothing more.
TEST_F(ViewRecordsTest, TheFlaggedRefreshPreparesTheViewOnlyWithTheLatch) {
    GuestPtr<ViewRecord> view = Enabled();
    GuestPtr<framework::TaskNode> task(Alloc(sizeof(framework::TaskNode)));
    Store32(task.Address() + framework::kTaskWorkOffset, 0xFFFFFFFF);
    input::PadTime()->frameFlagLatch = 0;
    view->viewport.width = 7.0f;
    CallGuest<void>(GUEST_ADDRESS_OF(RefreshCurrentViewCameraIfFlagged), task);
    EXPECT_EQ(Load32(task.Address() + framework::kTaskWorkOffset), 0u);
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(fog_.callCount(), 0u);
    EXPECT_EQ(static_cast<float>(view->viewport.width), 7.0f);
    input::PadTime()->frameFlagLatch = 1;
    CallGuest<void>(GUEST_ADDRESS_OF(RefreshCurrentViewCameraIfFlagged), task);
    EXPECT_EQ(Load32(task.Address() + framework::kTaskWorkOffset), 0x01000000u);
    EXPECT_EQ(fog_.callCount(), 1u) << "the view's pass set-up ran";
    EXPECT_EQ(static_cast<float>(view->viewport.width), 1280.0f);
    EXPECT_EQ(calls_.size(), 3u);
    input::PadTime()->frameFlagLatch = 0;
}

TEST_F(ViewRecordsTest, DisabledViewGetsItsCameraAndMatricesOnly) {
    GuestPtr<ViewRecord> view = ViewRecordAt(2);
    GuestAddress childClass = Alloc(4 * camera::kCameraNodeSlotCount);
    Store32(childClass + 4 * camera::kSlotFrameUpdate, kSlotBase + 0x100);
    GuestAddress child = PlaceObject(childClass, sizeof(camera::CameraNode));
    Store32(view.Address() + 1700 + offsetof(camera::CameraBlendSet, children), child);
    PrepareViewPass(view);
    ASSERT_EQ(childUpdate_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(childUpdate_.calls()[0]), child);
    // The matrices were rebuilt over the record's block.
    EXPECT_EQ(view->viewMatrix.Address(), view.Address());
    EXPECT_EQ(view->pixelToClip.Address(), view.Address() + 704);
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(fog_.callCount(), 0u);
}

TEST_F(ViewRecordsTest, SuppressedViewRunsOnlyTheLayerStep) {
    GuestPtr<ViewRecord> view = Enabled();
    view->viewport.width = 7.0f;
    Suppress(true);
    PrepareViewPass(view);
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(static_cast<float>(view->viewport.width), 7.0f);
    ASSERT_EQ(fog_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(fog_.calls()[0]), view.Address() + 4464);
    EXPECT_EQ(std::get<1>(fog_.calls()[0]), 0x20FF0000u + 96);
    EXPECT_EQ(std::get<2>(fog_.calls()[0]), 0x20FF0000u + 112);
}

TEST_F(ViewRecordsTest, EnabledViewFillsTheViewportBlockAndFeedsTheRenderObject) {
    GuestPtr<ViewRecord> view = Enabled();
    PrepareViewPass(view);
    // The block's screen scale is the record's, as the camera update left it.
    const float expected[] = {view->screenScale, 640.0f, 360.0f, 1280.0f, 720.0f, 0.0f, 1.0f,
                              1280.0f,           720.0f, kNear,  kFar};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(F(view.Address() + 4968 + 4 * i), expected[i]) << 4968 + 4 * i;
    std::vector<std::string> order = {"7:" + std::to_string(view.Address() + 256) + ",1",
                                      "10:" + std::to_string(view.Address() + 4960),
                                      "7:" + std::to_string(view.Address()) + ",0"};
    EXPECT_EQ(calls_, order);
    EXPECT_EQ(fog_.callCount(), 1u);
}

// The camera update writes the view matrix of the blended camera into block 0
// and its view matrix without roll, the second evaluation's, into block 1.
TEST_F(ViewRecordsTest, TheCameraMatrixIsTheSecondEvaluationWithoutRoll) {
    StoreFloat(framework::kWrapLowerBoundAddress, -0.5f);
    StoreFloat(image::kRadiansToAngle, 0.159154943f);  // 1 / (2 pi)
    GuestPtr<ViewRecord> view = ViewRecordAt(2);
    camera::BlendSetPtr set(view.Address() + offsetof(ViewRecord, camera));
    const GuestAddress nodeClass = camera::CameraNodeClassTable();
    camera::NodePtr acc = camera::AccumulatorOf(set);
    Store32(acc.Address(), nodeClass);
    camera::NodePtr child(PlaceObject(nodeClass, sizeof(camera::CameraNode) + 64));
    camera::InitCameraNode(child);
    child->pitch = 0.05f;
    child->yaw = 0.1f;
    child->roll = 0.25f;
    child->position.x = 1.0f;
    child->position.y = 2.0f;
    child->position.z = 3.0f;
    child->weight = 1.0f;
    camera::BlendSetSetChild(set, 0, child);
    UpdateViewCamera(view);
    ASSERT_EQ(view->cameraMatrix.Address(), view.Address() + 64);
    GuestPtr<framework::Matrix44> withRoll(Alloc(64)), noRoll(Alloc(64));
    camera::CameraGetViewMatrix(acc, withRoll);
    camera::CameraGetViewMatrixNoRoll(acc, noRoll);
    bool differ = false;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(view->viewMatrix->m[r][c], withRoll->m[r][c]) << r << c;
            EXPECT_FLOAT_EQ(view->cameraMatrix->m[r][c], noRoll->m[r][c]) << r << c;
            differ |= std::fabs(withRoll->m[r][c] - noRoll->m[r][c]) > 1e-3f;
        }
    EXPECT_TRUE(differ) << "the roll shows only in the first matrix";
    EXPECT_FLOAT_EQ(set->eyePosition.x, 1.0f);
}

// The screen view-projection takes a world point through the view first and
// the screen projection after it: after the divide, a point lands on the
// pixel its view-space direction gives (x and y from the screen's middle by
// the lens and aspects), and w is its depth in front of the camera.
TEST_F(ViewRecordsTest, TheScreenViewProjectionTakesTheViewFirst) {
    StoreFloat(framework::kWrapLowerBoundAddress, -0.5f);
    StoreFloat(image::kRadiansToAngle, 0.159154943f);  // 1 / (2 pi)
    g_viewImageData = ViewImageData{1280.0f, 720.0f,        640.0f,        360.0f, 128.0f, 1.0f, 0.5625f,
                                    1.0f,    1.0f / 640.0f, 1.0f / 360.0f, 2.0f,   -2.0f,  -1.0f};
    GuestPtr<ViewRecord> view = ViewRecordAt(2);
    SetDefaultViewMapping(view);
    camera::BlendSetPtr set(view.Address() + offsetof(ViewRecord, camera));
    const GuestAddress nodeClass = camera::CameraNodeClassTable();
    camera::NodePtr acc = camera::AccumulatorOf(set);
    Store32(acc.Address(), nodeClass);
    camera::NodePtr child(PlaceObject(nodeClass, sizeof(camera::CameraNode) + 64));
    camera::InitCameraNode(child);
    child->pitch = 0.05f;
    child->yaw = 0.1f;
    child->position.x = 1.0f;
    child->position.y = 2.0f;
    child->position.z = 3.0f;
    child->fovScale = 1.5f;
    child->weight = 1.0f;
    camera::BlendSetSetChild(set, 0, child);
    UpdateViewCamera(view);
    ASSERT_EQ(static_cast<float>(view->screenScale), 1.5f);
    namespace native = framework::native;
    const native::Mat44 toView = native::Load(*view->viewMatrix);
    const native::Mat44 toScreen = native::Load(*view->screenViewProjection);
    const native::Vec4 points[] = {{0.0f, 0.0f, 0.0f, 1.0f}, {2.0f, 1.0f, -4.0f, 1.0f}, {-3.0f, 0.5f, 2.0f, 1.0f}};
    int inFront = 0;
    for (const native::Vec4& p : points) {
        const native::Vec4 v = native::TransformPoint(toView, p);
        if (!(v.z > kNear)) continue;
        ++inFront;
        const native::Vec4 q = native::TransformPoint(toScreen, p);
        EXPECT_NEAR(q.w, v.z, 1e-4f) << p.x;
        EXPECT_NEAR(q.x / q.w, 640.0f * (1.0f - 0.5625f * 1.5f * v.x / v.z), 1e-2f) << p.x;
        EXPECT_NEAR(q.y / q.w, 360.0f * (1.0f - 1.5f * v.y / v.z), 1e-2f) << p.x;
    }
    EXPECT_GE(inFront, 1);
    // A point on the view's centre line, 5 units ahead (the rigid view
    // matrix undone), lands on the screen's middle.
    float ahead[3];
    for (int j = 0; j < 3; ++j) {
        ahead[j] = 0.0f;
        for (int k = 0; k < 3; ++k) {
            const float v = k == 2 ? 5.0f : 0.0f;
            ahead[j] += (v - static_cast<float>(view->viewMatrix->m[3][k])) * view->viewMatrix->m[j][k];
        }
    }
    const native::Vec4 middle = native::TransformPoint(toScreen, {ahead[0], ahead[1], ahead[2], 1.0f});
    EXPECT_NEAR(middle.w, 5.0f, 1e-3f);
    EXPECT_NEAR(middle.x / middle.w, 640.0f, 1e-2f);
    EXPECT_NEAR(middle.y / middle.w, 360.0f, 1e-2f);
    // The identity world leaves the world-view matrices equal to the view's.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(view->worldViewA->m[r][c], view->viewMatrix->m[r][c]) << r << c;
    g_viewImageData = ViewImageData{};
}

}  // namespace
}  // namespace game::render::testing
