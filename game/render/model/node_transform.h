// Scene node transforms: the component matrices, the local, world and skin
// matrices of a node, the world matrix of a camera-facing node, and the
// conversions between angles, quaternions and matrices they use. Matrices are
// row-major and used with row vectors (p' = p x M; A x B applies A first).
#pragma once

#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "guest/kit.h"

namespace game::render {

struct SceneNode;

// Rotation matrix from three angles (x, y, z, radians): Rx x Ry x Rz, the
// rotation about x applied first (guest 0x822B0B50).
void NodeMat44FromEuler(GuestPtr<framework::Matrix44> out, GuestPtr<framework::Float4> angles);
// Quaternion (x, y, z, w) from three angles (guest 0x822B0C78).
void NodeQuatFromEuler(GuestPtr<framework::Float4> out, GuestPtr<framework::Float4> angles);
// Rotation matrix from a quaternion, not normalised; the zero quaternion
// gives the identity (guest 0x822B1500).
void NodeMat44FromQuat(GuestPtr<framework::Matrix44> out, GuestPtr<framework::Float4> quaternion);

// Rebuilds the dirty component matrices and, when one was dirty or `changed`
// is nonzero, recomposes the local matrix by the transform mode and sets
// flag 0x10 (guest 0x822B15D0).
void UpdateNodeLocalMatrix(GuestPtr<SceneNode> node, uint32_t changed);
// Local, world and skin matrices and the inherited flags of one node; 1 when
// the world matrix was rebuilt, otherwise `force` (guest 0x822B1960).
uint32_t UpdateNodeWorldMatrix(GuestPtr<SceneNode> node, uint32_t force);
// The world matrix of a camera-facing node: its pivots, scale and rotation,
// then the facing matrix of the transform state, then its position in the
// parent's space (guest 0x822B1B40).
void BuildFacingNodeMatrix(GuestPtr<SceneNode> node);

// The static scratch vector of BuildFacingNodeMatrix and its guard word.
inline constexpr GuestAddress kFacingScratchVectorAddress = 0x825D7B30;
inline constexpr GuestAddress kFacingScratchGuardAddress = 0x825D7B40;

}  // namespace game::render
