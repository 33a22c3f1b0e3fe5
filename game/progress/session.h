// Unlocks and progress: what the game flow resets and requests.
#pragma once

#include <cstdint>

#include "game/progress/unlock_table.h"
#include "guest/kit.h"

namespace game::progress {

void ResetProgressForSession();  // guest 0x821DD730
// Requests the front end (mode 16), entered with `code`.
void RequestModeSixteen(int32_t code);  // guest 0x821DD7A0
void ClearStateFlag1AA();               // guest 0x821DDE38
void ClearModeWord1560();               // guest 0x821DFE08

}  // namespace game::progress
