// The category map page's pieces: the dotted paths of its links.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

// The dots' and their animated sprites' picture elements of the menu set.
inline constexpr uint32_t kPathDotElement = 55;
inline constexpr uint32_t kPathGlowElement = 56;
inline constexpr int32_t kPathGlowPhaseStep = -6;
inline constexpr GuestAddress kPathDotsPerUnitAddress = 0x8200A14C;
inline constexpr GuestAddress kPathDotDepthAddress = 0x82007038;

// Spawns under `parent` a row of evenly spaced dot sprites along each of the
// `count` segments (start x, start y, end x, end y arrays of floats), each
// with a pulsing second sprite when `animated` is set, the pulse running
// along the path. A zero-length segment gets one dot at its start, an
// infinite one none; the path stops at the first dot the task pool refuses.
void SpawnDottedPath(GuestAddress startX, GuestAddress startY, GuestAddress endX, GuestAddress endY, int32_t count,
                     GuestAddress parent, int32_t animated);  // guest 0x8213B0C8

}  // namespace game::frontend
