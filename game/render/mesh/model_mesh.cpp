#include "game/records/image_constants.h"
#include "game/render/mesh/model_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "game/platform/memory.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/mesh/bone_palette.h"
#include "game/render/mesh/mesh_vertices.h"
#include "game/render/model/model_elements.h"
#include "game/render/model/model_resource.h"
#include "game/render/materials/param_block.h"
#include "game/render/render_math.h"
#include "zuk/log.h"
#include "game/render/mesh/model_draw.h"

namespace game::render {

namespace {

uint32_t MeshWordCount(const platform::WordVector& v) { return (uint32_t(v.end) - uint32_t(v.begin)) / 4; }

GuestPtr<platform::WordVector> VectorAt(GuestAddress object, size_t offset) {
    return GuestPtr<platform::WordVector>(object + static_cast<uint32_t>(offset));
}

void PushWord(GuestPtr<platform::WordVector> vector, GuestAddress value) { platform::VectorAppendWord(vector, value); }

void EraseAll(GuestPtr<platform::WordVector> vector) { platform::VectorEraseAll(vector); }

std::string_view MeshName(const ModelMesh& mesh) { return {mesh.name, strnlen(mesh.name, sizeof(mesh.name))}; }

// Departure: the material of list index `index` of the owner, or 0 when the list has no
// such entry. The console read the word past the list's end.
GuestAddress MaterialAt(GuestPtr<ModelResource> owner, uint32_t index) {
    if (!owner) return 0;
    const platform::WordVector& list = owner->elementLists[kMaterialList].items;
    if (index >= MeshWordCount(list)) return 0;
    return GetPointerArrayEntryAt32(owner.Address(), index);
}

// The 31-character copy of a name into a field whose last byte the
// constructor cleared; shorter names are padded with zeros.
void CopyName31(char* destination, const char* source) {
    size_t length = 0;
    while (length < 31 && source[length] != '\0') ++length;
    std::memcpy(destination, source, length);
    std::memset(destination + length, 0, 31 - length);
}

// Departure: the auxiliary block's relocation table: the count at +8, the table's
// offset at +12, each entry the offset of a word holding an offset from the
// block. The console relocated whatever the block said; a table or a word
// outside the block, or a word named twice, refuses the block instead.
// A block too short to hold the count has nothing to relocate.
bool AuxRelocationsFit(GuestAddress block, uint32_t size) {
    if (size < 12) return true;
    const uint32_t count = Load32(block + 8);
    if (count == 0) return true;
    if (size < 16) return false;
    const uint32_t table = Load32(block + 12);
    if (table > size || count > (size - table) / 4) return false;
    std::vector<uint32_t> entries(count);
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t at = Load32(block + table + 4 * k);
        if (at > size - 4 || at % 4 != 0 || Load32(block + at) > size) return false;
        entries[k] = at;
    }
    std::sort(entries.begin(), entries.end());
    return std::adjacent_find(entries.begin(), entries.end()) == entries.end();
}

void RelocateAuxBlock(GuestAddress block) {
    const uint32_t count = Load32(block + 8);
    if (count == 0) return;
    const uint32_t table = Load32(block + 12);
    for (uint32_t k = 0; k < count; ++k) {
        const GuestAddress word = block + Load32(block + table + 4 * k);
        Store32(word, Load32(word) + block);
    }
}

bool RecordFlag(be<uint32_t> word) { return uint32_t(word) != 0; }

}  // namespace

// ---- records -------------------------------------------------------------------------------

GuestPtr<MeshNodeBindingBase> MeshNodeBindingBaseConstruct(GuestPtr<MeshNodeBindingBase> binding) {
    MeshNodeBindingBase& b = *binding;
    b.classWord = image::kMeshNodeBindingBaseClass;
    b.word04 = 0;
    b.word08 = 0;
    b.word0C = 0;
    b.sphereComputed = 1;
    std::memset(HostPtr(binding.Address() + offsetof(MeshNodeBindingBase, sphere)), 0, 20);
    return binding;
}
GUEST_ROUTINE_AT(0x822C5A08, MeshNodeBindingBaseConstruct);

void MeshNodeBindingDestructBase(GuestPtr<MeshNodeBindingBase> binding) {
    binding->classWord = image::kMeshNodeBindingBaseClass;
}
GUEST_ROUTINE_AT(0x822C5A48, MeshNodeBindingDestructBase);

GuestPtr<MeshNodeBindingBase> MeshNodeBindingBaseDelete(GuestPtr<MeshNodeBindingBase> binding, uint32_t flags) {
    MeshNodeBindingDestructBase(binding);
    if (flags & 1) platform::OperatorDelete(binding.Address());
    return binding;
}
GUEST_ROUTINE_AT(0x822C5A58, MeshNodeBindingBaseDelete);

