// The camera depth range: a small task that keeps the draw layers' near and
// far range in step with how far the fighters are from the camera, smoothed,
// with the far value wavering slowly, both within fixed bounds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "guest/kit.h"

namespace game::text {

inline constexpr uint32_t kDepthRangeFlags = 0x300;

// The task's work area (from the node's +0x50).
struct DepthRange {
    be<float> smoothed;  // +0x00  the smoothed near value before clamping
    be<float> phase;     // +0x04  of the far value's wave, in [0, 1)
};
static_assert(offsetof(DepthRange, phase) == 4);
static_assert(sizeof(DepthRange) == 8);

// ---- game-image data named by its role (host memory) -----------------------
struct DepthRangeImageData {
    float start = 0.0f;          // S0: the smoothed distance at the start
    float distanceBound = 0.0f;  // D
    float gainNew = 0.0f;        // G1: of the new sample
    float gainOld = 0.0f;        // G2: of the previous value
    float phaseRate = 0.0f;      // R
    float amplitude = 0.0f;      // A of the far value's wave
    float offset = 0.0f;         // B
    float lower = 0.0f;          // L
    float upper = 0.0f;          // U
};
inline DepthRangeImageData g_depthRangeImageData;

inline GuestPtr<DepthRange> DepthRangeOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<DepthRange>(node.Address() + framework::kTaskWorkOffset);
}

// Spawns the task under `parent` (the data word is not used).
void SpawnDepthRangeTask(uint32_t data, GuestPtr<framework::TaskNode> parent);
void DepthRangeStart(GuestPtr<framework::TaskNode> node);   // start
void DepthRangeUpdate(GuestPtr<framework::TaskNode> node);  // update

}  // namespace game::text
