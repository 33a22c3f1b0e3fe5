// The option pages, the grid page's sprites and the grid marks that are not
// built yet.
#include "game/frontend/grid_pages.h"

namespace game::frontend {

GUEST_PENDING_AT(0x8213C5E8, RunCharacterItemPage, ());

}  // namespace game::frontend
