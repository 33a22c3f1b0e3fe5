// Parameter blocks (materials) of a model resource.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::render {

// The block's index in its owner's material list, or -1 (guest 0x822AB348).
int32_t GetParamBlockIndex(GuestAddress block);

}  // namespace game::render
