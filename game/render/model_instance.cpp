// Model instances: creation from a data file, teardown, bindings and the
// instance materials.
#include "game/framework/math/math_matrix.h"
#include "game/records/image_constants.h"
#include "game/render/instances/instance_skin.h"
#include "game/render/materials/param_block_shaders.h"
#include "game/render/model_instance.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "game/render/materials/texture_sets.h"
#include "game/framework/math/math_routines.h"
#include "game/platform/memory.h"
#include "game/platform/files/par_data.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/mesh/bone_palette.h"
#include "game/render/mesh/geometry_storage.h"
#include "game/render/mesh/mesh_draw.h"
#include "game/render/model/model_loader.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/model/model_resource.h"
#include "game/render/materials/texture_entry.h"
#include "game/render/render_math.h"
#include "game/render/device/textures.h"
#include "zuk/log.h"

namespace game::render {

using platform::OperatorDelete;
using platform::OperatorNew;

ModelInstanceImageData g_modelInstanceImageData;

namespace {

GuestAddress NewZeroed(uint32_t bytes) {
    const GuestAddress block = OperatorNew(bytes);
    std::memset(HostPtr(block), 0, bytes);
    return block;
}

// A byte count past 32 bits asks the allocator for 0xFFFFFFFF, which it refuses.
uint32_t Bytes(uint64_t count, uint64_t size) {
    const uint64_t n = count * size;
    return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(n);
}

void FreeWord(GuestAddress field) {
    if (const GuestAddress block = Load32(field)) OperatorDelete(block);
    Store32(field, 0);
}

// Reads of a description of `size` bytes: ranges and names inside it.
struct BlockReader {
    GuestAddress base;
    uint32_t size;
    // Ranges the instance reads later and ranges it writes (binding names,
    // the scripts' state); a written range may not overlap any other.
    mutable std::vector<std::pair<uint64_t, uint64_t>> reads, writes;
    void Read(uint64_t offset, uint64_t bytes) const { reads.push_back({offset, offset + bytes}); }
    void Write(uint64_t offset, uint64_t bytes) const { writes.push_back({offset, offset + bytes}); }
    bool WritesApart() const {
        auto meet = [](const std::pair<uint64_t, uint64_t>& a, const std::pair<uint64_t, uint64_t>& b) {
            return a.first < b.second && b.first < a.second;
        };
        for (size_t i = 0; i < writes.size(); ++i) {
            for (const auto& r : reads)
                if (meet(writes[i], r)) return false;
            for (size_t j = i + 1; j < writes.size(); ++j)
                if (meet(writes[i], writes[j])) return false;
        }
        return true;
    }
    bool Fits(uint64_t offset, uint64_t bytes) const { return offset <= size && bytes <= size - offset; }
    bool NameFits(uint64_t offset, uint32_t field) const {
        if (offset >= size) return false;
        const uint64_t room = std::min<uint64_t>(field, size - offset);
        return std::memchr(HostPtr(base + static_cast<uint32_t>(offset)), 0, static_cast<size_t>(room)) != nullptr;
    }
    uint32_t Word(uint32_t offset) const { return Load32(base + offset); }
};

// Walks the item stream over `count` items; false when an item leaves the
// block. `end` receives the position after the last item walked; a type
// above 13 ends the walk where it stands.
bool WalkItems(const BlockReader& r, uint32_t stream, uint32_t count, uint32_t& end) {
    uint64_t at = stream;
    for (uint32_t i = 0; i < count; ++i) {
        if (!r.Fits(at, 1)) return false;
        const uint8_t type = Load8(r.base + static_cast<uint32_t>(at));
        if (type >= kVmpItemTypes) break;
        if (!r.Fits(at, kVmpItemSizes[type])) return false;
        at += kVmpItemSizes[type];
    }
    end = static_cast<uint32_t>(at);
    return true;
}

bool ValidateMeshRecord(const BlockReader& r, uint32_t version, uint32_t at) {
    GuestPtr<VmpMeshRecord> m(r.base + at);
    if (m->indexList % 4 != 0 || m->sourceVertices % 4 != 0) return false;
    if (!r.NameFits(at + offsetof(VmpMeshRecord, name), kVmpMeshNameSize)) return false;
    const uint32_t n = m->indexCount;
    if (!r.Fits(m->indexList, uint64_t{n} * 4)) return false;
    r.Read(m->indexList, uint64_t{n} * 4);
    const bool skinned = (m->flags & kMeshSkinned) != 0;
    if (skinned && version >= 6) return true;  // drawn from its CPU skin copy
    const uint32_t vertices = m->vertexCount;
    if (skinned && !r.Fits(m->sourceVertices, uint64_t{vertices} * kSkinSourceVertexSize)) return false;
    uint32_t highest = 0;
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t index = Load32(r.base + m->indexList + 4 * k);
        if (skinned ? index >= vertices : !r.Fits(m->sourceVertices, (uint64_t{index} + 1) * kPlainSourceVertexSize))
            return false;
        highest = std::max(highest, index + 1);
    }
    r.Read(m->sourceVertices,
           skinned ? uint64_t{vertices} * kSkinSourceVertexSize : uint64_t{highest} * kPlainSourceVertexSize);
    return true;
}

bool ValidateNameTable(const BlockReader& r, uint32_t offset, uint32_t count) {
    if (!r.Fits(offset, uint64_t{count} * kVmpNameSize)) return false;
    r.Read(offset, uint64_t{count} * kVmpNameSize);
    for (uint32_t i = 0; i < count; ++i)
        if (!r.NameFits(offset + kVmpNameSize * i, kVmpNameSize)) return false;
    return true;
}

const char* VmpRefusal(const BlockReader& r) {
    if (r.size < sizeof(VmpBlock)) return "shorter than its header";
    GuestPtr<VmpBlock> b(r.base);
    if (b->tag[0] != 'V' || b->tag[1] != 'M' || b->tag[2] != 'P') return "no VMP tag";
    // Records, index lists, vertices and the item stream start on a word.
    for (uint32_t offset :
         {uint32_t(b->nodeRecords), uint32_t(b->materialEntries), uint32_t(b->meshRecords), uint32_t(b->bindingRecords),
          uint32_t(b->linkRecords), uint32_t(b->itemStream), uint32_t(b->textureAnimRecords)})
        if (offset % 4 != 0) return "a section is not on a word boundary";
    const uint32_t v = b->version;
    if (b->nodeCount != 0) {
        if (!r.Fits(b->nodeRecords, uint64_t{b->nodeCount} * kVmpNodeRecordSize)) return "node records leave it";
        for (uint32_t i = 0; i < b->nodeCount; ++i) {
            const uint32_t name = r.Word(b->nodeRecords + kVmpNodeRecordSize * i + kVmpNodeNameOffset);
            if (!r.NameFits(uint64_t{b->nodeNameArea} + name, r.size)) return "a node name leaves it";
        }
    }
    if (v >= 1 && !r.Fits(b->materialEntries, uint64_t{b->materialCount} * kVmpMaterialEntrySize))
        return "material entries leave it";
    if (v >= 2) {
        if (!r.Fits(b->meshRecords, uint64_t{b->meshCount} * kVmpMeshRecordSize)) return "mesh records leave it";
        for (uint32_t i = 0; i < b->meshCount; ++i)
            if (!ValidateMeshRecord(r, v, b->meshRecords + kVmpMeshRecordSize * i))
                return "a mesh's name, indexes or vertices leave it";
    }
    if (v >= 3) {
        if (!r.Fits(b->bindingRecords, uint64_t{b->bindingCount} * kVmpBindingRecordSize))
            return "binding records leave it";
        for (uint32_t i = 0; i < b->bindingCount; ++i) {
            GuestPtr<VmpBindingRecord> rec(r.base + b->bindingRecords + kVmpBindingRecordSize * i);
            if (!ValidateNameTable(r, rec->materialNames, rec->materialNameCount) ||
                !ValidateNameTable(r, rec->nodeNames, rec->nodeNameCount))
                return "a binding's names leave it";
        }
    }
    uint32_t end = 0;
    if (!WalkItems(r, b->itemStream, b->itemCount, end)) return "the item stream leaves it";
    if (v >= 4) {
        if (!r.Fits(b->linkRecords, uint64_t{b->linkCount} * kVmpLinkRecordSize)) return "link records leave it";
        for (uint32_t i = 0; i < b->linkCount; ++i) {
            const uint32_t at = b->linkRecords + kVmpLinkRecordSize * i;
            for (uint32_t k = 0; k < kVmpLinkNames; ++k)
                if (!r.NameFits(at + kVmpNameSize * k, kVmpNameSize)) return "a link name is not terminated";
            if (r.Word(at + 256) >= b->itemCount) return "a link names an item past the stream";
        }
    }
    if (v >= 4 && b->wordCount != 0 && !r.Fits(b->word40, uint64_t{b->wordCount} * sizeof(framework::Matrix44)))
        return "window matrices leave it";
    if (v >= 5 && b->textureAnimCount != 0 &&
        !r.Fits(b->textureAnimRecords, uint64_t{b->textureAnimCount} * kVmpTextureAnimRecordSize))
        return "texture animations leave it";
    // What the creation and the scripts write may not change what anything
    // else reads (or was checked against).
    r.Read(0, sizeof(VmpBlock));
    r.Read(b->nodeRecords, uint64_t{b->nodeCount} * kVmpNodeRecordSize);
    if (v >= 1) r.Read(b->materialEntries, uint64_t{b->materialCount} * kVmpMaterialEntrySize);
    if (v >= 2) r.Read(b->meshRecords, uint64_t{b->meshCount} * kVmpMeshRecordSize);
    if (v >= 3) r.Write(b->bindingRecords, uint64_t{b->bindingCount} * kVmpBindingRecordSize);
    if (v >= 4) r.Read(b->linkRecords, uint64_t{b->linkCount} * kVmpLinkRecordSize);
    r.Write(b->itemStream, uint64_t{end} - b->itemStream);
    if (v >= 5) r.Write(b->textureAnimRecords, uint64_t{b->textureAnimCount} * kVmpTextureAnimRecordSize);
    if (!r.WritesApart()) return "its written records overlap what it reads";
    return nullptr;
}

// The extent of entry `index`: up to the next entry that starts after it, or
// the file's end.
uint32_t EntryExtent(GuestPtr<platform::ResourceTable> table, uint32_t index, GuestAddress file, uint32_t size) {
    const GuestAddress at = platform::GetResourceEntry(table, index);
    if (at < file || at - file > size) return 0;
    GuestAddress end = file + size;
    for (uint32_t i = 0; i < table->count; ++i) {
        const GuestAddress other = platform::GetResourceEntry(table, i);
        if (other > at && other < end) end = other;
    }
    return end - at;
}

// The scene node of a mesh's first binding, or 0.
GuestPtr<SceneNode> FirstBindingNode(GuestPtr<ModelMesh> mesh) {
    if (!mesh) return nullptr;
    const platform::WordVector& b = mesh->bindings.items;
    if (b.end == b.begin) return nullptr;
    GuestPtr<MeshNodeBinding> binding(Load32(b.begin));
    return binding ? binding->node : GuestPtr<SceneNode>(nullptr);
}

uint32_t MeshListCount(GuestPtr<ModelResource> model) {
    return platform::VectorWordCount(model->elementLists[kMeshList].items);
}
GuestPtr<ModelMesh> MeshAt(GuestPtr<ModelResource> model, uint32_t i) {
    return GuestPtr<ModelMesh>(ElementListEntry(model, kMeshList, static_cast<int32_t>(i)));
}

void BuildMaterials(GuestPtr<ModelInstance> instance, GuestPtr<VmpBlock> vmp, GuestPtr<ModelResource> model) {
    const uint32_t count = vmp->materialCount;
    instance->materialCount = count;
    instance->materials = NewZeroed(Bytes(count, 4));
    GuestPtr<VmpMaterialEntry> entries(vmp.Address() + vmp->materialEntries);
    for (uint32_t j = 0; j < count; ++j) {
        GuestPtr<InstanceMaterial> m(NewZeroed(sizeof(InstanceMaterial)));
        MaterialConstruct(GuestPtr<ParamBlockObject>(m.Address()), model);
        m->base.classWord = image::kInstanceMaterialClass;
        m->entry = entries + j;
        Store32(instance->materials + 4 * j, m.Address());
        // Departure: a material number past the model's list copies and replaces nothing
        // (the console read the word after the list).
        const GuestAddress source = ElementListEntry(model, kMaterialList, static_cast<int32_t>(j));
        if (source == 0) continue;
        CallVirtual<void>(m.Address(), kParamBlockSlotCopy, source, 1u);
        for (uint32_t c = 0; c < MeshListCount(model); ++c) {
            GuestPtr<ModelMesh> mesh = MeshAt(model, c);
            const platform::WordVector& groups = mesh->drawGroups.items;
            for (uint32_t g = 0; g < platform::VectorWordCount(groups); ++g) {
                GuestPtr<MeshDrawGroup> group(Load32(groups.begin + 4 * g));
                if (group && group->material == source)
                    SetDrawGroupOverride(mesh, static_cast<int32_t>(g), m.Address());
            }
        }
        if (entries[j].blendType == 0 && (entries[j].flags & kMaterialAlphaTest)) {
            if (const GuestAddress texture = GetLinkTexture(GuestPtr<ParamBlockObject>(source))) {
                Store32(texture + 92, 2);
                Store32(texture + 96, 2);
            }
        }
    }
}

void BuildMeshes(GuestPtr<ModelInstance> instance, GuestPtr<VmpBlock> vmp, GuestPtr<ModelResource> model) {
    const uint32_t count = vmp->meshCount, version = vmp->version;
    instance->meshCount = count;
    instance->meshes = NewZeroed(Bytes(count, sizeof(InstanceMesh)));
    for (uint32_t i = 0; i < count; ++i) {
        GuestPtr<VmpMeshRecord> rec(vmp.Address() + vmp->meshRecords + kVmpMeshRecordSize * i);
        InstanceMesh& slot = instance->meshes[i];
        slot.record = rec.Address();
        slot.mesh = FindMeshByName(model, rec.Address() + offsetof(VmpMeshRecord, name));
        slot.indices = vmp.Address() + rec->indexList;
        slot.sourceVertices = vmp.Address() + rec->sourceVertices;
        if (rec->flags & kMeshSkinned) {
            if (version < 6) slot.drawableVertices = NewZeroed(Bytes(rec->vertexCount, 16));
            else slot.skin = NewZeroed(sizeof(CpuSkinMesh));
        }
    }
}

GuestAddress WalkToItem(GuestPtr<VmpBlock> vmp, uint32_t number) {
    GuestAddress at = vmp.Address() + vmp->itemStream;
    for (uint32_t i = 0; i < number; ++i) {
        const uint8_t type = Load8(at);
        if (type >= kVmpItemTypes) break;
        at += kVmpItemSizes[type];
    }
    return at;
}

void BuildLinks(GuestPtr<ModelInstance> instance, GuestPtr<VmpBlock> vmp, GuestPtr<ModelResource> model) {
    const uint32_t count = vmp->linkCount;
    instance->links = NewZeroed(Bytes(count, sizeof(LinkSlot)));
    for (uint32_t i = 0; i < count; ++i) {
        const GuestAddress rec = vmp.Address() + vmp->linkRecords + kVmpLinkRecordSize * i;
        LinkSlot& slot = instance->links[i];
        for (uint32_t k = 0; k < kVmpLinkNames; ++k) {
            const GuestAddress name = rec + kVmpNameSize * k;
            if (Load8(name) == 0) break;
            GuestPtr<SceneNode> node = FindListNodeMatching(model, name);
            slot.nodes[k] = node.Address();
            if (!node || node->transformMode != 1) continue;
            for (uint32_t c = 0; c < MeshListCount(model); ++c) {
                if (FirstBindingNode(MeshAt(model, c)) == node) {
                    slot.meshes[k] = MeshAt(model, c).Address();
                    break;
                }
            }
        }
        slot.script = WalkToItem(vmp, Load32(rec + 256));
    }
}

}  // namespace

