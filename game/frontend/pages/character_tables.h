// The front end's character tables.
#pragma once

#include <cstdint>

#include "game/frontend/settings/item_marks.h"
#include "game/frontend/list_records.h"
#include "game/frontend/pages/page_layer.h"
#include "guest/kit.h"

namespace game::frontend {

// (RepublishOptionRecords, which the save job calls after a load, is in
// list_records.h.)

}  // namespace game::frontend
