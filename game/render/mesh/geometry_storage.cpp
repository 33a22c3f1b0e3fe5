#include "game/records/image_constants.h"
#include "game/render/mesh/geometry_storage.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "game/platform/memory.h"
#include "game/render/device/device_wrapper.h"
#include "standins/graphics/d3d.h"
#include "standins/graphics/xgraphics.h"
#include "standins/graphics/xmem_copy.h"
#include "standins/xapi/memory.h"

namespace game::render {

namespace {

// Type codes above 8 take no space (the component-size table has nine entries).
constexpr uint32_t kTypeCodeCount = 9;

// The device of the graphics root's wrapper, 0 before there is one.
GuestAddress Device() {
    const GuestAddress root = Load32(kGraphicsRootWordAddress);
    if (root == 0) return 0;
    GuestPtr<RenderDeviceWrapper> wrapper = GuestPtr<GraphicsRoot>(root)->wrapper;
    return wrapper ? GuestAddress(wrapper->device) : 0;
}

GuestAddress GraphicsSystem() { return Load32(kGraphicsRootWordAddress); }

uint32_t ComponentBytes(uint32_t component, uint32_t code) {
    if (code >= kTypeCodeCount) return 0;
    return uint32_t{Load8(image::kComponentValueCounts + component)} * Load8(image::kTypeValueSizes + code);
}

// Departure: a byte count that does not fit in 32 bits asks for 0xFFFFFFFF bytes, which
// the allocator refuses, instead of a wrapped small block.
uint32_t SizeOrFail(uint64_t bytes) { return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes); }

uint32_t IndexBytes(const GeometryStorage& s) { return s.indexFormat == kIndex32 ? 4 : 2; }

// Departure: takes the buffer off every stream it is set on. The console cleared
// stream 0 whatever stream held the buffer, so a buffer bound as stream 1 to 4
// stayed bound while it was written and freed; the stream it is on is
// cleared instead.
void UnbindVertexBuffer(GuestAddress device, GuestAddress buffer) {
    if (!d3d::D3DIsResourceBound(buffer, device)) return;
    for (uint32_t stream = 0; stream < d3d::kStreamCount; ++stream)
        if (d3d::D3DGetStreamSource(device, stream) == buffer) d3d::D3DSetStreamSource(device, stream, 0, 0, 0);
}

void UnbindIndexBuffer(GuestAddress device, GuestAddress buffer) {
    if (d3d::D3DIsResourceBound(buffer, device)) d3d::D3DSetIndices(device, 0);
}

// The counts and the layout flags; kind, type codes and pointers stay.
void ClearCounts(GeometryStorage& s) {
    s.formatFlags = 0;
    s.vertexCount = 0;
    s.stride = 0;
    s.indexFormat = 0;
    s.indexCount = 0;
    s.extraElementCount = 0;
    std::memset(s.reserved, 0, sizeof(s.reserved));
}

GuestPtr<VertexElement> ElementAt(GuestAddress list, uint32_t index) {
    return GuestPtr<VertexElement>(list + sizeof(VertexElement) * index);
}

void SetElement(GuestAddress list, uint32_t index, uint32_t stream, uint32_t offset, uint32_t type, uint8_t usage,
                uint8_t usageIndex) {
    GuestPtr<VertexElement> e = ElementAt(list, index);
    e->stream = static_cast<uint16_t>(stream);
    e->offset = static_cast<uint16_t>(offset);
    e->type = type;
    e->usage = usage;
    e->usageIndex = usageIndex;
}

// The word of component j's field group at `field` (type codes or offsets),
// read by address: a stage map byte above 3 names a component past the ten.
uint32_t ComponentWord(GuestPtr<GeometryStorage> storage, size_t field, uint32_t component) {
    return Load32(storage.Address() + static_cast<uint32_t>(field) + 4 * component);
}

// An element of component j in stream 0, as the single-stream list has it.
void SetComponentElement(GuestPtr<GeometryStorage> storage, GuestAddress list, uint32_t index, uint32_t j) {
    const uint32_t code = ComponentWord(storage, offsetof(GeometryStorage, typeCodes), j);
    uint32_t type;
    if (j == 8 && code == 1) type = kBlendIndexByteType;
    else if (j >= 2 && j <= 5) type = Load32(image::kDeclTexCoordTypes + 4 * code);
    else type = Load32(image::kDeclTypes + 4 * code);
    SetElement(list, index, 0, ComponentWord(storage, offsetof(GeometryStorage, componentOffsets), j) & 0xFFFF, type,
               Load8(image::kDeclUsages + j), Load8(image::kDeclUsageIndices + j));
}

void SetEndElement(GuestAddress list, uint32_t index) { SetElement(list, index, 0xFF, 0, 0xFFFFFFFF, 0, 0); }

// Takes the storage's declaration off the device if it is set there and
// frees it.
void ReleaseVertexDeclaration(GuestPtr<GeometryStorage> storage) {
    GeometryStorage& s = *storage;
    if (s.vertexDeclaration == 0) return;
    const GuestAddress device = Device();
    if (d3d::D3DGetVertexDeclaration(device) == s.vertexDeclaration) d3d::D3DSetVertexDeclaration(device, 0);
    AllocatorFreeThunk(GraphicsSystem(), s.vertexDeclaration, s.declarationAttributes);
    s.vertexDeclaration = 0;
}

// Creates the declaration from the list, stores it and frees the list.
// Departure: a declaration the storage already has is released first (the
// console replaced the word and lost the earlier declaration: the base mesh
// of every morph set lost one each time its model was loaded).
void CreateDeclarationFromList(GuestPtr<GeometryStorage> storage, GuestAddress list) {
    ReleaseVertexDeclaration(storage);
    const uint32_t size = d3d::D3DGetVertexDeclarationSize(list);
    const GuestAddress declaration = AllocatorAllocThunk(GraphicsSystem(), size, storage->declarationAttributes);
    storage->vertexDeclaration = declaration;
    d3d::D3DCreateVertexDeclarationInPlace(list, declaration);
    platform::OperatorDelete(list);
}

GuestAddress NewElementList(uint32_t elements) {
    const GuestAddress list = platform::OperatorNew(elements * sizeof(VertexElement));
    std::memset(HostPtr(list), 0, elements * sizeof(VertexElement));
    return list;
}

}  // namespace

