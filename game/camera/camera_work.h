// The camera works' records.
#pragma once

#include "guest/kit.h"

namespace game::camera {

void InitCameraWorkRecords();   // guest 0x820F2628
void InitCameraWorkDefaults();  // guest 0x820F2710

}  // namespace game::camera
