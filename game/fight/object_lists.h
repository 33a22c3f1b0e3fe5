// The fighters' object lists.
#pragma once

#include "guest/kit.h"

namespace game::fight {

void ClearObjectListFlags();  // guest 0x8210DDB8

}  // namespace game::fight
