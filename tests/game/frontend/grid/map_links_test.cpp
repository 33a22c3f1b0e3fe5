// The category map's links: the pad move along a link and the arrows of an
// entry's open links.
#include "game/framework/task.h"
#include "game/frontend/grid/map_links.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/settings/item_marks.h"
#include "game/frontend/grid/map_page.h"
#include "game/frontend/menus/menu_drawing.h"
#include "support/fight_hud_world.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using framework::TaskNode;
using guest::testing::GuestTest;

namespace {

class MapLinksTest : public GuestTest {
protected:
    static constexpr uint32_t kNodes = 16;
    MapLinksTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + kNodes * sizeof(TaskNode) + 16, 16);
        root_ = guest::testing::StartHudTaskWorld(block, kNodes);
        framework::Scheduler()->current = root_;
        StoreFloat(kLinkArrowScaleAddress, 0.5f);
        StoreFloat(kLinkArrowPhaseAddress, 3.0f);
        // Category 4: two entries from entry word 10 on.
        GuestPtr<CategoryInfoRecord> info = CategoryInfo(4);
        info->entryCount = 2;
        entries_ = GuestPtr<CategoryEntryRecord>(Alloc(2 * sizeof(CategoryEntryRecord)));
        info->entries = entries_.Address();
        Store8(kMenuItemBaseIndexTable + 4, 10);
        words_ = Alloc(464);
        ItemMarks()->words = words_;
        entries_[1].x = 100;
        entries_[1].y = 200;
        for (int k = 0; k < 4; ++k) {
            entries_[1].links[k][0] = 5;
            entries_[1].links[k][1] = int8_t(k);
        }
        out_ = Alloc(16);
    }
    void Open(uint32_t bits, bool fresh = false) { Store32(words_ + (fresh ? 232 : 0) + 4 * 11, bits); }
    int32_t Find(uint32_t pad) {
        Store32(out_, 0x77);
        Store32(out_ + 4, 0x77);
        Store32(out_ + 8, 0x77);
        return FindLinkedEntry(pad, 4, 1, out_, out_ + 4, out_ + 8);
    }
    GuestPtr<TaskNode> root_;
    GuestPtr<CategoryEntryRecord> entries_;
    GuestAddress words_ = 0, out_ = 0;
};

TEST_F(MapLinksTest, ThePadPicksTheFirstDirectionAndAnOpenLinkMoves) {
    Open(0x40000000);  // direction 1 open
    EXPECT_EQ(Find(0x1000 | 0x0400), 1);
    EXPECT_EQ(Load32(out_ + 8), 1u);
    EXPECT_EQ(Load32(out_), 5u);
    EXPECT_EQ(Load32(out_ + 4), 1u);
    EXPECT_EQ(Find(0x2000 | 0x1000), 0);  // direction 0 first: closed
    EXPECT_EQ(Load32(out_ + 8), 0u);
    Open(0, false);
    Open(0x10000000, true);  // direction 3 new
    EXPECT_EQ(Find(0x0400), 1);
}

TEST_F(MapLinksTest, NoDirectionBitAndMissingTargets) {
    EXPECT_EQ(Find(0x0040), 0);
    EXPECT_EQ(Load32(out_), 0xFFFFFFFFu);
    EXPECT_EQ(Load32(out_ + 4), 0xFFFFFFFFu);
    EXPECT_EQ(Load32(out_ + 8), 0x77u);  // untouched
    Open(0x80000000);
    entries_[1].links[0][0] = -1;  // no target category
    EXPECT_EQ(Find(0x2000), 0);
    // An entry outside its category's table has no links.
    EXPECT_EQ(FindLinkedEntry(0x2000, 4, 2, out_, out_ + 4, out_ + 8), 0);
    EXPECT_EQ(FindLinkedEntry(0x2000, 16, 0, out_, out_ + 4, out_ + 8), 0);
}

TEST_F(MapLinksTest, ArrowsForTheOpenLinksOnly) {
    Open(0x80000000 | 0x20000000);  // directions 0 and 2
    entries_[1].links[0][0] = -1;   // an arrow all the same: only the entry byte counts
    entries_[1].links[3][1] = -1;
    Open(0x10000000, true);  // direction 3 new, but no link in the record
    const GuestAddress arrows = Alloc(16);
    for (int k = 0; k < 4; ++k) Store32(arrows + 4 * uint32_t(k), 0x99);
    SpawnLinkArrows(4, 1, arrows);
    EXPECT_EQ(Load32(arrows + 4), 0u);
    EXPECT_EQ(Load32(arrows + 12), 0u);
    const float xs[4] = {120.0f, 0, 100.0f, 0}, ys[4] = {200.0f, 0, 220.0f, 0};
    for (uint32_t k : {0u, 2u}) {
        const GuestAddress node = Load32(arrows + 4 * k);
        ASSERT_NE(node, 0u) << k;
        GuestPtr<ArrowMarkerWork> a(node + 80);
        EXPECT_EQ(float(a->x), xs[k]);
        EXPECT_EQ(float(a->y), ys[k]);
        EXPECT_EQ(float(a->phase), 3.0f);
        EXPECT_EQ(a->direction, int32_t(k));
        EXPECT_EQ(uint32_t(GuestPtr<TaskNode>(node)->wordB), GUEST_ADDRESS_OF(UpdateArrowMarkerTask));
        EXPECT_EQ(GuestPtr<TaskNode>(node)->parent.Address(), root_.Address());
    }
}

TEST_F(MapLinksTest, AnExhaustedPoolLeavesTheArrowOut) {
    Open(0xF0000000);
    while (framework::SpawnTask(root_, 0, 1, 0, 0, 0, 0)) {}
    const GuestAddress arrows = Alloc(16);
    SpawnLinkArrows(4, 1, arrows);
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Load32(arrows + 4 * k), 0u);
}

}  // namespace
