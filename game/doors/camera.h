// The camera door: the routines of game/camera/ that lower rooms call up. Each is
// declared here alone; the header of its source includes this door.
#pragma once

#include <cstdint>

#include "game/records/camera_blend_set.h"
#include "guest/kit.h"

namespace game::framework {
struct Float4;
struct Matrix44;
}  // namespace game::framework

namespace game::camera {

using framework::Float4;

// ---- game/camera/blend_set.h --------------------------------------------------------------------

// Runs each child camera's per-frame behaviour, telling the heaviest child it
// is the dominant one; once per view pass.
void UpdateBlendSet(BlendSetPtr set);

// The weighted sum (not the average) of the children's positions, w = 1.0.
void BlendCameraChildPositions(BlendSetPtr set, GuestPtr<Float4> out);  // 0x82202070

// Blends the children into the accumulator, writes the view's first matrix
// (with the shake shifts and the mark) and publishes eye, look-at point, lens
// value and target distance.
void EvaluateViewCamera(BlendSetPtr set, GuestPtr<framework::Matrix44> out);

// The same blend for the second matrix (the accumulator's view matrix without
// roll), without shifts or mark. The view set-up writes it as the view's
// camera matrix. Also called GetCameraWorldMatrix.
void EvaluateViewCameraSecondary(BlendSetPtr set, GuestPtr<framework::Matrix44> out);

// ---- game/camera/camera_node.h ------------------------------------------------------------------

float CameraGetTargetPitch(GuestPtr<CameraNode> node);  // 0x822009C8 (also called CameraGetFocusX)
float CameraGetTargetYaw(GuestPtr<CameraNode> node);    // also called CameraGetFocusY

}  // namespace game::camera
