// The item purchase page (sub-state 0x109): the price list, the confirmation
// box, the purchase and its unlock notice.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

void RunItemPurchasePage();  // guest 0x8213D2A8

}  // namespace game::frontend
