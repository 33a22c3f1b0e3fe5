// The category map page's pieces: the dotted paths of its links.
#pragma once

#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::frontend {

// The dots' and their animated sprites' picture elements of the menu set.
inline constexpr uint32_t kPathDotElement = 55;
inline constexpr uint32_t kPathGlowElement = 56;
inline constexpr int32_t kPathGlowPhaseStep = -6;

// The link arrows' cell offsets (by direction: top, bottom, left, right of an
// 80-unit cell) scale and starting phase.
inline constexpr GuestAddress kLinkArrowScaleAddress = image::kAt820042F0;
inline constexpr GuestAddress kLinkArrowPhaseAddress = image::kAt8200092C;

// The category map page: a page task (its picture's set freed by its end)
// with the entry icons, their shadows, the link paths and the picture, all
// following the page move command; the page task, or 0.
GuestAddress BuildCategoryMapPage(int32_t category, int32_t slot, float x, float y,
                                  GuestAddress fallbackPicture);  // guest 0x82141E38
// The icons and shadows of the category's entries at the origin, and each
// entry's link paths; marks the slot's two marker bytes.
void SpawnCategoryEntrySprites(int32_t category, int32_t slot, GuestAddress parent, float x,
                               float y);  // guest 0x82141B90
// The dotted paths of an entry's drawn links (open ones, and page exits to a
// neighbouring category), animated while a link is new.
void SpawnEntryLinkPaths(int32_t category, int32_t entry, GuestAddress parent, float x, float y);  // guest 0x82141600

}  // namespace game::frontend
