// The camera blend set every view record carries: up to eight child cameras
// with blend weights.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::camera {

// The kind word of the child with the greatest weight of the blend set at
// `blendSet`.
int32_t GetDominantCameraKind(GuestAddress blendSet);  // guest 0x82202268
// Runs each child camera's per-frame behaviour, telling the heaviest child it
// is the dominant one; once per view pass.
void UpdateBlendSet(GuestAddress blendSet);

}  // namespace game::camera
