// View set-up: the viewport mapping and the view's matrices.
#pragma once

#include "game/render/view_records.h"
#include "guest/kit.h"

namespace game::render {

// Lays the twelve matrix pointers over the record's matrices and computes them
// from the view's camera and mapping. Also called BuildViewMatrices.
void UpdateViewCamera(GuestPtr<ViewRecord> view);
// The default mapping: the whole 1280 x 720 screen, default depth range,
// intensity 1.0 and alpha 128. Also called LoadViewDefaults.
void SetDefaultViewMapping(GuestPtr<ViewRecord> view);
// The view's colour intensity and the alpha derived from it.
void SetIntensityAndAlpha(GuestPtr<ViewRecord> view, float intensity);

}  // namespace game::render
