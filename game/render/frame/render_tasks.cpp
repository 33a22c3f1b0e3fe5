// The render tasks and the display-event callback.
#include "game/records/image_constants.h"
#include "game/render/frame/render_tasks.h"

#include "game/render/lights/light_records.h"
#include "game/framework/framework_data.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/render/frame_globals.h"
#include "game/render/frame/frame_driver.h"
#include "game/render/lights/light_sets.h"
#include "game/render/lights/light_step.h"
#include "game/render/model_instance.h"
#include "game/render/frame/render_setup_list.h"
#include "game/render/view_records.h"

namespace game::render {

using framework::TaskNode;

namespace {

constexpr uint32_t kSystemTaskFlags = 0xC000;

GuestPtr<framework::TaskManager> MainManager() {
    return GuestPtr<framework::TaskManager>(Load32(framework::kMainTaskManagerWord));
}

}  // namespace

void StartViewPassTask() {
    if (Load32(kViewPassTaskWordAddress) != 0) return;
    GuestPtr<TaskNode> node = framework::SpawnTask(GuestPtr<TaskNode>(), kSystemTaskFlags, -32768, 0, 0, 0, 0);
    if (!node) return;
    Store32(kViewPassTaskWordAddress, node.Address());
    node->wordC = 1u;
    node->descriptor = image::kViewPassDescriptor;
}
GUEST_ROUTINE(StartViewPassTask);

void EndViewPassTask(GuestPtr<TaskNode>) { Store32(kViewPassTaskWordAddress, 0); }
GUEST_ROUTINE_AT(0x821EC200, EndViewPassTask);

void StartRenderSideTask(GuestPtr<TaskNode> parent, int32_t priority) {
    if (Load32(kRenderSideTaskWordAddress) != 0) return;
    GuestPtr<TaskNode> node =
        framework::SpawnTask(parent, kSystemTaskFlags, static_cast<int16_t>(priority), 0, 0, 0, 0);
    if (node) {
        Store32(kRenderSideTaskWordAddress, node.Address());
        node->wordC = 1u;
        node->descriptor = image::kRenderSideDescriptor;
    }
    input::PadTime()->frameFlags[2] = 0;
}
GUEST_ROUTINE_AT(0x821EC2E0, StartRenderSideTask);

void EndRenderSideTask(GuestPtr<TaskNode>) {
    Store32(kRenderSideTaskWordAddress, 0);
    input::PadTime()->frameFlags[2] = 1;
}
GUEST_ROUTINE_AT(0x821EC2C0, EndRenderSideTask);

void RenderSideTaskNoOp(GuestPtr<TaskNode>) {}
GUEST_ROUTINE_AT(0x821EC2BC, RenderSideTaskNoOp);

void StartViewRenderTask() {
    GuestPtr<TaskNode> node =
        framework::SpawnTaskUnderCurrent(kSystemTaskFlags, 9999, 0, 0, GUEST_ADDRESS_OF(RenderViewPassRoutine), 0);
    if (node) node->descriptor = framework::kGenericTaskDescriptorAddress;
}
GUEST_ROUTINE(StartViewRenderTask);

void RenderViewPassRoutine(GuestPtr<TaskNode>) {
    GuestPtr<framework::TaskManager> manager = MainManager();
    if (manager && manager->laterPass == 0) {
        GuestPtr<LightEnvironment> first = LightEnvironmentPointer();
        if (first) StepLightEnvironment(first);
    }
    GuestPtr<LightEnvironment> sets = DrawLightEnvironmentPointer();
    if (sets) {
        UpdateLightSets(sets, sets->requestedSets);
        sets->requestedSets = kLightSetMaskForm;
    }
    input::PadTimeState& state = *input::PadTime();
    if (state.drawSuppressFlag != 0) return;
    float time = 0.0f;
    if (Load8(kSceneTimeStopAddress) == 0)
        time = static_cast<float>(state.frameStep) * static_cast<float>(static_cast<int32_t>(state.timeCount) + 1);
    const GuestAddress object = CurrentViewRecord().Address() + offsetof(ViewRecord, renderObject);
    RunRenderSetupList(object, time);
    CallVirtual<void>(object, kRenderObjectFinishSlot);
    SetRenderPassOpen(1);
}
GUEST_ROUTINE_AT(0x821EC378, RenderViewPassRoutine);

void EndScreenEffectTask(GuestPtr<TaskNode>) {
    Store32(kScreenEffectRunningAddress, 0);
    input::PadTime()->hookDisable = 1;
}
GUEST_ROUTINE_AT(0x821EB640, EndScreenEffectTask);

void DisplayEventCallback() {
    input::PadTimeState& state = *input::PadTime();
    SharedWord(state.vblankCount).fetch_add(1, std::memory_order_relaxed);
    StoreShared(state.vblankCounter, LoadShared(state.vblankCounter) + 1u);
    RenderGlobals& globals = *RenderGlobalsBlock();
    FrameStamp* ring = globals.frameTimeRing;
    for (uint32_t i = 0; i + 1 < kFrameTimeRingLength; ++i) {
        StoreShared(ring[i].a, LoadShared(ring[i + 1].a));
        StoreShared(ring[i].b, LoadShared(ring[i + 1].b));
    }
    StoreShared(ring[kFrameTimeRingLength - 1].a, LoadShared(globals.frameCounterA));
    StoreShared(ring[kFrameTimeRingLength - 1].b, LoadShared(globals.frameCounterB));
}
GUEST_ROUTINE_AT(0x821EF1E0, DisplayEventCallback);

uint8_t CreateModelInstanceThunk(GuestAddress instance, GuestAddress data, uint32_t options, uint32_t size) {
    return CallRegistered<&CreateModelInstance>(GuestPtr<ModelInstance>(instance), data, options, size);
}
GUEST_ROUTINE_AT(0x821EE990, CreateModelInstanceThunk);

}  // namespace game::render
