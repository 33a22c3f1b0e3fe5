// Text placement and the recorded state entries.
#include "game/render/text_placement.h"

namespace game::render {

GUEST_PENDING(ParseTextNumber, (GuestAddress parser), parser);

}  // namespace game::render
