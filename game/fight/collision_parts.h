// Switching the shapes of a fighter's collision part block on and off.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::fight {

// Every contact-list shape on when its part id's bit is in the mask.
void SetPartFlagsByMask(GuestAddress partBlock, uint64_t mask);  // 0x8215BC88
// The shapes of one part id on (non-zero) or off.
void SetPartFlagById(GuestAddress partBlock, int32_t partId, int32_t on);  // 0x8215BC48

}  // namespace game::fight