// ---- the description ----------------------------------------------------------------------

uint32_t ValidateVmpBlock(GuestAddress block, uint32_t size) {
    return VmpRefusal(BlockReader{block, size, {}, {}}) == nullptr ? 1 : 0;
}
GUEST_ROUTINE(ValidateVmpBlock);

GuestAddress VmpItemStreamEnd(GuestPtr<VmpBlock> block) {
    GuestAddress at = block.Address() + block->itemStream;
    for (uint32_t i = 0; i < block->itemCount; ++i) {
        const uint8_t type = Load8(at);
        if (type >= kVmpItemTypes) break;
        at += kVmpItemSizes[type];
    }
    return at;
}

// ---- the record ---------------------------------------------------------------------------

void ClearModelInstance(GuestPtr<ModelInstance> instance) {
    std::memset(HostPtr(instance.Address()), 0, kModelInstanceRecordSize);
}
GUEST_ROUTINE_AT(0x821F2E90, ClearModelInstance);

uint32_t GetInstancePartCount(GuestPtr<ModelInstance> instance) {
    return instance->vmp ? uint32_t(instance->vmp->nodeCount) : 0u;
}
GUEST_ROUTINE_AT(0x821F2EC8, GetInstancePartCount);

GuestAddress GetInstancePartRecords(GuestPtr<ModelInstance> instance) {
    return instance->vmp ? instance->vmp.Address() + instance->vmp->nodeRecords : 0u;
}
GUEST_ROUTINE_AT(0x821F2EE8, GetInstancePartRecords);

