// Text sprites and the small texture routines beside them.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::text {

// Writes the width and height of texture `index` of a holder through the two
// pointers and answers the height; 32 x 32 when there is no holder or texture.
int32_t GetTextureSize(GuestPtr<be<uint32_t>> widthOut, GuestPtr<be<uint32_t>> heightOut, GuestAddress holder,
                       uint32_t index);  // guest 0x820E72C8

}  // namespace game::text
