// View set-up: the viewport mapping, the view's matrices and the device set-up
// of each view pass.
#pragma once

#include <cstdint>

#include "game/render/view_records.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::render {

// ---- host-side: image constants ----------------------------------------------------
// Host memory, not guest memory. Read-only data of the game image whose
// addresses are not known, by role; the image loader or a test fills them.
struct ViewImageData {
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
    float screenHalfWidth = 0.0f;
    float screenHalfHeight = 0.0f;
    float alphaScale = 0.0f;  // scaled intensity per unit of intensity
    float lensScale = 0.0f;
    float lensAspectX = 0.0f;
    float lensAspectY = 0.0f;
    float shiftScaleX = 0.0f;
    float shiftScaleY = 0.0f;
    float clipScaleX = 0.0f;
    float clipScaleY = 0.0f;
    float clipOffset = 0.0f;
};
inline ViewImageData g_viewImageData;

// Lays the twelve matrix pointers over the record's matrices and computes them
// from the view's camera and mapping. Also called BuildViewMatrices,
// ResetViewRecord.
void UpdateViewCamera(GuestPtr<ViewRecord> view);
// ViewCentreX, ViewCentreY (floats) and ViewUpdateFlags (word): the centre of
// the view whose camera was updated last, and bits 0 and 1 set by every
// update. No description gives their place: the frame renderer's data page.
inline constexpr GuestAddress kViewCentreXAddress = 0x1BFC0070;
inline constexpr GuestAddress kViewCentreYAddress = 0x1BFC0074;
inline constexpr GuestAddress kViewUpdateFlagsAddress = 0x1BFC0078;

// The default mapping: the whole screen, default depth range, intensity 1.0
// and alpha 128. Also called LoadViewDefaults.
void SetDefaultViewMapping(GuestPtr<ViewRecord> view);
// The view's colour intensity and the alpha derived from it (0..255).
void SetIntensityAndAlpha(GuestPtr<ViewRecord> view, float intensity);
// The mapping floats and the four pending flag bytes.
void SetViewportMapping(GuestPtr<ViewRecord> view, float scaleX, float scaleY, float width, float height, float centreX,
                        float centreY, uint32_t firstFlag, uint32_t secondFlag, uint32_t byte1,
                        uint32_t byte2);  // 0x821EB750
// Before a pass's tasks: the matrices when missing, then (unless drawing is
// suppressed) the viewport clamped to the frame and the pass's clear.
void SetupView(GuestPtr<ViewRecord> view, uint32_t pass);
// Task routines: the task's first work word takes the camera refresh flag
// (the system state's latched frame flag) in its top byte; with the flag set
// the current view is prepared from its camera (PrepareViewPass), without it
// the first only rebuilds the matrices and the second does nothing.
void RefreshCurrentViewCamera(GuestPtr<framework::TaskNode> task);  // 0x821EC1D8 (also called PrepareViewIfFlagged)
// Also called PrepareViewUnlessFlagged.
void RefreshCurrentViewCameraIfFlagged(GuestPtr<framework::TaskNode> task);  // 0x821EC298

// Stores `value` and 1.0 + value in the frame set-up record's render float pair.
void SetRenderFloatPair(float value);

}  // namespace game::render
