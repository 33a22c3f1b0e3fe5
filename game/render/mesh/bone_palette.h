// The bone palette of a skinned mesh: every bone's skinning matrix as three
// transposed columns in vertex-shader constant registers, and the lookups of
// a mesh's bones and root bone.
#pragma once

#include <cstdint>

#include "game/render/model/scene_node.h"
#include "game/framework/math/math_routines.h"
#include "guest/kit.h"

namespace game::render {

struct ModelMesh;

// The bone count of the last normal palette build (guest word).
inline constexpr GuestAddress kBonePaletteCountAddress = 0x825D7B4C;
// Palette limits: render mode 3 holds 34 bones, every other mode 48.
inline constexpr uint32_t kPaletteLimitMode3 = 34;
inline constexpr uint32_t kPaletteLimit = 48;
inline constexpr uint32_t kPaletteLimitRenderMode = 3;

// Writes the palette into `out` (three 16-byte registers per bone); `mode`
// 0 builds the skinning matrices (and keeps them at node +752), any other
// mode uses the second world matrix. Returns the bones written
// (guest 0x822B5B38).
uint32_t BuildBoneMatrices(GuestPtr<ModelMesh> mesh, GuestAddress out, uint32_t mode);
// Bone `index` of the mesh: the drawn binding's skeleton's while it has that
// many, else the mesh's own list (guest 0x822B5A40).
GuestPtr<SceneNode> GetMeshBone(GuestPtr<ModelMesh> mesh, uint32_t index);
// The root bone for binding `binding` (negative: the drawn one): its
// skeleton's root when it has a skeleton, else the mesh's (guest 0x822B5A90).
GuestPtr<SceneNode> GetMeshRootBone(GuestPtr<ModelMesh> mesh, int32_t binding);
// Climbs from bone 0 through parents that are bones of the mesh and stores
// the bone reached as the mesh's root bone (guest 0x822B5AD0).
void UpdateMeshRootBone(GuestPtr<ModelMesh> mesh);
// out = root's offset matrix x root's world matrix; returns out
// (guest 0x822B5DF8).
GuestAddress GetRootBoneSkinMatrix(GuestPtr<ModelMesh> mesh, GuestPtr<framework::Matrix44> out, int32_t binding);
// 0 without a storage or when the wrapper does not allow skinning, else the
// mesh's skinning byte (guest 0x822B3B48).
uint32_t GetModelByte196IfEnabled(GuestPtr<ModelMesh> mesh);

}  // namespace game::render
