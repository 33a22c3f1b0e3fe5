// Small readers of the mode record.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

// The 16-bit word +0x60 of the mode record, sign-extended. Also called
// GetAppearanceFlag.
int16_t GetModeControlShort60();  // 0x821D0A98

}  // namespace game::flow