GuestPtr<MeshNodeBinding> MeshNodeBindingConstruct(GuestPtr<MeshNodeBinding> binding) {
    MeshNodeBindingBaseConstruct(GuestPtr<MeshNodeBindingBase>(binding.Address()));
    MeshNodeBinding& b = *binding;
    b.base.classWord = image::kMeshNodeBindingClass;
    b.node = nullptr;
    b.mesh = 0;
    std::memset(b.block48, 0, sizeof(b.block48));
    std::memset(HostPtr(binding.Address() + offsetof(MeshNodeBinding, lightCount)), 0, 40);
    b.visible = 1;
    Store32(binding.Address() + offsetof(MeshNodeBinding, depthKey), Load32(kMeshZeroAddress));
    b.nodeIndex = 0;
    b.detailLevel = 0;
    b.skeleton = 0;
    b.selfSlot = 0;
    return binding;
}
GUEST_ROUTINE_AT(0x822B3938, MeshNodeBindingConstruct);

GuestPtr<MeshNodeBinding> MeshNodeBindingDelete(GuestPtr<MeshNodeBinding> binding, uint32_t flags) {
    binding->base.classWord = image::kMeshNodeBindingClass;
    MeshNodeBindingDestructBase(GuestPtr<MeshNodeBindingBase>(binding.Address()));
    if (flags & 1) platform::OperatorDelete(binding.Address());
    return binding;
}
GUEST_ROUTINE_AT(0x822B4158, MeshNodeBindingDelete);

// ---- storage link, shader key and accessors ----------------------------------------------

void Vec4Max(GuestPtr<framework::Float4> out, GuestPtr<framework::Float4> a, GuestPtr<framework::Float4> b) {
    const framework::Float4 x = *a, y = *b;
    out->x = float(x.x) > float(y.x) ? float(x.x) : float(y.x);
    out->y = float(x.y) > float(y.y) ? float(x.y) : float(y.y);
    out->z = float(x.z) > float(y.z) ? float(x.z) : float(y.z);
    out->w = float(x.w) > float(y.w) ? float(x.w) : float(y.w);
}
GUEST_ROUTINE_AT(0x822B3838, Vec4Max);

void Vec4Min(GuestPtr<framework::Float4> out, GuestPtr<framework::Float4> a, GuestPtr<framework::Float4> b) {
    const framework::Float4 x = *a, y = *b;
    out->x = float(x.x) < float(y.x) ? float(x.x) : float(y.x);
    out->y = float(x.y) < float(y.y) ? float(x.y) : float(y.y);
    out->z = float(x.z) < float(y.z) ? float(x.z) : float(y.z);
    out->w = float(x.w) < float(y.w) ? float(x.w) : float(y.w);
}
GUEST_ROUTINE_AT(0x822B38B8, Vec4Min);

void ComputeMeshShaderKey(GuestPtr<ModelMesh> mesh) {
    ModelMesh& m = *mesh;
    const uint32_t format = m.storage ? uint32_t(m.storage->formatFlags) : 0;
    const uint32_t sets = m.storage ? m.storage->texCoordSetCount : 0;
    uint32_t a = 0, b = 0;
    if (format & kVertexBlendIndices) a = 0x2;
    if (format & kVertexColour) a |= 0x8000;
    if (sets > 1) a |= 0x40;
    if (m.keyFlagB) {
        a |= 0x800;
        b = 0x200;
    }
    if (m.keyFlagA) {
        a |= 0x10;
        b |= 0x20000;
        if (m.keyFlagC) {
            a |= 0x80;
            b |= 0x80;
        }
    }
    m.shaderKeyA = a;
    m.shaderKeyB = b;
}
GUEST_ROUTINE_AT(0x822B39D0, ComputeMeshShaderKey);

void CreateMeshStorage(GuestPtr<ModelMesh> mesh, uint32_t kind, uint32_t format, uint32_t vertexCount,
                       uint32_t indexFormat, uint32_t indexCount, uint32_t flagWord, uint32_t, GuestAddress typeTable) {
    GuestPtr<GeometryStorage> storage(platform::OperatorNew(sizeof(GeometryStorage)));
    if (storage) InitGeometryStorage(storage, kind, format, vertexCount, indexFormat, indexCount, flagWord, typeTable);
    mesh->storage = storage;
    const uint32_t stored = storage ? uint32_t(storage->formatFlags) : 0;
    mesh->skinned = (stored & (kVertexBlendWeights | kVertexBlendIndices | kVertexDenseWeights)) != 0 ? 1 : 0;
    ComputeMeshShaderKey(mesh);
}
GUEST_ROUTINE_AT(0x822B3A98, CreateMeshStorage);

// Departure: the forwards answer 0 (or do nothing) for a mesh without a storage, which
// a failed allocation or an unshared copy leaves; the console passed the
// null storage on.
GuestAddress ForwardToModelDataA(GuestAddress mesh, uint32_t) {
    GuestPtr<GeometryStorage> storage = GuestPtr<ModelMesh>(mesh)->storage;
    return storage ? LockVertexStorage(storage) : 0;
}
GUEST_ROUTINE_AT(0x822B3B28, ForwardToModelDataA);

