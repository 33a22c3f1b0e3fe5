// Primitive objects.
#include "game/render/primitives.h"

#include "game/platform/memory.h"
#include "game/render/device_wrapper.h"
#include "game/render/model/model_resource.h"
#include "game/render/model/param_block.h"
#include "game/render/shader_param_state.h"
#include "game/render/transform_state.h"
#include "standins/graphics/d3d.h"

namespace game::render {

GUEST_PENDING(PrimitiveObjectConstruct, (GuestPtr<PrimitiveObject> object), object);
GUEST_PENDING(SetupPrimitiveVertices,
              (GuestPtr<PrimitiveObject> object, uint32_t vertexCount, uint32_t formatFlags, uint32_t vertexBufferMode),
              object, vertexCount, formatFlags, vertexBufferMode);
GUEST_PENDING(SetPrimitiveVertexPosition,
              (GuestPtr<PrimitiveObject> object, uint32_t index, float x, float y, float z, float w), object, index, x,
              y, z, w);
GUEST_PENDING(SetPrimitiveVertexTexCoord, (GuestPtr<PrimitiveObject> object, uint32_t index, float u, float v), object,
              index, u, v);
GUEST_PENDING(SetPrimitiveTexture, (GuestPtr<PrimitiveObject> object, GuestAddress texture), object, texture);
GUEST_PENDING(DrawPrimitiveObject, (GuestPtr<PrimitiveObject> object, GuestAddress worldMatrix, uint8_t materialPass),
              object, worldMatrix, materialPass);

namespace {

constexpr uint32_t kMaterialSlotPass = 6;  // the material's pass operation

GuestPtr<RenderDeviceWrapper> Wrapper() {
    GuestPtr<GraphicsRoot> root = GraphicsRootRecord();
    return root.Address() == 0 ? GuestPtr<RenderDeviceWrapper>(nullptr) : root->wrapper;
}

// The device the wrapper drives, 0 without a wrapper.
GuestAddress WrapperDevice() {
    GuestPtr<RenderDeviceWrapper> w = Wrapper();
    return w.Address() == 0 ? 0 : static_cast<GuestAddress>(w->device);
}

void SetDrawMode(uint32_t mode) { Store32(kPrimitiveDrawModeAddress, mode); }

// Takes stream 0 off the device when it holds the object's buffer.
void UnbindVertexBuffer(GuestAddress device, GuestAddress buffer) {
    if (device != 0 && d3d::D3DIsResourceBound(buffer, device) != 0) d3d::D3DSetStreamSource(device, 0, 0, 0, 0);
}

}  // namespace

GuestAddress LockPrimitiveVertices(GuestPtr<PrimitiveObject> object) {
    if (object->vertexBufferMode != 1) return object->vertexData;
    UnbindVertexBuffer(WrapperDevice(), object->vertexBuffer);
    return d3d::D3DLockVertexBuffer(object->vertexBuffer, 0, 0, 0);
}
GUEST_ROUTINE(LockPrimitiveVertices);

void UnlockPrimitiveVertices(GuestPtr<PrimitiveObject> object) {
    if (object->vertexBufferMode == 1) d3d::D3DUnlockVertexBuffer(object->vertexBuffer);
}
GUEST_ROUTINE(UnlockPrimitiveVertices);

void ReleasePrimitiveVertices(GuestPtr<PrimitiveObject> object) {
    const GuestAddress device = WrapperDevice();
    if (object->vertexData != 0) {
        if (object->vertexBufferMode == 1) AllocatorFreeThunk(0, object->vertexData, object->vertexAttributes);
        else platform::OperatorDelete(object->vertexData);
        object->vertexData = 0;
    }
    if (object->vertexBuffer != 0) {
        UnbindVertexBuffer(device, object->vertexBuffer);
        platform::OperatorDelete(object->vertexBuffer);
        object->vertexBuffer = 0;
    }
    if (object->declaration != 0) {
        if (device != 0 && d3d::D3DIsResourceBound(object->declaration, device) != 0)
            d3d::D3DSetVertexDeclaration(device, 0);
        AllocatorFreeThunk(0, object->declaration, object->declAttributes);
        object->declaration = 0;
    }
    for (uint8_t& offset : object->elementOffset) offset = 0;
    object->stride = 0;
}
GUEST_ROUTINE(ReleasePrimitiveVertices);

void SetPrimitiveVertexColour(GuestPtr<PrimitiveObject> object, uint32_t index, float r, float g, float b, float a) {
    // Deliberate difference from the console: a vertex at or past the
    // capacity is ignored instead of written beyond the vertex memory.
    if (index >= object->capacity) return;
    const GuestAddress p =
        LockPrimitiveVertices(object) + index * object->stride + object->elementOffset[kElementColour];
    StoreFloat(p, r);
    StoreFloat(p + 4, g);
    StoreFloat(p + 8, b);
    StoreFloat(p + 12, a);
    UnlockPrimitiveVertices(object);
}
GUEST_ROUTINE(SetPrimitiveVertexColour);

void SetPrimitiveColour(GuestPtr<PrimitiveObject> object, float r, float g, float b, float a) {
    if ((object->formatFlags & kVertexHasColour) == 0u) {
        object->materialColour[0] = r;
        object->materialColour[1] = g;
        object->materialColour[2] = b;
        object->materialColour[3] = a;
        return;
    }
    const uint32_t count = object->vertexCount;
    for (uint32_t i = 0; i < count; ++i) SetPrimitiveVertexColour(object, i, r, g, b, a);
}
GUEST_ROUTINE(SetPrimitiveColour);

void SetPrimitiveDrawRange(GuestPtr<PrimitiveObject> object, uint32_t first, uint32_t count) {
    if (first + count > object->capacity) {  // 32-bit sum, as the console adds
        first = 0;
        count = 0;
    }
    object->firstVertex = first;
    object->vertexCount = count;
}
GUEST_ROUTINE(SetPrimitiveDrawRange);

uint32_t PrimitiveCountOf(uint32_t type, uint32_t n) {
    switch (type) {
        case 1:
            return n;
        case 2:
            return n / 2;
        case 3:
            return n - 1;
        case 4:
            return n / 3;
        case 5:
        case 6:
            return n - 2;
        case 13:
            return n / 4;
        default:
            return 0;
    }
}

uint32_t ApplyPrimitiveStates(GuestPtr<PrimitiveObject> object, uint8_t materialPass) {
    GuestPtr<RenderDeviceWrapper> w = Wrapper();
    if (object->capacity == 0 || object->vertexCount == 0 || w.Address() == 0) return 0;
    uint32_t mode = 4;
    if (materialPass != 0) {
        if (ShaderParams()->vertexIdCount == 0) return 0;  // no shader sets loaded
        mode = 1;
    }
    SetDrawMode(mode);

    struct Blend {
        uint32_t op, source, destination;
    };
    const uint32_t blendMode = object->word034;
    if (blendMode == 0) {
        SetCachedRenderState(w, 6, 0);
    } else if (blendMode <= 4) {
        static constexpr Blend kBlends[4] = {{0, 6, 7}, {0, 6, 1}, {4, 6, 1}, {0, 0, 0}};
        Blend b = kBlends[blendMode - 1];
        if (blendMode == 4) b = {object->blendOp, object->blendSource, object->blendDestination};
        SetCachedRenderState(w, 6, 1);
        ForwardWithZeroArg(w, b.op);
        SetBlendFactorsAlphaOne(w, b.source, b.destination);
    }

    const uint32_t format = object->formatFlags;
    SetCachedRenderState(w, 1, 0);
    SetCachedRenderState(w, 21, (format & kVertexHasPointSize) != 0u ? 1 : 0);
    SetCachedRenderState(w, 2, object->byte065);
    SetDepthFunc(w, object->word068);
    SetDepthWriteEnable(w, object->byte066);
    SetColourWriteMask(w, object->colourWrite[0], object->colourWrite[1], object->colourWrite[2],
                       object->colourWrite[3]);
    SetCachedRenderState(w, 3, object->alphaTest);
    if (object->alphaTest != 0) SetAlphaFuncAndRef(w, 6, LoadFloat(kPrimitiveAlphaReferenceAddress));
    for (uint32_t i : {16u, 8u, 9u, 10u, 5u, 6u, 7u, 11u, 12u, 13u, 14u, 15u}) SetCachedStateByteB(w, i, 0);
    SetCachedRenderState(w, 7, 0);
    SetCachedRenderState(w, 8, 0);

    d3d::D3DSetVertexDeclaration(w->device, object->declaration);
    if (object->vertexBufferMode == 1) d3d::D3DSetStreamSource(w->device, 0, object->vertexBuffer, 0, object->stride);
    if ((format & kVertexHasTexCoord) != 0u) {
        const GuestAddress material = object.Address() + kPrimitiveMaterialOffset;
        SetMaterialLinkEnabled(material, GetParamBlockOrDefault(object->materialLink) != 0 ? 1 : 0);
    }
    return 1;
}
GUEST_ROUTINE(ApplyPrimitiveStates);

void SubmitPrimitiveDraw(GuestPtr<PrimitiveObject> object, GuestAddress worldMatrix) {
    GuestPtr<RenderDeviceWrapper> w = Wrapper();
    if (w.Address() == 0) return;
    const GuestAddress device = w->device;
    if (worldMatrix != 0) SetTransformMatrix(w, 0, GuestPtr<Matrix44>(worldMatrix));
    if (Load32(kPrimitiveDrawModeAddress) == 1) {
        const uint32_t format = object->formatFlags;
        uint32_t flags = worldMatrix != 0 ? 0u : 0x2000u;
        SetDrawMode(worldMatrix != 0 ? 2 : 3);
        if (object->threeDimensional == 0) flags |= 0x200;
        if ((format & kVertexHasColour) != 0u) flags |= 0x8000;
        uint32_t fourth = 0;
        if ((format & kVertexHasPointSize) != 0u) {
            flags |= 0x20000;
            fourth = 0x8000;
        }
        const GuestAddress material = object.Address() + kPrimitiveMaterialOffset;
        const GuestAddress pass = Load32(Load32(material) + 4 * kMaterialSlotPass);
        if (CallGuest<uint32_t>(pass, material, 0u, flags, fourth) == 0) {
            SetDrawMode(0);
            return;
        }
    }
    const uint32_t type = object->primitiveType;
    const uint32_t primitives = PrimitiveCountOf(type, object->vertexCount);
    if (object->vertexBufferMode == 1) {
        d3d::D3DDrawVertices(device, type, object->firstVertex, object->vertexCount);
        return;
    }
    const GuestAddress row = kVerticesPerPrimitiveAddress + 8 * type;
    const uint32_t vertices = Load32(row) * primitives + Load32(row + 4);
    d3d::D3DDrawVerticesUP(device, type, vertices, object->vertexData + object->firstVertex * object->stride,
                           object->stride);
}
GUEST_ROUTINE(SubmitPrimitiveDraw);

void ClearPrimitiveDrawMode() { SetDrawMode(0); }
GUEST_ROUTINE(ClearPrimitiveDrawMode);

}  // namespace game::render
