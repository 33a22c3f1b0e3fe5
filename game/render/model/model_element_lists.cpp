// The element lists of a model resource: one creation and one clearing
// routine per list, the clearing of a whole resource and its deleting
// destructor.
#include "game/render/model/model_element_lists.h"

#include <cstring>

#include "game/platform/empty_routines.h"
#include "game/platform/memory.h"
#include "game/render/collision/collision_shape.h"
#include "game/render/model/collision_mesh.h"
#include "game/render/model/detail_levels.h"
#include "game/render/model/model_elements.h"
#include "game/render/model/model_loader.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/model/morph_targets.h"
#include "game/render/materials/param_block.h"
#include "game/render/materials/texture_entry.h"

namespace game::render {

namespace {

GuestPtr<platform::WordVector> ElementListOf(GuestPtr<ModelResource> resource, ModelElementList list) {
    return GuestPtr<platform::WordVector>(resource.Address() + offsetof(ModelResource, elementLists) +
                                          sizeof(ElementList) * list);
}

template <class T>
GuestPtr<T> Allocate(uint32_t size = sizeof(T)) {
    return GuestPtr<T>(platform::OperatorNew(size));
}

// Appends the element to its list and hands it back.
template <class T>
GuestPtr<T> Append(GuestPtr<ModelResource> resource, ModelElementList list, GuestPtr<T> element) {
    platform::VectorAppendWord(ElementListOf(resource, list), element.Address());
    return element;
}

// Tears down every nonzero entry in list order, then empties the list.
template <class Teardown>
void ClearList(GuestPtr<ModelResource> resource, ModelElementList list, Teardown teardown) {
    GuestPtr<platform::WordVector> vector = ElementListOf(resource, list);
    // The entries are read from the list as it stands at each step; a
    // teardown never changes the list it is in.
    for (GuestAddress at = vector->begin; at < vector->end; at += 4)
        if (const GuestAddress element = Load32(at)) teardown(element);
    platform::VectorEraseAll(vector);
}

void DeleteElementThroughClass(GuestAddress object) { CallVirtual<void>(object, 0, 1u); }

// The six per-pass index lists, in the order the console reserves them.
constexpr uint32_t kIndexListOrder[6] = {0, 3, 1, 4, 2, 5};

}  // namespace

void ReserveMeshIndexLists(GuestPtr<ModelResource> resource, uint32_t count) {
    for (uint32_t k : kIndexListOrder)
        platform::VectorReserveWords(
            GuestPtr<platform::WordVector>(resource.Address() + offsetof(ModelResource, indexListsA) +
                                           sizeof(ElementList) * k),
            count);
}

GuestPtr<ModelMesh> CreatePmeElement(GuestPtr<ModelResource> resource, uint32_t storageKind, uint32_t format,
                                     uint32_t vertexCount, uint32_t indexFormat, uint32_t indexCount, uint32_t flagWord,
                                     uint32_t unused, GuestAddress componentTable) {
    GuestPtr<ModelMesh> mesh = Allocate<ModelMesh>();
    ModelMeshConstruct(mesh, resource);
    Append(resource, kMeshList, mesh);
    ReserveMeshIndexLists(resource, platform::VectorWordCount(resource->elementLists[kMeshList].items));
    CreateMeshStorage(mesh, storageKind, format, vertexCount, indexFormat, indexCount, flagWord, unused,
                      componentTable);
    return mesh;
}
GUEST_ROUTINE_AT(0x822AE088, CreatePmeElement);

void ClearPmeElements(GuestPtr<ModelResource> resource) {
    ClearList(resource, kMeshList, [](GuestAddress e) {
        DestroyModelMesh(e);
        platform::OperatorDelete(e);
    });
}
GUEST_ROUTINE_AT(0x822AE170, ClearPmeElements);

GuestPtr<ParamBlockObject> CreatePmaElement(GuestPtr<ModelResource> resource) {
    GuestPtr<ParamBlockObject> material = Allocate<ParamBlockObject>();
    MaterialConstruct(material, resource);
    return Append(resource, kMaterialList, material);
}
GUEST_ROUTINE_AT(0x822AE1D8, CreatePmaElement);

void ClearPmaElements(GuestPtr<ModelResource> resource) {
    ClearList(resource, kMaterialList, DeleteElementThroughClass);
}
GUEST_ROUTINE_AT(0x822AE238, ClearPmaElements);

GuestPtr<TextureEntry> CreatePteElement(GuestPtr<ModelResource> resource) {
    GuestPtr<TextureEntry> entry = Allocate<TextureEntry>();
    TextureEntryConstruct(entry, resource);
    return Append(resource, kTextureList, entry);
}
GUEST_ROUTINE_AT(0x822AE2A0, CreatePteElement);

void ClearPteElements(GuestPtr<ModelResource> resource) {
    ClearList(resource, kTextureList, [](GuestAddress e) {
        DestroyTextureEntry(GuestPtr<TextureEntry>(e));
        platform::OperatorDelete(e);
    });
}
GUEST_ROUTINE_AT(0x822AE300, ClearPteElements);

GuestPtr<PblElement> CreatePblElement(GuestPtr<ModelResource> resource, GuestPtr<ModelMesh> mesh) {
    GuestPtr<PblElement> element = Allocate<PblElement>();
    PblElementConstruct(element, resource, mesh);
    return Append(resource, kPblList, element);
}
GUEST_ROUTINE_AT(0x822AE368, CreatePblElement);

void ClearPblElements(GuestPtr<ModelResource> resource) {
    ClearList(resource, kPblList, [](GuestAddress e) {
        PblElementDestruct(e);
        platform::OperatorDelete(e);
    });
}
GUEST_ROUTINE_AT(0x822AE3D8, ClearPblElements);

GuestPtr<PloElement> CreatePloElement(GuestPtr<ModelResource> resource, GuestPtr<SceneNode> pivot) {
    GuestPtr<PloElement> element = Allocate<PloElement>();
    PloElementConstruct(element, resource, pivot);
    return Append(resource, kPloList, element);
}
GUEST_ROUTINE_AT(0x822AE440, CreatePloElement);

void ClearPloElements(GuestPtr<ModelResource> resource) {
    ClearList(resource, kPloList, [](GuestAddress e) {
        PloElementDestruct(e);
        platform::OperatorDelete(e);
    });
}
GUEST_ROUTINE_AT(0x822AE4B0, ClearPloElements);

GuestPtr<TextureLayerSet> CreatePmuElement(GuestPtr<ModelResource> resource) {
    GuestPtr<TextureLayerSet> set = Allocate<TextureLayerSet>();
    TextureLayerSetConstruct(set, resource);
    return Append(resource, kPmuList, set);
}
GUEST_ROUTINE_AT(0x822AE518, CreatePmuElement);

void ClearPmuElements(GuestPtr<ModelResource> resource) {
    ClearList(resource, kPmuList, [](GuestAddress e) {
        platform::DoNothing();
        platform::OperatorDelete(e);
    });
}
GUEST_ROUTINE_AT(0x822AE578, ClearPmuElements);

GuestPtr<CollisionShape> CreatePcoElement(GuestPtr<ModelResource> resource, GuestPtr<SceneNode> node, uint32_t kind) {
    using Construct =
        GuestPtr<CollisionShape> (*)(GuestPtr<CollisionShape>, GuestPtr<ModelResource>, GuestPtr<SceneNode>);
    struct Class {
        uint32_t size;
        Construct construct;
    };
    static constexpr Class kClasses[8] = {
        {0, nullptr},
        {224, &ShapeSphereConstruct},
        {192, &ShapeBoxConstruct},
        {224, &ShapeCapsuleConstruct},
        {224, &ShapeCapsuleConstruct},
        {208, &ConstructMeshShape},
        {192, &ConstructAuxiliaryShape},
        {192, &ShapePlainConstructSeven},
    };
    if (kind == 0 || kind > 7) return GuestPtr<CollisionShape>(nullptr);
    GuestPtr<CollisionShape> shape(platform::OperatorNew(kClasses[kind].size));
    kClasses[kind].construct(shape, resource, node);
    return Append(resource, kPcoList, shape);
}
GUEST_ROUTINE_AT(0x822AE5E0, CreatePcoElement);

void ClearPcoElements(GuestPtr<ModelResource> resource) { ClearList(resource, kPcoList, DeleteElementThroughClass); }
GUEST_ROUTINE_AT(0x822AE710, ClearPcoElements);

GuestPtr<CollisionMeshData> CreatePcmElement(GuestPtr<ModelResource> resource, uint32_t vertexCount, uint32_t wideFaces,
                                             uint32_t faceCount) {
    GuestPtr<CollisionMeshData> mesh = Allocate<CollisionMeshData>();
    InitCollisionMesh(mesh, resource);
    Append(resource, kPcmList, mesh);
    AllocateCollisionMeshArrays(mesh, vertexCount, wideFaces, faceCount);
    return mesh;
}
GUEST_ROUTINE_AT(0x822AE778, CreatePcmElement);

void ClearPcmElements(GuestPtr<ModelResource> resource) {
    ClearList(resource, kPcmList, [](GuestAddress e) {
        ReleaseCollisionMeshArrays(e);
        platform::OperatorDelete(e);
    });
}
GUEST_ROUTINE_AT(0x822AE7F0, ClearPcmElements);

GuestPtr<PbtElement> CreatePbtElement(GuestPtr<ModelResource> resource) {
    GuestPtr<PbtElement> element = Allocate<PbtElement>();
    InitPbtElement(element, resource);
    return Append(resource, kPbtList, element);
}
GUEST_ROUTINE_AT(0x822AE858, CreatePbtElement);

void ClearPbtElements(GuestPtr<ModelResource> resource) {
    ClearList(resource, kPbtList, [](GuestAddress e) {
        ReleasePoseBlend(GuestPtr<PbtElement>(e));
        platform::OperatorDelete(e);
    });
}
GUEST_ROUTINE_AT(0x822AE8B8, ClearPbtElements);

GuestPtr<PikElement> CreatePikElement(GuestPtr<ModelResource> resource) {
    GuestPtr<PikElement> element = Allocate<PikElement>();
    InitDirectionRecord(element, resource.Address());
    return Append(resource, kPikList, element);
}
GUEST_ROUTINE_AT(0x822AE920, CreatePikElement);

void ClearPikElements(GuestPtr<ModelResource> resource) {
    ClearList(resource, kPikList, [](GuestAddress e) {
        ReleasePikLinks(GuestPtr<PikElement>(e));
        platform::OperatorDelete(e);
    });
}
GUEST_ROUTINE_AT(0x822AE980, ClearPikElements);

GuestPtr<ModelResource> DeleteModelResource(GuestPtr<ModelResource> resource, uint32_t flags) {
    ModelResourceDestruct(resource);
    if (flags & 1) platform::OperatorDelete(resource.Address());
    return resource;
}
GUEST_ROUTINE_AT(0x822AE038, DeleteModelResource);

void ClearModelResource(GuestPtr<ModelResource> resource) {
    ClearPblElements(resource);
    ClearPmeElements(resource);
    ClearPloElements(resource);
    ClearPcoElements(resource);
    ResetNodeList(resource);
    ClearPmaElements(resource);
    ClearPteElements(resource);
    ClearPmuElements(resource);
    ClearPcmElements(resource);
    ClearPbtElements(resource);
    ClearPikElements(resource);
    resource->word1D8 = 0;
    for (auto& count : resource->counts) count = 0;
}
GUEST_ROUTINE_AT(0x822AEC50, ClearModelResource);

}  // namespace game::render
