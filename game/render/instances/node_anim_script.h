// The node animation scripts of stage scenery: byte-coded programs in the
// instance description's item stream that test the camera, the window
// factors and the model flags, fade a node's visibility and move its matrix.
// The programs keep their state in their own records.
#pragma once

#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/records/vectors.h"
#include "game/render/frame/render_setup_list.h"
#include "guest/kit.h"

namespace game::render {

struct ModelInstance;

enum NodeScriptOp : uint8_t {
    kScriptEnd = 0,
    kScriptWindowLight = 1,
    kScriptCameraDistance = 2,
    kScriptFacing = 3,
    kScriptSpinY = 4,
    kScriptFaceCamera = 5,
    kScriptFlicker = 6,
    kScriptDrift = 7,
    kScriptPlaneRegion = 8,
    kScriptBob = 9,
    kScriptPulse = 10,
    kScriptPivotSpin = 11,
    kScriptBounce = 12,
    kScriptHideOnFlag = 13,
    kScriptOpCount = 14,
};

// The window light test reads at most this many indexes (bytes 4..15 of its record).
inline constexpr uint32_t kScriptWindowIndexCapacity = 12;
// The plane region test's record holds at most this many plane matrices.
inline constexpr uint32_t kScriptPlaneCapacity = 16;
// Instructions one run executes at most.
inline constexpr uint32_t kScriptStepBudget = 256;
// The sound the pulse instruction requests, and its category.
inline constexpr int32_t kScriptPulseSound = 181;
inline constexpr int32_t kScriptPulseSoundCategory = 6;

// ---- host memory: values of the game image ---------------------------------------------

struct NodeScriptImageData {
    // The window light test.
    float levelScale = 0.0f, smoothingRate = 0.0f, levelQuantum = 0.0f, snapThreshold = 0.0f, snapValue = 0.0f;
    // The flicker's phase factor.
    float flickerFactor = 0.0f;
    // Bob and sway.
    float bobTimeScale = 0.0f, bob[7] = {};  // c1..c7
    // The bounce: launch constants c8..c10 and the gravity.
    float launch[3] = {}, gravity = 0.0f;
};
// Filled by the image loader or a test.
inline NodeScriptImageData g_nodeScriptImageData;

// Runs the script at `script` for one node: `matrix` and `visibility` are
// read and written. The model's item-stream end bounds the records read
// (a record reaching past it ends the run, as does an end record), and one
// run executes at most kScriptStepBudget instructions.
// Also called EvaluateLinkItem.
void RunNodeAnimScript(GuestPtr<ModelInstance> model, GuestPtr<EnvironmentContext> context, GuestAddress script,
                       GuestPtr<framework::Matrix44> matrix, framework::FloatPtr visibility);  // 0x821F3178

}  // namespace game::render
