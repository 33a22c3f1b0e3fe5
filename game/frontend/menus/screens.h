// The front end's screen manager and the front-end state other areas use.
#pragma once

#include <cstdint>

#include "game/frontend/grid/match_items.h"
#include "game/frontend/list_records.h"
#include "game/text/screens/screen_objects.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/results/online_result.h"
#include "game/frontend/settings/item_marks.h"
#include "game/frontend/settings/option_pages.h"
#include "game/frontend/settings/pad_config.h"
#include "game/frontend/settings/setting_screens.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {
struct FighterRecord;
}

namespace game::frontend {

// (The online result task the online wrap-up state spawns is in online_result.h.)

// ---- sub-screens the menu hub opens: setting_screens.h, pad_config.h, option_pages.h ----
// (OpenPadConfigScreen is in pad_config.h.)
// (ConstructSingleOptionScreen and ConstructOptionListScreen are in option_pages.h.)

}  // namespace game::frontend
