// Drawing one mesh in a view pass: its per-pass queue of visible bindings,
// the set-up and tear-down around its draw groups, the draws themselves and
// the lights each binding chooses.
#pragma once

#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::render {

struct ModelMesh;

// Rebuilds the mesh's queue of the current pass class from its visible
// bindings (`nodeTest` chooses the flags a binding's node needs); 1 when the
// queue holds a binding (guest 0x822B7690).
uint32_t CollectMeshForPass(GuestPtr<ModelMesh> mesh, uint8_t nodeTest);

// Every binding keeps the heaviest lights its detail level allows (four at
// level 2, two at level 1, none at 0) with their weights and slot mask
// (guest 0x822B6328).
void SelectBindingLights(GuestPtr<ModelMesh> mesh);

// Image words of the draw: the alpha reference of the mode-3 and mode-1 set-ups
// and the masks of the shader keys in render mode 1.
inline constexpr GuestAddress kMeshAlphaReferenceAddress = image::kAt82000958;

struct MeshNodeBinding;

// Per-mesh set-up before its groups are drawn: the pass class's first queued
// binding (+56), its node's transforms, the material of a single-group mesh,
// the storage, the morph streams and the render states by render mode;
// 1 = draw, 0 = skip (guest 0x822B50B8).
uint32_t BeginMeshDraw(GuestPtr<ModelMesh> mesh);
// The set-up of device render mode 1: the node's flags decide, shader keys
// masked, one fixed set of states (guest 0x822B54C8).
uint32_t BeginMeshDrawMode1(GuestPtr<ModelMesh> mesh);
// Draws group `index` with the world matrix at `world`: selects the group's
// material unless it is the one selected last, applies it and draws; 0 when
// nothing was drawn (guest 0x822B5770).
uint32_t DrawMeshGroup(GuestPtr<ModelMesh> mesh, uint32_t index, GuestAddress world);
// Per-mesh tear-down: streams unbound, the selection cleared (guest 0x822B4080).
void EndMeshDraw(GuestPtr<ModelMesh> mesh);
// Draws group `index` at one queued binding (guest 0x822B65D0).
uint32_t DrawMeshBinding(GuestPtr<ModelMesh> mesh, uint32_t index, GuestPtr<MeshNodeBinding> binding);
// Gives group `index`, or every group for a negative index, an override
// material (guest 0x822B68B8).
void SetDrawGroupOverride(GuestPtr<ModelMesh> mesh, int32_t index, GuestAddress material);
// Draws group `index` for every queued binding; the sum of the draw results
// (guest 0x822B68F0).
uint32_t DrawMeshPass(GuestPtr<ModelMesh> mesh, uint32_t index);
// Draws group `index` once for every eligible binding (mode 1), selecting its
// material once (guest 0x822B6980).
uint32_t DrawMeshGroupForBindings(GuestPtr<ModelMesh> mesh, uint32_t index);
// Tests one binding and queues it for the current pass class; reached
// through the binding's class table (guest 0x822B7250).
void QueueBindingForPass(GuestPtr<MeshNodeBinding> binding);

// A mesh drawn on its own (an instance mesh without a CPU skin copy), as one
// entry of a model's index-list draw: the per-mesh set-up of the render mode
// (BeginMeshDrawMode1 in render mode 1, nothing while the wrapper's byte +255
// is clear there; BeginMeshDraw otherwise), non-zero when it is to be drawn.
uint8_t BeginChildDraw(GuestPtr<ModelMesh> mesh);
// Its per-draw state (not built yet).
void SetChildDrawState(GuestPtr<ModelMesh> mesh, uint32_t state);
// Draws every draw group of the mesh as the index-list draw does (group-major
// in render mode 1, binding by binding otherwise), then its tear-down; the
// sum of the draw results.
uint32_t DrawChildObject(GuestPtr<ModelMesh> mesh);

}  // namespace game::render
