// The view record of the pass being run, as every area finds it: the word that
// holds its address (CurrentViewRecord in game/render/view_records.h) and the
// view number in it, which the task runner reads to run a task in the views of
// its run mask only.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::render {

inline constexpr GuestAddress kCurrentViewAddress = 0x825A1E70;
inline constexpr uint32_t kViewNumberOffset = 0x600;  // 32-bit, the view number 1 to 5

}  // namespace game::render
