// The view's draw-list pass.
#include "game/render/frame/view_draw_pass.h"

#include <cstring>

#include "game/render/device/render_target_pass.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_records.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/instances/instance_draw.h"
#include "game/render/model_instance.h"
#include "game/render/device/render_target.h"
#include "game/render/shadow/shadow_setup.h"
#include "game/render/device/transform_state.h"

namespace game::render {

using framework::Float4;

namespace {

GuestPtr<RenderDeviceWrapper> Device(GuestPtr<RenderGlobals> globals) {
    return GuestPtr<RenderDeviceWrapper>(globals->device);
}

// The shadow map's pass can open: shadows on and a valid map.
bool ShadowPassPossible(GuestPtr<RenderDeviceWrapper> w) {
    const GuestPtr<ShadowMapSetup> setup = w->shadowSetup;
    if (!setup || w->byteStates[kStateShadows] == 0) return false;
    const GuestPtr<RenderTargetObject> map(setup->shadowMap);
    return map && map->base.valid != 0;
}

// The shadow set-up's three-float vector (its fourth float is left alone).
void SetAuxiliaryVector(GuestPtr<RenderDeviceWrapper> w, float x, float y, float z) {
    const GuestPtr<ShadowMapSetup> setup = w->shadowSetup;
    if (!setup) return;
    setup->float010[0] = x, setup->float010[1] = y, setup->float010[2] = z;
}

void DrawWith(GuestPtr<ModelInstance> instance, uint32_t slot) {
    if (const GuestAddress model = instance->model.Address()) CallVirtual<void>(model, slot);
}

}  // namespace

uint32_t BeginAuxiliaryDrawPass(GuestPtr<RenderGlobals> globals) {
    EndRenderTarget(GuestPtr<RenderTargetObject>(globals->mainTarget));
    const GuestPtr<RenderDeviceWrapper> w = Device(globals);
    if (!w->shadowSetup) return 0;
    return BeginShadowPass(w->shadowSetup, 0);
}
GUEST_ROUTINE_AT(0x821F2330, BeginAuxiliaryDrawPass);

void EndAuxiliaryDrawPass(GuestPtr<RenderGlobals> globals) {
    const GuestPtr<RenderDeviceWrapper> w = Device(globals);
    if (ShadowPassPossible(w)) EndShadowPass(w->shadowSetup);
    BeginRenderTarget(GuestPtr<RenderTargetObject>(globals->mainTarget), 0, 0, 3);
}
GUEST_ROUTINE_AT(0x821F2370, EndAuxiliaryDrawPass);

void DrawInstanceFirstPass(GuestPtr<ModelInstance> instance) { DrawWith(instance, kModelFirstDrawSlot); }
GUEST_ROUTINE(DrawInstanceFirstPass);

void DrawInstanceSecondPass(GuestPtr<ModelInstance> instance) { DrawWith(instance, kModelSecondDrawSlot); }
GUEST_ROUTINE(DrawInstanceSecondPass);

void SetFrameRangeStateB(GuestPtr<RenderGlobals> globals, uint8_t on, float start, float end) {
    const GuestPtr<RenderDeviceWrapper> w = Device(globals);
    SetCachedRenderState(w, kStateRangeB, on);
    if (on == 0) return;
    GuestStackFrame frame(16);
    const GuestPtr<be<float>> pair = frame.Alloc<be<float>>();
    pair[0] = start, pair[1] = end;
    SetFogRange(w, pair.Address());
}
GUEST_ROUTINE(SetFrameRangeStateB);

void SetFrameRangeColour(GuestPtr<RenderGlobals> globals, GuestAddress colour) {
    GuestStackFrame frame(sizeof(Float4));
    const GuestPtr<Float4> copy = frame.Alloc<Float4>();
    std::memcpy(HostPtr(copy.Address()), HostPtr(colour), sizeof(Float4));
    SetFogColour(Device(globals), copy.Address());
}
GUEST_ROUTINE(SetFrameRangeColour);

void DrawRenderSetupList(GuestPtr<RenderSetupList> list) {
    const ViewDrawImageData& d = g_viewDrawImageData;
    const GuestPtr<RenderGlobals> globals = RenderGlobalsBlock();
    const GuestPtr<RenderDeviceWrapper> w = Device(globals);
    const GuestPtr<LightOutputBlock> block(list.Address() + offsetof(RenderSetupList, context));
    Store8(kLateStageFlagAddress, 0);
    if (list->auxiliaryPass != 0) {
        const uint32_t opened = BeginAuxiliaryDrawPass(globals);
        for (int32_t i = 0; opened && i < list->count; ++i) {
            const RenderSetupEntry e = list->entries[static_cast<uint32_t>(i)];
            if (e.kind == 1 && (e.p3 & 1) == 0) DrawInstanceFirstPass(GuestPtr<ModelInstance>(e.value));
        }
        EndAuxiliaryDrawPass(globals);
    }
    Float4 layer{};
    if (const GuestPtr<LightEnvironment> env = LightEnvironmentPointer()) {
        const Float4& shade = env->shadeColours[MaskToBitIndex(0x80000002u) & 15];
        layer = Float4{shade.x + d.layerOffset, shade.y + d.layerOffset, shade.z + d.layerOffset, 0.0f};
    }
    for (uint32_t walk = 0; walk < 2; ++walk) {
        for (int32_t i = 0; i < list->count; ++i) {
            const RenderSetupEntry e = list->entries[static_cast<uint32_t>(i)];
            const GuestAddress value = e.value;
            switch (e.kind) {
                case 0: {
                    if (e.p3 & 1) break;
                    ApplyLightSet(globals, block);
                    if (e.p1 == 1) SetAuxiliaryVector(w, d.fixedValue, d.fixedValue, d.fixedValue);
                    else SetAuxiliaryVector(w, layer.x, layer.y, layer.z);
                    const GuestPtr<ModelInstance> instance(value);
                    if (walk == 0) DrawInstanceFirstPass(instance);
                    else DrawInstanceSecondPass(instance);
                    break;
                }
                case 5:
                    if (e.p1 == 0) SetFrameRangeStateB(globals, 0, 0.0f, 1.0f);
                    else SetFrameRangeStateB(globals, 1, LoadFloat(value + 8), LoadFloat(value + 12));
                    break;
                case 6:
                    SetFrameRangeColour(globals, value);
                    break;
                case 8:
                    std::memcpy(HostPtr(block.Address()), HostPtr(value), kRenderStateBlockSize);
                    break;
                case 11: {
                    const uint32_t bits = value;
                    float f;
                    std::memcpy(&f, &bits, 4);
                    CallVirtual<void>(list.Address(), kRenderSetupKind11Slot, f);
                    break;
                }
                default:
                    break;
            }
        }
    }
    Store8(kLateStageFlagAddress, 1);
    SetAuxiliaryVector(w, d.fixedValue, d.fixedValue, d.fixedValue);
    const GuestPtr<DeferredMeshList> deferred = DeferredMeshes();
    const int32_t count = deferred->count;
    for (int32_t r = 0; r < count && r < static_cast<int32_t>(kDeferredMeshCapacity); ++r) {
        const DeferredMesh& m = deferred->records[r];
        if (const GuestAddress state = m.stateRecord)
            std::memcpy(HostPtr(block.Address()), HostPtr(state), kRenderStateBlockSize);
        ApplyLightSet(globals, block);
        CallRegistered<&DrawPartSlot>(GuestPtr<InstanceMesh>(m.mesh));
    }
}
GUEST_ROUTINE(DrawRenderSetupList);

}  // namespace game::render
