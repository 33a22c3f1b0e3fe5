// The menu flow's start-up: the menu pose of the active camera.
#include "../../camera/camera_fixture.h"
#include "game/camera/camera_classes.h"
#include "game/camera/camera_controller.h"
#include "game/frontend/menu_flow/frontend_startup.h"
#include "game/records/image_constants.h"
#include "game/records/pad_time.h"
#include "game/render/view_records.h"

namespace game::frontend {
namespace {

class FrontEndStartupTest : public camera::testing::CameraTest {
protected:
    FrontEndStartupTest() {
        controller_ = camera::MainCameraController();
        controller_->vtable = camera::CameraControllerClassTable();
        controller_->blendSet = NewBlendSet();
        const GuestAddress block = Alloc(camera::GetChildBlockSize(controller_.Address()));
        for (uint32_t i = 0; i < camera::kCameraChildCount; ++i)
            controller_->childNodes[i] = block + i * camera::GetChildStride(controller_.Address());
        Store32(render::kCurrentViewAddress, Alloc(16));
        Store32(camera::kActiveCameraControllerAddress, controller_.Address());
    }
    camera::ControllerPtr controller_;
};

// The active camera's child 0 becomes a pad fly camera bound to the menu's pad
// record, shown alone, with its look-at point set from three image constants.
TEST_F(FrontEndStartupTest, TheActiveCameraTakesItsMenuPose) {
    StoreFloat(image::kAt82006F94, 1.5f);
    StoreFloat(image::kAt82006FF8, -2.0f);
    StoreFloat(image::kCameraFloatC, 4.0f);
    guest::testing::FakeRoutine<decltype(camera::PadCameraBindInput)> bind{&camera::PadCameraBindInput};
    guest::testing::FakeRoutine<decltype(camera::ResetPadFlyCamera)> reset{&camera::ResetPadFlyCamera};
    camera::SetupCameraFromDefaults(controller_, 1, 1, 0, 1.0f, 0.0f);  // another child, shown before
    CallGuest<void>(GUEST_ADDRESS_OF(ApplyFrontEndParameters));
    camera::NodePtr child = camera::CameraGetChild(controller_, 0);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->classId, 2);
    EXPECT_EQ(child->vtable, camera::CameraClassTable(2));
    EXPECT_FLOAT_EQ(child->weight, 1.0f);
    EXPECT_FLOAT_EQ(camera::CameraGetChildWeight(controller_, 1), 0.0f) << "child 0 is shown alone";
    ASSERT_GE(bind.callCount(), 1u);
    EXPECT_EQ(std::get<0>(bind.calls().back()), child.Address());
    EXPECT_EQ(std::get<1>(bind.calls().back()),
              input::kPadTimeStateAddress + offsetof(input::PadTimeState, input) + 408);
    EXPECT_FLOAT_EQ(child->lookAt[0], 1.5f);
    EXPECT_FLOAT_EQ(child->lookAt[1], -2.0f);
    EXPECT_FLOAT_EQ(child->lookAt[2], 4.0f);
}

}  // namespace
}  // namespace game::frontend
