// The camera works' records.
#include "game/camera/camera_work.h"

namespace game::camera {

GUEST_PENDING_AT(0x820F2628, InitCameraWorkRecords, ());
GUEST_PENDING_AT(0x820F2710, InitCameraWorkDefaults, ());

}  // namespace game::camera
