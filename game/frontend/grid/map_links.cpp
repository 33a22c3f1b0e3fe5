// The category map's links: a pad move along a link, and the arrows of an
// entry's open links.
#include "game/frontend/grid/map_links.h"

#include <cmath>
#include <cstdint>

#include "game/framework/task.h"
#include "game/frontend/grid/map_page.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menus/menu_drawing.h"
#include "game/framework/task_spawning.h"
#include "game/frontend/settings/item_marks.h"
#include "game/records/image_constants.h"

namespace game::frontend {

namespace {

constexpr uint32_t kDirectionBits[4] = {0x2000, 0x1000, 0x0800, 0x0400};
constexpr float kArrowOffsets[4][2] = {{40.0f, 0.0f}, {40.0f, 80.0f}, {0.0f, 40.0f}, {80.0f, 40.0f}};

// Departure: record `entry` of the category's entry table; 0 for a category outside the
// menu's or an entry outside its table (the console read any record it was
// given). Deliberate difference.
GuestPtr<CategoryEntryRecord> EntryRecord(int32_t category, int32_t entry) {
    if (category < 0 || category >= kCategoryCount) return GuestPtr<CategoryEntryRecord>();
    GuestPtr<CategoryInfoRecord> info = CategoryInfo(category);
    if (entry < 0 || entry >= info->entryCount || info->entries == 0) return GuestPtr<CategoryEntryRecord>();
    return GuestPtr<CategoryEntryRecord>(info->entries) + entry;
}

// GetEntryLinkState: 1 a new link, 2 an open one, 0 closed.
int32_t LinkState(int32_t category, int32_t entry, int32_t direction) {
    return TestItemMarks(ItemMarks()->words, category, entry, direction);
}

}  // namespace

int32_t FindLinkedEntry(uint32_t pad, int32_t category, int32_t entry, GuestAddress categoryOut, GuestAddress entryOut,
                        GuestAddress directionOut) {
    int32_t k = -1;
    for (int32_t d = 0; d < 4 && k < 0; ++d)
        if ((pad & kDirectionBits[d]) != 0) k = d;
    if (k < 0) {
        Store32(categoryOut, 0xFFFFFFFFu);
        Store32(entryOut, 0xFFFFFFFFu);
        return 0;
    }
    Store32(directionOut, static_cast<uint32_t>(k));
    GuestPtr<CategoryEntryRecord> r = EntryRecord(category, entry);
    const int32_t targetCategory = r ? r->links[k][0] : -1;
    const int32_t targetEntry = r ? r->links[k][1] : -1;
    Store32(categoryOut, static_cast<uint32_t>(targetCategory));
    Store32(entryOut, static_cast<uint32_t>(targetEntry));
    if (targetCategory == -1 || targetEntry == -1) return 0;
    return LinkState(category, entry, k) != 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x8213ABA8, FindLinkedEntry);

void SpawnLinkArrows(int32_t category, int32_t entry, GuestAddress arrows) {
    GuestPtr<CategoryEntryRecord> r = EntryRecord(category, entry);
    const float scale = LoadFloat(kLinkArrowScaleAddress);
    for (uint32_t k = 0; k < 4; ++k) {
        Store32(arrows + 4 * k, 0);
        if (!r || static_cast<uint8_t>(r->links[k][1]) == 0xFF) continue;
        if (LinkState(category, entry, int32_t(k)) == 0) continue;
        GuestPtr<framework::TaskNode> node =
            SpawnTaskWithBaseVtable(framework::Scheduler()->current, 0, 1, image::kLinkArrowName, 0,
                                    GUEST_ADDRESS_OF(UpdateArrowMarkerTask), 0);
        if (!node) continue;
        GuestPtr<ArrowMarkerWork> arrow(node.Address() + 80);
        arrow->x = std::fmaf(kArrowOffsets[k][0], scale, static_cast<float>(int16_t(r->x)));
        arrow->y = std::fmaf(kArrowOffsets[k][1], scale, static_cast<float>(int16_t(r->y)));
        StoreFloat(node.Address() + 88, 0.0f);
        arrow->phase = LoadFloat(kLinkArrowPhaseAddress);
        arrow->direction = static_cast<int32_t>(k);
        Store32(arrows + 4 * k, node.Address());
    }
}
GUEST_ROUTINE_AT(0x8213AF20, SpawnLinkArrows);

}  // namespace game::frontend