void ForwardToModelDataB(GuestAddress mesh) {
    if (GuestPtr<GeometryStorage> storage = GuestPtr<ModelMesh>(mesh)->storage) UnlockVertexStorage(storage);
}
GUEST_ROUTINE_AT(0x822B3B30, ForwardToModelDataB);

GuestAddress ForwardToModelDataC(GuestAddress mesh, uint32_t lockFlags) {
    GuestPtr<GeometryStorage> storage = GuestPtr<ModelMesh>(mesh)->storage;
    return storage ? LockIndexStorage(storage, lockFlags) : 0;
}
GUEST_ROUTINE_AT(0x822B3B38, ForwardToModelDataC);

void ForwardToModelDataD(GuestAddress mesh) {
    if (GuestPtr<GeometryStorage> storage = GuestPtr<ModelMesh>(mesh)->storage) UnlockIndexStorage(storage);
}
GUEST_ROUTINE_AT(0x822B3B40, ForwardToModelDataD);

void SetMeshPblElement(GuestPtr<ModelMesh> mesh, GuestAddress element) {
    mesh->pblElement = element;
    ComputeMeshShaderKey(mesh);
}
GUEST_ROUTINE_AT(0x822B3B80, SetMeshPblElement);

void SetMeshKind(GuestPtr<ModelMesh> mesh, uint32_t kind) {
    mesh->kind = kind;
    ComputeMeshShaderKey(mesh);
}
GUEST_ROUTINE_AT(0x822B3B88, SetMeshKind);

GuestAddress GetMeshPblElement(GuestPtr<ModelMesh> mesh) {
    if (mesh->kind == kMeshKindMorph && mesh->drawnBinding != 0) {
        const GuestAddress skeleton = GuestPtr<MeshNodeBinding>(mesh->drawnBinding)->skeleton;
        if (skeleton != 0 && GuestPtr<MeshSkeleton>(skeleton)->pblElement != 0)
            return GuestPtr<MeshSkeleton>(skeleton)->pblElement;
    }
    return mesh->pblElement;
}
GUEST_ROUTINE_AT(0x822B3B90, GetMeshPblElement);

uint32_t IsMeshBlended(GuestPtr<ModelMesh> mesh) {
    const GuestAddress element = mesh->pblElement;
    if (element == 0) return 0;
    if (mesh->kind == kMeshKindMorph) return 1;
    return LoadFloat(element + kPblFirstWeightOffset) > LoadFloat(image::kMeshBlendThreshold) ? 1 : 0;
}
GUEST_ROUTINE_AT(0x822B3BD0, IsMeshBlended);

GuestAddress GetMeshBindingBlock80(GuestPtr<ModelMesh> mesh) {
    const GuestAddress binding = mesh->drawnBinding;
    return binding != 0 ? binding + offsetof(MeshNodeBinding, lightCount) : 0;
}
GUEST_ROUTINE_AT(0x822B3C08, GetMeshBindingBlock80);

uint32_t GetPointerArrayEntryAt120(GuestAddress object, uint32_t index) {
    return Load32(Load32(object + offsetof(ModelMesh, drawGroups)) + 4 * index);
}
GUEST_ROUTINE_AT(0x822B41B0, GetPointerArrayEntryAt120);

int32_t GetMeshIndexInModel(GuestPtr<ModelMesh> mesh) {
    GuestPtr<ModelResource> owner = mesh->owner;
    if (!owner) return -1;  // a mesh without an owner is in no list
    for (uint32_t i = 0; i < MeshWordCount(owner->elementLists[kMeshList].items); ++i)
        if (GetPointerArrayEntryAt16(owner.Address(), i) == mesh.Address()) return static_cast<int32_t>(i);
    return -1;
}
GUEST_ROUTINE_AT(0x822B41C0, GetMeshIndexInModel);

uint32_t GetMeshPassOwnerWord132(GuestPtr<ModelMesh> mesh) {
    GuestAddress binding = mesh->drawnBinding;
    if (binding == 0) {
        const uint32_t k = GetRenderModeClass(GraphicsRootRecord()->wrapper);
        const platform::WordVector& queue = mesh->passQueues[k].items;
        if (queue.begin != queue.end) binding = Load32(Load32(queue.begin));
        else if (mesh->bindings.items.begin != mesh->bindings.items.end) binding = Load32(mesh->bindings.items.begin);
    }
    // Departure: a mesh without any binding has no detail level to answer; the console
    // read the word past its empty vector.
    return binding != 0 ? uint32_t(GuestPtr<MeshNodeBinding>(binding)->detailLevel) : 0;
}
GUEST_ROUTINE_AT(0x822B4220, GetMeshPassOwnerWord132);

void ClearMeshBindingBlocks(GuestPtr<ModelMesh> mesh) {
    const platform::WordVector& list = mesh->bindings.items;
    for (uint32_t i = 0; i < MeshWordCount(list); ++i) {
        GuestPtr<MeshNodeBinding> binding(Load32(list.begin + 4 * i));
        binding->lightCount = 0;
        binding->lightMask = 0;
    }
}
GUEST_ROUTINE_AT(0x822B5078, ClearMeshBindingBlocks);

