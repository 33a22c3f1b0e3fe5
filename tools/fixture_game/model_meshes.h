// The fixture models' meshes and what the game draws them through: small
// made-up boxes (vertices, indices, two draw groups each, bounds, a node
// binding) in the mesh section of a model file, one material each refers
// to, and the class tables and draw-table entry by which a fighter's draw
// task hands its model to the view's render object, which prepares and
// draws it in every view pass.
#pragma once

#include <cstdint>
#include <vector>

#include "support/pmd_builder.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// One box of a model: the node it hangs on (the node's index in the model's
// transform section), its half extents and its centre in the node's frame.
struct MeshBox {
    const char* name;
    int32_t node;
    float half[3];
    float centre[3];
};

// The body's boxes (hips, chest, head, hands, feet) for a skeleton of the
// fixture body's bone order, and a prop's one box on its only node.
const std::vector<MeshBox>& BodyMeshBoxes();
const std::vector<MeshBox>& PropMeshBoxes();

// Fills the mesh and material sections of `file` (built with its required
// sections, the mesh section at version 3.0.4): one mesh per box, each with
// its eight corners (positions only), twelve triangles of 16-bit indices in
// two draw groups of material 0, its bounds and a binding to its node; and one
// material, which every group names.
void AddModelMeshes(guest::testing::PmdFile& file, const std::vector<MeshBox>& boxes);

// The image's values the model draw reads: the view records' render object
// class and the records' class words, the draw table's entry of the
// fighters' draw tasks, the model resource's draw slots, the mesh bindings'
// and the materials' release slots, the vertex component tables and the
// bounds' initial extremes.
void AddModelDrawValues(FixtureGame& game);

}  // namespace fixture
