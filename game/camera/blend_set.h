// The camera blend set every view record carries: up to eight child cameras
// with blend weights, the values it publishes about the view's camera, and the
// per-view update and evaluation that blend the children into the view's
// matrices.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/camera/camera_node.h"
#include "guest/kit.h"

namespace game::camera {

inline constexpr uint32_t kBlendSetChildCount = 8;

// The blend set (276 bytes inside the view record). Its accumulator node is
// the object that follows it in the view record (AccumulatorOf); the shift
// and mark words stand before the child slots, whose place other code fixes.
struct CameraBlendSet {
    be<uint32_t> vtable;                                 // +0x00
    be<float> fovScale;                                  // +0x04  lens value of the blended camera
    Float4 eyePosition;                                  // +0x08  (w never written)
    Float4 lookAt;                                       // +0x18  (w never written)
    be<float> targetDistance;                            // +0x28
    be<int32_t> childUpdatesEnabled;                     // +0x2C
    be<float> yawShift;                                  // +0x30
    be<float> heightShift;                               // +0x34
    be<float> crossShift;                                // +0x38
    be<int32_t> shiftEnabled;                            // +0x3C
    be<int32_t> viewMatrixMark;                          // +0x40
    be<uint32_t> reserved44[44];                         // +0x44
    GuestPtr<CameraNode> children[kBlendSetChildCount];  // +0xF4
};
static_assert(offsetof(CameraBlendSet, eyePosition) == 8 && offsetof(CameraBlendSet, lookAt) == 24);
static_assert(offsetof(CameraBlendSet, targetDistance) == 40);
static_assert(offsetof(CameraBlendSet, children) == 244);
static_assert(sizeof(CameraBlendSet) == 276);

using BlendSetPtr = GuestPtr<CameraBlendSet>;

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
// The weighted sum (not the average) of the children's positions, w = 1.0.
void BlendCameraChildPositions(BlendSetPtr set, GuestPtr<Float4> out);  // 0x82202070
void BlendSetBindInput(BlendSetPtr set, GuestAddress input);
// Empties the eight slots and clears the published lens value, eye position,
// shift switch and view-matrix mark; child updates enabled. The selection
// screens reset view record 0's camera with it. Also called ResetViewCameraBlock.
void ResetBlendSet(BlendSetPtr set);
void BlendSetEnableChildUpdates(BlendSetPtr set);
void BlendSetSetYawShift(BlendSetPtr set, float value);
void BlendSetSetHeightShift(BlendSetPtr set, float value);
void BlendSetSetCrossShift(BlendSetPtr set, float value);

// Runs each child camera's per-frame behaviour, telling the heaviest child it
// is the dominant one; once per view pass.
void UpdateBlendSet(BlendSetPtr set);
// Blends the children into the accumulator, writes the view's first matrix
// (with the shake shifts and the mark) and publishes eye, look-at point, lens
// value and target distance.
void EvaluateViewCamera(BlendSetPtr set, GuestPtr<Matrix44> out);
// The same blend for the second matrix (the accumulator's view matrix without
// roll), without shifts or mark. The view set-up writes it as the view's
// camera matrix. Also called GetCameraWorldMatrix.
void EvaluateViewCameraSecondary(BlendSetPtr set, GuestPtr<Matrix44> out);

}  // namespace game::camera
