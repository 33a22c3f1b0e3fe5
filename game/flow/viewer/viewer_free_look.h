// The character viewer's free-look page: the camera held at a bone of the
// fighter, turned by the stick or the direction bits, with a legend window.
#pragma once

#include "game/flow/viewer/character_viewer.h"
#include "guest/kit.h"

namespace game::flow {

// State 4.
void RunViewerFreeLook(const ViewerContext& context);

}  // namespace game::flow
