// The model resource loader and the copy of a loaded resource.
#include "game/render/model/model_loader.h"

#include <cmath>
#include <cstring>

#include "game/platform/files/par_data.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "game/render/collision/collision_shape.h"
#include "game/render/device/textures.h"
#include "game/render/materials/param_block.h"
#include "game/render/materials/texture_entry.h"
#include "game/render/mesh/bone_palette.h"
#include "game/render/mesh/geometry_storage.h"
#include "game/render/mesh/mesh_bounds.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/model/collision_mesh.h"
#include "game/render/model/detail_levels.h"
#include "game/render/model/model_data.h"
#include "game/render/model/model_element_lists.h"
#include "game/render/model/model_elements.h"
#include "game/render/model/morph_targets.h"

namespace game::render {

namespace {

struct SectionViews {
    GuestAddress section = 0;
    GuestAddress tableA = 0;
    GuestAddress tableB = 0;
    GuestAddress data = 0;

    int32_t Count() const { return static_cast<int32_t>(Load32(section + 16)); }
    GuestAddress Record(int32_t i) const { return data + Load32(tableA + 4 * static_cast<uint32_t>(i)); }
};

// The eleven sections the loader may expect, in file order.
enum SectionSlot { kPtr, kPme, kPma, kPte, kPbl, kPlo, kPmu, kPco, kPcm, kPbt, kPik, kSlotCount };

// Finds the section `tag` at `position` into `view`; the next position or 0.
GuestAddress Find(GuestAddress position, const char* tag, int32_t minimumMajor, SectionViews& view) {
    ModelSectionView v;
    const GuestAddress next = FindModelSectionView(position, tag, minimumMajor, v);
    if (next == 0) return 0;
    view.section = v.section;
    view.tableA = v.tableA;
    view.tableB = v.tableB;
    view.data = v.data;
    return next;
}

GuestPtr<platform::WordVector> ListOf(GuestPtr<ModelResource> resource, ModelElementList list) {
    return GuestPtr<platform::WordVector>(resource.Address() + offsetof(ModelResource, elementLists) +
                                          sizeof(ElementList) * list);
}

uint32_t ListCount(GuestPtr<ModelResource> resource, ModelElementList list) {
    return platform::VectorWordCount(resource->elementLists[list].items);
}

void Reserve(GuestPtr<ModelResource> resource, ModelElementList list, int32_t count) {
    platform::VectorReserveWords(ListOf(resource, list), count < 0 ? 0u : static_cast<uint32_t>(count));
}

// Node `index` of the resource's list; none for a negative index or one past it.
GuestPtr<SceneNode> NodeByIndex(GuestPtr<ModelResource> resource, int32_t index) {
    if (index < 0) return GuestPtr<SceneNode>(nullptr);
    return ResolveNodeIndex(resource, static_cast<uint32_t>(index));
}

// Phase 1: the section walk. False when a section is missing, of another
// tag or below its minimum version.
bool WalkSections(GuestAddress modelData, SectionViews (&views)[kSlotCount]) {
    GuestAddress position = modelData + Load32(modelData + 8);
    struct Step {
        SectionSlot slot;
        const char* tag;
        int32_t minimum;
    };
    static constexpr Step kAlways[] = {{kPtr, "PTR", 2}, {kPme, "PME", 3}, {kPma, "PMA", 2}, {kPte, "PTE", 3},
                                       {kPbl, "PBL", 2}, {kPlo, "PLO", 2}, {kPmu, "PMU", 2}};
    for (const Step& step : kAlways)
        if ((position = Find(position, step.tag, step.minimum, views[step.slot])) == 0) return false;
    if (CompareThreeByteKey(modelData, 2, 2, 0) && (position = Find(position, "PCO", 2, views[kPco])) == 0)
        return false;
    if (CompareThreeByteKey(modelData, 3, 0, 7)) {
        if ((position = Find(position, "PCM", 0, views[kPcm])) == 0) return false;
    } else if (CompareThreeByteKey(modelData, 3, 0, 4)) {
        // Validated and skipped: nothing is built from this early form.
        SectionViews skipped;
        if ((position = Find(position, "PBT", 0, skipped)) == 0) return false;
    }
    if (CompareThreeByteKey(modelData, 3, 0, 12) && (position = Find(position, "PBT", 0, views[kPbt])) == 0)
        return false;
    if (CompareThreeByteKey(modelData, 3, 3, 0) && (position = Find(position, "PIK", 0, views[kPik])) == 0)
        return false;
    return true;
}

void BuildNodes(GuestPtr<ModelResource> resource, const SectionViews& ptr, uint8_t nodePass) {
    for (int32_t i = 0; i < ptr.Count(); ++i) {
        GuestPtr<SceneNode> node = i == 0 ? resource->root : CreateResourceNode(resource);
        ReadNodeRecord(node, ptr.section, ptr.Record(i));
    }
    const bool scaleSources = CompareThreeByteKey(ptr.section, 2, 0, 3) != 0;
    for (int32_t i = 0; i < ptr.Count(); ++i) {
        const GuestAddress record = ptr.Record(i);
        GuestPtr<SceneNode> node = NodeByIndex(resource, i);
        if (!node) continue;
        node->parent = NodeByIndex(resource, static_cast<int32_t>(Load32(record + 44)));
        node->nextSibling = NodeByIndex(resource, static_cast<int32_t>(Load32(record + 52)));
        node->firstChild = NodeByIndex(resource, static_cast<int32_t>(Load32(record + 48)));
        if (scaleSources) SetNodeScaleSource(node, NodeByIndex(resource, static_cast<int32_t>(Load32(record + 280))));
    }
    UpdateNodeTree(resource);
    if (nodePass)
        for (int32_t i = 0; i < ptr.Count(); ++i)
            if (GuestPtr<SceneNode> node = NodeByIndex(resource, i)) UpdateNodeIdentityFlag(node);
}

void BuildTextures(GuestPtr<ModelResource> resource, const SectionViews& pte, GuestAddress texturePackage,
                   uint32_t packageSize, GuestAddress textureSuffix) {
    GuestStackFrame frame(sizeof(platform::ResourceTable));
    GuestPtr<platform::ResourceTable> table = frame.Alloc<platform::ResourceTable>();
    table->classWord = platform::kResourceTableClass;
    GuestPtr<platform::ResourceTable> handed(nullptr);
    if (texturePackage != 0 && pte.Count() >= 1) {
        // A package that does not fit its size binds nothing: the builders
        // then find no image in it and use loose files or placeholders.
        platform::LoadParFile(table, texturePackage, packageSize);
        handed = table;
    }
    Reserve(resource, kTextureList, pte.Count());
    for (int32_t i = 0; i < pte.Count(); ++i) {
        GuestPtr<TextureEntry> entry = CreatePteElement(resource);
        BuildTextureEntry(entry, pte.section, pte.Record(i), handed, textureSuffix, packageSize);
        const GuestAddress texture = GetTextureOrDefault(entry);
        if (texture != 0 && GetTextureKind(texture) == 3) {
            Store32(texture + 96, 2);
            Store32(texture + 92, 6);
            Store32(texture + 76, 2);
            Store32(texture + 80, 2);
            Store32(texture + 84, 0);
        }
    }
}

void BuildMeshes(GuestPtr<ModelResource> resource, const SectionViews& pme, uint32_t storageKind,
                 uint8_t meshKindOverride) {
    Reserve(resource, kMeshList, pme.Count());
    const bool v305 = CompareThreeByteKey(pme.section, 3, 0, 5) != 0;
    const bool v312 = CompareThreeByteKey(pme.section, 3, 1, 2) != 0;
    const bool v319 = CompareThreeByteKey(pme.section, 3, 1, 9) != 0;
    for (int32_t i = 0; i < pme.Count(); ++i) {
        const GuestAddress record = pme.Record(i);
        const uint32_t kind = Load32(record + 8), format = Load32(record + 64);
        GuestPtr<ModelMesh> mesh(nullptr);
        if (kind == 4) {
            mesh = CreatePmeElement(resource, 2, format, Load32(record + 68), v305 ? Load32(record + 196) : 0,
                                    Load32(record + 80), 1, 0, 0);
        } else if (!v312) {
            mesh =
                CreatePmeElement(resource, storageKind, format, Load32(record + 68), 0, Load32(record + 80), 1, 0, 0);
        } else {
            const uint32_t kindOfStorage = meshKindOverride != 0 && kind == 2 ? 2 : storageKind;
            mesh = CreatePmeElement(resource, kindOfStorage, format, Load32(record + 68), Load32(record + 196),
                                    Load32(record + 80), (format & 0x8000) == 0 ? 1 : 0, 0, v319 ? record + 272 : 0);
        }
        BuildMeshGeometry(mesh, pme.section, GuestPtr<PmeRecord>(record));
        // A storage the allocator could not serve has no declaration to make.
        if (mesh->storage) CreateVertexDeclaration(mesh->storage);
    }
}

void BuildDetailGroups(GuestPtr<ModelResource> resource, const SectionViews& plo) {
    Reserve(resource, kPloList, plo.Count());
    for (int32_t i = 0; i < plo.Count(); ++i) {
        const GuestAddress record = plo.Record(i);
        if (static_cast<int32_t>(Load32(record + 48)) <= 0) continue;
        GuestPtr<PloElement> element =
            CreatePloElement(resource, NodeByIndex(resource, static_cast<int32_t>(Load32(record + 44))));
        BuildPloElement(element, record);
        // Departure: the first node of transform mode 1 on the first-child chain from
        // level 0's node; the walk is bounded by the node count.
        GuestPtr<SceneNode> node = GetPloLevel(element, 0)->node;
        for (uint32_t steps = 0; node && steps < resource->nodes.count && node->transformMode != 1; ++steps)
            node = node->firstChild;
        if (!node || node->transformMode != 1) continue;
        for (uint32_t m = 0; m < ListCount(resource, kMeshList); ++m) {
            GuestPtr<ModelMesh> mesh(ElementListEntry(resource, kMeshList, static_cast<int32_t>(m)));
            const platform::WordVector& bindings = mesh->bindings.items;
            if (platform::VectorWordCount(bindings) == 0) continue;
            GuestPtr<MeshNodeBinding> first(Load32(bindings.begin));
            if (!first || first->node != node) continue;
            if (GetModelByte196IfEnabled(mesh)) element->pivot = GetMeshRootBone(mesh, -1);
            break;
        }
    }
}

void BuildCollision(GuestPtr<ModelResource> resource, GuestAddress modelData, const SectionViews (&views)[kSlotCount]) {
    if (CompareThreeByteKey(modelData, 3, 0, 7)) {
        const SectionViews& pcm = views[kPcm];
        Reserve(resource, kPcmList, pcm.Count());
        const bool wide = CompareThreeByteKey(pcm.section, 0, 0, 2) != 0;
        for (int32_t i = 0; i < pcm.Count(); ++i) {
            const GuestAddress record = pcm.Record(i);
            GuestPtr<CollisionMeshData> mesh =
                CreatePcmElement(resource, Load32(record + 44), wide ? Load32(record + 100) : 0, Load32(record + 56));
            ReadCollisionMeshData(mesh, pcm.section, record);
        }
    }
    if (CompareThreeByteKey(modelData, 2, 2, 0)) {
        const SectionViews& pco = views[kPco];
        Reserve(resource, kPcoList, pco.Count());
        for (int32_t i = 0; i < pco.Count(); ++i) {
            const GuestAddress record = pco.Record(i);
            GuestPtr<CollisionShape> shape = CreatePcoElement(
                resource, NodeByIndex(resource, static_cast<int32_t>(Load32(record + 44))), Load32(record + 8));
            if (shape) CallVirtual<void>(shape.Address(), 7, pco.section, record);
        }
    }
}

// Step 22 of the load: the sphere around every mesh's sphere.
void SphereAroundMeshes(GuestPtr<ModelResource> resource) {
    const float lo = LoadFloat(kBoundsInitialMinimumAddress), hi = LoadFloat(kBoundsInitialMaximumAddress);
    float minimum[3] = {lo, lo, lo}, maximum[3] = {hi, hi, hi};
    for (uint32_t m = 0; m < ListCount(resource, kMeshList); ++m) {
        GuestPtr<ModelMesh> mesh(ElementListEntry(resource, kMeshList, static_cast<int32_t>(m)));
        if (!mesh) continue;
        UpdateMeshBounds(mesh, 1);
        const float centre[3] = {mesh->sphereCentre.x, mesh->sphereCentre.y, mesh->sphereCentre.z};
        const float radius = mesh->sphereRadius;
        for (int k = 0; k < 3; ++k) {
            if (centre[k] - radius < minimum[k]) minimum[k] = centre[k] - radius;
            if (centre[k] + radius > maximum[k]) maximum[k] = centre[k] + radius;
        }
    }
    const float half = LoadFloat(kHalfAddress);
    float h[3];
    for (int k = 0; k < 3; ++k) {
        h[k] = (maximum[k] - minimum[k]) * half;
        resource->sphereCentre[k] = minimum[k] + h[k];
    }
    resource->sphereCentre[3] = LoadFloat(kOneAddress);
    resource->sphereRadius = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
}

}  // namespace

uint32_t LoadModelResource(GuestPtr<ModelResource> resource, GuestAddress modelData, GuestAddress texturePackage,
                           GuestAddress textureSuffix, uint32_t storageKind, uint8_t nodePass, uint8_t meshKindOverride,
                           uint32_t modelDataSize, uint32_t packageSize) {
    if (modelData == 0) return 0;
    CallVirtual<void>(resource.Address(), 1, modelData);
    // Departure: the console prepared the block unchecked; it is outside input, so it is
    // validated against its real size first (a refused block stays as it was).
    if (!PrepareModelDataChecked(modelData, modelDataSize)) return 0;
    if (Load8(modelData) != 'P' || Load8(modelData + 1) != 'M' || Load8(modelData + 2) != 'D') return 0;
    if (Load8(modelData + 4) < 3) return 0;
    SectionViews views[kSlotCount];
    if (!WalkSections(modelData, views)) return 0;

    BuildNodes(resource, views[kPtr], nodePass);
    BuildTextures(resource, views[kPte], texturePackage, packageSize, textureSuffix);

    const SectionViews& pmu = views[kPmu];
    Reserve(resource, kPmuList, pmu.Count());
    for (int32_t i = 0; i < pmu.Count(); ++i) BuildTextureLayerSet(CreatePmuElement(resource), pmu.Record(i));

    const SectionViews& pma = views[kPma];
    Reserve(resource, kMaterialList, pma.Count());
    for (int32_t i = 0; i < pma.Count(); ++i) BuildParamBlock(CreatePmaElement(resource), pma.section, pma.Record(i));

    BuildMeshes(resource, views[kPme], storageKind, meshKindOverride);

    const SectionViews& pbl = views[kPbl];
    Reserve(resource, kPblList, pbl.Count());
    for (int32_t i = 0; i < pbl.Count(); ++i) {
        const GuestAddress record = pbl.Record(i);
        GuestPtr<ModelMesh> base(ElementListEntry(resource, kMeshList, static_cast<int32_t>(Load32(record + 44))));
        BuildPblElement(CreatePblElement(resource, base), record);
    }

    BuildDetailGroups(resource, views[kPlo]);
    BuildCollision(resource, modelData, views);

    if (CompareThreeByteKey(modelData, 3, 0, 12)) {
        const SectionViews& pbt = views[kPbt];
        Reserve(resource, kPbtList, pbt.Count());
        for (int32_t i = 0; i < pbt.Count(); ++i) BuildPbtElement(CreatePbtElement(resource), pbt.Record(i));
    }
    if (CompareThreeByteKey(modelData, 3, 3, 0)) {
        const SectionViews& pik = views[kPik];
        Reserve(resource, kPikList, pik.Count());
        for (int32_t i = 0; i < pik.Count(); ++i) BuildPikElement(CreatePikElement(resource), pik.Record(i));
    }

    if (ListCount(resource, kMeshList) == 0) {
        const float one = LoadFloat(kOneAddress);
        for (auto& c : resource->sphereCentre) c = one;
        resource->sphereRadius = LoadFloat(kZeroAddress);
    } else {
        SphereAroundMeshes(resource);
    }
    resource->counts[0] = resource->nodes.count;
    resource->counts[1] = ListCount(resource, kPloList);
    resource->counts[2] = ListCount(resource, kPcoList);
    return 1;
}
GUEST_ROUTINE_AT(0x822AF760, LoadModelResource);

void CopyModelResource(GuestPtr<ModelResource> source, GuestPtr<ModelResource> destination, uint8_t useLiveCounts) {
    const uint32_t nodeCount = useLiveCounts ? uint32_t(source->nodes.count) : uint32_t(source->counts[0]);
    const uint32_t ploCount = useLiveCounts ? ListCount(source, kPloList) : uint32_t(source->counts[1]);
    const uint32_t pcoCount = useLiveCounts ? ListCount(source, kPcoList) : uint32_t(source->counts[2]);
    // Departure: the recorded counts are the source's word; a count past its list copies
    // only the entries the list has (the console read past the list).
    const uint32_t plo = ploCount < ListCount(source, kPloList) ? ploCount : ListCount(source, kPloList);
    const uint32_t pco = pcoCount < ListCount(source, kPcoList) ? pcoCount : ListCount(source, kPcoList);

    // 1. Nodes, 2. their links re-pointed by index.
    for (uint32_t k = 1; k < nodeCount; ++k) {
        GuestPtr<SceneNode> from = ResolveNodeIndex(source, k);
        GuestPtr<SceneNode> to = CreateResourceNode(destination);
        if (from) CopySceneNode(to, from);
    }
    auto counterpart = [&](GuestPtr<SceneNode> node) -> GuestPtr<SceneNode> {
        if (!node || node->owner != source) return GuestPtr<SceneNode>(nullptr);
        const int32_t index = GetNodeIndex(node);
        if (index < 0) return GuestPtr<SceneNode>(nullptr);
        return ResolveNodeIndex(destination, static_cast<uint32_t>(index));
    };
    for (uint32_t k = 0; k < nodeCount; ++k) {
        GuestPtr<SceneNode> s = ResolveNodeIndex(source, k), d = ResolveNodeIndex(destination, k);
        if (!s || !d) continue;
        d->parent = nullptr;
        d->parent = counterpart(s->parent);
        d->nextSibling = nullptr;
        d->nextSibling = counterpart(s->nextSibling);
        d->firstChild = nullptr;
        d->firstChild = counterpart(s->firstChild);
        SetNodeScaleSource(d, GuestPtr<SceneNode>(nullptr));
        if (GuestPtr<SceneNode> scale = counterpart(s->scaleSource)) SetNodeScaleSource(d, scale);
    }

    // 3. Textures, 4. layer sets.
    Reserve(destination, kTextureList, static_cast<int32_t>(ListCount(source, kTextureList)));
    for (uint32_t i = 0; i < ListCount(source, kTextureList); ++i)
        CopyTextureEntry(CreatePteElement(destination),
                         GuestPtr<TextureEntry>(ElementListEntry(source, kTextureList, static_cast<int32_t>(i))));
    Reserve(destination, kPmuList, static_cast<int32_t>(ListCount(source, kPmuList)));
    for (uint32_t i = 0; i < ListCount(source, kPmuList); ++i)
        CopyTextureLayerSet(CreatePmuElement(destination),
                            GuestPtr<TextureLayerSet>(ElementListEntry(source, kPmuList, static_cast<int32_t>(i))));

    // 5. Materials, their texture references re-pointed.
    Reserve(destination, kMaterialList, static_cast<int32_t>(ListCount(source, kMaterialList)));
    using Setter = void (*)(GuestPtr<ParamBlockObject>, uint32_t);
    struct Reference {
        uint32_t offset;
        Setter set;
    };
    static constexpr Reference kReferences[6] = {
        {132, &SetMaterialLinkEnabled}, {224, &SetTextureSlot0Enabled}, {232, &SetTextureSlot2Enabled},
        {228, &SetTextureSlot1Enabled}, {236, &SetTextureSlot3Enabled}, {248, &SetTextureSlot4Enabled},
    };
    for (uint32_t i = 0; i < ListCount(source, kMaterialList); ++i) {
        GuestPtr<ParamBlockObject> m(ElementListEntry(source, kMaterialList, static_cast<int32_t>(i)));
        GuestPtr<ParamBlockObject> copy = CreatePmaElement(destination);
        CallVirtual<void>(copy.Address(), 1, m.Address(), 0u);
        for (const Reference& ref : kReferences) {
            const GuestAddress entry = Load32(m.Address() + ref.offset);
            if (entry == 0) continue;
            // A reference to an entry the source does not list has no
            // counterpart: the field stays as the value copy left it and its
            // slot is not enabled.
            const int32_t index = GetTextureEntryIndex(GuestPtr<TextureEntry>(entry));
            const GuestAddress mapped = ElementListEntry(destination, kTextureList, index);
            if (mapped == 0) continue;
            Store32(copy.Address() + ref.offset, mapped);
            ref.set(copy, 1);
        }
        if (const GuestAddress layers = GetLinkLayerSet(m)) {
            const int32_t index = GetTextureLayerSetIndex(GuestPtr<TextureLayerSet>(layers));
            Store32(copy.Address() + 244, ElementListEntry(destination, kPmuList, index));
        }
        UpdateParamBlockFlags(copy);
    }

    // 6. Meshes sharing the source's storages.
    Reserve(destination, kMeshList, static_cast<int32_t>(ListCount(source, kMeshList)));
    for (uint32_t i = 0; i < ListCount(source, kMeshList); ++i) {
        GuestPtr<ModelMesh> mesh(platform::OperatorNew(sizeof(ModelMesh)));
        ModelMeshConstruct(mesh, destination);
        platform::VectorAppendWord(ListOf(destination, kMeshList), mesh.Address());
        CloneModelMesh(mesh, GuestPtr<ModelMesh>(ElementListEntry(source, kMeshList, static_cast<int32_t>(i))), 1);
    }

    // 7. Morph sets on the destination's meshes of the same index.
    Reserve(destination, kPblList, static_cast<int32_t>(ListCount(source, kPblList)));
    for (uint32_t i = 0; i < ListCount(source, kPblList); ++i) {
        GuestPtr<PblElement> e(ElementListEntry(source, kPblList, static_cast<int32_t>(i)));
        const int32_t index = e->baseMesh ? GetMeshIndexInModel(GuestPtr<ModelMesh>(e->baseMesh)) : -1;
        GuestPtr<PblElement> copy =
            CreatePblElement(destination, GuestPtr<ModelMesh>(ElementListEntry(destination, kMeshList, index)));
        CopyPblElement(copy, e);
    }

    // 8. Detail groups.
    Reserve(destination, kPloList, static_cast<int32_t>(plo));
    for (uint32_t i = 0; i < plo; ++i) {
        GuestPtr<PloElement> e(ElementListEntry(source, kPloList, static_cast<int32_t>(i)));
        GuestPtr<SceneNode> n = counterpart(e->pivot);
        CopyPloElement(CreatePloElement(destination, n), e);
        if (n && n->transformMode == 2) SetNodeTransformMode(n, 2);
    }

    // 9. Collision meshes, 10. shapes.
    Reserve(destination, kPcmList, static_cast<int32_t>(ListCount(source, kPcmList)));
    for (uint32_t i = 0; i < ListCount(source, kPcmList); ++i) {
        GuestPtr<CollisionMeshData> mesh(platform::OperatorNew(sizeof(CollisionMeshData)));
        InitCollisionMesh(mesh, destination);
        platform::VectorAppendWord(ListOf(destination, kPcmList), mesh.Address());
        CopyCollisionMesh(mesh,
                          GuestPtr<CollisionMeshData>(ElementListEntry(source, kPcmList, static_cast<int32_t>(i))));
    }
    Reserve(destination, kPcoList, static_cast<int32_t>(pco));
    for (uint32_t i = 0; i < pco; ++i) {
        GuestPtr<CollisionShape> e(ElementListEntry(source, kPcoList, static_cast<int32_t>(i)));
        GuestPtr<CollisionShape> copy = CreatePcoElement(destination, counterpart(e->node), e->kind);
        if (copy) CopyCollisionShape(copy, e);
    }

    // 11. Pose blends, 12. direction records.
    Reserve(destination, kPbtList, static_cast<int32_t>(ListCount(source, kPbtList)));
    for (uint32_t i = 0; i < ListCount(source, kPbtList); ++i) {
        GuestPtr<PbtElement> element(platform::OperatorNew(sizeof(PbtElement)));
        InitPbtElement(element, destination);
        platform::VectorAppendWord(ListOf(destination, kPbtList), element.Address());
        CopyPoseBlend(element, GuestPtr<PbtElement>(ElementListEntry(source, kPbtList, static_cast<int32_t>(i))));
    }
    Reserve(destination, kPikList, static_cast<int32_t>(ListCount(source, kPikList)));
    for (uint32_t i = 0; i < ListCount(source, kPikList); ++i) {
        GuestPtr<PikElement> element(platform::OperatorNew(sizeof(PikElement)));
        InitDirectionRecord(element, destination.Address());
        platform::VectorAppendWord(ListOf(destination, kPikList), element.Address());
        CopyDirectionRecord(element, GuestPtr<PikElement>(ElementListEntry(source, kPikList, static_cast<int32_t>(i))));
    }

    // 13. Counts and flags, index lists, the node tree; 14. the bounds.
    for (int k = 0; k < 3; ++k) destination->counts[k] = uint32_t(source->counts[k]);
    destination->cullingEnabled = source->cullingEnabled;
    destination->word248 = uint32_t(source->word248);
    ReserveMeshIndexLists(destination, ListCount(destination, kMeshList));
    UpdateNodeTree(destination);
    SphereAroundMeshes(destination);
}
GUEST_ROUTINE_AT(0x822AECE0, CopyModelResource);

}  // namespace game::render
