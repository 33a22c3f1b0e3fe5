// The debug item list: icons that on-screen text places while it is laid out,
// flushed into draw commands when the text has been recorded.
#pragma once

#include <cstdint>

#include "game/framework/framework_data.h"
#include "guest/kit.h"

namespace game::framework {

// Appends an icon item (codes 12, 13 and 14 become 4, 5 and 2; other codes of
// 12 or more add nothing). Also called MapCodeTwelveUp.
void AddDebugItem(GuestAddress list, uint32_t icon, float x, float y, float width, float height, uint32_t colour,
                  uint64_t style);

}  // namespace game::framework