void DestroyModelInstance(GuestPtr<ModelInstance> instance) {
    ModelInstance& r = *instance;
    if (r.model) {
        CallVirtual<void>(r.model.Address(), 0, 1u);
        r.model = nullptr;
    }
    FreeWord(instance.Address() + offsetof(ModelInstance, nodes));
    if (r.materials) {
        for (uint32_t i = 0; i < r.materialCount; ++i) {
            const GuestAddress at = r.materials + 4 * i;
            if (const GuestAddress m = Load32(at)) {
                CallVirtual<void>(m, 0, 1u);
                Store32(at, 0);
            }
        }
        FreeWord(instance.Address() + offsetof(ModelInstance, materials));
    }
    r.materialCount = 0;
    if (r.meshes) {
        for (uint32_t i = 0; i < r.meshCount; ++i) {
            InstanceMesh& slot = r.meshes[i];
            if (GuestPtr<CpuSkinMesh> skin = slot.skin) {
                const GuestAddress s = skin.Address();
                FreeWord(s + offsetof(CpuSkinMesh, sourceVertices));
                FreeWord(s + offsetof(CpuSkinMesh, drawableVertices));
                platform::VectorEraseAll(GuestPtr<platform::WordVector>(s + offsetof(CpuSkinMesh, triangleOrder)));
                FreeWord(s + offsetof(CpuSkinMesh, triangles));
                FreeWord(s + offsetof(CpuSkinMesh, boneMatrices));
                FreeWord(s + offsetof(CpuSkinMesh, bindMatrices));
                DeleteCpuSkinMesh(skin, 1);
                slot.skin = nullptr;
            }
            FreeWord(r.meshes.Address() + sizeof(InstanceMesh) * i + offsetof(InstanceMesh, drawableVertices));
        }
        FreeWord(instance.Address() + offsetof(ModelInstance, meshes));
    }
    r.meshCount = 0;
    if (r.bindings) {
        DeleteInstanceBindings(r.bindings, 3);
        r.bindings = nullptr;
    }
    FreeWord(instance.Address() + offsetof(ModelInstance, links));
    FreeWord(instance.Address() + offsetof(ModelInstance, words));
    r.vmp = nullptr;
    r.optionsHigh = 0;
    r.options = 0;
    r.itemStreamEnd = 0;
}
GUEST_ROUTINE_AT(0x821F5538, DestroyModelInstance);

