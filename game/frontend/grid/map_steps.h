// The category map's steps: the purchase page's set-up, the page scroll and the
// notice step.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

// The map's steps: the slide to a neighbouring category's page (the new page
// built one page away, both pages moved by one command); the notice step
// (entry notices wait out their countdown or a button, a category opened on
// a neighbouring page scrolls there, one elsewhere is switched to behind two
// fades), answering the notice kind shown; and the purchase page's set-up.
void EnterItemPurchasePage();                                                                        // guest 0x82141FB0
void ScrollCategoryMapPage(int32_t category, int32_t entry, int32_t direction, int32_t keepCursor);  // guest 0x82142190
int32_t RunCategoryNoticeStep();                                                                     // guest 0x82142348

}  // namespace game::frontend
