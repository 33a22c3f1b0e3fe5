// The render set-up lists: the builders and recorders that append entries,
// and the walk that prepares the listed models.
#include "game/render/frame/render_setup_list.h"

#include <algorithm>
#include <cstring>

#include "game/doors/camera.h"
#include "game/records/camera_blend_set.h"
#include "game/framework/math/math_matrix.h"
#include "game/render/instances/instance_skin.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_records.h"
#include "game/platform/memory.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/instances/environment_model.h"
#include "game/render/frame_globals.h"
#include "game/render/model_instance.h"
#include "game/render/render_math.h"
#include "game/render/frame/render_pass.h"
#include "game/render/shadow/shadow_matrices.h"
#include "game/render/shadow/shadow_setup.h"
#include "game/render/device/transform_state.h"
#include "game/render/view_records.h"
#include "zuk/log.h"

namespace game::render {

namespace {

GuestAddress Append(GuestPtr<RenderSetupList> list, uint32_t value, uint8_t kind, uint8_t p1, uint8_t p2, uint8_t p3) {
    const int32_t count = list->count;
    if (count < 0 || static_cast<uint32_t>(count) >= list->capacity) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            ZUK_LOG_WARN("render", "a render set-up list is full ({} entries); further entries are dropped",
                         static_cast<uint32_t>(list->capacity));
        }
        return 0;
    }
    const GuestAddress at = list->entries.Address() + 8 * static_cast<uint32_t>(count);
    Store32(at, value);
    Store8(at + 4, kind), Store8(at + 5, p1), Store8(at + 6, p2), Store8(at + 7, p3);
    list->count = count + 1;
    return at;
}

}  // namespace

void InitRenderSetupList(GuestPtr<RenderSetupList> list, GuestAddress entries) {
    list->entries = GuestPtr<RenderSetupEntry>(entries);
    list->count = 0;
    list->auxiliaryPass = 0;
    std::memset(HostPtr(list.Address() + offsetof(RenderSetupList, context)), 0, kRenderSetupStateAreaSize);
    list->capacity = kRenderSetupCapacity;
}
GUEST_ROUTINE(InitRenderSetupList);

void AppendDrawModelEntry(GuestPtr<RenderSetupList> list, uint32_t value, uint32_t p1, uint32_t p2, uint32_t p3) {
    Append(list, value, 0, static_cast<uint8_t>(p1), static_cast<uint8_t>(p2), static_cast<uint8_t>(p3));
}
GUEST_ROUTINE(AppendDrawModelEntry);

void AppendAuxiliaryModelEntry(GuestPtr<RenderSetupList> list, uint32_t value, uint32_t p1, uint32_t p2, uint32_t p3) {
    Append(list, value, 1, static_cast<uint8_t>(p1), static_cast<uint8_t>(p2), static_cast<uint8_t>(p3));
}
GUEST_ROUTINE(AppendAuxiliaryModelEntry);

void AppendMatrixEntry(GuestPtr<RenderSetupList> list, uint32_t value, uint32_t p1) {
    Append(list, value, 3, static_cast<uint8_t>(p1), 0, 0);
}
GUEST_ROUTINE(AppendMatrixEntry);

void AppendMatrixEntryPair(GuestPtr<RenderSetupList> list, uint32_t first, uint32_t second, uint32_t a, uint32_t b,
                           uint32_t c) {
    Append(list, second, 3, 2, 0, 0);
    CallVirtual<void>(list.Address(), kRenderSetupAppendSlot, first, a, b, c);
}
GUEST_ROUTINE(AppendMatrixEntryPair);

void AppendKind4Entry(GuestPtr<RenderSetupList> list, uint32_t value, uint32_t p1) {
    Append(list, value, 4, static_cast<uint8_t>(p1), 0, 0);
}
GUEST_ROUTINE(AppendKind4Entry);

void AppendKind7Entry(GuestPtr<RenderSetupList> list, uint32_t value) { Append(list, value, 7, 0, 0, 0); }
GUEST_ROUTINE(AppendKind7Entry);

void AppendPointEntry(GuestPtr<RenderSetupList> list, uint32_t value) { Append(list, value, 10, 0, 0, 0); }
GUEST_ROUTINE(AppendPointEntry);

