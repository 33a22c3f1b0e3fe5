// The render globals of whole frames over the recording device, as the frame
// tests share them: a real 1280 x 720 main target, the screen quad and the two
// buffer sets in guest memory, a capture texture, the command list, the
// screen-effect record, five views with their matrices in place whose render
// objects have the given class table, and a main task manager of 16 nodes;
// the screen quad is the caller's.
// Texture creation (slot 2 of the texture class) must be answered while the
// world is placed (FrameFakes does).
#pragma once

#include <cstring>
#include <functional>

#include "game/framework/framework_data.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/render/device/device_frame.h"
#include "game/render/draw/command_list.h"
#include "game/render/frame_globals.h"
#include "game/render/device/primitives.h"
#include "game/render/device/render_target.h"
#include "game/render/device/textures.h"
#include "game/render/frame/timing_markers.h"
#include "game/render/view_records.h"

namespace game::render::device_testing {

inline constexpr uint32_t kFrameColourCode = 17;

struct FrameWorld {
    GuestAddress quad = 0;
    GuestAddress capture = 0;
    GuestPtr<ScreenEffectState> effect;
    GuestPtr<framework::TaskManager> manager;
};

// `alloc(size, alignment)` gives guest memory; the device wrapper is the
// fixture's.
inline FrameWorld PlaceFrameWorld(const std::function<GuestAddress(uint32_t, uint32_t)>& alloc,
                                  GuestPtr<RenderDeviceWrapper> wrapper, GuestAddress viewClass, GuestAddress quad) {
    FrameWorld world;
    Store32(image::kFormatCodeTable + 4 * kFrameColourCode, 0x18280186);
    Store32(image::kFormatCodeTable + 4 * kFormatCodeDepth, 0x1A220197);
    StoreFloat(image::kTileCountEstimate, 1.0e-7f);
    Store32(image::kRenderTargetClass + 4, GUEST_ADDRESS_OF(DeleteRenderTarget));
    Store32(image::kRenderTargetClass + 12, GUEST_ADDRESS_OF(TextureDestructBase));
    GuestPtr<RenderGlobals> g = RenderGlobalsBlock();
    g->device = wrapper.Address();
    g->frameWidth = uint16_t{1280};
    g->frameHeight = uint16_t{720};
    GuestPtr<RenderTargetObject> target(alloc(sizeof(RenderTargetObject), 16));
    RenderTargetConstruct(target);
    EXPECT_EQ(CreateRenderTarget(target, 1280, 720, kFrameColourCode, 0, 1, 0), 1u);
    g->mainTarget = target.Address();
    world.quad = quad;
    g->screenQuad = quad;
    for (uint32_t k = 0; k < 2; ++k) {
        g->bufferSets[k] = alloc(kBatchObjectCount * sizeof(PrimitiveObject), 16);
        std::memset(HostPtr(g->bufferSets[k]), 0, kBatchObjectCount * sizeof(PrimitiveObject));
    }
    world.capture = alloc(sizeof(TextureObject), 16);
    TextureConstruct(world.capture);
    CallVirtual<void>(world.capture, kTextureSlotCreate, 1u, 1280u, 720u, kFrameColourCode, 1u);
    GuestAddress holder = alloc(12, 4);
    Store32(holder, world.capture);
    g->captureTexture = holder;
    InitCommandList(CommandList());
    // The screen-effect record.
    world.effect = GuestPtr<ScreenEffectState>(alloc(sizeof(ScreenEffectState), 16));
    std::memset(HostPtr(world.effect.Address()), 0, sizeof(ScreenEffectState));
    Store32(kScreenEffectWordAddress, world.effect.Address());
    Store32(framework::kScreenEffectPointerAddress, world.effect.Address());
    // The five views.
    for (uint32_t j = 0; j < kViewRecordCount; ++j) {
        GuestPtr<ViewRecord> v = ViewRecordAt(j);
        std::memset(HostPtr(v.Address()), 0, sizeof(ViewRecord));
        GuestAddress m = v.Address();
        for (auto* p : {&v->viewMatrix, &v->cameraMatrix, &v->projectionMatrix, &v->worldViewA, &v->worldViewB,
                        &v->worldMatrix, &v->screenProjection, &v->screenViewProjection, &v->centredProjection,
                        &v->centredViewProjection, &v->pixelToClip, &v->depthOnly})
            *p = GuestPtr<framework::Matrix44>(m);
        v->width = 1280.0f;
        v->height = 720.0f;
        Store32(v.Address() + offsetof(ViewRecord, renderObject), viewClass);
    }
    // The main task list, empty.
    GuestAddress block = alloc(sizeof(framework::TaskManager) + 16 * sizeof(framework::TaskNode) + 16, 16);
    world.manager = framework::InitTaskManager(block, 0, 16);
    Store32(framework::kMainTaskManagerWord, world.manager.Address());
    framework::Scheduler()->manager = world.manager;
    framework::Scheduler()->currentLevel = 0xFF;
    framework::InstallGenericTaskDescriptor();
    Store32(kTimingMarkerLogPointerAddress, 0);
    return world;
}

}  // namespace game::render::device_testing
