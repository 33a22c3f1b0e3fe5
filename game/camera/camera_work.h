// The camera works' records.
#pragma once

#include "guest/kit.h"

namespace game::camera {

void InitCameraWorkRecords();                          // guest 0x820F2628
void InitCameraWorkDefaults();                         // guest 0x820F2710
void StepCharacterSceneCameraA(GuestAddress fighter);  // guest 0x820EF838
void StepCharacterSceneCameraB(GuestAddress fighter);  // guest 0x820EFAD8
// Runs camera-direction command `command` (0..17) for the fighter.
void RunCameraCommand(GuestAddress fighter, int32_t command, int32_t first, int32_t second,
                      int32_t third);  // 0x820F1090

}  // namespace game::camera
