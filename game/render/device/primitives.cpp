// Primitive objects.
#include "game/records/image_constants.h"
#include "game/render/device/primitives.h"

#include <cstring>

#include "game/platform/memory.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/materials/param_block.h"
#include "game/render/materials/param_block_shaders.h"
#include "game/render/materials/shader_constant_table.h"
#include "game/render/materials/texture_entry.h"
#include "game/render/materials/shader_param_state.h"
#include "game/render/device/transform_state.h"
#include "standins/graphics/d3d.h"
#include "standins/graphics/xgraphics.h"

namespace game::render {

namespace {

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

// One vertex element of the format: its flag, declaration type, size and
// usage, in the order the elements lie in a vertex.
struct VertexElement {
    uint32_t flag, type, size;
    uint8_t usage;
};
constexpr uint32_t kPositionBits = kVertexHasPosition4 | kVertexHasPosition2 | kVertexHasPosition3;
constexpr uint32_t kFloat4Type = 0x001A23A6;
constexpr uint32_t kFloat2Type = 0x002C23A5;
constexpr uint32_t kFloat3Type = 0x002A23B9;
constexpr uint32_t kFloat1Type = 0x002C83A4;
// Position (the first of the three forms present), colour, normal, texture
// coordinates, point size: element index i of the offsets at +0x60.
constexpr VertexElement kPositionForms[3] = {{kVertexHasPosition4, kFloat4Type, 16, 0},
                                             {kVertexHasPosition2, kFloat2Type, 8, 0},
                                             {kVertexHasPosition3, kFloat3Type, 12, 0}};
constexpr VertexElement kOtherElements[4] = {{kVertexHasColour, kFloat4Type, 16, 10},
                                             {kVertexHasNormal, kFloat4Type, 16, 3},
                                             {kVertexHasTexCoord, kFloat2Type, 8, 5},
                                             {kVertexHasPointSize, kFloat1Type, 4, 4}};
constexpr uint32_t kVertexElementSize = 12;
constexpr uint32_t kVertexBufferAttributes = 0xBC004000;
constexpr uint32_t kMaterialModeNormals = 1;
constexpr uint32_t kMaterialModePlain = 8;

void WriteElement(GuestAddress record, uint16_t stream, uint16_t offset, uint32_t type, uint8_t usage) {
    Store16(record, stream);
    Store16(record + 2, offset);
    Store32(record + 4, type);
    Store8(record + 8, 0);  // method
    Store8(record + 9, usage);
    Store8(record + 10, 0);  // usage index
    Store8(record + 11, 0);
}

// The address of element `element` of vertex `index`, the vertex memory
// locked; 0 (and nothing locked) for a vertex at or past the capacity or a
// format without that element.
GuestAddress LockElement(GuestPtr<PrimitiveObject> object, uint32_t index, uint32_t element, bool present) {
    // Departure: a vertex at or past the
    // capacity, or an element the format does not have (whose offset byte is
    // 0 and whose floats would run past a short vertex), is not written.
    if (index >= object->capacity || !present) return 0;
    const GuestAddress base = LockPrimitiveVertices(object);
    if (base == 0) return 0;
    return base + index * object->stride + object->elementOffset[element];
}

// Takes stream 0 off the device when it holds the object's buffer.
void UnbindVertexBuffer(GuestAddress device, GuestAddress buffer) {
    if (device != 0 && d3d::D3DIsResourceBound(buffer, device) != 0) d3d::D3DSetStreamSource(device, 0, 0, 0, 0);
}

}  // namespace

GuestPtr<PrimitiveObject> PrimitiveObjectConstruct(GuestPtr<PrimitiveObject> object) {
    PrimitiveObject& o = *object;
    o.classWord = image::kPrimitiveObjectClass;
    o.vertexData = 0;
    o.vertexAttributes = 0;
    o.declAttributes = 36;
    o.vertexBuffer = 0;
    o.declaration = 0;
    o.capacity = 0;
    o.vertexCount = 0;
    o.firstVertex = 0;
    o.primitiveType = 4;  // triangle list
    o.word034 = 0;        // blending off
    o.blendOp = 0;
    o.blendSource = 6;
    o.blendDestination = 7;
    o.formatFlags = 0;
    o.vertexBufferMode = 1;
    o.stride = 0;
    for (uint8_t& offset : o.elementOffset) offset = 0;
    o.byte065 = 1;
    o.byte066 = 1;
    o.word068 = 4;
    for (uint8_t& c : o.colourWrite) c = 1;
    o.alphaTest = 1;
    o.threeDimensional = 1;
    PrimitiveMaterialConstruct(GuestPtr<PrimitiveMaterial>(object.Address() + kPrimitiveMaterialOffset));
    return object;
}
GUEST_ROUTINE(PrimitiveObjectConstruct);

uint32_t SetupPrimitiveVertices(GuestPtr<PrimitiveObject> object, uint32_t vertexCount, uint32_t formatFlags,
                                uint32_t vertexBufferMode) {
    PrimitiveObject& o = *object;
    o.capacity = vertexCount;
    o.vertexCount = vertexCount;
    o.formatFlags = formatFlags;
    o.vertexBufferMode = vertexBufferMode;

    const VertexElement* position = nullptr;
    for (const VertexElement& form : kPositionForms)
        if ((formatFlags & form.flag) != 0u) {
            position = &form;
            break;
        }
    uint32_t elements = position != nullptr ? 1 : 0;
    for (const VertexElement& e : kOtherElements) elements += (formatFlags & e.flag) != 0u ? 1 : 0;
    const uint32_t listBytes = (elements + 1) * kVertexElementSize;
    const GuestAddress list = platform::OperatorNew(listBytes);
    std::memset(HostPtr(list), 0, listBytes);

    o.stride = 0;
    uint32_t n = 0;
    auto place = [&](const VertexElement& e, uint32_t index) {
        WriteElement(list + kVertexElementSize * n, 0, static_cast<uint16_t>(o.stride), e.type, e.usage);
        o.elementOffset[index] = static_cast<uint8_t>(o.stride);
        o.stride = o.stride + e.size;
        ++n;
    };
    if (position != nullptr) place(*position, kElementPosition);
    for (uint32_t i = 0; i < 4; ++i)
        if ((formatFlags & kOtherElements[i].flag) != 0u) place(kOtherElements[i], kElementColour + i);
    WriteElement(list + kVertexElementSize * n, 0x00FF, 0, 0xFFFFFFFF, 0);
    const uint32_t size = d3d::D3DGetVertexDeclarationSize(list);
    const GuestAddress declaration = AllocatorAllocThunk(0, size, o.declAttributes);
    o.declaration = declaration;
    // Departure: beyond the console's checks: a declaration the GPU allocator could not
    // serve is not written through.
    if (declaration != 0) d3d::D3DCreateVertexDeclarationInPlace(list, declaration);
    platform::OperatorDelete(list);

    // Departure: a vertex memory size past 32
    // bits (which wrapped to a small block the setters then wrote past) or a
    // GPU allocation that failed leaves the object without vertices, so
    // nothing is written through a missing block or drawn from it.
    const uint64_t wanted = uint64_t{o.stride} * vertexCount;
    const bool fits = wanted <= 0xFFFFFFFFu;
    const uint32_t bytes = fits ? static_cast<uint32_t>(wanted) : 0u;
    GuestAddress memory = 0;
    if (vertexBufferMode == 1) {
        const GuestAddress header = platform::OperatorNew(d3d::kVertexBufferHeaderSize);
        std::memset(HostPtr(header), 0, d3d::kVertexBufferHeaderSize);
        o.vertexBuffer = header;
        o.vertexAttributes = kVertexBufferAttributes;
        if (fits) memory = AllocatorAllocThunk(0, bytes, kVertexBufferAttributes);
        xg::XGSetVertexBufferHeader(bytes, 0, 0, 0, header);
        xg::XGOffsetResourceAddress(header, memory);
    } else if (fits) {
        memory = platform::OperatorNewAligned(bytes, 16);
    }
    o.vertexData = memory;
    if (vertexCount != 0 && memory == 0) {
        o.capacity = 0;
        o.vertexCount = 0;
    }

    SetParamBlockType(GuestPtr<ParamBlockObject>(object.Address() + kPrimitiveMaterialOffset),
                      (formatFlags & kVertexHasNormal) != 0u ? kMaterialModeNormals : kMaterialModePlain);
    const uint8_t depth = (formatFlags & kVertexHasPosition2) == 0u ? 1 : 0;
    o.threeDimensional = depth;
    o.byte065 = depth;
    o.byte066 = depth;
    return 1;
}
GUEST_ROUTINE(SetupPrimitiveVertices);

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

void SetPrimitiveVertexPosition(GuestPtr<PrimitiveObject> object, uint32_t index, float x, float y, float z, float w) {
    const uint32_t format = object->formatFlags;
    const GuestAddress p = LockElement(object, index, kElementPosition, (format & kPositionBits) != 0u);
    if (p == 0) return;
    StoreFloat(p, x);
    StoreFloat(p + 4, y);
    if ((format & kVertexHasPosition2) == 0u) StoreFloat(p + 8, z);
    if ((format & kVertexHasPosition4) != 0u) StoreFloat(p + 12, w);
    UnlockPrimitiveVertices(object);
}
GUEST_ROUTINE(SetPrimitiveVertexPosition);

void SetPrimitiveVertexTexCoord(GuestPtr<PrimitiveObject> object, uint32_t index, float u, float v) {
    const GuestAddress p =
        LockElement(object, index, kElementTexCoord, (object->formatFlags & kVertexHasTexCoord) != 0u);
    if (p == 0) return;
    StoreFloat(p, u);
    StoreFloat(p + 4, v);
    UnlockPrimitiveVertices(object);
}
GUEST_ROUTINE(SetPrimitiveVertexTexCoord);

void SetPrimitiveVertexColour(GuestPtr<PrimitiveObject> object, uint32_t index, float r, float g, float b, float a) {
    const GuestAddress p = LockElement(object, index, kElementColour, (object->formatFlags & kVertexHasColour) != 0u);
    if (p == 0) return;
    StoreFloat(p, r);
    StoreFloat(p + 4, g);
    StoreFloat(p + 8, b);
    StoreFloat(p + 12, a);
    UnlockPrimitiveVertices(object);
}
GUEST_ROUTINE(SetPrimitiveVertexColour);

void SetPrimitiveColour(GuestPtr<PrimitiveObject> object, float r, float g, float b, float a) {
    if ((object->formatFlags & kVertexHasColour) == 0u) {
        be<float>* colour = object->material.base.colour0;
        colour[0] = r;
        colour[1] = g;
        colour[2] = b;
        colour[3] = a;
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
        // The link's texture, or the built-in one, is never 0: the link is
        // enabled whenever the material has one.
        GuestPtr<TextureEntry> link = object->material.base.linkEntry;
        SetMaterialLinkEnabled(GuestPtr<ParamBlockObject>(object.Address() + kPrimitiveMaterialOffset),
                               link && GetTextureOrDefault(link) != 0 ? 1 : 0);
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
        const GuestAddress pass = Load32(Load32(material) + 4 * kParamBlockSlotBindShaders);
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
    const GuestAddress row = image::kVerticesPerPrimitive + 8 * type;
    const uint32_t vertices = Load32(row) * primitives + Load32(row + 4);
    d3d::D3DDrawVerticesUP(device, type, vertices, object->vertexData + object->firstVertex * object->stride,
                           object->stride);
}
GUEST_ROUTINE(SubmitPrimitiveDraw);

void ClearPrimitiveDrawMode() { SetDrawMode(0); }
GUEST_ROUTINE(ClearPrimitiveDrawMode);

void SetPrimitiveTexture(GuestPtr<PrimitiveObject> object, GuestAddress texture) {
    if ((object->formatFlags & (kVertexHasTexCoord | kVertexHasPointSize)) == 0u) return;
    BindMaterialTexture(GuestPtr<PrimitiveMaterial>(object.Address() + kPrimitiveMaterialOffset), texture);
}
GUEST_ROUTINE(SetPrimitiveTexture);

uint32_t DrawPrimitiveObject(GuestPtr<PrimitiveObject> object, GuestAddress worldMatrix, uint8_t materialPass) {
    if (object->capacity == 0 || object->vertexCount == 0) return 0;
    if (ApplyPrimitiveStates(object, materialPass) != 1) return 0;
    SubmitPrimitiveDraw(object, worldMatrix);
    ClearPrimitiveDrawMode();
    return 1;
}
GUEST_ROUTINE(DrawPrimitiveObject);

// ---- the primitive material ------------------------------------------------------------

namespace {
constexpr uint32_t kLinkBytes = sizeof(TextureEntry);
}  // namespace

GuestPtr<PrimitiveMaterial> PrimitiveMaterialConstruct(GuestPtr<PrimitiveMaterial> material) {
    GuestPtr<ParamBlockObject> block(material.Address());
    MaterialConstruct(block, GuestPtr<ModelResource>());
    block->classWord = image::kPrimitiveMaterialClass;
    material->vertexShader = nullptr;
    material->pixelShader = nullptr;
    GuestPtr<TextureEntry> link(platform::OperatorNew(kLinkBytes));
    TextureEntryConstruct(link, GuestPtr<ModelResource>());
    block->linkEntry = link;
    return material;
}
GUEST_ROUTINE_AT(0x822A3D50, PrimitiveMaterialConstruct);

void BindMaterialTexture(GuestPtr<PrimitiveMaterial> material, GuestAddress texture) {
    GuestPtr<ParamBlockObject> block(material.Address());
    GuestPtr<TextureEntry> link = block->linkEntry;
    if (link) {  // Departure: beyond the console's checks: a material already torn down has none
        AssignTextureEntryTexture(link, 0);
        AssignTextureEntryTexture(link, texture);
    }
    SetMaterialLinkEnabled(block, texture != 0 ? 1 : 0);
}
GUEST_ROUTINE_AT(0x822A3DC8, BindMaterialTexture);

void EmptyPrimitiveRoutine0() {}
GUEST_ROUTINE_AT(0x822A3E74, EmptyPrimitiveRoutine0);

uint32_t PrimitiveMaterialBindShaders(GuestPtr<PrimitiveMaterial> material, GuestAddress mesh, uint32_t extraA,
                                      uint32_t extraB) {
    GuestPtr<ParamBlockObject> block(material.Address());
    if (!material->vertexShader || !material->pixelShader)
        return BindParamBlockShaders(block, GuestPtr<ModelMesh>(mesh), extraA, extraB);
    {
        // The variant keys are worked out as for any block; the material's
        // own nodes are bound whatever they say.
        GuestStackFrame frame(8);
        const GuestAddress keys = frame.Take(8, 4);
        SelectShaderVariants(block, GuestPtr<ModelMesh>(mesh), extraA, extraB, keys, keys + 4);
    }
    GuestPtr<ShaderParamState> shaders = ShaderParams();
    block->shaderA = SetShaderByKey(shaders, material->vertexShader.Address() + offsetof(ShaderConstantTable, key),
                                    mesh, material.Address());
    // Departure: unlike the console, which answered by the pixel
    // shader word even when the vertex shader was not bound (so a stale word
    // from an earlier pass let the draw go ahead): no vertex shader, no draw.
    if (block->shaderA == 0u) return 0;
    block->shaderB = SetShaderByKey(shaders, material->pixelShader.Address() + offsetof(ShaderConstantTable, key), mesh,
                                    material.Address());
    return block->shaderB != 0u ? 1 : 0;
}
GUEST_ROUTINE_AT(0x822A3EF8, PrimitiveMaterialBindShaders);

GuestPtr<PrimitiveMaterial> DeletePrimitiveMaterial(GuestPtr<PrimitiveMaterial> material, uint32_t flags) {
    PrimitiveMaterialDestructBase(material);
    if ((flags & 1u) != 0u) platform::OperatorDelete(material.Address());
    return material;
}
GUEST_ROUTINE_AT(0x822A4010, DeletePrimitiveMaterial);

void EmptyPrimitiveRoutine1() {}
GUEST_ROUTINE_AT(0x822A463C, EmptyPrimitiveRoutine1);

void PrimitiveMaterialDestructBase(GuestPtr<PrimitiveMaterial> material) {
    GuestPtr<ParamBlockObject> block(material.Address());
    block->classWord = image::kPrimitiveMaterialClass;
    GuestPtr<TextureEntry> link = block->linkEntry;
    // The bound texture belongs to its owner: it leaves the link before the
    // link is destroyed, so only the link itself is freed.
    if (link) {
        AssignTextureEntryTexture(link, 0);
        DestroyTextureEntry(link);
        platform::OperatorDelete(link.Address());
        block->linkEntry = nullptr;
    }
    MaterialDestructBase(block.Address());
}
GUEST_ROUTINE(PrimitiveMaterialDestructBase);

}  // namespace game::render
