// The view records of the frame renderer: one per view pass. Only the fields
// other areas read so far are named here, by their offsets.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::render {

// The word that holds the view record of the pass being run.
inline constexpr GuestAddress kCurrentViewAddress = 0x825A1E70;
// Fields of a view record.
inline constexpr uint32_t kViewNumberOffset = 0x600;          // 32-bit, the view number 1 to 5
inline constexpr uint32_t kViewCameraBlendSetOffset = 0x6A4;  // the view's camera blend set

}  // namespace game::render
