// The camera system's start-up and the camera pass task.
#include "game/camera/camera_pass.h"

#include "game/camera/camera_classes.h"

#include "game/camera/camera_work.h"
#include "game/framework/math/math_scalar.h"
#include "game/records/game_state.h"
#include "game/framework/game_state_fields.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/render/view_records.h"

namespace game::camera {

namespace {

constexpr uint32_t kCameraPassTaskFlags = 0xC000;  // runs while paused and in every view pass

void CountDownAndUpdate(GuestPtr<CameraWork> work, bool checkEnabled) {
    if (work->countdown != 0) work->countdown = work->countdown - 1;
    if (!checkEnabled || work->enabled != 0) CallVirtual<void>(work.Address(), kWorkSlotUpdate);
}

}  // namespace

BlendSetPtr ViewBlendSet(uint32_t index) {
    return BlendSetPtr(render::ViewRecordAt(index).Address() + offsetof(render::ViewRecord, camera));
}

int32_t InitCameraController(ControllerPtr controller, BlendSetPtr blendSet) {
    controller->blendSet = blendSet;
    uint32_t size = CallVirtual<uint32_t>(controller.Address(), kControllerSlotGetChildBlockSize);
    GuestAddress block = framework::AlignedAlloc16(size);
    controller->childBlock = block;
    if (block == 0) return 0;
    int32_t n = CallVirtual<int32_t>(controller.Address(), kControllerSlotGetChildCount);
    uint32_t stride = CallVirtual<uint32_t>(controller.Address(), kControllerSlotGetChildStride);
    for (int32_t j = 0; j < n; ++j)
        if (j <= 7) controller->childNodes[j] = NodePtr(block + static_cast<uint32_t>(j) * stride);
    for (int32_t j = 0; j < n; ++j) CameraSetChild(controller, j, NodePtr());
    return 1;
}
GUEST_ROUTINE(InitCameraController);

void StartCameraSystem() {
    for (uint32_t i = 0; i < kCameraControllerCount; ++i) {
        ControllerPtr controller = CameraControllerAt(i);
        // Departure: a controller that no static construction gave its class
        // (the headless fight runs no static initialisers, and the
        // controllers' own only registers their release) gets the controller
        // class here, before its size queries call through it; without it
        // they call through the null class word and the camera system has no
        // child cameras at all. A class already given is kept.
        if (controller->vtable == 0u) controller->vtable = CameraControllerClassTable();
        // Departure: likewise the accumulator node of the view's blend set
        // (into which the children are blended every view pass) is a camera
        // node: one without its class gets the node class, so that the view's
        // matrices are the blended camera's rather than calls through 0.
        const NodePtr accumulator = AccumulatorOf(ViewBlendSet(i));
        if (accumulator->vtable == 0u) accumulator->vtable = CameraNodeClassTable();
        if (InitCameraController(controller, ViewBlendSet(i)) == 1) {
            SetupCameraChildWithInput(controller, 0, 0, 0.0f, DefaultCameraInput());
            SetupCameraChildWithInput(controller, 1, 1, 1.0f, DefaultCameraInput());
            ResetControllerShake(controller);
        }
    }
    BlendSetEnableChildUpdates(ViewBlendSet(0));
    MainCameraController()->viewRecord = render::ViewRecordAt(0).Address();
    Store32(kActiveCameraControllerAddress, MainCameraController().Address());
    PublishPermanentCameraWork();
    GuestPtr<framework::TaskNode> node = framework::SpawnTask(GuestPtr<framework::TaskNode>(), kCameraPassTaskFlags, -1,
                                                              0, 0, GUEST_ADDRESS_OF(RunCameraWorkPass), 0);
    if (node) node->descriptor = framework::kGenericTaskDescriptorAddress;
}
GUEST_ROUTINE_AT(0x820E9F88, StartCameraSystem);

void RunCameraWorkPass() {
    uint32_t v = input::PadTime()->passIndex;
    // Departure: a pass index past the five view records keeps the active controller
    // (the console indexed past the controllers).
    if (v >= kCameraControllerCount) return;
    ControllerPtr controller = CameraControllerAt(v);
    Store32(kActiveCameraControllerAddress, controller.Address());
    controller->viewRecord = render::ViewRecordAt(v).Address();
    if (framework::GetFieldAt40(flow::kSceneKindWordAddress) == 1) return;
    GuestPtr<CameraWorkTable> table = GetCameraWorkTable();
    for (int32_t i = 0; i < static_cast<int32_t>(kPermanentCameraWorkSlot); ++i) {
        if (!CameraGetChild(ActiveCameraController(), i)) continue;
        if (table->kinds[i] == 0) continue;
        CountDownAndUpdate(table->slots[i], true);
    }
    UpdateControllerShake(ActiveCameraController());
    if (table->kinds[kPermanentCameraWorkSlot] != 0) CountDownAndUpdate(table->slots[kPermanentCameraWorkSlot], false);
}
GUEST_ROUTINE(RunCameraWorkPass);

}  // namespace game::camera