GeometryImageData g_geometryImageData;

void ReleaseMeshGeometry(GuestPtr<GeometryStorage> storage) { ReleaseGeometryBuffers(storage); }
GUEST_ROUTINE_AT(0x822B85B0, ReleaseMeshGeometry);

uint32_t GetIndexDataSize(GuestPtr<GeometryStorage> storage) {
    const uint32_t count = storage->indexCount;
    switch (uint32_t(storage->indexFormat)) {
        case kIndex32:
            return count * 4;
        case kIndex8:
            return count;
        default:
            return count * 2;
    }
}
GUEST_ROUTINE_AT(0x822B85B8, GetIndexDataSize);

void SetGeometryStageSlot(GuestPtr<GeometryStorage> storage, uint32_t stage, uint32_t set) {
    // Departure: the map has four stages; the console wrote a larger stage into the
    // fields after it.
    if (stage < 4) storage->stageMap[stage] = static_cast<uint8_t>(set);
}
GUEST_ROUTINE_AT(0x822B85F0, SetGeometryStageSlot);

uint32_t DrawGroupIndexRange(GuestPtr<GeometryStorage> storage, GuestPtr<MeshDrawGroup> group) {
    return DrawGeometryStorage(storage, group->mode, group->firstIndex, group->indexCount, group->minVertex,
                               group->maxVertex);
}
GUEST_ROUTINE_AT(0x822B8600, DrawGroupIndexRange);

void CopyGeometryAuxBlock(GuestPtr<GeometryStorage> storage, GuestAddress source, uint32_t size) {
    storage->auxBlockSize = size;
    const GuestAddress block = platform::OperatorNew(size);
    storage->auxBlock = block;
    if (size != 0) std::memmove(HostPtr(block), HostPtr(source), size);
}
GUEST_ROUTINE_AT(0x822B8618, CopyGeometryAuxBlock);