void SetRenderSetupFloatB(GuestPtr<RenderSetupList> list, float value) {
    list->floatB = value;
    CallVirtual<void>(list.Address(), kRenderSetupFloatSlot, value);
}
GUEST_ROUTINE(SetRenderSetupFloatB);

uint32_t GetRenderSetupWord(GuestPtr<RenderSetupList> list) {
    return Load32(list.Address() + offsetof(RenderSetupList, context) + offsetof(EnvironmentContext, viewMatrix) + 48);
}
GUEST_ROUTINE(GetRenderSetupWord);

void SetRenderSetupEntries(GuestPtr<RenderSetupList> list, GuestAddress entries) {
    list->entries = GuestPtr<RenderSetupEntry>(entries);
    list->count = 0;
    list->capacity = kRenderSetupCapacity;
}
GUEST_ROUTINE(SetRenderSetupEntries);

void ClearRenderSetupList(GuestPtr<RenderSetupList> list) { list->count = 0; }
GUEST_ROUTINE(ClearRenderSetupList);

GuestPtr<RenderSetupList> DestroyRenderSetupList(GuestPtr<RenderSetupList> list, uint32_t flags) {
    list->classTable = g_renderSetupImageData.listClass;
    if (flags & 1) platform::OperatorDelete(list.Address());
    return list;
}
GUEST_ROUTINE(DestroyRenderSetupList);

// ---- the recorders ----------------------------------------------------------------------

GuestAddress AppendRecordedEntry(GuestPtr<RenderSetupList> list, GuestAddress entry) {
    const GuestAddress at =
        Append(list, Load32(entry), Load8(entry + 4), Load8(entry + 5), Load8(entry + 6), Load8(entry + 7));
    return at ? at + 4 : 0;
}
GUEST_ROUTINE_AT(0x82208240, AppendRecordedEntry);

void RecordEntryPair56(GuestPtr<RenderSetupList> list, uint32_t first, uint32_t second, uint32_t p1) {
    Append(list, first, 5, static_cast<uint8_t>(p1), 0, 0);
    Append(list, second, 6, static_cast<uint8_t>(p1), 0, 0);
}
GUEST_ROUTINE_AT(0x822083D8, RecordEntryPair56);

void RecordEntryType8(GuestPtr<RenderSetupList> list, uint32_t value) { Append(list, value, 8, 0, 0, 0); }
GUEST_ROUTINE_AT(0x82208480, RecordEntryType8);

namespace {
uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}
}  // namespace

void RecordFloatEntry9(GuestPtr<RenderSetupList> list, float value) { Append(list, Bits(value), 9, 0, 0, 0); }
GUEST_ROUTINE_AT(0x822084B8, RecordFloatEntry9);

void RecordFloatEntry11(GuestPtr<RenderSetupList> list, float value) { Append(list, Bits(value), 11, 0, 0, 0); }
GUEST_ROUTINE_AT(0x82208528, RecordFloatEntry11);

void SetRecorderFloatAndNotify(GuestPtr<RenderSetupList> list, float value) {
    list->floatA = value;
    CallVirtual<void>(list.Address(), kRenderSetupFloatSlot, value);
}
GUEST_ROUTINE_AT(0x82208560, SetRecorderFloatAndNotify);

void DumpRecordedEntries(GuestPtr<RenderSetupList> list) {
    const int32_t count = list->count;
    ZUK_LOG_INFO("render", "render set-up list: {} entries", count);
    const uint32_t shown = count < 0 ? 0 : std::min<uint32_t>(static_cast<uint32_t>(count), list->capacity);
    for (uint32_t i = 0; i < shown; ++i) {
        const RenderSetupEntry& e = list->entries[i];
        switch (e.kind) {
            case 0:
            case 1:
                ZUK_LOG_INFO("render", "  {}: kind {} ({}, {}, {})", i, e.kind, e.p1, e.p2, e.p3);
                break;
            case 2:
                ZUK_LOG_INFO("render", "  {}: kind 2 ({}, {})", i, e.p1, e.p2);
                break;
            case 3:
            case 4:
                ZUK_LOG_INFO("render", "  {}: kind {} ({})", i, e.kind, e.p1);
                break;
            default:
                ZUK_LOG_INFO("render", "  {}: kind {}", i, e.kind);
                break;
        }
    }
    ZUK_LOG_INFO("render", "end of render set-up list");
}
GUEST_ROUTINE_AT(0x82208590, DumpRecordedEntries);

