// The unlock rules of the category map: which links, entries and categories a
// cleared entry opens, and the notices they queue.
#pragma once

#include <cstdint>

#include "game/frontend/menu_flow/frontend_state.h"
#include "guest/kit.h"

namespace game::frontend {

// The unlock rules of `category` after entry `entry` was cleared: links set
// (new ones marked in word B), notices queued once per target entry, hidden
// categories opened (state 1). Answers the category the last opening rule
// named, or -1. `book` is not read.
int32_t ApplyCategoryUnlockRules(GuestAddress words, int32_t category, int32_t entry, int32_t book,
                                 GuestPtr<ItemMarkHolder> states);  // guest 0x821425D8

}  // namespace game::frontend
