// Model-instance records (56 bytes).
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::render {

inline constexpr uint32_t kModelInstanceRecordSize = 56;

// Zeroes a 56-byte record.
void ClearRecord56(GuestAddress record);  // guest 0x821F2E90
// Releases a model-instance record's objects and arrays.
void DestroyModelInstance(GuestAddress record);  // guest 0x821F5538

}  // namespace game::render
