// Morph target sets of a model resource (PBL elements): per base mesh, a list
// of target meshes with weights; every frame at most four targets are chosen
// and their storages are bound as vertex streams 1..4 beside the base mesh.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/image_constants.h"
#include "game/platform/word_vector.h"
#include "guest/kit.h"

namespace game::render {

struct ModelResource;
struct ModelMesh;

// One target of a set (allocated with OperatorNew).
struct PblTarget {
    char name[32];          // +0x00  at most 31 characters
    be<GuestAddress> mesh;  // +0x20  target ModelMesh, or 0
    be<float> weight;       // +0x24
};
static_assert(offsetof(PblTarget, mesh) == 32 && offsetof(PblTarget, weight) == 36);
static_assert(sizeof(PblTarget) == 40);

// 124 bytes, no class word.
struct PblElement {
    GuestPtr<ModelResource> owner;       // +0x00
    char name[32];                       // +0x04
    uint8_t byte24;                      // +0x24  cleared at construction
    uint8_t pad_25[31];                  // +0x25
    be<GuestAddress> baseMesh;           // +0x44
    platform::WordVector targets;        // +0x48  PblTarget addresses
    be<uint32_t> word54;                 // +0x54
    be<float> activeWeights[4];          // +0x58
    be<GuestAddress> activeStorages[4];  // +0x68
    be<GuestAddress> weightSource;       // +0x78  another PblElement, or 0
};
static_assert(offsetof(PblElement, name) == 4 && offsetof(PblElement, byte24) == 36);
static_assert(offsetof(PblElement, baseMesh) == 68 && offsetof(PblElement, targets) == 72);
static_assert(offsetof(PblElement, activeWeights) == 88 && offsetof(PblElement, activeStorages) == 104);
static_assert(offsetof(PblElement, weightSource) == 120);
static_assert(sizeof(PblElement) == 124);

// Game-image data: the weight threshold and the stage state table (four
// pairs of byte-state indices A, B).

// Fields of a new set; registers it with its base mesh and reserves 32
// targets (guest 0x822BA258).
GuestPtr<PblElement> PblElementConstruct(GuestPtr<PblElement> element, GuestPtr<ModelResource> owner,
                                         GuestPtr<ModelMesh> mesh);
// Appends a target (name not yet set); a target mesh becomes of kind 2
// (guest 0x822BA2D8).
GuestPtr<PblTarget> AddPblTarget(GuestPtr<PblElement> element, GuestPtr<ModelMesh> target, float weight);
// Frees every target and empties the vector (guest 0x822BA358).
void ClearPblTargets(GuestPtr<PblElement> element);
// Fills the set from a PBL record of a prepared block; the validator has
// checked its mesh indexes against the mesh list (guest 0x822BA3B0).
void BuildPblElement(GuestPtr<PblElement> element, GuestAddress record);
// Fills the set from a set of another model, meshes re-resolved by index
// (guest 0x822BA498).
void CopyPblElement(GuestPtr<PblElement> destination, GuestPtr<PblElement> source);
// Frees the element's targets and vector storage (guest 0x822BA568).
void PblElementDestruct(GuestAddress element);
// Chooses at most four active targets (guest 0x822BA118).
void RefreshPblElement(GuestPtr<PblElement> element);
// Binds the active storages as streams 1..4 (guest 0x822B9F38).
void BindMorphStreams(GuestPtr<PblElement> element);
// Clears the stage states of the active targets (guest 0x822BA018).
void UnbindMorphStreams(GuestPtr<PblElement> element);
// Clears byte states 13, 14, 15, 12, 11 (guest 0x822BA098).
void ClearMorphStates();

}  // namespace game::render
