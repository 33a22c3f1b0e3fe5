// The character grid page's frame: the cursor's moves over unlocked cells, the
// variant change, confirm and cancel, the cells' scales and the cursor cell's pulse.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

void UpdateCharacterGridPage(int32_t inScreen);  // guest 0x8213BA30; 1 in the character grid scene

}  // namespace game::frontend
