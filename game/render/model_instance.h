// Model-instance records (56 bytes) and the polygon draw command.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::render {

inline constexpr uint32_t kModelInstanceRecordSize = 56;

// Records one polygon command of `count` vertices (four floats each) with
// one colour (four floats) per vertex.
void DrawPolygonFloatColours(int32_t count, GuestAddress vertices, GuestAddress colours, int32_t mode);  // 0x821E7C08
// Zeroes a 56-byte record.
void ClearRecord56(GuestAddress record);  // guest 0x821F2E90
// Releases a model-instance record's objects and arrays.
void DestroyModelInstance(GuestAddress record);  // guest 0x821F5538

}  // namespace game::render
