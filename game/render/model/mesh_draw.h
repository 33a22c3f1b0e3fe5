// Drawing one mesh in a view pass: its per-pass queue of visible bindings,
// the set-up and tear-down around its draw groups, the draws themselves and
// the lights each binding chooses.
#pragma once

#include <cstdint>

#include "guest/kit.h"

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

// ---- still to be written with the mesh draws ------------------------------------------------
// Per-mesh set-up before its groups are drawn; 1 = draw, 0 = skip (guest 0x822B50B8).
uint32_t BeginMeshDraw(GuestPtr<ModelMesh> mesh);
// The set-up of device render mode 1 (guest 0x822B54C8).
uint32_t BeginMeshDrawMode1(GuestPtr<ModelMesh> mesh);
// Per-mesh tear-down (guest 0x822B4080).
void EndMeshDraw(GuestPtr<ModelMesh> mesh);
// Draws group `group` for every queued binding; the sum of the draw results
// (guest 0x822B68F0).
uint32_t DrawMeshPass(GuestPtr<ModelMesh> mesh, uint32_t group);
// Draws group `group` once for all bindings (mode 1) (guest 0x822B6980).
uint32_t DrawMeshGroupForBindings(GuestPtr<ModelMesh> mesh, uint32_t group);

}  // namespace game::render
