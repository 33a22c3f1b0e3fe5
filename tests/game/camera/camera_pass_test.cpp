// The camera system's start-up and the camera pass task.
#include "camera_work_fixture.h"
#include "game/camera/camera_pass.h"
#include "game/input/pad_state.h"

namespace game::camera::testing {
namespace {

using guest::testing::FakeRoutine;

class CameraPassTest : public WorkTest {
protected:
    // A work of the given kind in `slot` whose update is a recording fake.
    GuestPtr<CameraWork> FakeWork(int32_t slot, int32_t kind, int32_t countdown, int32_t enabled) {
        GuestPtr<CameraWorkTable> table = GetCameraWorkTable();
        InstallCameraWork(table, slot, kind);
        GuestPtr<CameraWork> work = table->slots[slot];
        work->vtable = PlaceVtable({GUEST_ADDRESS_OF(DestroyCameraWork), kFakeUpdate});
        work->countdown = countdown;
        work->enabled = enabled;
        return work;
    }
    void Pass(uint8_t view) {
        input::PadTime()->passIndex = view;
        RunCameraWorkPass();
    }
    static constexpr GuestAddress kFakeUpdate = 0x82660300;
    FakeRoutine<void(GuestAddress)> update_{kFakeUpdate};
};

TEST_F(CameraPassTest, StartUpBuildsTheControllersAndSpawnsThePassTask) {
    for (uint32_t i = 0; i < kCameraControllerCount; ++i) CameraControllerAt(i)->vtable = CameraControllerClassTable();
    Store32(kActiveCameraControllerAddress, 0);
    Store32(kPermanentCameraWorkWordAddress, 0);
    const uint32_t before = LiveTasks();
    CallGuest<void>(0x820E9F88);  // at its address, as the effects' draw-layer set-up reaches it
    for (uint32_t i = 0; i < kCameraControllerCount; ++i) {
        SCOPED_TRACE(i);
        ControllerPtr c = CameraControllerAt(i);
        EXPECT_EQ(c->blendSet.Address(), ViewBlendSet(i).Address());
        ASSERT_NE(c->childBlock, 0u);
        EXPECT_EQ(c->childBlock % 16, 0u);
        EXPECT_EQ(c->childNodes[7].Address(), c->childBlock + 7 * GetChildStride(c.Address()));
        EXPECT_EQ(GetCameraChildClass(c, 0), 0);
        EXPECT_EQ(GetCameraChildClass(c, 1), 1);
        EXPECT_FLOAT_EQ(CameraGetChildWeight(c, 0), 0.0f);
        EXPECT_FLOAT_EQ(CameraGetChildWeight(c, 1), 1.0f);
        EXPECT_EQ(GetCameraChildClass(c, 2), -1);
    }
    EXPECT_EQ(ViewBlendSet(0)->childUpdatesEnabled, 1);
    EXPECT_EQ(ViewBlendSet(1)->childUpdatesEnabled, 0);
    EXPECT_EQ(MainCameraController()->viewRecord, render::ViewRecordAt(0).Address());
    EXPECT_EQ(ActiveCameraController().Address(), MainCameraController().Address());
    EXPECT_EQ(Load32(kPermanentCameraWorkWordAddress), PermanentCameraWorkBody().Address());
    ASSERT_EQ(LiveTasks(), before + 1);
    GuestPtr<framework::TaskNode> task = manager_->firstActive;
    EXPECT_EQ(task->priority, -1);
    EXPECT_EQ(task->flags, 0xC000);
    EXPECT_EQ(task->wordB, GUEST_ADDRESS_OF(RunCameraWorkPass));
}

TEST_F(CameraPassTest, ControllersAndAccumulatorsWithoutTheirClassesAreGivenTheCameraClasses) {
    // Controller 1 carries a class of its own (the controller class's slots
    // in another table); the others none, as when no static construction ran.
    const GuestAddress own = Alloc(4 * 8, 16);
    std::memcpy(HostPtr(own), HostPtr(CameraControllerClassTable()), 4 * 6);
    for (uint32_t i = 0; i < kCameraControllerCount; ++i) CameraControllerAt(i)->vtable = i == 1 ? own : 0u;
    // The accumulator of view 2's blend set has a class of its own too.
    const GuestAddress node = Alloc(4 * 64, 16);
    for (uint32_t i = 0; i < kCameraControllerCount; ++i) AccumulatorOf(ViewBlendSet(i))->vtable = i == 2 ? node : 0u;
    StartCameraSystem();
    for (uint32_t i = 0; i < kCameraControllerCount; ++i) {
        SCOPED_TRACE(i);
        ControllerPtr c = CameraControllerAt(i);
        EXPECT_EQ(c->vtable, i == 1 ? own : CameraControllerClassTable());
        ASSERT_NE(c->childBlock, 0u);
        EXPECT_EQ(GetCameraChildClass(c, 0), 0);  // the fight camera
        EXPECT_EQ(GetCameraChildClass(c, 1), 1);
        EXPECT_FLOAT_EQ(CameraGetChildWeight(c, 1), 1.0f);
        EXPECT_EQ(AccumulatorOf(ViewBlendSet(i))->vtable, i == 2 ? node : CameraNodeClassTable());
    }
}

TEST_F(CameraPassTest, APassRunsTheWorksOfTheChildrenItHas) {
    for (int32_t i : {0, 1, 2, 3}) Build(i, 1, 0.0f);
    GuestPtr<CameraWork> w0 = FakeWork(0, 5, 2, 1);
    GuestPtr<CameraWork> w2 = FakeWork(2, 5, 1, 0);  // disabled: counted down, not run
    GuestPtr<CameraWork> w5 = FakeWork(5, 5, 3, 1);  // no child 5: skipped
    GuestPtr<CameraWork> w3 = FakeWork(3, 5, 0, 1);
    GetCameraWorkTable()->kinds[3] = 0;              // empty kind: skipped, pointer set
    GuestPtr<CameraWork> w8 = FakeWork(8, 1, 1, 0);  // slot 8 runs though disabled
    StartShake(CameraControllerAt(0), 1.0f, 0.5f);
    const int32_t shakeBefore = CameraControllerAt(0)->shake.counter;
    Pass(0);
    EXPECT_EQ(w0->countdown, 1);
    EXPECT_EQ(w2->countdown, 0);
    EXPECT_EQ(w5->countdown, 3);
    EXPECT_EQ(w8->countdown, 0);
    ASSERT_EQ(update_.callCount(), 2u);
    EXPECT_EQ(std::get<0>(update_.calls()[0]), w0.Address());
    EXPECT_EQ(std::get<0>(update_.calls()[1]), w8.Address());
    EXPECT_EQ(CameraControllerAt(0)->shake.counter, shakeBefore + 1);  // one shake step
    Pass(0);
    Pass(0);
    EXPECT_EQ(w2->countdown, 0);  // never below 0
    EXPECT_EQ(w0->countdown, 0);
    (void)w3;
}

TEST_F(CameraPassTest, TheShakeRunsBetweenTheSlotsAndSlotEight) {
    Build(0, 1, 0.0f);
    FakeWork(0, 5, 0, 1);
    FakeWork(8, 1, 0, 1);
    std::vector<char> order;
    // A running shake counts its steps: the slots see whether it has stepped yet.
    StartShake(CameraControllerAt(0), 1.0f, 0.5f);
    const int32_t before = CameraControllerAt(0)->shake.counter;
    update_.Invokes([&](GuestAddress work) {
        order.push_back(work == PermanentCameraWorkBody().Address() ? '8' : '0');
        if (CameraControllerAt(0)->shake.counter != before) order.push_back('s');
    });
    Pass(0);
    EXPECT_EQ(std::string(order.begin(), order.end()), "08s");  // the shake stepped before slot 8
}

TEST_F(CameraPassTest, AHeldPassOnlySwitchesTheController) {
    Build(0, 1, 0.0f);
    GuestPtr<CameraWork> w0 = FakeWork(0, 5, 2, 1);
    CameraControllerAt(3)->vtable = CameraControllerClassTable();
    CameraControllerAt(3)->blendSet = NewBlendSet();
    StartShake(CameraControllerAt(3), 1.0f, 0.5f);
    const int32_t shakeBefore = CameraControllerAt(3)->shake.counter;
    SetExtraHold(1);
    Pass(3);
    EXPECT_EQ(ActiveCameraController().Address(), CameraControllerAt(3).Address());
    EXPECT_EQ(CameraControllerAt(3)->viewRecord, render::ViewRecordAt(3).Address());
    EXPECT_EQ(w0->countdown, 2);
    EXPECT_EQ(update_.callCount(), 0u);
    EXPECT_EQ(CameraControllerAt(3)->shake.counter, shakeBefore);  // no shake step
    SetExtraHold(0);
    // Controller 3 has no children: only the shake and slot 8.
    FakeWork(8, 1, 0, 1);
    Pass(3);
    EXPECT_EQ(update_.callCount(), 1u);
    EXPECT_EQ(w0->countdown, 2);
    Pass(0);
    EXPECT_EQ(w0->countdown, 1);
}

TEST_F(CameraPassTest, AControllerWhoseCountIsAboveEightGetsEightChildren) {
    constexpr GuestAddress kCount = 0x82660310;
    FakeRoutine<uint32_t(GuestAddress)> count{kCount};
    count.Returns(10);
    GuestAddress table =
        PlaceVtable({0, GUEST_ADDRESS_OF(GetChildBlockSize), GUEST_ADDRESS_OF(GetSmallChildStride), kCount});
    ControllerPtr c = CameraControllerAt(2);
    c->vtable = table;
    c->finishRamp = 77;
    ASSERT_EQ(InitCameraController(c, NewBlendSet()), 1);
    EXPECT_EQ(c->childNodes[7].Address(), c->childBlock + 7 * GetSmallChildStride(c.Address()));
    EXPECT_EQ(c->finishRamp, 77);  // the word after the eight pointers is untouched
}

}  // namespace
}  // namespace game::camera::testing
