// Building, selecting and clearing a controller's children; the class tables
// and the class-level operations.
#include "camera_fixture.h"
#include "game/camera/camera_classes.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_work.h"
#include "game/camera/fight_camera.h"
#include "game/framework/accessors.h"
#include "game/input/pad_state.h"
#include "game/camera/view_sides.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "game/render/view_records.h"
#include "support/view_side.h"

namespace game::camera::testing {
namespace {

class ChildrenTest : public CameraTest {
protected:
    ChildrenTest() {
        controller_ = MainCameraController();
        controller_->vtable = CameraControllerClassTable();
        controller_->blendSet = NewBlendSet();
        GuestAddress block = Alloc(GetChildBlockSize(controller_.Address()));
        for (uint32_t i = 0; i < kCameraChildCount; ++i)
            controller_->childNodes[i] = block + i * GetChildStride(controller_.Address());
        Store32(render::kCurrentViewAddress, Alloc(16));
        Store32(kActiveCameraControllerAddress, controller_.Address());
    }
    NodePtr Slot(int32_t i) { return controller_->childNodes[i]; }
    int32_t Build(int32_t slot, int32_t cls, float weight = 0.5f, GuestAddress input = 0) {
        return SetupCameraFromDefaults(controller_, slot, cls, input, weight, 9.0f);
    }