uint8_t CreateModelInstance(GuestPtr<ModelInstance> instance, GuestAddress data, uint32_t options, uint32_t size) {
    DestroyModelInstance(instance);
    if (platform::ValidateParHeader(data, size) == 0) return 0;
    instance->optionsHigh = 0;
    instance->options = options;
    GuestStackFrame frame(sizeof(platform::ResourceTable));
    GuestPtr<platform::ResourceTable> table(frame.Take(sizeof(platform::ResourceTable), 8));
    platform::InitResourceTable(table, data, size);
    if (table->count < 2) return 0;

    GuestPtr<TextureResourceManager> textures(Load32(kTextureResourceManagerWordAddress));
    if (textures) textures->noSharing = 1;
    GuestPtr<ModelResource> model(NewZeroed(sizeof(ModelResource)));
    ModelResourceConstruct(model);
    instance->model = model;
    const GuestAddress modelData = platform::GetResourceEntry(table, 0);
    const GuestAddress package = platform::GetResourceEntry(table, 1);
    const uint8_t result = static_cast<uint8_t>(LoadModelResource(
        model, modelData, package, 0, 1, 0, 0, EntryExtent(table, 0, data, size), EntryExtent(table, 1, data, size)));
    if (textures) textures->noSharing = 0;

    for (uint32_t c = 0; c < MeshListCount(model); ++c) {
        GuestPtr<ModelMesh> mesh = MeshAt(model, c);
        if (GetModelByte196IfEnabled(mesh) == 0) continue;
        if (GuestPtr<SceneNode> node = FirstBindingNode(mesh)) SetNodeInheritsTransform(node, 0);
    }

    if (table->count < 3) return result;
    GuestPtr<VmpBlock> vmp(platform::GetResourceEntry(table, 2));
    instance->vmp = vmp;
    if (vmp->tag[0] != 'V' || vmp->tag[1] != 'M' || vmp->tag[2] != 'P') {
        instance->vmp = nullptr;
        return 0;
    }
    // Departure: the description is checked
    // against its bytes, and a block an instance was created on (its binding
    // names are pointers now, its scripts hold that instance's state) is not
    // used again. Either is handled like a wrong tag.
    if (vmp->boundMark == kVmpBoundMark) {
        ZUK_LOG_WARN("io", "model data at {:08X}: its description already serves an instance; not created again", data);
        instance->vmp = nullptr;
        return 0;
    }
    if (const char* why = VmpRefusal(BlockReader{vmp.Address(), EntryExtent(table, 2, data, size), {}, {}})) {
        ZUK_LOG_WARN("io", "model data at {:08X}: its description is refused ({})", data, why);
        instance->vmp = nullptr;
        return 0;
    }
    vmp->boundMark = kVmpBoundMark;
    const uint32_t version = vmp->version;

    if ((options & 3) != 0 && vmp->nodeCount != 0) {
        const uint32_t count = vmp->nodeCount;
        instance->nodes = NewZeroed(Bytes(count, 4));
        for (uint32_t i = 0; i < count; ++i) {
            const GuestAddress rec = vmp.Address() + vmp->nodeRecords + kVmpNodeRecordSize * i;
            const GuestAddress name = vmp.Address() + vmp->nodeNameArea + Load32(rec + kVmpNodeNameOffset);
            GuestPtr<SceneNode> node = FindNamedNode(model, name, 1);
            Store32(instance->nodes + 4 * i, node.Address());
            if (node) SetNodeInheritsTransform(node, 0);
        }
    }
    if (version != 0 && vmp->materialCount != 0) BuildMaterials(instance, vmp, model);
    if (version > 1 && vmp->meshCount != 0) BuildMeshes(instance, vmp, model);
    // The skin copies read the model data only once the loader accepted it.
    if (version >= 6 && (options & 1) != 0 && result != 0) BuildCpuSkinMeshes(instance, modelData, 0);
    if (version > 2 && vmp->bindingCount != 0) {
        const uint32_t count = vmp->bindingCount;
        const GuestAddress block = NewZeroed(Bytes(count, sizeof(InstanceBinding)) + 4);
        Store32(block, count);
        instance->bindings = block + 4;
        for (uint32_t i = 0; i < count; ++i)
            BindInstanceRecord(instance->bindings + i, vmp,
                               vmp.Address() + vmp->bindingRecords + kVmpBindingRecordSize * i, model);
    }
    if (version > 3 && vmp->linkCount != 0) BuildLinks(instance, vmp, model);
    if (vmp->wordCount != 0) {
        instance->words = NewZeroed(Bytes(vmp->wordCount, 4));
        vmp->wordTable = instance->words;
    }
    instance->textureAnims = 0;
    if (version > 4 && vmp->textureAnimCount != 0) instance->textureAnims = vmp.Address() + vmp->textureAnimRecords;
    instance->itemStreamEnd = VmpItemStreamEnd(vmp);
    return result;
}
GUEST_ROUTINE_AT(0x821F5910, CreateModelInstance);

