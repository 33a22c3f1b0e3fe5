// The camera blend set every view record carries (its record, which the
// renderer reads too, is game/records/camera_blend_set.h): up to eight child
// cameras with blend weights, the values it publishes about the view's camera,
// and the per-view update and evaluation that blend the children into the
// view's matrices.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/doors/camera.h"
#include "game/camera/camera_node.h"
#include "game/records/camera_blend_set.h"
#include "guest/kit.h"

namespace game::camera {

// The accumulator node into which the children are blended: the object right
// behind the set in its view record.
inline NodePtr AccumulatorOf(BlendSetPtr set) { return NodePtr(set.Address() + sizeof(CameraBlendSet)); }

// The child in slot `index`; null for an empty slot or an index outside 0..7.
// Inline: the camera works ask for children several times a frame.
inline NodePtr BlendSetGetChild(BlendSetPtr set, int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(kBlendSetChildCount)) return NodePtr();
    return set->children[index];
}
void BlendSetSetChild(BlendSetPtr set, int32_t index, NodePtr child);
float BlendSetGetChildWeight(BlendSetPtr set, int32_t index);  // 0x822021A0 (also called GetBlendChildWeight)
void BlendSetSetChildWeight(BlendSetPtr set, int32_t index, float weight);
int32_t BlendSetFindDominantChild(BlendSetPtr set);
// The class of the heaviest child; -1 when its slot is empty. Also called
// GetDominantCameraKind.
int32_t BlendSetGetDominantChildClass(BlendSetPtr set);  // 0x82202268
void BlendSetBindInput(BlendSetPtr set, GuestAddress input);
// Empties the eight slots and clears the published lens value, eye position,
// shift switch and view-matrix mark; child updates enabled. The selection
// screens reset view record 0's camera with it. Also called ResetViewCameraBlock.
void ResetBlendSet(BlendSetPtr set);
void BlendSetEnableChildUpdates(BlendSetPtr set);
void BlendSetSetYawShift(BlendSetPtr set, float value);
void BlendSetSetHeightShift(BlendSetPtr set, float value);
void BlendSetSetCrossShift(BlendSetPtr set, float value);

// UpdateBlendSet, BlendCameraChildPositions, EvaluateViewCamera, EvaluateViewCameraSecondary: in the camera door
// (game/doors/camera.h), which lower rooms call them through.

}  // namespace game::camera
