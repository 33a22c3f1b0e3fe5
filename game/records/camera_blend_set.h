// The camera blend set that every view record carries, 276 bytes inside it:
// the view's camera as the renderer, the effects and the fight read it (the
// eye, the look-at point, the lens), and up to eight child cameras that the
// camera's routines (game/camera/blend_set.h) blend into it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/vectors.h"
#include "guest/kit.h"

namespace game::camera {

struct CameraNode;
using framework::Float4;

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

}  // namespace game::camera
