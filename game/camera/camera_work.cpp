// The camera works' records.
#include "game/camera/camera_work.h"

namespace game::camera {

GUEST_PENDING_AT(0x820ED080, StartCameraTask, (float first, float second, float third), first, second, third);
GUEST_PENDING_AT(0x820ED268, CameraForwardByteToChild, (GuestAddress fighter), fighter);
GUEST_PENDING_AT(0x820ED2E0, SetCameraWorkValue, (float value), value);
GUEST_PENDING_AT(0x820EF838, StepCharacterSceneCameraA, (GuestAddress fighter), fighter);
GUEST_PENDING_AT(0x820EFAD8, StepCharacterSceneCameraB, (GuestAddress fighter), fighter);
GUEST_PENDING_AT(0x820F1090, RunCameraCommand,
                 (GuestAddress fighter, int32_t command, int32_t first, int32_t second, int32_t third), fighter,
                 command, first, second, third);
GUEST_PENDING_AT(0x820F2628, InitCameraWorkRecords, ());
GUEST_PENDING_AT(0x820F2710, InitCameraWorkDefaults, ());

}  // namespace game::camera
