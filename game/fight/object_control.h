// Object control of the fighters' motion events.
#pragma once

#include "guest/kit.h"

namespace game::fight {

void InitObjectControl();  // guest 0x8218DFE8

}  // namespace game::fight
