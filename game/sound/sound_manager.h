// The sound manager's queries.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::sound {

// 1 when the sound manager reports a value for the request handle, else 0.
int32_t IsSoundManagerReady(int32_t handle);  // 0x8212B8E8

}  // namespace game::sound
