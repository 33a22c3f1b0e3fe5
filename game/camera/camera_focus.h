// The camera's focus accessors and the camera set-up reset.
#pragma once

#include "guest/kit.h"

namespace game::camera {

// The float at +52 of a camera object.
float CameraGetFocusX(GuestAddress camera);  // 0x822009C8
// The float at +56 of a camera object.
float CameraGetFocusY(GuestAddress camera);
// Puts the scene's camera set-up back to its defaults.
void ResetCameraSetup();  // 0x820E9F88

}  // namespace game::camera
