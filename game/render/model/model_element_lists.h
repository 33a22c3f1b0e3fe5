// The element lists of a model resource: their creation and clearing, the
// clearing of a whole resource and its deleting destructor.
#pragma once

#include "game/render/model/model_loader.h"
#include "guest/kit.h"

namespace game::render {

// Each creation routine allocates the element, constructs it with the resource
// as owner, appends it to its list and returns it.

// Also reserves the six per-pass index lists to the new mesh count and creates
// the mesh's storage with the storage arguments (guest 0x822AE088).
GuestPtr<ModelMesh> CreatePmeElement(GuestPtr<ModelResource> resource, uint32_t storageKind, uint32_t format,
                                     uint32_t vertexCount, uint32_t indexFormat, uint32_t indexCount, uint32_t flagWord,
                                     uint32_t unused, GuestAddress componentTable);
GuestPtr<ParamBlockObject> CreatePmaElement(GuestPtr<ModelResource> resource);                       // 0x822AE1D8
GuestPtr<TextureEntry> CreatePteElement(GuestPtr<ModelResource> resource);                           // 0x822AE2A0
GuestPtr<PblElement> CreatePblElement(GuestPtr<ModelResource> resource, GuestPtr<ModelMesh> mesh);   // 0x822AE368
GuestPtr<PloElement> CreatePloElement(GuestPtr<ModelResource> resource, GuestPtr<SceneNode> pivot);  // 0x822AE440
GuestPtr<TextureLayerSet> CreatePmuElement(GuestPtr<ModelResource> resource);                        // 0x822AE518
// A shape of the kind's class; 0 (nothing appended) for a kind outside 1..7
// (guest 0x822AE5E0).
GuestPtr<CollisionShape> CreatePcoElement(GuestPtr<ModelResource> resource, GuestPtr<SceneNode> node, uint32_t kind);
// Then sizes the arrays (guest 0x822AE778).
GuestPtr<CollisionMeshData> CreatePcmElement(GuestPtr<ModelResource> resource, uint32_t vertexCount, uint32_t wideFaces,
                                             uint32_t faceCount);
GuestPtr<PbtElement> CreatePbtElement(GuestPtr<ModelResource> resource);  // 0x822AE858
GuestPtr<PikElement> CreatePikElement(GuestPtr<ModelResource> resource);  // 0x822AE920

// Each clearing routine tears down and frees every element of its list, then
// empties the list (capacity kept).
void ClearPmeElements(GuestPtr<ModelResource> resource);  // 0x822AE170
void ClearPmaElements(GuestPtr<ModelResource> resource);  // 0x822AE238
void ClearPteElements(GuestPtr<ModelResource> resource);  // 0x822AE300
void ClearPblElements(GuestPtr<ModelResource> resource);  // 0x822AE3D8
void ClearPloElements(GuestPtr<ModelResource> resource);  // 0x822AE4B0
void ClearPmuElements(GuestPtr<ModelResource> resource);  // 0x822AE578
void ClearPcoElements(GuestPtr<ModelResource> resource);  // 0x822AE710
void ClearPcmElements(GuestPtr<ModelResource> resource);  // 0x822AE7F0
void ClearPbtElements(GuestPtr<ModelResource> resource);  // 0x822AE8B8
void ClearPikElements(GuestPtr<ModelResource> resource);  // 0x822AE980

// Reserves the six per-pass index lists to `count`, in the console's order.
void ReserveMeshIndexLists(GuestPtr<ModelResource> resource, uint32_t count);
// Slot 1 of the resource's class table: every list cleared, a fresh root, the
// counts 0 (guest 0x822AEC50).
void ClearModelResource(GuestPtr<ModelResource> resource);
// Slot 0: the destructor, then OperatorDelete when bit 0 of `flags` is set
// (guest 0x822AE038).
GuestPtr<ModelResource> DeleteModelResource(GuestPtr<ModelResource> resource, uint32_t flags);

}  // namespace game::render