// ---- the walk ---------------------------------------------------------------------------

namespace {

using framework::Float4;
using framework::Matrix44;

void CollectMeshes(GuestPtr<ModelInstance> model, GuestAddress state) {
    GuestPtr<DeferredMeshList> list = DeferredMeshes();
    const int32_t meshes = static_cast<int32_t>(static_cast<uint32_t>(model->meshCount));
    if (!model->meshes || meshes < 1) return;
    for (int32_t k = 0; k < meshes; ++k) {
        const int32_t n = list->count;
        if (n < 0 || static_cast<uint32_t>(n) >= kDeferredMeshCapacity) {
            static bool warned = false;
            if (!warned) {
                warned = true;
                ZUK_LOG_WARN("render", "more than {} meshes to sort in one view; the rest are not drawn",
                             kDeferredMeshCapacity);
            }
            return;
        }
        DeferredMesh& record = list->records[n];
        record.stateRecord = state;
        record.mesh = model->meshes.Address() + sizeof(InstanceMesh) * static_cast<uint32_t>(k);
        const float key = CallRegistered<&PrepareSortedPart>(model->meshes + static_cast<uint32_t>(k));
        list->count = n + 1;
        record.key = key;
    }
}

void SortDeferredMeshes() {
    GuestPtr<DeferredMeshList> list = DeferredMeshes();
    const int32_t n = list->count;
    for (int32_t pass = 0; pass + 1 < n; ++pass) {
        for (int32_t j = 0; j + 1 < n; ++j) {
            DeferredMesh& a = list->records[j];
            DeferredMesh& b = list->records[j + 1];
            if (static_cast<float>(b.key) > static_cast<float>(a.key)) std::swap(a, b);
        }
    }
}

void PrepareShadowMap(GuestPtr<RenderDeviceWrapper> device) {
    const RenderSetupImageData& d = g_renderSetupImageData;
    GuestStackFrame frame(2 * sizeof(Matrix44) + 4 * sizeof(Float4));
    const GuestPtr<Matrix44> view = frame.Alloc<Matrix44>(), projection = frame.Alloc<Matrix44>();
    const GuestPtr<Float4> light = frame.Alloc<Float4>(), v = frame.Alloc<Float4>();
    Mat44Copy(view, GetTransformMatrix(device, 1));
    Mat44Copy(projection, GetTransformMatrix(device, 2));
    std::memcpy(HostPtr(light.Address()), HostPtr(GetSlotRecordBody(device, 0)), 12);

    GuestPtr<ViewRecord> current = CurrentViewRecord();
    const camera::BlendSetPtr blend(current.Address() + offsetof(ViewRecord, camera));
    camera::BlendCameraChildPositions(blend, v);
    SetViewEye(device, v);
    SetViewTarget(device, GuestPtr<Float4>(blend.Address() + offsetof(camera::CameraBlendSet, lookAt)));
    uint32_t hi, lo;
    std::memcpy(&hi, &d.projectionPair[0], 4);
    std::memcpy(&lo, &d.projectionPair[1], 4);
    SetProjectionNearFar(device, uint64_t{hi} << 32 | lo);
    SetProjectionFov(device, d.auxiliaryProjection);

    GuestPtr<LightEnvironment> env = LightEnvironmentPointer();
    const uint32_t layer = MaskToBitIndex(0x80000002u) & 15;
    const GuestPtr<be<float>> direction(env.Address() + offsetof(LightEnvironment, mainDirections) +
                                        sizeof(Float4) * layer);
    Vec3NormalizeGuardedB(direction, direction);
    SetDirLightDirection(device, 0, direction.Address());

    GuestPtr<ShadowMapSetup> setup = device->shadowSetup;
    if (setup) {
        const uint32_t l = MaskToBitIndex(0x80000002u) & 15;
        const Float4& shade = env->shadeColours[l];
        setup->float010[0] = shade.x + d.shadeOffset;
        setup->float010[1] = shade.y + d.shadeOffset;
        setup->float010[2] = shade.z + d.shadeOffset;
        setup->boxMin[0] = d.parameter[0], setup->boxMin[1] = d.parameter[1], setup->boxMin[2] = d.parameter[0];
        setup->boxMax[0] = d.parameter[2], setup->boxMax[1] = d.parameter[3], setup->boxMax[2] = d.parameter[2];
        // The map itself is made once at the device's set-up; each frame that
        // asks for the pass computes its matrices from the camera set above.
        CallRegistered<&ComputeShadowMatrices>(setup);
    }
    SetTransformMatrix(device, 1, view);
    SetTransformMatrix(device, 2, projection);
    SetDirLightDirection(device, 0, light.Address());
}

}  // namespace