void CreateVertexDeclaration(GuestPtr<GeometryStorage> storage) {
    const uint32_t flags = storage->formatFlags;
    const bool stages = storage->texCoordSetCount >= 2;
    const uint32_t n = stages ? 4 + std::popcount(flags & 0x3C3u) : std::popcount(flags & 0x3FFu);
    const GuestAddress list = NewElementList(n + 1);
    uint32_t index = 0;
    if (!stages) {
        for (uint32_t j = 0; j < kGeometryComponentCount; ++j)
            if (flags & (1u << j)) SetComponentElement(storage, list, index++, j);
    } else {
        for (uint32_t j : {0u, 1u})
            if (flags & (1u << j)) SetComponentElement(storage, list, index++, j);
        for (uint32_t k = 0; k < 4; ++k) {
            const uint32_t j = storage->stageMap[k] + 2u;
            const uint32_t code = ComponentWord(storage, offsetof(GeometryStorage, typeCodes), j);
            SetElement(list, index++, 0,
                       ComponentWord(storage, offsetof(GeometryStorage, componentOffsets), j) & 0xFFFF,
                       Load32(image::kDeclTexCoordTypes + 4 * code), 5, static_cast<uint8_t>(k));
        }
        for (uint32_t j : {6u, 7u, 8u, 9u})
            if (flags & (1u << j)) SetComponentElement(storage, list, index++, j);
    }
    SetEndElement(list, n);
    CreateDeclarationFromList(storage, list);
}
GUEST_ROUTINE_AT(0x822C4788, CreateVertexDeclaration);

void ReleaseGeometryBuffers(GuestPtr<GeometryStorage> storage) {
    GeometryStorage& s = *storage;
    const GuestAddress device = Device();
    if (s.kind == kGeometryHeap) {
        if (s.vertexData != 0) platform::OperatorDelete(s.vertexData);
        s.vertexData = 0;
        if (s.indexData != 0) platform::OperatorDelete(s.indexData);
        s.indexData = 0;
    } else if (s.kind == kGeometryBuffers) {
        if (s.vertexBuffer != 0) {
            UnbindVertexBuffer(device, s.vertexBuffer);
            platform::OperatorDelete(s.vertexBuffer);
            s.vertexBuffer = 0;
        }
        if (s.indexBuffer != 0) {
            UnbindIndexBuffer(device, s.indexBuffer);
            platform::OperatorDelete(s.indexBuffer);
            s.indexBuffer = 0;
        }
        if (s.vertexData != 0) AllocatorFreeThunk(GraphicsSystem(), s.vertexData, s.bufferAttributes);
        s.vertexData = 0;
        if (s.indexData != 0) AllocatorFreeThunk(GraphicsSystem(), s.indexData, s.bufferAttributes);
        s.indexData = 0;
    }
    ReleaseVertexDeclaration(storage);
    ClearCounts(s);
}
GUEST_ROUTINE_AT(0x822C4B70, ReleaseGeometryBuffers);

GuestAddress LockVertexStorage(GuestPtr<GeometryStorage> storage) {
    if (storage->kind == kGeometryHeap) return storage->vertexData;
    if (storage->kind != kGeometryBuffers || storage->vertexBuffer == 0) return 0;
    const GuestAddress device = Device();
    UnbindVertexBuffer(device, storage->vertexBuffer);
    return d3d::D3DLockVertexBuffer(storage->vertexBuffer, 0, 0, 0);
}
GUEST_ROUTINE_AT(0x822C4CF0, LockVertexStorage);

void UnlockVertexStorage(GuestPtr<GeometryStorage> storage) {
    if (storage->kind == kGeometryBuffers && storage->vertexBuffer != 0)
        d3d::D3DUnlockVertexBuffer(storage->vertexBuffer);
}
GUEST_ROUTINE_AT(0x822C4DA0, UnlockVertexStorage);

void UploadVertexStorage(GuestPtr<GeometryStorage> storage, uint32_t first, uint32_t count, GuestAddress source) {
    GeometryStorage& s = *storage;
    // Departure: the console copied wherever first and count pointed; the copy is kept
    // inside the vertex data.
    const uint64_t size = s.vertexDataSize;
    const uint64_t offset = uint64_t{first} * s.stride;
    if (offset >= size) return;
    const uint32_t bytes = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{count} * s.stride, size - offset));
    if (s.kind == kGeometryHeap) {
        xapi::XMemCpy(s.vertexData + static_cast<uint32_t>(offset), source, bytes);
    } else if (s.kind == kGeometryBuffers && s.vertexBuffer != 0) {
        UnbindVertexBuffer(Device(), s.vertexBuffer);
        const GuestAddress locked = d3d::D3DLockVertexBuffer(s.vertexBuffer, 0, 0, 0);
        if (locked != 0) xmem::CheckedCopy(locked + static_cast<uint32_t>(offset), source, bytes);
        d3d::D3DUnlockVertexBuffer(s.vertexBuffer);
    }
}
GUEST_ROUTINE_AT(0x822C4DC0, UploadVertexStorage);

