// The model resource loader: the creation and clearing routines of a
// resource's ten element lists, the load of a model-data block and its
// texture package into a resource, and the copy of a loaded resource.
#pragma once

#include <cstdint>

#include "game/render/model/model_resource.h"
#include "guest/kit.h"

namespace game::render {

struct ModelMesh;
struct ParamBlockObject;
struct TextureEntry;
struct TextureLayerSet;
struct PblElement;
struct PloElement;
struct CollisionShape;
struct CollisionMeshData;
struct PbtElement;
struct PikElement;

// ---- load and copy ------------------------------------------------------------------------

// Loads a model-data block and its texture package (a data file beginning
// with the letters PAR, or 0) into a constructed resource; 1 when loaded.
// Departure: the console trusted both blocks; here they are outside input and come with
// their byte sizes, as the last two arguments (r10 and the first stack word):
// the model data must pass the validator with its real size and the package is
// bound only when it fits its size. A refused block leaves the resource empty
// (guest 0x822AF760).
uint32_t LoadModelResource(GuestPtr<ModelResource> resource, GuestAddress modelData, GuestAddress texturePackage,
                           GuestAddress textureSuffix, uint32_t storageKind, uint8_t nodePass, uint8_t meshKindOverride,
                           uint32_t modelDataSize, uint32_t packageSize);
// Copies a loaded resource into a freshly constructed one; `useLiveCounts`
// copies the lists' current node, detail-group and shape counts instead of the
// load's (guest 0x822AECE0).
void CopyModelResource(GuestPtr<ModelResource> source, GuestPtr<ModelResource> destination, uint8_t useLiveCounts);

}  // namespace game::render