// ---- bindings -------------------------------------------------------------------------------

GuestAddress LookupSetEntry32(GuestAddress set, int32_t index) {
    if (set == 0) return 0;
    GuestPtr<InstanceBinding> binding(set);
    const GuestAddress table = binding->nodePoses;
    if (!binding->record || table == 0) return 0;
    if (index < 0 || index >= static_cast<int32_t>(binding->record->nodeNameCount)) return 0;
    return table + kNodePoseSize * static_cast<uint32_t>(index);
}
GUEST_ROUTINE_AT(0x82207EC8, LookupSetEntry32);

void BindInstanceRecord(GuestPtr<InstanceBinding> binding, GuestPtr<VmpBlock> vmp, GuestPtr<VmpBindingRecord> record,
                        GuestPtr<ModelResource> model) {
    binding->record = record;
    record->materialNames = record->materialNames + vmp.Address();
    record->nodeNames = record->nodeNames + vmp.Address();
    const uint32_t n = record->materialNameCount;
    binding->materialSlots = 0;
    if (n != 0) {
        binding->materialSlots = NewZeroed(4 * n);
        for (uint32_t i = 0; i < n; ++i) {
            GuestPtr<TextureEntry> entry(FindTextureEntryByName(model, record->materialNames + kVmpNameSize * i));
            // A name no texture entry has leaves its slot empty.
            if (!entry) continue;
            GuestPtr<TextureObject> texture(GetTextureOrDefault(entry));
            Store32(binding->materialSlots + 4 * i, WrapBorrowedBlock(texture.Address()).Address());
            entry->uvScale[0] = 1.0f, entry->uvScale[1] = 1.0f;
            entry->uvOffset[0] = 0.0f, entry->uvOffset[1] = 0.0f;
            if (texture) {
                texture->pair68[0] = 1.0f, texture->pair68[1] = 1.0f;
                texture->pair70[0] = 0.0f, texture->pair70[1] = 0.0f;
            }
        }
    }
    const uint32_t m = record->nodeNameCount;
    binding->nodePoses = 0;
    if (m == 0) return;
    binding->nodePoses = NewZeroed(kNodePoseSize * m);
    GuestStackFrame frame(sizeof(framework::Matrix44));
    GuestPtr<framework::Matrix44> local(frame.Take(sizeof(framework::Matrix44), 16));
    for (uint32_t i = 0; i < m; ++i) {
        const GuestAddress pose = binding->nodePoses + kNodePoseSize * i;
        GuestPtr<SceneNode> node = FindListNodeMatching(model, record->nodeNames + kVmpNameSize * i);
        if (!node) {
            StoreFloat(pose + 12, 1.0f);
            StoreFloat(pose + 28, 1.0f);
            continue;
        }
        std::memcpy(HostPtr(local.Address()), HostPtr(node.Address() + offsetof(SceneNode, localMatrix)), 64);
        for (uint32_t row = 0; row < 3; ++row) StoreFloat(local.Address() + 16 * row + 12, 0.0f);
        StoreFloat(local.Address() + 60, 1.0f);
        std::memcpy(HostPtr(pose), HostPtr(local.Address() + 48), 12);
        StoreFloat(pose + 12, 1.0f);
        framework::Mat44ToEulerXYZ(local, pose + 16, pose + 20, pose + 24);
        StoreFloat(pose + 28, 0.0f);
    }
}
GUEST_ROUTINE_AT(0x82207F00, BindInstanceRecord);

