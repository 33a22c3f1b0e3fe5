// The fixture models' meshes and what the game draws them through: small
// made-up boxes (vertices, indices, two draw groups each, bounds, a node
// binding) in the mesh section of a model file, one material each refers
// to, and the class tables and draw-table entry by which a fighter's draw
// task hands its model to the view's render object, which prepares and
// draws it in every view pass.
#pragma once

#include <cstdint>
#include "support/pmd_builder.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

// The fixture's models that hold meshes.
enum class MeshedModel {
    kBody,            // a fighter's body (the fixture body's skeleton)
    kProp,            // a fighter's part: the prop on its only node
    kStage,           // the stage: its floor on a node of its own
    kCompanionStage,  // the same with the companion node, a child off the centre
    kTurnedStage,     // the same with a turned node and a box on it, stored in the file's byte order
    kRaisedStage,     // the same with the raised node, a child above the centre
};

// Fills the sections of `file` (built with its required sections and its
// skeleton's nodes, a stage's without nodes) for `model`: the mesh section
// with one box mesh per piece of the model (a body's positions four floats
// each, uploaded as they are, section version 3.0.4; a prop's half floats
// with the record's own type codes and stored draw groups, 3.1.9; the
// stage's in the earliest layout, 3.0.2, with the stage's one node), each
// its eight corners (positions only), twelve triangles of 16-bit indices in
// two draw groups of material 0 as triangle lists (or one triangle strip),
// its bounds and a binding to its node (a body's hands share one box bound
// to both hands, its left arm's box is skinned by the upper arm and the
// forearm, and its right foot's box is stored packed, three floats a
// corner; a prop's two small tags hang on two nodes added under the prop's
// own, one facing the view, one turning about the vertical axis, the second
// drawn as a strip, each with a blended glow); the material section with the
// one material every group names (the body's textured: its texture and a
// layer set of it in their sections). A body also gets a second head box as the
// target of a morph set on the head, a detail group pivoting on the head,
// collision shapes (a sphere, a box, a capsule and a mesh shape of a floor
// plate, the collision mesh), a pose blend of the jaw and the left arm's
// direction chain.
// With `littleEndian` the meshes' data areas are written in a little-endian
// file's byte order (the file is then built little-endian too).
void AddModelMeshes(guest::testing::PmdFile& file, MeshedModel model, bool littleEndian = false);

// A model's texture package: the body's holds its texture's image (4 x 4,
// one colour, in the compressed-texture form), the others none.
Bytes ModelTexturePackage(MeshedModel model);

// Adds to a body's instance description (version 6, its sections up to the
// item stream in place) its material entry (the model's material, opaque),
// the head's box as a depth-sorted part (its indexes and corners), the left
// arm's box as a depth-sorted part skinned on the processor from its mesh
// record, and a binding of the body's texture and the head's node, at the
// block's end.
void AddInstanceParts(Bytes& description);

// The stage file's model entry with the stage's mesh: the model file (its
// node, the floor's mesh and its material), an empty texture package and the
// instance description of the stage's effect sets; with `followingCompanion`
// the model also has the companion node and the description the following
// companion set.
// With `raisedPoints` the model has the raised node instead and the first
// points of the particle arrays and the point pairs name it (the banded
// stage's).
Bytes StageModelEntry(bool followingCompanion = false, bool raisedPoints = false);

// The turned stage's model entry: the stage's model with a second node (a
// child of the stage's, composed in transform mode 2 with a turn before and
// a tilt after its rotation) carrying a box, its model file written in the
// little-endian byte order, so that the preparer converts its node, mesh and
// material records as the stage loads.
Bytes TurnedStageModelEntry();
// The turned stage's model file alone, in either byte order.
Bytes TurnedStageModelFile(bool littleEndian);

// The image's values the model draw reads: the view records' render object
// class and the records' class words, the draw table's entry of the
// fighters' draw tasks, the model resource's draw slots, the mesh bindings'
// and the materials' release slots, the vertex component tables and the
// bounds' initial extremes.
void AddModelDrawValues(FixtureGame& game);

}  // namespace fixture