// ---- draw groups, node bindings and bones ------------------------------------------------

namespace {

GuestPtr<MeshDrawGroup> NewDrawGroup() {
    GuestPtr<MeshDrawGroup> group(platform::OperatorNew(sizeof(MeshDrawGroup)));
    std::memset(HostPtr(group.Address()), 0, sizeof(MeshDrawGroup));
    return group;
}

void AppendGroup(GuestPtr<ModelMesh> mesh, GuestPtr<MeshDrawGroup> group) {
    PushWord(VectorAt(mesh.Address(), offsetof(ModelMesh, drawGroups)), group.Address());
}

}  // namespace

GuestPtr<MeshDrawGroup> AddDrawGroupFromIndices(GuestPtr<ModelMesh> mesh, GuestAddress material, uint32_t primitiveType,
                                                uint32_t firstIndex, uint32_t indexCount) {
    GuestPtr<MeshDrawGroup> group = NewDrawGroup();
    group->material = material;
    group->mode = primitiveType;
    group->firstIndex = firstIndex;
    group->indexCount = indexCount;
    group->materialOverride = 0;
    GuestPtr<GeometryStorage> storage = mesh->storage;
    uint32_t lowest, highest;
    if (!storage || storage->indexCount == 0) {
        lowest = firstIndex;
        highest = firstIndex + indexCount;
    } else {
        lowest = 0xFFFFFFFFu;
        highest = 0;
        const uint32_t format = storage->indexFormat;
        const GuestAddress data = LockIndexStorage(storage, 16);
        // Departure: the scan stays inside the storage's indices; the console read past
        // them for a range the data did not hold.
        const uint64_t end = std::min<uint64_t>(uint64_t{firstIndex} + indexCount, storage->indexCount);
        for (uint64_t i = firstIndex; data != 0 && i < end; ++i) {
            const uint32_t at = static_cast<uint32_t>(i);
            uint32_t value;
            if (format == kIndex16) {
                value = Load16(data + 2 * at);
                if (value == 0x7FFF) continue;
            } else if (format == kIndex32) {
                value = Load32(data + 4 * at);
                if (value == 0xFFFFFFFFu) continue;
            } else {
                value = Load8(data + at);
            }
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
        UnlockIndexStorage(storage);
    }
    group->minVertex = lowest;
    group->maxVertex = highest;
    AppendGroup(mesh, group);
    return group;
}
GUEST_ROUTINE_AT(0x822B7308, AddDrawGroupFromIndices);

GuestPtr<MeshDrawGroup> AddDrawGroupFromRecord(GuestPtr<ModelMesh> mesh, GuestPtr<PmeGroupRecord> record) {
    GuestPtr<MeshDrawGroup> group = NewDrawGroup();
    group->material = MaterialAt(mesh->owner, record->material);
    group->mode = record->primitiveType;
    group->firstIndex = record->firstIndex;
    group->indexCount = record->indexCount;
    group->minVertex = record->minVertex;
    group->maxVertex = record->maxVertex;
    group->materialOverride = 0;
    AppendGroup(mesh, group);
    return group;
}
GUEST_ROUTINE_AT(0x822B74C8, AddDrawGroupFromRecord);

void DeleteMeshDrawGroups(GuestPtr<ModelMesh> mesh) {
    const platform::WordVector& list = mesh->drawGroups.items;
    for (uint32_t i = 0; i < MeshWordCount(list); ++i)
        if (const GuestAddress group = Load32(list.begin + 4 * i)) platform::OperatorDelete(group);
    EraseAll(VectorAt(mesh.Address(), offsetof(ModelMesh, drawGroups)));
}
GUEST_ROUTINE_AT(0x822B7550, DeleteMeshDrawGroups);

GuestPtr<MeshNodeBinding> AddMeshNodeBinding(GuestPtr<ModelMesh> mesh, GuestPtr<SceneNode> node) {
    GuestPtr<MeshNodeBinding> binding(platform::OperatorNew(sizeof(MeshNodeBinding)));
    MeshNodeBindingConstruct(binding);
    binding->node = node;
    // Departure: a binding without a node is hidden and has no index (the console read
    // the null node's flags).
    binding->visible = node && (uint32_t(node->flags) & 7) == 7 ? 1 : 0;
    binding->base.sphereComputed = 1;
    binding->nodeIndex = node ? static_cast<uint32_t>(GetNodeIndex(node)) : 0xFFFFFFFFu;
    binding->selfSlot = binding.Address();
    binding->mesh = mesh.Address();
    PushWord(VectorAt(mesh.Address(), offsetof(ModelMesh, bindings)), binding.Address());
    const uint32_t n = MeshWordCount(mesh->bindings.items);
    for (uint32_t k = 0; k < 3; ++k)
        platform::VectorReserveWords(VectorAt(mesh.Address(), offsetof(ModelMesh, passQueues) + 16 * k), n);
    if (mesh->kind == kMeshKindSingle && n >= 2) {
        mesh->kind = kMeshKindMulti;
        ComputeMeshShaderKey(mesh);
    }
    return binding;
}
GUEST_ROUTINE_AT(0x822B75A8, AddMeshNodeBinding);

void AddMeshBone(GuestPtr<ModelMesh> mesh, GuestPtr<SceneNode> node) {
    // Departure: a missing node is no bone (the console appended it and then wrote
    // through it).
    if (!node) return;
    PushWord(VectorAt(mesh.Address(), offsetof(ModelMesh, bones)), node.Address());
    SetNodeSkinned(node, 1);
    UpdateMeshRootBone(mesh);
}
GUEST_ROUTINE_AT(0x822B7858, AddMeshBone);

// ---- construction and build ----------------------------------------------------------------

GuestPtr<ModelMesh> ModelMeshConstruct(GuestPtr<ModelMesh> mesh, GuestPtr<ModelResource> owner) {
    ModelMesh& m = *mesh;
    m.name[0] = 0;
    m.name[31] = 0;
    m.kind = kMeshKindSingle;
    m.owner = owner;
    auto clear = [](ElementList& list) {
        list.items.begin = 0;
        list.items.end = 0;
        list.items.capacity = 0;
    };
    clear(m.bindings);
    m.drawnBinding = 0;
    m.previousBinding = 0;
    for (ElementList& queue : m.passQueues) clear(queue);
    m.storage = nullptr;
    m.pblElement = 0;
    clear(m.drawGroups);
    m.appliedGroup = -1;
    m.appliedMaterial = 0;
    m.state1Flag = 0;
    m.state8Flag = 0;
    m.state7Flag = 1;
    m.passMode1 = 0;
    m.keyFlagA = 0;
    m.passMode2 = 0;
    m.flag96 = 0;
    m.keyFlagB = 1;
    m.state2Flag = 1;
    m.cachedStateFlag = 1;
    std::memset(m.colourWrite, 1, sizeof(m.colourWrite));
    m.keyFlagC = 1;
    m.halfDraw = 0;
    m.blendKind = 0;
    m.alphaSwitch = 0;
    m.alphaChoice = 0;
    m.passMode0 = 1;
    std::memset(HostPtr(mesh.Address() + offsetof(ModelMesh, sphereCentre)), 0, 16);
    Store32(mesh.Address() + offsetof(ModelMesh, sphereRadius), Load32(kMeshOneAddress));
    Store32(mesh.Address() + offsetof(ModelMesh, viewDepth), Load32(kMeshZeroAddress));
    m.anyBindingShown = 1;
    std::memset(m.queuedThisFrame, 1, sizeof(m.queuedThisFrame));
    m.skinned = 0;
    clear(m.bones);
    m.rootBone = nullptr;
    m.bindingCount = 0;
    m.instancedPalette = 0;
    m.shaderKeyA = 0;
    m.shaderKeyB = 0;
    return mesh;
}
GUEST_ROUTINE_AT(0x822B6D58, ModelMeshConstruct);

void BuildMeshGeometry(GuestPtr<ModelMesh> mesh, GuestAddress section, GuestPtr<PmeRecord> record) {
    ModelMesh& m = *mesh;
    PmeRecord& r = *record;
    GuestPtr<GeometryStorage> storage = m.storage;
    GeometryStorage& s = *storage;
    auto from = [&](int a, int b, int c) { return CompareThreeByteKey(section, a, b, c) != 0; };
    const GuestAddress data = record.Address() + r.head.dataOffset;
    const uint32_t recordFormat = r.vertexFormat;
    const bool unpacks =
        int32_t(r.vertexSize) > 0 && recordFormat != uint32_t(s.formatFlags) && (recordFormat & kVertexPacked) != 0;
    // Departure: a second build of a block whose packed positions were unpacked would
    // decode them with the identity (see UnpackMeshVertices): refused.
    if (unpacks && from(3, 1, 5) && IsMeshRecordUnpacked(record)) {
        ZUK_LOG_WARN("io",
                     "Mesh '{}': this model data was built before and its packed vertices cannot be unpacked "
                     "again: mesh not built",
                     std::string_view(r.head.name, strnlen(r.head.name, sizeof(r.head.name))));
        return;
    }

    // 1-3: name, kind, primitive type.
    CopyName31(m.name, r.head.name);
    m.kind = r.head.kind;
    if (m.kind == kMeshKindInstanced) {
        m.kind = kMeshKindSingle;
        m.instancedPalette = 1;
    } else {
        m.instancedPalette = 0;
    }
    s.primitiveMode = r.primitiveType;

    // 4-6: node bindings.
    // Departure: a node index past the node list binds nothing (the console
    // bound a null node).
    GuestPtr<ModelResource> owner = m.owner;
    const int32_t bindingCount = r.bindingCount;
    platform::VectorReserveWords(VectorAt(mesh.Address(), offsetof(ModelMesh, bindings)),
                                 bindingCount > 0 ? static_cast<uint32_t>(bindingCount) : 0);
    const int32_t primary = r.primaryNode;
    if (primary >= 0) {
        if (GuestPtr<SceneNode> node = ResolveNodeIndex(owner, static_cast<uint32_t>(primary)))
            AddMeshNodeBinding(mesh, node);
    }
    if (bindingCount >= 2) {
        const GuestAddress list = data + r.bindingOffset;
        for (uint32_t i = 0; i < static_cast<uint32_t>(int32_t(r.bindingCount)); ++i) {
            const uint32_t index = Load32(list + 4 * i);
            if (index == static_cast<uint32_t>(int32_t(r.primaryNode))) continue;
            if (GuestPtr<SceneNode> node = ResolveNodeIndex(owner, index)) AddMeshNodeBinding(mesh, node);
        }
    }

    // 7: bones.
    platform::VectorReserveWords(VectorAt(mesh.Address(), offsetof(ModelMesh, bones)), r.boneCount);
    if (r.boneCount != 0) {
        const GuestAddress list = data + r.boneOffset;
        for (uint32_t i = 0; i < r.boneCount; ++i)
            if (GuestPtr<SceneNode> node = ResolveNodeIndex(owner, Load32(list + 4 * i))) AddMeshBone(mesh, node);
    }

    // 8: vertices.
    if (int32_t(r.vertexSize) > 0) {
        const GuestAddress vertices = data + r.vertexOffset;
        if (recordFormat == uint32_t(s.formatFlags)) {
            if (from(3, 1, 9)) WriteMeshVerticesTyped(mesh, section, record, vertices);
            else if (from(3, 1, 5)) UploadVertexStorage(storage, 0, s.vertexCount, vertices);
            else if (from(3, 0, 3)) WriteMeshVerticesPacked(mesh, record, vertices);
            else WriteMeshVerticesLegacy(mesh, section, record, vertices);
        } else if (recordFormat & kVertexPacked) {
            UnpackMeshVertices(mesh, section, record, vertices);
        }
    }

    // 9: indices; one-byte indices widen to halfwords, 0xFF to the restart value.
    if (int32_t(r.indexSize) > 0) {
        const GuestAddress indices = data + r.indexOffset;
        if (r.indexFormat == kIndex8) {
            const GuestAddress out = LockIndexStorage(storage, 0);
            // The index data holds halfwords whatever the file stored.
            for (uint32_t i = 0; out != 0 && i < s.indexCount; ++i) {
                const uint8_t byte = Load8(indices + i);
                Store16(out + 2 * i, byte == 0xFF ? 0x7FFF : byte);
            }
            UnlockIndexStorage(storage);
        } else {
            WriteGeometryIndices(storage, 0, s.indexCount, indices);
        }
    }

    // 10: draw groups.
    platform::VectorReserveWords(VectorAt(mesh.Address(), offsetof(ModelMesh, drawGroups)), r.groupCount);
    if (r.groupCount != 0) {
        GuestAddress group = data + r.groupOffset;
        const bool stored = from(3, 0, 5), typed = from(2, 2, 0);
        for (uint32_t j = 0; j < r.groupCount; ++j) {
            GuestPtr<PmeGroupRecord> g(group);
            if (stored) {
                AddDrawGroupFromRecord(mesh, g);
            } else {
                AddDrawGroupFromIndices(mesh, MaterialAt(owner, g->material),
                                        typed ? uint32_t(g->primitiveType) : uint32_t(r.primitiveType), g->firstIndex,
                                        g->indexCount);
            }
            group += r.groupSize / r.groupCount;
        }
    }

    // 11: flags and bounds. The fourth bound components become 1.0; a record
    // whose positions were unpacked keeps its mark in the minimum's.
    m.state1Flag = RecordFlag(r.settings[kPmeSettingState1]);
    m.state8Flag = RecordFlag(r.settings[kPmeSettingState8]);
    m.passMode1 = RecordFlag(r.settings[kPmeSettingPass1]);
    m.keyFlagA = RecordFlag(r.settings[kPmeSettingKeyA]);
    m.passMode2 = RecordFlag(r.settings[kPmeSettingPass2]);
    m.flag96 = RecordFlag(r.settings[kPmeSetting140]);
    const uint32_t one = Load32(kMeshOneAddress);
    if (!IsMeshRecordUnpacked(record)) Store32(record.Address() + offsetof(PmeRecord, boundsMinimum) + 12, one);
    Store32(record.Address() + offsetof(PmeRecord, boundsMaximum) + 12, one);
    std::memmove(&s.boundsMinimum, &r.boundsMinimum, 32);
    Store32(storage.Address() + offsetof(GeometryStorage, boundsMinimum) + 12, one);
    m.blendKind = r.settings[kPmeSettingBlendKind];
    if (from(3, 0, 1)) m.halfDraw = RecordFlag(r.halfDraw);
    if (from(3, 0, 4)) m.keyFlagB = RecordFlag(r.keyFlagB);
    m.passMode0 = from(3, 0, 6) ? RecordFlag(r.passMode0) : 1;
    m.bindingCount = MeshWordCount(m.bindings.items);
    s.constructionFlagA = from(3, 0, 7) ? 1 : 0;

    // 12: the auxiliary block, relocated in the storage's own copy.
    if (from(3, 1, 0) && r.auxSize != 0) {
        const GuestAddress source = data + r.auxOffset;
        if (AuxRelocationsFit(source, r.auxSize)) {
            CopyGeometryAuxBlock(storage, source, r.auxSize);
            if (r.auxSize >= 12) RelocateAuxBlock(s.auxBlock);
        } else {
            ZUK_LOG_WARN("io", "Mesh '{}': its auxiliary block relocates words outside its {} bytes: block refused",
                         MeshName(m), uint32_t(r.auxSize));
        }
    }

    // 13-15: flags of later versions and the decode matrix.
    if (from(3, 1, 1)) m.alphaChoice = RecordFlag(r.alphaChoice);
    if (from(3, 1, 2)) s.constructionFlagB = RecordFlag(r.storageFlagB);
    if (from(3, 1, 3)) {
        m.cachedStateFlag = RecordFlag(r.cachedStateFlag);
        m.state2Flag = RecordFlag(r.state2Flag);
    }
    if (from(3, 1, 5)) {
        GuestStackFrame frame(sizeof(framework::Matrix44));
        const GuestAddress matrix = frame.Take(sizeof(framework::Matrix44), 16);
        const uint32_t zero = Load32(kMeshZeroAddress);
        const uint32_t words[16] = {Load32(record.Address() + offsetof(PmeRecord, positionScale)),
                                    zero,
                                    zero,
                                    zero,
                                    zero,
                                    Load32(record.Address() + offsetof(PmeRecord, positionScale) + 4),
                                    zero,
                                    zero,
                                    zero,
                                    zero,
                                    Load32(record.Address() + offsetof(PmeRecord, positionScale) + 8),
                                    zero,
                                    Load32(record.Address() + offsetof(PmeRecord, positionOffset)),
                                    Load32(record.Address() + offsetof(PmeRecord, positionOffset) + 4),
                                    Load32(record.Address() + offsetof(PmeRecord, positionOffset) + 8),
                                    one};
        for (uint32_t k = 0; k < 16; ++k) Store32(matrix + 4 * k, words[k]);
        Mat44Copy(GuestPtr<framework::Matrix44>(storage.Address() + offsetof(GeometryStorage, decodeMatrix)),
                  GuestPtr<framework::Matrix44>(matrix));
    }
    if (from(3, 1, 7)) m.alphaSwitch = RecordFlag(r.alphaSwitch);

    // 16: the stage map.
    const uint32_t sets = s.texCoordSetCount;
    if (from(3, 1, 8)) {
        if (sets != 0)
            for (uint32_t k = 0; k < 4; ++k) SetGeometryStageSlot(storage, k, uint32_t(r.stageSets[k]) & 0xFF);
    } else if (sets != 0) {
        for (uint32_t k = 0; k < 4; ++k) SetGeometryStageSlot(storage, k, sets >= 2 && k == 3 ? 1 : 0);
    }

    // 17: the shader key.
    ComputeMeshShaderKey(mesh);
}
GUEST_ROUTINE_AT(0x822B7BC0, BuildMeshGeometry);

// ---- copy and release ----------------------------------------------------------------------

void CloneModelMesh(GuestPtr<ModelMesh> target, GuestPtr<ModelMesh> source, uint32_t share) {
    ModelMesh& t = *target;
    const ModelMesh& s = *source;
    t.kind = s.kind;
    CopyName31(t.name, s.name);
    t.state1Flag = s.state1Flag;
    t.state8Flag = s.state8Flag;
    t.state7Flag = s.state7Flag;
    t.passMode1 = s.passMode1;
    t.keyFlagA = s.keyFlagA;
    t.passMode2 = s.passMode2;
    t.flag96 = s.flag96;
    t.blendKind = s.blendKind;
    t.halfDraw = s.halfDraw;
    t.keyFlagB = s.keyFlagB;
    t.bindingCount = s.bindingCount;
    t.instancedPalette = s.instancedPalette;
    t.alphaSwitch = s.alphaSwitch;
    t.alphaChoice = s.alphaChoice;
    t.passMode0 = s.passMode0;
    t.skinned = s.skinned;
    t.state2Flag = s.state2Flag;
    t.cachedStateFlag = s.cachedStateFlag;

    GuestPtr<ModelResource> targetOwner = t.owner;
    if (share & 0xFF) {
        t.storage = s.storage;
        if (t.storage) t.storage->referenceCount = t.storage->referenceCount + 1;
        for (uint32_t i = 0; i < MeshWordCount(s.drawGroups.items); ++i) {
            GuestPtr<MeshDrawGroup> group(Load32(s.drawGroups.items.begin + 4 * i));
            // A group left without a material (its index was past the list)
            // copies without one.
            const GuestAddress source = group->material.get();
            const int32_t index = source != 0 ? GetParamBlockIndex(source) : -1;
            const GuestAddress material = index >= 0 ? MaterialAt(targetOwner, static_cast<uint32_t>(index)) : 0;
            AddDrawGroupFromIndices(target, material, group->mode, group->firstIndex, group->indexCount);
        }
    }
    // Departure: nodes the copy does not have bind and skin nothing (the console handed
    // a null node on).
    for (uint32_t i = 0; i < MeshWordCount(s.bindings.items); ++i) {
        GuestPtr<MeshNodeBinding> binding(Load32(s.bindings.items.begin + 4 * i));
        const int32_t index = GetNodeIndex(binding->node);
        if (index < 0) continue;
        if (GuestPtr<SceneNode> node = ResolveNodeIndex(targetOwner, static_cast<uint32_t>(index)))
            AddMeshNodeBinding(target, node);
    }
    for (uint32_t i = 0; i < MeshWordCount(s.bones.items); ++i) {
        const int32_t index = GetNodeIndex(GetMeshBone(source, i));
        if (index < 0) continue;
        if (GuestPtr<SceneNode> node = ResolveNodeIndex(targetOwner, static_cast<uint32_t>(index)))
            AddMeshBone(target, node);
    }
    t.shaderKeyA = s.shaderKeyA;
    t.shaderKeyB = s.shaderKeyB;
}
GUEST_ROUTINE_AT(0x822B78A8, CloneModelMesh);

void ReleaseModelMesh(GuestAddress meshAddress) {
    GuestPtr<ModelMesh> mesh(meshAddress);
    DeleteMeshDrawGroups(mesh);
    for (uint32_t i = 0; i < MeshWordCount(mesh->bindings.items); ++i) {
        const GuestAddress entry = Load32(mesh->bindings.items.begin + 4 * i);
        if (entry == 0) continue;
        GuestPtr<MeshNodeBinding> binding(entry);
        if (const GuestAddress skeleton = binding->skeleton) {
            DeleteMeshSkeleton(skeleton, 1);
            binding->skeleton = 0;
        }
        CallVirtual<GuestAddress>(entry, 0, 1u);
    }
    EraseAll(VectorAt(meshAddress, offsetof(ModelMesh, bindings)));
    if (GuestPtr<GeometryStorage> storage = mesh->storage) {
        storage->referenceCount = storage->referenceCount - 1;
        if (storage->referenceCount == 0) {
            ReleaseMeshGeometry(storage);
            // Departure: the storage's copy of the auxiliary block goes with it; the
            // console never freed it.
            if (const GuestAddress aux = storage->auxBlock) platform::OperatorDelete(aux);
            platform::OperatorDelete(storage.Address());
        }
        mesh->storage = nullptr;
    }
    EraseAll(VectorAt(meshAddress, offsetof(ModelMesh, bones)));
}
GUEST_ROUTINE_AT(0x822B7AB8, ReleaseModelMesh);

void DestroyModelMesh(GuestAddress mesh) {
    ReleaseModelMesh(mesh);
    for (uint32_t offset : kMeshVectorOffsets) {
        const GuestAddress vector = mesh + offset;
        if (const GuestAddress begin = Load32(vector)) platform::OperatorDelete(begin);
        Store32(vector, 0);
        Store32(vector + 4, 0);
        Store32(vector + 8, 0);
    }
    Store32(mesh + 44, 0);
    Store32(mesh + 48, 0);
}
GUEST_ROUTINE_AT(0x822B8498, DestroyModelMesh);

void SortMeshPassList(GuestAddress mesh) {
    GuestPtr<RenderDeviceWrapper> wrapper = GraphicsRootRecord()->wrapper;
    if (wrapper->byteStates[kWrapperSortEnableOffset - offsetof(RenderDeviceWrapper, byteStates)] == 0) return;
    const uint32_t modeClass = GetRenderModeClass(wrapper);
    const GuestAddress begin = Load32(mesh + kMeshBindingListsOffset + 16 * modeClass);
    const GuestAddress end = Load32(mesh + kMeshBindingListsOffset + 4 + 16 * modeClass);
    if (end <= begin) return;
    const uint32_t count = (end - begin) / 4;
    auto* words = reinterpret_cast<be<uint32_t>*>(HostPtr(begin));
    // Departure: keys are compared as the console does, with one difference: a key that
    // is not a number sorts last, so the order is well defined.
    auto key = [](uint32_t binding) { return LoadFloat(binding + kBindingDepthKeyOffset); };
    std::sort(words, words + count, [&](uint32_t a, uint32_t b) {
        const float ka = key(a), kb = key(b);
        if (std::isnan(ka) || std::isnan(kb)) return !std::isnan(ka) && std::isnan(kb);
        return ka < kb;
    });
}
GUEST_ROUTINE_AT(0x822B8538, SortMeshPassList);

}  // namespace game::render
