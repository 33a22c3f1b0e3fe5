// CPU skin meshes of model instances and the per-frame preparation of the
// depth-sorted instance meshes.
#pragma once

#include "game/render/model_instance.h"
#include "guest/kit.h"

namespace game::render {

// Fills every CPU skin mesh of the instance from the prepared model data.
// Also called SetUpPartSlots.
void BuildCpuSkinMeshes(GuestPtr<ModelInstance> instance, GuestAddress modelData, uint32_t unused);  // 0x821F5040
// Sorts triangle pointers by descending key.
void SortTrianglesByKey(GuestAddress first, GuestAddress last);
// Skins and keys one mesh for this frame; its depth key.
float PrepareSortedPart(GuestPtr<InstanceMesh> part);

}  // namespace game::render
