// The two side node sets of a fighter's bone set, and the root offset query
// of the motion layers.
#pragma once

#include <cstdint>

#include "game/fight/skeleton/pose_data.h"
#include "guest/kit.h"

namespace game::fight {

// Poses side A (bones 32..46) and side B (47..61, mirrored motions) from
// their layers, holds them toward a reference set and writes world matrices.
// Also called ApplyLayerPoseInput.
void BuildSideNodeMatrices(GuestPtr<SideNodeRecord> record, GuestPtr<Matrix44> bones);  // 0x82165f00

// Bone 1's motion displacement of one layer (0..4), or of all five blended
// (negative), turned by the root angles into out.
void TransformOffsetByAngles(GuestPtr<FighterPoseState> state, GuestPtr<Float4> out, int32_t layer);  // 0x82167158

}  // namespace game::fight
