// The front end's character tables.
#pragma once

#include <cstdint>

#include "game/frontend/item_marks.h"
#include "game/frontend/page_layer.h"
#include "guest/kit.h"

namespace game::frontend {

// ---- reached by the unlocks and the save job ----
// Applies the option records' selected values after a save was read.
void ApplyOptionRecords();  // guest 0x82199F80

}  // namespace game::frontend
