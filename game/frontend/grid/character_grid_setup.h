// The character grid page's set-up: its portraits, cursor sprite, cells and
// their overlays, background rectangle and words.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

void SetUpCharacterGridPage();  // guest 0x8213B408

}  // namespace game::frontend
