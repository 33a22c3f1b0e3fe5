// The view records.
#include "game/render/view_records.h"

#include "game/doors/camera.h"
#include "game/render/lights/light_records.h"
#include "game/input/pad_state.h"
#include "game/render/frame_globals.h"
#include "game/render/frame/frame_render_data.h"
#include "game/render/frame/view_setup.h"
#include "game/render/lights/light_step.h"

namespace game::render {

void InitViewRecord(GuestPtr<ViewRecord> view) {
    view->base = view.Address();
    view->secondAreaAddress = view.Address() + offsetof(ViewRecord, secondArea);
    UpdateViewCamera(view);
    CallVirtual<void>(view.Address() + offsetof(ViewRecord, renderObject), kRenderObjectSetUpSlot,
                      view.Address() + offsetof(ViewRecord, renderSetupBlock));
    SetDefaultViewMapping(view);
}
GUEST_ROUTINE(InitViewRecord);

void PrepareViewPass(GuestPtr<ViewRecord> view) {
    camera::UpdateBlendSet(view.Address() + offsetof(ViewRecord, camera));
    UpdateViewCamera(view);
    if (view->enabled == 0) return;
    if (input::PadTime()->drawSuppressFlag == 0) {
        ViewportBlock& block = view->viewport;
        float width = static_cast<float>(static_cast<uint16_t>(RenderGlobalsBlock()->frameWidth));
        float height = static_cast<float>(static_cast<uint16_t>(RenderGlobalsBlock()->frameHeight));
        block.screenScale = static_cast<float>(view->screenScale);
        block.halfWidth = 0.5f * width;
        block.halfHeight = 0.5f * height;
        block.width = width;
        block.height = height;
        block.depthNear = 0.0f;
        block.depthFar = 1.0f;
        block.width2 = width;
        block.height2 = height;
        block.nearDistance = NearDepthLimit();
        block.farDistance = FarDepthLimit();
        GuestAddress renderObject = view.Address() + offsetof(ViewRecord, renderObject);
        CallVirtual<void>(renderObject, kRenderObjectMatrixSlot, view->projectionMatrix.Address(), 1u);
        CallVirtual<void>(renderObject, kRenderObjectViewportSlot, view.Address() + offsetof(ViewRecord, viewport));
        CallVirtual<void>(renderObject, kRenderObjectMatrixSlot, view->viewMatrix.Address(), 0u);
    }
    // The draw-layer step runs for every enabled view, also while drawing is
    // suppressed.
    ApplyEnvironmentFog(Load32(kDrawLightEnvironmentPointerAddress));
}
GUEST_ROUTINE(PrepareViewPass);

void FinishView(GuestPtr<ViewRecord> view) {
    view->enabled = view->pendingFlags[0];
    view->viewSwitch = view->pendingFlags[1];
    view->clearColourFlag = view->pendingFlags[2];
    view->clearDepthFlag = view->pendingFlags[3];
}
GUEST_ROUTINE(FinishView);

void SetUpViewRecords() {
    for (uint32_t j = 0; j < kViewRecordCount; ++j) {
        GuestPtr<ViewRecord> view = ViewRecordAt(j);
        InitViewRecord(view);
        view->viewNumber = j + 1;
        UpdateViewCamera(view);
    }
    GuestPtr<ViewRecord> first = ViewRecordAt(0);
    first->pendingFlags[0] = 1;
    first->pendingFlags[1] = 1;
    FinishView(first);
    Store32(kCurrentViewAddress, first.Address());
}

}  // namespace game::render
