// The render globals' pass operations.
#include "game/render/frame/render_pass.h"

#include "game/framework/math/math_scalar.h"
#include "game/framework/task.h"
#include "game/render/device/device_constants.h"
#include "game/render/device/render_target_pass.h"
#include "game/render/draw/command_handlers.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/device/occlusion_query.h"
#include "game/render/device/primitives.h"
#include "game/render/render_math.h"
#include "game/render/device/render_target.h"
#include "game/render/device/texture_resolve.h"
#include "game/render/view_records.h"
#include "game/render/device/transform_state.h"
#include "guest/machine.h"

namespace game::render {

namespace {

GuestPtr<RenderDeviceWrapper> PassWrapper(GuestPtr<RenderGlobals> globals) {
    return GuestPtr<RenderDeviceWrapper>(globals->device);
}

// Primitive object `index` of the current buffer set.
GuestPtr<PrimitiveObject> BatchObject(GuestPtr<RenderGlobals> globals, int32_t index) {
    GuestAddress set = globals->bufferSets[globals->currentSet & 1u];
    return GuestPtr<PrimitiveObject>(set + static_cast<uint32_t>(index) * sizeof(PrimitiveObject));
}

void SetInstanceMatrixSlot(GuestPtr<RenderGlobals> globals, uint32_t slot, GuestPtr<framework::Matrix44> matrix) {
    GuestPtr<RenderDeviceWrapper> wrapper = PassWrapper(globals);
    if (!wrapper) return;
    if (!matrix) {
        SetTransformIdentity(wrapper, slot, 1);
        return;
    }
    GuestStackFrame frame(sizeof(framework::Matrix44));
    GuestPtr<framework::Matrix44> copy(frame.Take(sizeof(framework::Matrix44), 16));
    Mat44Copy(copy, matrix);
    SetTransformMatrix(wrapper, slot, copy);
}

}  // namespace

void SetInstanceMatrixSlot1(GuestPtr<RenderGlobals> globals, GuestPtr<framework::Matrix44> matrix) {
    SetInstanceMatrixSlot(globals, 1, matrix);
}
GUEST_ROUTINE(SetInstanceMatrixSlot1);

void SetInstanceMatrixSlot2(GuestPtr<RenderGlobals> globals, GuestPtr<framework::Matrix44> matrix) {
    SetInstanceMatrixSlot(globals, 2, matrix);
}
GUEST_ROUTINE(SetInstanceMatrixSlot2);

GuestAddress BeginPrimitiveBatch(GuestPtr<RenderGlobals> globals, int32_t index, int32_t count) {
    globals->batchIndex = index;
    globals->batchCount = count;
    // Departure: unlike the console, which checked nothing while the
    // handlers take their counts from payloads: a batch on an object outside
    // the set, or one that would reach past the object's capacity from its
    // first free vertex, is refused (0, nothing pending) and the caller draws
    // nothing.
    if (index < 0 || index >= static_cast<int32_t>(kBatchObjectCount) || count < 0 ||
        globals->bufferSets[globals->currentSet & 1u] == 0u) {
        globals->batchCount = 0;
        return 0;
    }
    GuestPtr<PrimitiveObject> p = BatchObject(globals, index);
    if (static_cast<uint64_t>(p->firstVertex) + static_cast<uint32_t>(count) > p->capacity) {
        globals->batchCount = 0;
        return 0;
    }
    return LockPrimitiveVertices(p) + p->stride * p->firstVertex;
}
GUEST_ROUTINE(BeginPrimitiveBatch);

void DrawPrimitiveBatch(GuestPtr<RenderGlobals> globals, uint32_t type, uint32_t blendMode,
                        GuestPtr<framework::Matrix44> matrix, GuestAddress texture, uint32_t depthTest,
                        uint32_t materialPass) {
    const int32_t index = globals->batchIndex;
    if (index < 0 || index >= static_cast<int32_t>(kBatchObjectCount) ||
        globals->bufferSets[globals->currentSet & 1u] == 0u) {
        globals->batchCount = 0;
        return;
    }
    GuestPtr<PrimitiveObject> p = BatchObject(globals, index);
    UnlockPrimitiveVertices(p);
    const uint32_t count = static_cast<uint32_t>(static_cast<int32_t>(globals->batchCount));
    if ((type == 4 || type == 5 || type == 6) && static_cast<int32_t>(count) < 3) {
        globals->batchCount = 0;
        return;
    }
    p->primitiveType = type;
    p->word034 = blendMode < 4 ? blendMode : 0u;
    p->byte065 = static_cast<uint8_t>(depthTest);
    p->byte066 = globals->passOpen;
    if (texture != 0) SetPrimitiveTexture(p, texture);
    const uint32_t first = p->firstVertex;
    SetPrimitiveDrawRange(p, first, count);
    {
        GuestStackFrame frame(sizeof(framework::Matrix44));
        GuestAddress world = 0;
        if (matrix) {
            world = frame.Take(sizeof(framework::Matrix44), 16);
            Mat44Copy(GuestPtr<framework::Matrix44>(world), matrix);
        }
        DrawPrimitiveObject(p, world, static_cast<uint8_t>(materialPass));
    }
    SetPrimitiveDrawRange(p, first + count, 0);
    if (globals->device != 0u) SetCachedRenderState(PassWrapper(globals), kStateDepthBias, 0);
    globals->batchCount = 0;
}
GUEST_ROUTINE(DrawPrimitiveBatch);

void EnsureRenderPassEnded(GuestPtr<RenderGlobals> globals) {
    if (globals->targetBegun != 0) {
        EndRenderTarget(GuestPtr<RenderTargetObject>(globals->mainTarget));
        globals->targetBegun = 0;
    }
    globals->deferBegin = 1;
}
GUEST_ROUTINE_AT(0x821F1EE8, EnsureRenderPassEnded);

void EndPassTarget(GuestPtr<RenderGlobals> globals) {
    EndRenderTarget(GuestPtr<RenderTargetObject>(globals->mainTarget));
}
GUEST_ROUTINE(EndPassTarget);

void SetScissorFromFloats(GuestAddress wrapperWord, float left, float top, float right, float bottom) {
    GuestPtr<RenderDeviceWrapper> wrapper(Load32(wrapperWord));
    if (left == 0.0f && top == 0.0f && right == LoadFloat(kScreenRectRightAddress) &&
        bottom == LoadFloat(kScreenRectBottomAddress)) {
        SetCachedRenderState(wrapper, kStateScissor, 0);
        return;
    }
    SetCachedRenderState(wrapper, kStateScissor, 1);
    SetScissorRect(wrapper, static_cast<uint32_t>(ConvertToS32Saturating(left)),
                   static_cast<uint32_t>(ConvertToS32Saturating(top)),
                   static_cast<uint32_t>(ConvertToS32Saturating(right)),
                   static_cast<uint32_t>(ConvertToS32Saturating(bottom)));
}
GUEST_ROUTINE(SetScissorFromFloats);

void ResolveFrameIntoHeldTexture(GuestPtr<RenderGlobals> globals, uint32_t width, uint32_t height) {
    GuestAddress holder = globals->captureTexture;
    if (holder == 0) return;
    GuestAddress texture = Load32(holder);
    if (texture == 0) return;
    ResolveIntoTextureObject(texture, 0, 0, width & 0xFFFFu, height & 0xFFFFu);
}
GUEST_ROUTINE(ResolveFrameIntoHeldTexture);

void QueryQuadAtFrameEnd(GuestPtr<ScreenEffectState> request) {
    const uint32_t state = request->testState;
    if (state == 0 || state == 255) return;
    const uint8_t i = request->currentQuery;
    GuestPtr<OcclusionQuery> q(request.Address() + offsetof(ScreenEffectState, testQueries) + 8u * (i & 1u));
    BeginOcclusionQuery(q);
    DrawVisibilityTestQuad(static_cast<float>(static_cast<int32_t>(request->testX)),
                           static_cast<float>(static_cast<int32_t>(request->testY)),
                           static_cast<float>(request->testDepth),
                           static_cast<float>(static_cast<uint32_t>(request->testWidth)),
                           static_cast<float>(static_cast<uint32_t>(request->testHeight)));
    EndOcclusionQuery(q);
    request->testState = 255u;
    request->currentQuery = (i & 1u) == 0 ? 1 : 0;
}
GUEST_ROUTINE(QueryQuadAtFrameEnd);

void ApplyFlagSwitches(GuestAddress record) {
    static constexpr struct {
        uint32_t bit, offset;
    } kSwitches[] = {{0x400, 48}, {0x800, 52}, {0x2000, 56}, {0x1000, 60}, {0x2, 80}, {0x10, 88}};
    const uint32_t flags = Load32(record);
    for (const auto& s : kSwitches) StoreFloat(record + s.offset, (flags & s.bit) != 0 ? 1.0f : 0.0f);
}
GUEST_ROUTINE(ApplyFlagSwitches);

void InitRenderTaskManager() {
    if (Load32(kRenderTaskBlockWordAddress) == 0)
        Store32(kRenderTaskBlockWordAddress, framework::AlignedAlloc16(kRenderTaskBlockBytes));
    GuestAddress block = Load32(kRenderTaskBlockWordAddress);
    // AlignedAlloc16 raises its own failure; nothing is built over address 0.
    if (block == 0) return;
    Store32(kRenderTaskManagerWordAddress, framework::InitTaskManager(block, 0, 4).Address());
}
GUEST_ROUTINE(InitRenderTaskManager);

void SetVisibilityProbeSize(GuestPtr<ScreenEffectState> record, uint32_t width, uint32_t height) {
    record->testWidth = width;
    record->testHeight = height;
}
GUEST_ROUTINE_AT(0x821F0370, SetVisibilityProbeSize);

void DrawVisibilityTestQuad(float x, float y, float depth, float width, float height) {
    GuestPtr<RenderGlobals> globals = RenderGlobalsBlock();
    SetScreenSpaceTransforms();
    GuestAddress v = BeginPrimitiveBatch(globals, 0, 4);
    if (v == 0) return;
    const float hw = width * 0.5f;
    const float hh = height * 0.5f;
    const float corners[4][2] = {{x - hw, y - hh}, {x + hw, y - hh}, {x + hw, y + hh}, {x - hw, y + hh}};
    for (uint32_t i = 0; i < 4; ++i) {
        GuestAddress at = v + 32 * i;
        StoreFloat(at + 0, corners[i][0]);
        StoreFloat(at + 4, corners[i][1]);
        StoreFloat(at + 8, -depth);
        StoreFloat(at + 12, 1.0f);
        for (uint32_t c = 0; c < 4; ++c) StoreFloat(at + 16 + 4 * c, 0.0f);
    }
    DrawPrimitiveBatch(globals, kPrimitiveQuadList, 1, GuestPtr<framework::Matrix44>(), 0, 1, 1);
}
GUEST_ROUTINE_AT(0x821F03A0, DrawVisibilityTestQuad);

uint32_t ReadVisibilityProbeCount(GuestPtr<ScreenEffectState> record) {
    return GetOcclusionQueryResult(GuestPtr<OcclusionQuery>(
        record.Address() + offsetof(ScreenEffectState, testQueries) + 8u * (record->currentQuery & 1u)));
}
GUEST_ROUTINE_AT(0x821F0388, ReadVisibilityProbeCount);

void RenderPassNoOp() {}
GUEST_ROUTINE_AT(0x821F1FC8, RenderPassNoOp);

}  // namespace game::render
