// The camera set-up reset.
#include "game/camera/camera_focus.h"

namespace game::camera {

GUEST_PENDING_AT(0x820E9F88, ResetCameraSetup, ());

}  // namespace game::camera
