// The grid page's sprites by the cells' marks and kinds, its cursor sprites,
// and the price list's hidden icons.
#include "../menu_flow/menu_world.h"

#include "game/flow/match_records.h"
#include "game/framework/offset_table.h"
#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/grid/grid_sprites.h"
#include "game/records/named_arenas.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/grid/purchase_list.h"

namespace game::frontend::testing {
namespace {

class GridSpritesTest : public MenuWorld {
protected:
    GridSpritesTest() {
        StoreFloat(0x82006BA0, 100.0f);  // the cell size
        // (0,0) kind 0 linked right and down; (0,1) kind 3 visited; (1,0)
        // flagged 0x43; (2,0) filled but not reachable.
        layout_test::LayoutPlan map = layout_test::LayoutPlan::Map();
        map.cells.resize(4);
        map.cells[0].bytes[0] = 0x00;
        map.cells[0].bytes[1] = 1;
        map.cells[0].bytes[2] = 1;
        map.cells[1].bytes[0] = 0x03;
        map.cells[2].bytes[0] = 0x43;
        map.cells[2].bytes[2] = 1;  // linked down to the unreachable cell
        map.cells[3].bytes[0] = 0x03;
        map.cellGrid[map.MapIndex(0, 0, 0)] = 0;
        map.cellGrid[map.MapIndex(0, 0, 1)] = 1;
        map.cellGrid[map.MapIndex(0, 1, 0)] = 2;
        map.cellGrid[map.MapIndex(0, 2, 0)] = 3;
        BindPage(0, map);
        GuestPtr<MapPageRecord> page(kMapPageRecordsAddress);
        page->movePermission[0][0] = 1;
        page->movePermission[0][1] = 3;
        page->movePermission[1][0] = 1;
        page->movePermission[2][0] = 0;
        StartFlow(0);
    }
    // The menu sprites alive, in spawn order.
    std::vector<GuestPtr<MenuSpriteRecord>> Sprites() const {
        std::vector<GuestPtr<MenuSpriteRecord>> out;
        for (uint32_t i = 0; i < kFlowNodes; ++i) {
            GuestPtr<framework::TaskNode> n = GuestPtr<framework::TaskNode>(manager_->nodes) + int32_t(i);
            if (framework::IsFreeTask(n) || n->state == 12) continue;
            if (uint32_t(n->wordB) == GUEST_ADDRESS_OF(UpdateMenuSprite))
                out.push_back(GuestPtr<MenuSpriteRecord>(n.Address()));
        }
        return out;
    }
};

TEST_F(GridSpritesTest, ReachableCellsGetTheirElementAndLinksOnlyTowardsReachableNeighbours) {
    RunAsFlow([] { SpawnGridPageSprites(GuestPtr<MapPageRecord>(kMapPageRecordsAddress)); });
    std::vector<uint32_t> elements;
    for (auto s : Sprites()) elements.push_back(s->element);
    // (0,0): kind 0 and its two links; (0,1): visited; (1,0): flagged, its
    // link down leads to an unreachable cell.
    EXPECT_EQ(elements, (std::vector<uint32_t>{5, 11, 11, 7, 4}));
    for (auto s : Sprites()) EXPECT_EQ(s->delay, 8);
}

TEST_F(GridSpritesTest, TheCursorSpritesSitOnTheCell) {
    RunAsFlow([] { SpawnGridCursorSprites(GuestPtr<MapPageRecord>(kMapPageRecordsAddress), 2, 1); });
    GuestPtr<MenuSpriteRecord> a(MenuSpriteSlots()[0]), b(MenuSpriteSlots()[1]);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->element, 6);
    EXPECT_EQ(b->element, 9);
    EXPECT_FLOAT_EQ(a->x, 200.0f);
    EXPECT_FLOAT_EQ(a->y, 408.0f);  // 4 cells up and the cursor offset 8
    EXPECT_FLOAT_EQ(b->y, 407.0f);
}

TEST_F(GridSpritesTest, AnEmptyPriceListSpawnsNoIconsButLoadsTheSetAndReleasesTheLast) {
    // The icon block: two entries of an offset table.
    const GuestAddress block = Alloc(64, 16);
    Store32(block, 2);
    Store32(block + 4, 16);
    Store32(block + 8, 32);
    Store32(block + 12, 48);
    Store32(flow::kOffsetTableBlockWordAddress, block);
    flow::GetNamedArena(kResidentArenaIndex)->current = block + 48;  // the bytes the boot's load took
    GuestPtr<UnlockItemList> list(kUnlockItemListAddress);
    list->limit = 0;
    const size_t before = loadedSets_.size();
    RunAsFlow([] { SpawnPriceListIcons(kUnlockItemListAddress, 0, 5); });
    EXPECT_TRUE(Sprites().empty());
    ASSERT_EQ(loadedSets_.size(), before + 1);
    EXPECT_EQ(loadedSets_.back().data, block + 32);
    const size_t releases = releases_.callCount();
    RunAsFlow([] { SpawnPriceListIcons(kUnlockItemListAddress, 0, 5); });
    EXPECT_EQ(releases_.callCount(), releases + 1);
}

TEST_F(GridSpritesTest, ThePriceListsSetIsReadOnlyOverAnEntryTheLoadedBlockHolds) {
    const GuestAddress block = Alloc(64, 16);
    Store32(block, 2);
    Store32(block + 4, 16);
    Store32(block + 8, 32);
    Store32(flow::kOffsetTableBlockWordAddress, block);
    GuestPtr<UnlockItemList> list(kUnlockItemListAddress);
    list->limit = 0;
    struct Case {
        const char* what;
        uint32_t loaded, entryOneEnd;
        bool read;
    } cases[] = {
        {"held", 48, 48, true},
        {"loaded short of its end", 44, 48, false},
        {"ending before it begins", 48, 20, false},
        {"ending far past the block", 48, 0xFFFFFF00u, false},
    };
    for (const Case& c : cases) {
        flow::GetNamedArena(kResidentArenaIndex)->current = block + c.loaded;
        Store32(block + 12, c.entryOneEnd);
        const size_t before = loadedSets_.size();
        RunAsFlow([] { SpawnPriceListIcons(kUnlockItemListAddress, 0, 5); });
        ASSERT_EQ(loadedSets_.size(), before + (c.read ? 1 : 0)) << c.what;
        if (c.read) {
            EXPECT_EQ(loadedSets_.back().data, block + 32) << c.what;
            EXPECT_EQ(loadedSets_.back().size, 16u) << c.what;
        } else {
            EXPECT_EQ(Load32(kPriceIconSetWordAddress), 0u) << c.what;
        }
    }
}

}  // namespace
}  // namespace game::frontend::testing