void ReleaseInstanceBinding(GuestPtr<InstanceBinding> binding) {
    if (binding->materialSlots) {
        for (uint32_t i = 0; binding->record && i < binding->record->materialNameCount; ++i) {
            const GuestAddress at = binding->materialSlots + 4 * i;
            if (const GuestAddress holder = Load32(at)) {
                render::ReleaseTextureSet(holder);
                OperatorDelete(holder);
                Store32(at, 0);
            }
        }
        FreeWord(binding.Address() + offsetof(InstanceBinding, materialSlots));
    }
    FreeWord(binding.Address() + offsetof(InstanceBinding, nodePoses));
}
GUEST_ROUTINE(ReleaseInstanceBinding);

GuestAddress DeleteInstanceBindings(GuestPtr<InstanceBinding> bindings, uint32_t flags) {
    if (flags & 2) {
        const GuestAddress block = bindings.Address() - 4;
        for (uint32_t i = Load32(block); i-- > 0;) ReleaseInstanceBinding(bindings + i);
        if (flags & 1) OperatorDelete(block);
        return block;
    }
    ReleaseInstanceBinding(bindings);
    if (flags & 1) OperatorDelete(bindings.Address());
    return bindings.Address();
}
GUEST_ROUTINE(DeleteInstanceBindings);