    ControllerPtr controller_;
    // The classes' resets and input bindings, reached through the class tables.
    guest::testing::FakeRoutine<decltype(PadCameraBindInput)> padBind_{&PadCameraBindInput};
    guest::testing::FakeRoutine<decltype(ResetPadFlyCamera)> flyReset_{&ResetPadFlyCamera};
    guest::testing::FakeRoutine<decltype(ResetBoneCamera)> boneReset_{&ResetBoneCamera};
    guest::testing::FakeRoutine<decltype(BoneCameraBindInput)> boneBind_{&BoneCameraBindInput};
    guest::testing::FakeRoutine<decltype(ResetCommandCamera)> commandReset_{&ResetCommandCamera};
    guest::testing::FakeRoutine<decltype(ResetClassFiveCamera)> fiveReset_{&ResetClassFiveCamera};
    guest::testing::FakeRoutine<decltype(InitShotCamera)> shotReset_{&InitShotCamera};
};

TEST_F(ChildrenTest, BuildsEachClassWithItsStartValues) {
    const GuestAddress defaultInput = DefaultCameraInput();
    EXPECT_EQ(defaultInput, input::kPadTimeStateAddress + 2 * sizeof(input::PadInputRecord));
    for (int32_t cls : {1, 2, 3, 4, 5, 7}) {
        SCOPED_TRACE(cls);
        ASSERT_EQ(Build(2, cls), 0);
        NodePtr node = Slot(2);
        EXPECT_EQ(node->vtable, CameraClassTable(cls));
        EXPECT_EQ(node->classId, cls);
        EXPECT_EQ(node->childIndex, 2);
        EXPECT_FLOAT_EQ(node->weight, 0.5f);
        EXPECT_EQ(CameraGetChild(controller_, 2).Address(), node.Address());
        EXPECT_EQ(GetCameraChildClass(controller_, 2), cls);
        // Classes 3, 4 and 5 link fighter record 0 when given none.
        GuestAddress linked = cls == 3   ? Load32(node.Address() + offsetof(BoneCamera, linkedFighter))
                              : cls == 4 ? Load32(node.Address() + offsetof(CommandCamera, linkedFighter))
                              : cls == 5 ? Load32(node.Address() + offsetof(ClassFiveCamera, linkedFighter))
                                         : fight::kFighterRecord0Address;
        EXPECT_EQ(linked, fight::kFighterRecord0Address);
    }
    // Each class's own reset, input binding (1, 2, 3) and fighter (3, 4, 5).
    EXPECT_EQ(padBind_.callCount(), 2u);
    EXPECT_EQ(std::get<1>(padBind_.calls()[0]), defaultInput);
    EXPECT_EQ(flyReset_.callCount(), 1u);
    EXPECT_EQ(boneBind_.callCount(), 1u);
    EXPECT_EQ(shotReset_.callCount(), 1u);
    // A pad orbit camera resets as a plain node; a given input is bound.
    GuestAddress input = Alloc(sizeof(input::PadInputRecord));
    ASSERT_EQ(Build(4, 1, 1.0f, input), 0);
    EXPECT_EQ(Slot(4)->enabled, 1);
    EXPECT_EQ(std::get<1>(padBind_.calls().back()), input);
    EXPECT_STREQ(Slot(4)->name, "PadOrbitCamera");
}

TEST_F(ChildrenTest, FightCamerasZeroAndSixShareTheirClass) {
    ASSERT_EQ(Build(0, 0), 0);
    ASSERT_EQ(Build(1, 6), 0);
    EXPECT_EQ(Slot(0)->vtable, Slot(1)->vtable);
    EXPECT_EQ(Slot(0)->classId, 0);
    EXPECT_EQ(Slot(1)->classId, 6);
    FightCameraPtr lean(Slot(1).Address());
    EXPECT_EQ(lean->fighterA.Address(), fight::kFighterRecord0Address);
    EXPECT_FLOAT_EQ(lean->focusBias, g_fightCameraImageData.gapPitchScale);
    EXPECT_EQ(lean->node.enabled, 0);  // the fight reset
    // Class 6 copies child 0's order (fighter 1 first here), not the view's.
    fight::GetFighterRecord(1)->fighterIndex = 1;
    FightCameraPtr(Slot(0).Address())->fighterA = fight::kFighterRecord1Address;
    guest::testing::PlaceViewForSide(fight::kFighterRecord0Address, fight::kFighterRecord1Address, 0);
    AssignFightCameraSides(lean);
    EXPECT_EQ(lean->fighterA.Address(), fight::kFighterRecord1Address);
}

TEST_F(ChildrenTest, RefusedBuildsChangeNothing) {
    ASSERT_EQ(Build(3, 0), 0);
    struct Case {
        const char* name;
        int32_t slot, cls;
        bool noView;
    } cases[] = {{"slot 8", 8, 0, false},
                 {"class 8", 3, 8, false},
                 {"negative slot", -1, 0, false},
                 {"no view layer", 3, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuestAddress view = Load32(render::kCurrentViewAddress);
        if (c.noView) Store32(render::kCurrentViewAddress, 0);
        EXPECT_EQ(Build(c.slot, c.cls), 1);
        Store32(render::kCurrentViewAddress, view);
        EXPECT_EQ(GetCameraChildClass(controller_, 3), 0);
        EXPECT_EQ(Slot(3)->classId, 0);
    }
    // No child storage: refused too.
    controller_->childNodes[5] = NodePtr();
    EXPECT_EQ(Build(5, 1), 1);
    EXPECT_EQ(GetCameraChildClass(controller_, 5), -1);
}

TEST_F(ChildrenTest, SelectionShowsOneChild) {
    for (int32_t i = 0; i < 8; ++i) ASSERT_EQ(Build(i, i == 2 ? 0 : 1, 0.5f), 0);
    struct Case {
        const char* name;
        void (*op)(ControllerPtr, int32_t);
        int32_t selected;
        bool reset;
    } cases[] = {
        {"select", [](ControllerPtr c, int32_t s) { SelectCameraChild(c, s); }, 2, true},
        {"switch", [](ControllerPtr c, int32_t s) { SwitchCameraChild(c, s); }, 5, true},
        {"select without reset", [](ControllerPtr c, int32_t s) { SelectCameraChildNoReset(c, s); }, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t i = 0; i < 8; ++i) Slot(i)->weight = 0.5f;
        controller_->selectedChild = 5;
        controller_->interludeFlag = 1;
        PermanentCameraWorkBody()->blendMode = 3;
        FightCameraPtr fight(Slot(2).Address());
        fight->heightGapLift = 4.0f;  // the fight reset clears it
        Slot(3)->targetDistance = 9.0f;
        c.op(controller_, 2);
        for (int32_t i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(Slot(i)->weight, i == 2 ? 1.0f : 0.0f) << i;
        EXPECT_EQ(controller_->selectedChild, c.selected);
        EXPECT_EQ(controller_->interludeFlag, 0);
        EXPECT_EQ(PermanentCameraWorkBody()->blendMode, 1);
        EXPECT_FLOAT_EQ(fight->heightGapLift, c.reset ? 0.0f : 4.0f);
        EXPECT_FLOAT_EQ(Slot(3)->targetDistance, 9.0f);  // only the shown node is reset
    }
    EXPECT_EQ(SwitchCameraChild(controller_, 4).Address(), Slot(4).Address());
}

TEST_F(ChildrenTest, SelectionOfAnEmptyOrMissingSlot) {
    for (int32_t i = 0; i < 8; ++i) ASSERT_EQ(Build(i, 1, 0.5f), 0);
    ClearCameraChild(controller_, 6);
    EXPECT_EQ(GetCameraChildClass(controller_, 6), -1);
    EXPECT_EQ(Slot(6)->classId, 1);  // the storage keeps the old node
    Slot(6)->targetDistance = 9.0f;
    SelectCameraChild(controller_, 6);
    EXPECT_FLOAT_EQ(Slot(0)->weight, 0.0f);
    EXPECT_FLOAT_EQ(Slot(6)->targetDistance, 9.0f);  // not reset
    EXPECT_EQ(controller_->selectedChild, 6);
    // A slot the controller does not have: nothing at all.
    PermanentCameraWorkBody()->blendMode = 3;
    controller_->interludeFlag = 1;
    SelectCameraChild(controller_, 8);
    EXPECT_EQ(SwitchCameraChild(controller_, 9).Address(), 0u);
    EXPECT_EQ(controller_->selectedChild, 6);
    EXPECT_EQ(PermanentCameraWorkBody()->blendMode, 3);
    EXPECT_EQ(controller_->interludeFlag, 1);
    ClearCameraChild(controller_, 8);  // ignored
    EXPECT_EQ(GetCameraChildClass(controller_, 8), -1);
    EXPECT_EQ(GetCameraChildClass(controller_, 7), 1);
}

TEST_F(ChildrenTest, ControllerClassAnswers) {
    ASSERT_EQ(Build(1, 1), 0);
    ASSERT_EQ(Build(2, 2), 0);
    GuestAddress c = controller_.Address();
    EXPECT_EQ(CallVirtual<uint32_t>(c, kControllerSlotGetChildCount), 8u);
    EXPECT_EQ(CallVirtual<uint32_t>(c, kControllerSlotGetChildBlockSize),
              8u * CallVirtual<uint32_t>(c, kControllerSlotGetChildStride));
    EXPECT_GE(GetChildStride(c), sizeof(FightCamera));
    EXPECT_EQ(GetSmallChildBlockSize(c), 8u * GetSmallChildStride(c));
    EXPECT_LT(GetSmallChildStride(c), GetChildStride(c));
    EXPECT_EQ(CallVirtual<GuestAddress>(c, kControllerSlotGetClassOneNode, 1), Slot(1).Address());
    EXPECT_EQ(CallVirtual<GuestAddress>(c, kControllerSlotGetClassTwoNode, 2), Slot(2).Address());
    EXPECT_EQ(GetClassOneNode(c, 2), 0u);
    EXPECT_EQ(GetClassTwoNode(c, 3), 0u);
    EXPECT_EQ(GetClassOneNode(c, 9), 0u);
    // Slot 5 answers a class-1 child with itself: the scene flow asks it for
    // the class-1 children it builds (the replay's free camera among them).
    EXPECT_EQ(CallVirtual<GuestAddress>(c, kControllerSlotGetClassTwoNode, 1), Slot(1).Address());
    EXPECT_EQ(GetClassTwoNode(c, 8), 0u);
    EXPECT_EQ(GetClassTwoNode(c, -1), 0u);
}

TEST_F(ChildrenTest, DestructorsPutTheBaseClassBackAndFreeOnlyWhenAsked) {
    // Freed blocks go to the release hook, where a fake records them.
    constexpr GuestAddress kFreeHookRoutine = 0x82660200;
    guest::testing::FakeRoutine<void(GuestAddress)> free_{kFreeHookRoutine};
    Store32(platform::kFreeHook, kFreeHookRoutine);
    ASSERT_EQ(Build(0, 0), 0);
    GuestAddress node = Slot(0).Address();
    EXPECT_EQ(DestroyCameraNode(node, 0), node);
    EXPECT_EQ(Load32(node), CameraNodeClassTable());
    EXPECT_EQ(free_.callCount(), 0u);
    EXPECT_EQ(DestroyCameraNode(node, 1), node);
    ASSERT_EQ(free_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(free_.calls()[0]), node);
    GuestAddress other = Alloc(sizeof(CameraController));
    Store32(other, 0x1234);
    EXPECT_EQ(DestroyCameraController(other, 0), other);
    EXPECT_EQ(Load32(other), CameraControllerClassTable());
    EXPECT_EQ(free_.callCount(), 1u);
}

TEST_F(ChildrenTest, LinkedRecordFieldsComeFromTheOpponent) {
    auto f0 = fight::GetFighterRecord(0);
    auto f1 = fight::GetFighterRecord(1);
    f0->opponent = f1;
    for (uint32_t i = 0; i < 12; ++i) Store32(f1.Address() + 4 * i, 0x100 + i);
    Store32(f0.Address() + 28, 0xAAAA);
    CopyLinkedRecordFields(f0.Address());
    for (uint32_t word : {6u, 7u, 9u, 10u}) EXPECT_EQ(Load32(f0.Address() + 4 * (word - 1)), 0x100 + word - 1) << word;
    EXPECT_EQ(Load32(f0.Address() + 28), 0xAAAAu);  // the eighth word stays
    EXPECT_EQ(Load32(f0.Address() + 8), f1.Address());
}

TEST_F(ChildrenTest, TheSideTestAsksTheDominantChildsClass) {
    // The view's blend set is the one of the current view record.
    GuestAddress view = Alloc(sizeof(render::ViewRecord));
    Store32(render::kCurrentViewAddress, view);
    BlendSetPtr set(view + render::kViewCameraBlendSetOffset);
    NodePtr child = Child(0, 0, 0, 0, 0, 0, 1.0f);
    BlendSetSetChild(set, 0, child);
    guest::testing::PlaceViewForSide(fight::kFighterRecord0Address, fight::kFighterRecord1Address, 1);
    struct Case {
        int32_t cls;
        uint32_t expect;
    } cases[] = {{0, 1}, {2, 0}, {3, 0}, {6, 1}};
    for (const Case& c : cases) {
        child->classId = c.cls;
        EXPECT_EQ(camera::ViewSideOfFighterLine(), c.expect) << c.cls;
    }
}

}  // namespace
}  // namespace game::camera::testing
