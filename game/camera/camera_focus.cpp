// The camera's focus accessors.
#include "game/camera/camera_focus.h"

namespace game::camera {

GUEST_PENDING_AT(0x820E9F88, ResetCameraSetup, ());

float CameraGetFocusX(GuestAddress camera) { return LoadFloat(camera + 52); }
GUEST_ROUTINE_AT(0x822009C8, CameraGetFocusX);

float CameraGetFocusY(GuestAddress camera) { return LoadFloat(camera + 56); }
GUEST_ROUTINE(CameraGetFocusY);

}  // namespace game::camera