uint32_t GetInstanceBindingCount(GuestPtr<ModelInstance> instance) {
    GuestPtr<VmpBlock> vmp = instance->vmp;
    return vmp && vmp->version >= 3 ? uint32_t(vmp->bindingCount) : 0u;
}
GUEST_ROUTINE(GetInstanceBindingCount);

uint32_t IsInstanceBindingIndexValid(GuestPtr<ModelInstance> instance, uint32_t index) {
    return index < GetInstanceBindingCount(instance) ? 1 : 0;
}
GUEST_ROUTINE(IsInstanceBindingIndexValid);

GuestPtr<InstanceBinding> GetInstanceBinding(GuestPtr<ModelInstance> instance, uint32_t index) {
    if (!IsInstanceBindingIndexValid(instance, index) || !instance->bindings) return nullptr;
    return instance->bindings + index;
}
GUEST_ROUTINE(GetInstanceBinding);

void RunInstanceBindings(GuestPtr<ModelInstance> instance, GuestAddress argument) {
    for (uint32_t i = 0; i < GetInstanceBindingCount(instance); ++i) {
        if (!IsInstanceBindingIndexValid(instance, i)) continue;
        GuestPtr<InstanceBinding> b = GetInstanceBinding(instance, i);
        if (!b) continue;
        const uint32_t kind = b->record ? b->record->kind : 0u;
        if (kind >= kBindingHandlerCount) continue;
        const GuestAddress handler = Load32(kBindingHandlerTableAddress + 4 * kind);
        if (handler != 0) CallGuest<void>(handler, b.Address(), argument);
    }
}
GUEST_ROUTINE_AT(0x822086B8, RunInstanceBindings);

