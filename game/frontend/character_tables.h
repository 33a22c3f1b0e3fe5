// The front end's character tables.
#pragma once

#include <cstdint>

#include "game/frontend/page_layer.h"
#include "guest/kit.h"

namespace game::frontend {

// ---- reached by the unlocks and the save job ----
// 1 when the front end's current record exists and its name begins with the
// image's fixed five-character text. Also called IsSettingsTagSet.
int32_t FrontEndRecordNameMatches();  // guest 0x82135D18
// Applies the option records' selected values after a save was read.
void ApplyOptionRecords();  // guest 0x82199F80

}  // namespace game::frontend
