// The dotted paths of the category map's links.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

// Spawns under `parent` a row of evenly spaced dot sprites along each of the
// `count` segments (start x, start y, end x, end y arrays of floats), each
// with a pulsing second sprite when `animated` is set, the pulse running
// along the path. A zero-length segment gets one dot at its start, an
// infinite one none; the path stops at the first dot the task pool refuses.
void SpawnDottedPath(GuestAddress startX, GuestAddress startY, GuestAddress endX, GuestAddress endY, int32_t count,
                     GuestAddress parent, int32_t animated);  // guest 0x8213B0C8

}  // namespace game::frontend
