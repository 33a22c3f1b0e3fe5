// The category map's links: a pad move along a link, and the arrows of an
// entry's open links.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

// Turns pad word `pad` (the first of 0x2000, 0x1000, 0x0800, 0x0400) into
// the link of entry `entry` of `category` in that direction: the target
// category and entry (-1 without a direction bit, the direction word then
// left alone) and the direction; 1 when the link exists and is open.
int32_t FindLinkedEntry(uint32_t pad, int32_t category, int32_t entry, GuestAddress categoryOut, GuestAddress entryOut,
                        GuestAddress directionOut);  // guest 0x8213ABA8
// One arrow task under the running task for each open link of the entry;
// arrows[k] the task of direction k, or 0.
void SpawnLinkArrows(int32_t category, int32_t entry, GuestAddress arrows);  // guest 0x8213AF20

}  // namespace game::frontend