GuestPtr<render::TextureSetHolder> WrapBorrowedBlock(GuestAddress block) {
    GuestPtr<render::TextureSetHolder> holder(NewZeroed(sizeof(render::TextureSetHolder)));
    holder->textures = block;
    holder->count = 1;
    holder->borrowed = 1;
    return holder;
}
GUEST_ROUTINE(WrapBorrowedBlock);

// ---- materials ------------------------------------------------------------------------------

void EmptyInstanceRoutineA() {}
GUEST_ROUTINE_AT(0x821F3E08, EmptyInstanceRoutineA);

void EmptyInstanceRoutineB() {}
GUEST_ROUTINE_AT(0x821F3E30, EmptyInstanceRoutineB);

uint32_t GetInstanceWord268(GuestAddress object) { return Load32(object + 268); }
GUEST_ROUTINE_AT(0x821F3FC8, GetInstanceWord268);

GuestPtr<InstanceMaterial> DeleteInstanceMaterial(GuestPtr<InstanceMaterial> material, uint32_t flags) {
    MaterialDestructBase(material.Address());
    if (flags & 1) OperatorDelete(material.Address());
    return material;
}
GUEST_ROUTINE(DeleteInstanceMaterial);

uint32_t InstanceMaterialCopySurfaces(GuestPtr<InstanceMaterial> material, GuestPtr<ModelMesh> target,
                                      uint32_t colourSelector, uint32_t depthSelector) {
    GuestPtr<VmpMaterialEntry> entry = material->entry;
    const uint32_t flags = entry ? uint32_t(entry->flags) : 0u;
    if (Load8(kLateStageFlagAddress) == 0 && (flags & kMaterialLateCopy)) return 0;
    if ((flags & kMaterialClearSelectors) || (entry && entry->blendType == 2)) {
        colourSelector &= ~0x800u;
        depthSelector &= ~0x200u;
    }
    return CallRegistered<&BindParamBlockShaders>(GuestPtr<ParamBlockObject>(material.Address()), target,
                                                  colourSelector, depthSelector);
}
GUEST_ROUTINE_AT(0x821F2E40, InstanceMaterialCopySurfaces);

void ApplyInstanceMaterialBlend(GuestPtr<InstanceMaterial> material) {
    GetLinkTexture(GuestPtr<ParamBlockObject>(material.Address()));
    GuestPtr<RenderDeviceWrapper> w = GraphicsRootRecord() ? GraphicsRootRecord()->wrapper : nullptr;
    if (!w) return;
    GuestPtr<VmpMaterialEntry> entry = material->entry;
    const uint32_t type = entry ? uint32_t(entry->blendType) : 7u;
    const bool alphaTest = entry && type == 0 && (entry->flags & kMaterialAlphaTest);
    struct Blend {
        uint32_t op, source, destination;
    };
    static constexpr Blend kBlends[12] = {{0, 0, 0}, {0, 6, 7}, {0, 6, 1}, {4, 6, 1}, {0, 0, 4}, {0, 1, 4},
                                          {4, 1, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 8, 4}};
    if (type == 0) {
        SetCachedRenderState(w, 6, 0);
    } else if (type <= 6 || type == 11) {
        SetCachedRenderState(w, 6, 1);
        ForwardWithZeroArg(w, kBlends[type].op);
        if (type == 1) SetBlendFactors(w, kBlends[type].source, kBlends[type].destination, 1, 7);
        else SetBlendFactorsAlphaOne(w, kBlends[type].source, kBlends[type].destination);
    }
    if (alphaTest) {
        SetCachedRenderState(w, 3, 1);
        SetAlphaFuncAndRef(w, 4, 0.0f);
    } else {
        SetCachedRenderState(w, 3, 0);
    }
}
GUEST_ROUTINE_AT(0x821F3FD8, ApplyInstanceMaterialBlend);

// ---- CPU skin meshes ------------------------------------------------------------------------

GuestPtr<CpuSkinMesh> DeleteCpuSkinMesh(GuestPtr<CpuSkinMesh> skin, uint32_t flags) {
    if (skin->triangleOrder.begin) OperatorDelete(skin->triangleOrder.begin);
    skin->triangleOrder.begin = 0;
    skin->triangleOrder.end = 0;
    skin->triangleOrder.capacity = 0;
    if (flags & 1) OperatorDelete(skin.Address());
    return skin;
}
GUEST_ROUTINE(DeleteCpuSkinMesh);

}  // namespace game::render
