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

// The link arrows' cell offsets (by direction: top, bottom, left, right of an
// 80-unit cell) scale and starting phase.
inline constexpr GuestAddress kLinkArrowScaleAddress = 0x820042F0;
inline constexpr GuestAddress kLinkArrowPhaseAddress = 0x8200092C;
inline constexpr GuestAddress kLinkArrowName = 0x8200A134;

// Turns pad word `pad` (the first of 0x2000, 0x1000, 0x0800, 0x0400) into
// the link of entry `entry` of `category` in that direction: the target
// category and entry (-1 without a direction bit, the direction word then
// left alone) and the direction; 1 when the link exists and is open.
int32_t FindLinkedEntry(uint32_t pad, int32_t category, int32_t entry, GuestAddress categoryOut, GuestAddress entryOut,
                        GuestAddress directionOut);  // guest 0x8213ABA8
// One arrow task under the running task for each open link of the entry;
// arrows[k] the task of direction k, or 0.
void SpawnLinkArrows(int32_t category, int32_t entry, GuestAddress arrows);  // guest 0x8213AF20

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

// The map's steps: the slide to a neighbouring category's page (the new page
// built one page away, both pages moved by one command); the notice step
// (entry notices wait out their countdown or a button, a category opened on
// a neighbouring page scrolls there, one elsewhere is switched to behind two
// fades), answering the notice kind shown; and the purchase page's set-up.
void EnterItemPurchasePage();                                                                        // guest 0x82141FB0
void ScrollCategoryMapPage(int32_t category, int32_t entry, int32_t direction, int32_t keepCursor);  // guest 0x82142190
int32_t RunCategoryNoticeStep();                                                                     // guest 0x82142348

// Spawns under `parent` a row of evenly spaced dot sprites along each of the
// `count` segments (start x, start y, end x, end y arrays of floats), each
// with a pulsing second sprite when `animated` is set, the pulse running
// along the path. A zero-length segment gets one dot at its start, an
// infinite one none; the path stops at the first dot the task pool refuses.
void SpawnDottedPath(GuestAddress startX, GuestAddress startY, GuestAddress endX, GuestAddress endY, int32_t count,
                     GuestAddress parent, int32_t animated);  // guest 0x8213B0C8

}  // namespace game::frontend
