// The category map page: entry icons and shadows, link paths (open links,
// page exits, non-neighbours) and the page's picture.
#include <algorithm>

#include "game/render/materials/texture_sets.h"
#include "game/framework/task.h"
#include "game/frontend/grid/map_page.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/menu_flow/frontend_banks.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/pages/file_loading.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/settings/item_marks.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "support/fight_hud_world.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using framework::TaskNode;
using guest::testing::FakeRoutine;
using guest::testing::GuestTest;

namespace {

constexpr GuestAddress kWork = 0x20800000;

class MapPageTest : public GuestTest {
protected:
    static constexpr uint32_t kNodes = 256;
    MapPageTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + kNodes * sizeof(TaskNode) + 16, 16);
        root_ = guest::testing::StartHudTaskWorld(block, kNodes);
        manager_ = framework::Scheduler()->manager;
        framework::Scheduler()->current = root_;
        Store32(kFrontEndWorkAreaWord, kWork);
        for (uint32_t k = 0; k < kFileCacheSlots; ++k) Store32(kWork + kFileCacheFiles + 4 * k, 0xFFFFFFFFu);
        const std::pair<GuestAddress, float> floats[] = {
            {0x820007C8, 1.0f},   {0x820007D0, 0.5f},   {0x820007EC, 255.0f},
            {0x82003E60, 5.0f},   {0x82003F2C, 2.0f},   {0x820042A8, 0.5f},
            {0x82003D10, 640.0f}, {0x82003D0C, 360.0f}, {::game::image::kPathDotsPerUnit, 0.05f}};
        for (auto [at, v] : floats) StoreFloat(at, v);
        textures_.Invokes(
            [](GuestAddress, uint32_t) { return GuestPtr<render::TextureSetHolder>(platform::OperatorNew(12)); });
        SpawnMenuGroupTask(0.0f, SpriteIdSetAt(0).Address(), 0, 0, 0, root_.Address());
        // Category 1: two entries at (100, 100) and (300, 100), linked right and left.
        entries_ = GuestPtr<CategoryEntryRecord>(Alloc(8 * sizeof(CategoryEntryRecord)));
        for (int i = 0; i < 8; ++i)
            for (int k = 0; k < 4; ++k) entries_[i].links[k][0] = entries_[i].links[k][1] = -1;
        CategoryInfo(1)->entries = entries_.Address();
        CategoryInfo(1)->entryCount = 2;
        for (int k = 0; k < 4; ++k) CategoryInfo(1)->neighbours[k] = -1;
        CategoryInfo(1)->neighbours[3] = 2;  // category 2 lies to the right
        entries_[0].x = 100;
        entries_[0].y = 100;
        entries_[1].x = 300;
        entries_[1].y = 100;
        entries_[0].links[3][0] = 1;
        entries_[0].links[3][1] = 1;
        entries_[1].links[2][0] = 1;
        entries_[1].links[2][1] = 0;
        Store8(kMenuItemBaseIndexTable + 1, 4);
        words_ = Alloc(464);
        ItemMarks()->words = words_;
        // List record 0: entries (1, 0) and (1, 1) are cells 0 and 1, elements 3 and 4.
        GuestPtr<ListLayoutRecord> list(kListLayoutRecordsAddress);
        const GuestAddress file = Alloc(sizeof(ListLayoutFile), 4);
        for (uint32_t i = 0; i < 256; ++i) Store16(file + 28 + 2 * i, 0xFFFF);
        Store16(file + 28 + 2 * 8, 0);
        Store16(file + 28 + 2 * 9, 1);
        list->file = file;
        list->cells = Alloc(64, 4);
        list->cellCount = 2;
        GuestPtr<ListLayoutCell>(list->cells)[0].bytes12[0] = 3;
        GuestPtr<ListLayoutCell>(list->cells)[1].bytes12[0] = 4;
        FrontEndStateBlock()->settings = kSettingsBlockAddress;
    }
    std::vector<GuestPtr<MenuSpriteRecord>> Sprites(uint8_t element) const {
        std::vector<std::pair<uint32_t, GuestAddress>> found;
        for (uint32_t i = 0; i < kNodes; ++i) {
            GuestPtr<TaskNode> n = GuestPtr<TaskNode>(manager_->nodes) + int32_t(i);
            if (framework::IsFreeTask(n) || uint32_t(n->wordB) != GUEST_ADDRESS_OF(UpdateMenuSprite)) continue;
            if (GuestPtr<MenuSpriteRecord>(n.Address())->element == element)
                found.push_back({uint32_t(n->serial), n.Address()});
        }
        std::sort(found.begin(), found.end());
        std::vector<GuestPtr<MenuSpriteRecord>> out;
        for (auto [s, a] : found) out.push_back(GuestPtr<MenuSpriteRecord>(a));
        return out;
    }
    GuestPtr<TaskNode> root_;
    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<CategoryEntryRecord> entries_;
    GuestAddress words_ = 0;
    FakeRoutine<GuestPtr<render::TextureSetHolder>(GuestAddress, uint32_t)> textures_{&render::LoadTextureSet};
};

