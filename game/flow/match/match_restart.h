// The end of a match sequence and the way back to fighter selection; the match
// configuration the demos and the menus write before a match.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

// Ends the match sequence: sets up who controls the fighters, resets the
// scene states and returns to fighter selection (mode 10). A code of -1 keeps
// the last code, 2 makes both fighters be chosen again; a side of -1 keeps the
// control in offline modes.
void StartFightersForMatch(int32_t code, int32_t side);  // guest 0x821D3060
// Writes a whole match configuration (attract flag, player count, game mode,
// both fighters' character, variant and set-up value, stage), then resets the
// match progress. Set-up values below 2 become 1.
void ConfigureMatch(int32_t attract, int32_t players, int32_t mode, int32_t character0, int32_t variant0,
                    int32_t setup0, int32_t character1, int32_t variant1, int32_t setup1,
                    int32_t stage);  // guest 0x821BB5D8 (also called SetUpMatchConfiguration)

}  // namespace game::flow