GuestAddress LockIndexStorage(GuestPtr<GeometryStorage> storage, uint32_t) {
    if (storage->kind == kGeometryHeap) return storage->indexData;
    if (storage->kind != kGeometryBuffers || storage->indexBuffer == 0) return 0;
    UnbindIndexBuffer(Device(), storage->indexBuffer);
    return d3d::D3DLockIndexBuffer(storage->indexBuffer, 0, 0, 0);
}
GUEST_ROUTINE_AT(0x822C4E90, LockIndexStorage);

void UnlockIndexStorage(GuestPtr<GeometryStorage> storage) {
    if (storage->kind == kGeometryBuffers && storage->indexBuffer != 0) d3d::D3DUnlockIndexBuffer(storage->indexBuffer);
}
GUEST_ROUTINE_AT(0x822C4F30, UnlockIndexStorage);

void NoOpGeometryRoutine() {}
GUEST_ROUTINE_AT(0x822C4F4C, NoOpGeometryRoutine);

void WriteGeometryIndices(GuestPtr<GeometryStorage> storage, uint32_t first, uint32_t count, GuestAddress source) {
    GeometryStorage& s = *storage;
    // Departure: the console wrote wherever first and count pointed; the copy is kept
    // inside the index data.
    const uint32_t total = s.indexCount;
    if (first >= total) return;
    count = std::min(count, total - first);
    const uint32_t size = IndexBytes(s);
    const uint32_t offset = first * size, bytes = count * size;
    if (s.kind == kGeometryHeap) {
        xmem::FastCopy(s.indexData + offset, source, bytes);
    } else if (s.kind == kGeometryBuffers && s.indexBuffer != 0) {
        UnbindIndexBuffer(Device(), s.indexBuffer);
        const GuestAddress locked = d3d::D3DLockIndexBuffer(s.indexBuffer, 0, 0, 0);
        if (locked != 0) xmem::CheckedCopy(locked + offset, source, bytes);
        d3d::D3DUnlockIndexBuffer(s.indexBuffer);
    }
}
GUEST_ROUTINE_AT(0x822C4F50, WriteGeometryIndices);

void BindGeometryStorage(GuestPtr<GeometryStorage> storage) {
    const GuestAddress device = Device();
    d3d::D3DSetVertexDeclaration(device, storage->vertexDeclaration);
    if (storage->kind != kGeometryBuffers) return;
    d3d::D3DSetStreamSource(device, 0, storage->vertexBuffer, 0, storage->stride);
    d3d::D3DSetIndices(device, storage->indexBuffer);
}
GUEST_ROUTINE_AT(0x822C5028, BindGeometryStorage);

uint32_t DrawGeometryStorage(GuestPtr<GeometryStorage> storage, uint32_t mode, uint32_t start, uint32_t count,
                             uint32_t minVertex, uint32_t maxVertex) {
    GeometryStorage& s = *storage;
    GuestPtr<RenderDeviceWrapper> wrapper = GraphicsRootRecord()->wrapper;
    if (mode == 1) {
        SetCachedStateByteB(wrapper, kFlagBPrimitiveReset, 1);
        SetPrimitiveResetIndex(wrapper, s.indexFormat == kIndex16 ? 0x7FFFu : 0xFFFFFFFFu);
    } else {
        SetCachedStateByteB(wrapper, kFlagBPrimitiveReset, 0);
    }
    const GuestAddress device = wrapper->device;
    const uint32_t formatCode = s.indexFormat != kIndex16 ? d3d::kIndexFormat32 : d3d::kIndexFormat16;
    const uint32_t vertexCount = s.vertexCount, indexCount = s.indexCount, stride = s.stride;
    uint32_t span = std::min(vertexCount, maxVertex - minVertex + 1);
    uint32_t indices = std::min(count, indexCount);
    // Departure: the table has the two draw modes; the console read past it for others.
    const uint32_t type = mode < 2 ? g_geometryImageData.primitiveTypes[mode] : 0;

    if (s.kind == kGeometryBuffers) {
        if (indexCount == 0) d3d::D3DDrawVertices(device, type, start, count);
        else d3d::D3DDrawIndexedVertices(device, type, 0, start, indices);
    } else if (s.kind == kGeometryHeap) {
        // Departure: the console copied the span from minVertex and the indices from
        // start without looking at the arrays' ends; both copies are clamped
        // to the arrays.
        span = minVertex < vertexCount ? std::min(span, vertexCount - minVertex) : 0;
        indices = start < indexCount ? std::min(indices, indexCount - start) : 0;
        const GuestAddress vertices = s.vertexData + minVertex * stride;
        if (indexCount == 0) {
            const GuestAddress area = d3d::D3DBeginVertices(device, type, span, stride);
            if (area == 0) return 0;
            xmem::CheckedCopy(area, vertices, span * stride);
            d3d::D3DEndVertices(device);
        } else {
            GuestStackFrame frame(8);
            const GuestAddress areas = frame.Take(8, 4);
            const int32_t result = d3d::D3DBeginIndexedVertices(device, type, -static_cast<int32_t>(minVertex), span,
                                                                indices, formatCode, stride, areas, areas + 4);
            if (result < 0) return 0;
            const uint32_t size = s.indexFormat != kIndex16 ? 4 : 2;
            xmem::CheckedCopy(Load32(areas), vertices, span * stride);
            xmem::CheckedCopy(Load32(areas + 4), s.indexData + start * size, indices * size);
            d3d::D3DEndIndexedVertices(device);
        }
    }
    const uint32_t primitives = mode == 0 ? count / 3 : mode == 1 ? count - 2 : 0;
    s.primitiveMode = mode;
    return primitives;
}
GUEST_ROUTINE_AT(0x822C50B8, DrawGeometryStorage);