void RunRenderSetupList(GuestAddress renderObject, float time) {
    GuestPtr<RenderSetupList> list(renderObject);
    GuestPtr<EnvironmentContext> context(renderObject + offsetof(RenderSetupList, context));
    GuestPtr<RenderGlobals> globals = RenderGlobalsBlock();
    context->timeStep = time;
    context->pointCount = 0;
    list->auxiliaryPass = 0;
    DeferredMeshes()->count = 0;
    GuestAddress state = 0;
    for (int32_t i = 0; i < list->count; ++i) {
        const RenderSetupEntry entry = list->entries[static_cast<uint32_t>(i)];
        const GuestAddress value = entry.value;
        switch (entry.kind) {
            case 0: {
                uint32_t flags = entry.p3;
                if (Load32(context.Address() + offsetof(EnvironmentContext, viewMatrix) + 12) & 0x80000000u)
                    flags |= kModelFlagBounce;
                context->modelFlags = flags;
                GuestPtr<ModelInstance> model(value);
                CallRegistered<&PrepareEnvironmentModel>(model, context);
                CollectMeshes(model, state);
                break;
            }
            case 1:
                list->auxiliaryPass = 1;
                break;
            case 3:
                if (entry.p1 == 0) {
                    const GuestPtr<Matrix44> view(context.Address() + offsetof(EnvironmentContext, viewMatrix));
                    std::memcpy(HostPtr(view.Address()), HostPtr(value), sizeof(Matrix44));
                    SetInstanceMatrixSlot1(globals, view);
                    GuestStackFrame frame(sizeof(Matrix44));
                    const GuestPtr<Matrix44> inverse = frame.Alloc<Matrix44>();
                    framework::Mat44InverseRigid(inverse, view);
                    const Matrix44& m = *inverse;
                    context->cameraPosition = Float4{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
                    context->cameraAxis = Float4{m.m[2][0], m.m[2][1], m.m[2][2], 0.0f};
                } else if (entry.p1 == 1) {
                    const GuestPtr<Matrix44> projection(context.Address() +
                                                        offsetof(EnvironmentContext, projectionMatrix));
                    std::memcpy(HostPtr(projection.Address()), HostPtr(value), sizeof(Matrix44));
                    SetInstanceMatrixSlot2(globals, projection);
                } else if (entry.p1 == 3) {
                    context->nodeMatrices = value;
                }
                break;
            case 8:
                std::memcpy(context->stateRecord, HostPtr(value), kRenderStateBlockSize);
                state = value;
                break;
            case 10: {
                const int32_t n = context->pointCount;
                if (n >= 0 && n < static_cast<int32_t>(kEnvironmentPointCapacity)) {
                    context->points[n] = value;
                    StoreFloat(value + 12, 1.0f);
                    context->pointCount = n + 1;
                }
                break;
            }
            case 11: {
                float f;
                const uint32_t bits = value;
                std::memcpy(&f, &bits, 4);
                CallVirtual<void>(renderObject, kRenderSetupKind11Slot, f);
                break;
            }
            default:
                break;
        }
    }
    SortDeferredMeshes();
    GuestPtr<RenderDeviceWrapper> device(globals->device);
    SetCachedRenderState(device, kStateShadows, list->auxiliaryPass);
    if (list->auxiliaryPass == 1) PrepareShadowMap(device);
}
GUEST_ROUTINE_AT(0x821F6C58, RunRenderSetupList);

}  // namespace game::render
