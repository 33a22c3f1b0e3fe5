// The debug item list.
#include "game/framework/debug_items.h"

namespace game::framework {

GUEST_PENDING(AddDebugItem,
              (GuestAddress list, uint32_t icon, float x, float y, float width, float height, uint32_t colour,
               uint64_t style),
              list, icon, x, y, width, height, colour, style);

}  // namespace game::framework