void ClearDeviceGeometryBindings(GuestAddress) {
    const GuestAddress device = Device();
    d3d::D3DSetIndices(device, 0);
    d3d::D3DSetVertexDeclaration(device, 0);
    for (uint32_t stream = 0; stream < 3; ++stream) d3d::D3DSetStreamSourceMasked(device, stream, 0, 0, 0, 1);
    for (uint32_t stream = 3; stream < 5; ++stream) d3d::D3DSetStreamSourceMasked(device, stream, 0, 0, 0, 2);
}
GUEST_ROUTINE_AT(0x822C52D8, ClearDeviceGeometryBindings);

void BindGeometryStream(GuestPtr<GeometryStorage> storage, uint32_t stream) {
    d3d::D3DSetStreamSource(Device(), stream + 1, storage->vertexBuffer, 0, storage->stride);
}
GUEST_ROUTINE_AT(0x822C53A8, BindGeometryStream);

uint32_t CreateMultiStreamVertexDeclaration(GuestPtr<GeometryStorage> storage) {
    GeometryStorage& s = *storage;
    for (auto& offset : s.componentOffsets) offset = 0;
    s.stride = 0;
    const uint32_t flags = s.formatFlags;
    const uint32_t n = std::popcount(flags & 0x3FFu);
    const GuestAddress list = NewElementList(n + 9);
    uint32_t index = 0;
    for (uint32_t j = 0; j < kGeometryComponentCount; ++j) {
        if (!(flags & (1u << j))) continue;
        const uint32_t code = s.typeCodes[j];
        s.componentOffsets[j] = s.stride;
        SetElement(list, index++, 0, s.stride & 0xFFFF, Load32(image::kDeclTypes + 4 * code),
                   Load8(image::kDeclUsages + j), Load8(image::kDeclUsageIndices + j));
        s.stride = s.stride + ComponentBytes(j, code);
    }
    for (uint32_t stream = 1; stream <= 4; ++stream) {
        uint32_t offset = 0;
        for (uint32_t j : {0u, 1u}) {
            const uint32_t code = s.typeCodes[j];
            SetElement(list, index++, stream, offset, Load32(image::kDeclTypes + 4 * code),
                       Load8(image::kDeclUsages + j), static_cast<uint8_t>(stream));
            offset += ComponentBytes(j, code);
        }
    }
    SetEndElement(list, n + 8);
    CreateDeclarationFromList(storage, list);
    return 1;
}
GUEST_ROUTINE_AT(0x822C53F0, CreateMultiStreamVertexDeclaration);

