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

// ---- reached by the render tasks' forwarding entry (written with the model instances) ----
// Fills `instance` from a data file (letters PAR) and loads its model; the
// loader's success flag, or 0.
uint8_t CreateModelInstance(GuestAddress instance, GuestAddress data, uint32_t options);

// ---- reached by the fighter data loading (written with the model instances) ----
// Word +8 of the instance's model header, and the model data address (0 when none).
int32_t GetHeaderWord8(GuestAddress instance);             // guest 0x821F2EC8
GuestAddress GetHeaderDataPointer(GuestAddress instance);  // guest 0x821F2EE8

// For each object of a container, the handler the table at 0x82531038 holds
// for the object record's type byte +3, called with `value`.
void ApplyObjectTypeHandlers(GuestAddress container, uint32_t value);  // guest 0x822086B8

}  // namespace game::render