TEST_F(MapPageTest, EntryIconsByTheirClearedStateAndTheirShadows) {
    Store32(words_ + 4 * 5, 0x08000000);  // entry (1, 1) cleared in book 0
    SpawnCategoryEntrySprites(1, 3, root_.Address(), 1000.0f, 0.0f);
    GuestPtr<MenuSpriteRecord> icon0(Load32(0x82575218)), icon1(Load32(0x8257521C)), shade0(Load32(0x82575258));
    ASSERT_TRUE(icon0 && icon1 && shade0);
    EXPECT_EQ(icon0->element, 3 + 18);
    EXPECT_EQ(icon1->element, 4 + 36);
    EXPECT_EQ(float(icon0->x), 1105.0f);
    EXPECT_EQ(float(icon0->y), 105.0f);
    EXPECT_EQ(shade0->element, 18);
    EXPECT_EQ(float(shade0->x), 1107.0f);
    EXPECT_EQ(Load8(shade0.Address() + offsetof(MenuSpriteRecord, colour) + 3), 127);
    EXPECT_EQ(icon0->move, kWork + kWorkPictureMoveCommand);
    EXPECT_EQ(Load8(0x825751A2 + 3), 1);
    EXPECT_EQ(Load8(0x825751B2 + 3), 1);
    // With the second book reachable an entry cleared only in book 0 shows uncleared.
    GuestPtr<FrontEndSettingsBlock>(kSettingsBlockAddress)->secondBook = 1;
    SpawnCategoryEntrySprites(1, 3, root_.Address(), 0.0f, 0.0f);
    EXPECT_EQ(GuestPtr<MenuSpriteRecord>(Load32(0x8257521C))->element, 4 + 18);
}

TEST_F(MapPageTest, OpenLinksDrawPathsAndNonNeighboursNone) {
    SpawnEntryLinkPaths(1, 0, root_.Address(), 0.0f, 0.0f);
    EXPECT_TRUE(Sprites(kPathDotElement).empty());  // closed
    Store32(words_ + 4 * 4, 0x10000000);            // entry (1, 0) direction 3 open
    SpawnEntryLinkPaths(1, 0, root_.Address(), 10.0f, 0.0f);
    std::vector<GuestPtr<MenuSpriteRecord>> dots = Sprites(kPathDotElement);
    ASSERT_FALSE(dots.empty());
    EXPECT_EQ(float(dots.front()->x), 190.0f);  // the right edge of (100, 100) plus the origin
    EXPECT_EQ(float(dots.front()->y), 140.0f);
    EXPECT_EQ(float(dots.back()->x), 310.0f);        // the left edge of (300, 100)
    EXPECT_TRUE(Sprites(kPathGlowElement).empty());  // open, not new
    // A link into a category that is no neighbour draws nothing.
    const size_t before = Sprites(kPathDotElement).size();
    entries_[0].links[3][0] = 5;
    SpawnEntryLinkPaths(1, 0, root_.Address(), 0.0f, 0.0f);
    EXPECT_EQ(Sprites(kPathDotElement).size(), before);
}

TEST_F(MapPageTest, APageExitToANeighbourIsDrawnWhileClosed) {
    GuestPtr<CategoryEntryRecord> other(Alloc(sizeof(CategoryEntryRecord)));
    for (int k = 0; k < 4; ++k) other->links[k][0] = other->links[k][1] = -1;
    other->x = 0;
    other->y = 100;
    other->links[2][0] = 1;
    other->links[2][1] = 0;
    CategoryInfo(2)->entries = other.Address();
    CategoryInfo(2)->entryCount = 1;
    entries_[0].links[3][0] = 2;
    entries_[0].links[3][1] = 0;
    entries_[0].bends[3][0] = int16_t(0xDEAD);
    SpawnEntryLinkPaths(1, 0, root_.Address(), 0.0f, 0.0f);
    std::vector<GuestPtr<MenuSpriteRecord>> dots = Sprites(kPathDotElement);
    ASSERT_FALSE(dots.empty());
    EXPECT_EQ(float(dots.front()->x), 1280.0f);  // from the target's left edge, one page to the right
    EXPECT_EQ(float(dots.back()->x), 180.0f);
}

TEST_F(MapPageTest, ThePagePictureComesFromItsSlotOrTheFallback) {
    CategoryInfo(3)->entryCount = 0;
    Store32(kWork + kFileCacheFiles + 4 * 2, 3);
    GuestPtr<TaskNode> page(BuildCategoryMapPage(3, 4, 0.0f, 0.0f, 0));
    ASSERT_TRUE(page);
    EXPECT_EQ(std::get<0>(textures_.calls().back()), kWork + kFileCacheSlotBytes * 3);
    EXPECT_NE(Load32(page.Address() + 80), 0u);
    EXPECT_EQ(uint32_t(page->wordC), GUEST_ADDRESS_OF(FreeTaskTextureSet));
    EXPECT_EQ(Load8(0x825751A2 + 4), 1);
    GuestPtr<MenuSpriteRecord> picture = Sprites(0).back();
    EXPECT_EQ(float(picture->x), 640.0f);
    EXPECT_EQ(picture->move, kWork + kWorkPictureMoveCommand);
    EXPECT_EQ(BuildCategoryMapPage(6, 0, 0.0f, 0.0f, 0), 0u);  // no slot, no fallback
    const size_t loads = textures_.callCount();
    EXPECT_NE(BuildCategoryMapPage(6, 0, 0.0f, 0.0f, 0x20900000), 0u);
    EXPECT_EQ(textures_.callCount(), loads + 1);
    EXPECT_EQ(std::get<0>(textures_.calls().back()), 0x20900000u);
}

TEST_F(MapPageTest, AtMostEightEntriesAndOnlyNumbersInsideTheCells) {
    CategoryInfo(1)->entryCount = 100;
    Store16(GuestPtr<ListLayoutRecord>(kListLayoutRecordsAddress)->file + 28 + 2 * 9, 7);  // past the two cells
    for (int i = 0; i < 8; ++i) Store32(0x82575218 + 4 * uint32_t(i), 0);
    SpawnCategoryEntrySprites(1, 0, root_.Address(), 0.0f, 0.0f);
    EXPECT_NE(Load32(0x82575218), 0u);
    EXPECT_EQ(Load32(0x8257521C), 0u);
}

}  // namespace
