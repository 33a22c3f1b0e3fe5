// The character scene and fighter placement; the checks for character 19.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

// 1 when either fighter record is active and has character id 19.
uint32_t IsCharacter19Active();  // guest 0x821B0D38

}  // namespace game::flow
