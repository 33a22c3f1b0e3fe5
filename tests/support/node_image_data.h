// The node controllers' image constants filled with distinct values that
// keep the relations the game relies on (a positive weight unit, limits that
// allow a quarter turn, a unit default scale), for tests and harnesses.
#pragma once

#include <cstring>

#include "game/fight/skeleton/pose_data.h"

namespace guest::testing {

inline void FillNodeImageData() {
    game::fight::PoseImageData& c = game::fight::g_poseImageData;
    const float scales[4] = {1.0f / 256.0f, 1.0f / 512.0f, 1.0f / 128.0f, 1.0f / 64.0f};
    std::memcpy(c.particleScales, scales, sizeof(scales));
    const float limits[9] = {-0.11f, 0.12f, -0.13f, 0.014f, 0.95f, 0.16f, 0.017f, 0.93f, 0.19f};
    std::memcpy(c.attachmentLimits, limits, sizeof(limits));
    c.coneAngleScale = 1.0f / 360.0f;
    c.swingStep = 1.0f / 32.0f;
    c.minAimLengthSq = 1.0e-6f;
    c.lookHeadingMin = -0.2f;
    c.lookHeadingMax = 0.15f;
    c.lookPitchMin = -0.1f;
    c.lookPitchMax = 0.08f;
    c.swingFlipZ = 1.0f;
    c.swingHalfCosLow = -0.5f;
    const float scale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::memcpy(c.defaultScaleVector, scale, sizeof(scale));
    c.rootAngleFactor = 2.0f;
    c.modelGroundHeight = -0.75f;
    c.upperHitBound = 1.5f;
}

}  // namespace guest::testing
