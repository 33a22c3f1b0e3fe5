// The controllers' child operations forward to their blend set.
#include "camera_fixture.h"
#include "game/camera/camera_controller.h"

namespace game::camera::testing {
namespace {

class ControllerTest : public CameraTest {
protected:
    static constexpr GuestAddress kChildCountAddress = 0x8266010C;

    ControllerTest() {
        GuestAddress table = PlaceVtable({0, 0, 0, kChildCountAddress});
        static_assert(kControllerSlotGetChildCount == 3);
        controller_ = MainCameraController();
        controller_->vtable = table;
        controller_->blendSet = NewBlendSet();
        childCount_.Returns(4);
    }
    ControllerPtr controller_;
    guest::testing::FakeRoutine<int32_t(GuestAddress)> childCount_{kChildCountAddress};
};

TEST_F(ControllerTest, RecordsLieWhereTheGameKeepsThem) {
    EXPECT_EQ(CameraControllerAt(1).Address(), 0x82559258u);
    Store32(kActiveCameraControllerAddress, CameraControllerAt(2).Address());
    EXPECT_EQ(ActiveCameraController().Address(), 0x825592F8u);
}

TEST_F(ControllerTest, ChildOperationsForwardToTheBlendSet) {
    NodePtr child = Child(0, 0, 0, 1, 2, 3, 0.5f);
    child->classId = 6;
    CameraSetChild(controller_, 3, child);
    EXPECT_EQ(BlendSetGetChild(controller_->blendSet, 3).Address(), child.Address());
    for (int32_t i : {-1, 8, 100}) EXPECT_EQ(CameraGetChild(controller_, i).Address(), 0u) << i;
    EXPECT_EQ(CameraGetChild(controller_, 3).Address(), child.Address());
    EXPECT_FLOAT_EQ(CameraGetChildWeight(controller_, 3), 0.5f);
    EXPECT_EQ(CameraFindDominantChild(controller_), 3);
    EXPECT_EQ(CameraGetDominantChildClass(controller_), 6);
    SetCameraChildName(controller_, 3, PlaceString("fight camera node"));
    EXPECT_STREQ(child->name, "fight camera no");
    SetCameraChildName(controller_, 9, PlaceString("x"));  // ignored
}

TEST_F(ControllerTest, WeightsAreSetOnlyBelowTheChildCount) {
    NodePtr low = Child(0, 0, 0, 0, 0, 0, 0.0f), high = Child(0, 0, 0, 0, 0, 0, 0.0f);
    CameraSetChild(controller_, 3, low);
    CameraSetChild(controller_, 4, high);
    SetCameraChildWeight(controller_, 3, 2.0f);
    SetCameraChildWeight(controller_, 4, 0.5f);  // equal to the count: nothing
    EXPECT_FLOAT_EQ(low->weight, 1.0f);
    EXPECT_FLOAT_EQ(high->weight, 0.0f);
    EXPECT_EQ(std::get<0>(childCount_.calls()[0]), controller_.Address());
}

}  // namespace
}  // namespace game::camera::testing
