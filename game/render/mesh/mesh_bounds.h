// Mesh bounds and detail levels: the sphere of every shown node binding, the
// sphere around the whole mesh and each binding's detail level.
#pragma once

#include <cstdint>

#include "game/records/image_constants.h"
#include "game/render/device/device_constants.h"
#include "guest/kit.h"

namespace game::render {

struct ModelMesh;

// The scale constant's guard word (bit 0: computed) and the constant itself;
// the image's inputs of the constant and the two initial box corners.
inline constexpr GuestAddress kMeshBoundsScaleGuardAddress = 0x825D7B58;
inline constexpr GuestAddress kMeshBoundsScaleAddress = 0x825D7B54;
inline constexpr GuestAddress kMeshBoundsAngleFactorAddress = 0x8253E9C0;
inline constexpr GuestAddress kBoundsInitialMinimumAddress = image::kAt820205AC;
inline constexpr GuestAddress kBoundsInitialMaximumAddress = image::kAt82021C5C;

// Recomputes the spheres of the shown bindings whose nodes changed (every
// shown binding when `force` is nonzero), the mesh sphere and the detail
// levels; answers 1 when a binding is shown (guest 0x822B5E70). A binding's
// box is kept in the binding's own block at +48 (minimum) and +64 (maximum).
uint32_t UpdateMeshBounds(GuestPtr<ModelMesh> mesh, uint32_t force);

}  // namespace game::render
