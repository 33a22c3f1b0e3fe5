// Detail level groups of a model resource (PLO elements): a pivot node and
// levels, each a node with a distance limit; every frame the first level
// whose limit is not reached is shown and the others are hidden.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/image_constants.h"
#include "game/platform/word_vector.h"
#include "guest/kit.h"

namespace game::render {

struct ModelResource;
struct SceneNode;

// One level (allocated with OperatorNew).
struct PloLevel {
    GuestPtr<SceneNode> node;  // +0x00
    be<float> limit;           // +0x04  0.0: no limit
};
static_assert(sizeof(PloLevel) == 8);

// 56 bytes, no class word.
struct PloElement {
    GuestPtr<ModelResource> owner;  // +0x00
    char name[32];                  // +0x04
    GuestPtr<SceneNode> pivot;      // +0x24
    platform::WordVector levels;    // +0x28  PloLevel addresses
    be<uint32_t> word34;            // +0x34
};
static_assert(offsetof(PloElement, name) == 4 && offsetof(PloElement, pivot) == 36);
static_assert(offsetof(PloElement, levels) == 40);
static_assert(sizeof(PloElement) == 56);

// Game-image data: the distance offset and the two view-angle inputs.
inline constexpr GuestAddress kDetailViewAngleBAddress = image::kAt820068C4;

// Fields of a new group; the pivot gets transform mode 7; reserves 32 levels
// (guest 0x822BA708).
GuestPtr<PloElement> PloElementConstruct(GuestPtr<PloElement> element, GuestPtr<ModelResource> owner,
                                         GuestPtr<SceneNode> pivot);
// Appends a level; the node's +820 names the group (guest 0x822BA778).
GuestPtr<PloLevel> AddPloLevel(GuestPtr<PloElement> element, GuestPtr<SceneNode> node, float limit);
// Level `index` (not checked) (guest 0x822BA5B8).
GuestPtr<PloLevel> GetPloLevel(GuestPtr<PloElement> element, uint32_t index);
// Unlinks and frees every level, empties the vector (guest 0x822BA7E8).
void ClearPloLevels(GuestPtr<PloElement> element);
// Fills the group from a PLO record of a prepared block; the validator has
// checked its node indexes against the node list (guest 0x822BA848).
void BuildPloElement(GuestPtr<PloElement> element, GuestAddress record);
// Fills the group from a group of another model, nodes re-resolved by index
// (guest 0x822BA928).
void CopyPloElement(GuestPtr<PloElement> destination, GuestPtr<PloElement> source);
// Frees the element's levels and vector storage (guest 0x822BAA00).
void PloElementDestruct(GuestAddress element);
// Shows the level the camera's scaled distance selects (guest 0x822BA5C8).
void RefreshPloElement(GuestPtr<PloElement> element);

}  // namespace game::render