void CreateGeometryBuffers(GuestPtr<GeometryStorage> storage, uint32_t kind, uint32_t flags, uint32_t vertexCount,
                           uint32_t indexFormat, uint32_t indexCount, uint32_t, GuestAddress typeCodes) {
    ReleaseGeometryBuffers(storage);
    GeometryStorage& s = *storage;
    if (flags & 0x400) {
        if (flags & 0x7800) flags = (flags & ~0x7980u) | 0x180u;
        flags &= (flags & 0x7F0000) ? 0xFF80FBFFu : 0xFFFFFBFFu;
    }
    s.kind = kind;
    s.formatFlags = flags;
    s.vertexCount = vertexCount;
    s.indexFormat = indexFormat == kIndex8 ? kIndex16 : indexFormat;
    s.indexCount = indexCount;
    s.extraElementCount = static_cast<uint8_t>(std::popcount(flags & 0x3Cu));
    // The number of texture-coordinate sets, which the mesh build and the
    // shader key read at +260.
    s.texCoordSetCount = s.extraElementCount;
    if (typeCodes != 0) std::memmove(s.typeCodes, HostPtr(typeCodes), sizeof(s.typeCodes));
    for (auto& offset : s.componentOffsets) offset = 0;
    uint32_t stride = 0;
    for (uint32_t j = 0; j < kGeometryComponentCount; ++j) {
        if (!(flags & (1u << j))) continue;
        s.componentOffsets[j] = stride;
        stride += ComponentBytes(j, s.typeCodes[j]);
    }
    s.stride = stride;
    const uint32_t vertexBytes = SizeOrFail(uint64_t{stride} * vertexCount);
    s.vertexDataSize = vertexBytes;
    const uint32_t indexBytes = SizeOrFail(uint64_t{indexCount} * IndexBytes(s));

    if (kind == kGeometryHeap) {
        if (vertexCount != 0) s.vertexData = platform::OperatorNewAligned(vertexBytes, 16);
        if (indexCount != 0) s.indexData = platform::OperatorNewAligned(indexBytes, 16);
    } else if (kind == kGeometryBuffers) {
        s.bufferAttributes = kGeometryBufferAttributes;
        if (vertexCount != 0) {
            const GuestAddress header = platform::OperatorNew(d3d::kVertexBufferHeaderSize);
            std::memset(HostPtr(header), 0, d3d::kVertexBufferHeaderSize);
            s.vertexBuffer = header;
            xg::XGSetVertexBufferHeader(vertexBytes, 0, 0, 0, header);
            s.vertexData = AllocatorAllocThunk(GraphicsSystem(), vertexBytes, s.bufferAttributes);
            xg::XGOffsetResourceAddress(header, s.vertexData);
        }
        if (indexCount != 0) {
            const GuestAddress header = platform::OperatorNew(d3d::kVertexBufferHeaderSize);
            std::memset(HostPtr(header), 0, d3d::kVertexBufferHeaderSize);
            s.indexBuffer = header;
            const uint32_t format = s.indexFormat == kIndex32 ? d3d::kIndexFormat32 : d3d::kIndexFormat16;
            xg::XGSetIndexBufferHeader(indexBytes, 0, format, 0, 0, header);
            s.indexData = AllocatorAllocThunk(GraphicsSystem(), indexBytes, s.bufferAttributes);
            xg::XGOffsetResourceAddress(header, s.indexData);
        }
    }
}
GUEST_ROUTINE(CreateGeometryBuffers);

void InitGeometryStorage(GuestPtr<GeometryStorage> storage, uint32_t kind, uint32_t flags, uint32_t vertexCount,
                         uint32_t indexFormat, uint32_t indexCount, uint32_t spare, GuestAddress typeCodes) {
    GeometryStorage& s = *storage;
    s.vertexBuffer = 0;
    s.vertexDeclaration = 0;
    s.indexBuffer = 0;
    s.bufferAttributes = 0;
    s.declarationAttributes = kGeometryDeclarationAttributes;
    s.referenceCount = 1;
    s.kind = 0;
    s.primitiveMode = 0;
    s.vertexData = 0;
    s.indexData = 0;
    ClearCounts(s);
    s.constructionFlagA = 1;
    s.constructionFlagB = 0;
    s.trailingWords[0] = 0;
    s.trailingWords[1] = 0;
    // No auxiliary block until the mesh build copies one, so a release can
    // tell whether there is one to free.
    s.auxBlock = 0;
    s.auxBlockSize = 0;
    for (uint32_t j = 0; j < kGeometryComponentCount; ++j) s.typeCodes[j] = g_geometryImageData.defaultTypeCodes[j];
    CreateGeometryBuffers(storage, kind, flags, vertexCount, indexFormat, indexCount, spare, typeCodes);
}
GUEST_ROUTINE_AT(0x822C5928, InitGeometryStorage);

}  // namespace game::render
